// The help button that opens every form row: a small painted "?" that shows its row's help text as
// a tooltip on hover and in a popup on click. Without a help text it is disabled and draws nothing,
// so that no "?" offers help that is not there, while the row keeps its column. It is a plain window (much cheaper to create than a
// native button, and forms have hundreds of rows) and takes no keyboard focus, so Tab goes from
// control to control.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/str/util_str.h"

class kvx_CGuiInterfEnv;

class KVX_EXPORT kvx_CGuiUtilHelpButton : public wxWindow {
public:
    kvx_CGuiUtilHelpButton(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& HelpInfo,
                           const kvx_CUtilStr& HelpText);
    ~kvx_CGuiUtilHelpButton() override;

    const kvx_CUtilStr& GetHelpText() const noexcept { return m_HelpText; }
    const kvx_CUtilStr& GetHelpInfo() const noexcept { return m_HelpInfo; }
    // Shows the help popup, as a click does. An empty help text shows nothing (and has no tooltip).
    void ShowHelp();

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    // The circle and "?" at Size (the button's) and its look, drawn once for all buttons alike.
    const wxBitmap& MarkBitmap(const wxSize& Size) const;
    void OnPaint(wxPaintEvent& Event);
    void OnLeftUp(wxMouseEvent& Event);

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilStr m_HelpInfo;
    kvx_CUtilStr m_HelpText;
};
