// Helpers shared by the tests of kvx_test_stdprop_text.
#pragma once

#include <string>

#include <gtk/gtk.h>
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
