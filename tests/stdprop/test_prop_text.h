// Helpers shared by the tests of kvx_test_stdprop_text.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/testing.h>
#include <wx/window.h>

#include "harness.h"

// True when pWin, or a native part of it, is the focus of the test frame. The toolkit's FindFocus
// answers only while the frame is the active window, which tests running side by side on one
// display take from each other; the frame's own focus widget does not depend on that.
inline bool kvx_TestHasFocus(wxWindow* pWin) {
    GtkWidget* pFocus = gtk_window_get_focus(GTK_WINDOW(kvx_TestFrame()->GetHandle()));
    GtkWidget* pWidget = pWin ? pWin->GetHandle() : nullptr;
    return pFocus && pWidget && (pFocus == pWidget || gtk_widget_is_ancestor(pFocus, pWidget));
}

// The colour dialog chooses Colour and is confirmed. On GTK the dialog's colour data is read back
// from the native selection when the dialog ends, so the colour is put there: set on the colour
// data, it would be lost. When pOpened is given it receives the colour the dialog opened with.
template <>
class wxExpectModal<wxColourDialog> : public wxExpectModalBase<wxColourDialog> {
public:
    explicit wxExpectModal(const wxColour& Colour, wxColour* pOpened = nullptr)
        : m_Colour(Colour), m_pOpened(pOpened) {}

protected:
    int OnInvoked(wxColourDialog* pDlg) const override {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkColorSelection* pSel = GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(
            GTK_COLOR_SELECTION_DIALOG(pDlg->GetHandle())));
        if (m_pOpened) {
            GdkRGBA Opened;
            gtk_color_selection_get_current_rgba(pSel, &Opened);
            *m_pOpened = wxColour(Opened);
        }
        GdkRGBA Rgba = {m_Colour.Red() / 255.0, m_Colour.Green() / 255.0, m_Colour.Blue() / 255.0,
                        1.0};
        gtk_color_selection_set_current_rgba(pSel, &Rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
        return wxID_OK;
    }

private:
    wxColour m_Colour;
    wxColour* m_pOpened;
};
