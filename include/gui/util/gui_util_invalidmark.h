// The mark of a control whose content cannot be taken: a red tint over the control's background and
// a tooltip that says what is expected instead. It is the one look of "this is wrong" in forms: a
// number text that does not parse, a reference that names nothing.
//
// The mark is held by the code that decides validity, usually a member of the control it marks, and
// must not outlive that window. It remembers the window's own background and tooltip when it is
// set, and puts them back when it is cleared, so a control that has a tooltip of its own keeps it.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include "sys/sys_export.h"

class wxWindow;

class KVX_EXPORT kvx_CGuiUtilInvalidMark {
public:
    explicit kvx_CGuiUtilInvalidMark(wxWindow* pWindow) : m_pWindow(pWindow) {}
    kvx_CGuiUtilInvalidMark(const kvx_CGuiUtilInvalidMark&) = delete;
    kvx_CGuiUtilInvalidMark& operator=(const kvx_CGuiUtilInvalidMark&) = delete;

    // Marks the window; Why becomes its tooltip ("Expected a whole number, such as 42."). Marking a
    // marked window only replaces the tooltip.
    void Mark(const wxString& Why);
    // Takes the mark off and restores the window's own background and tooltip; nothing when the
    // window is not marked.
    void Clear();
    // Mark(Why) when Invalid, else Clear().
    void Show(bool Invalid, const wxString& Why);
    bool IsMarked() const noexcept { return m_Marked; }

    // The tint of a marked window whose own background is Base: Base with a quarter of red mixed in,
    // so that it reads as red on light and on dark themes alike.
    static wxColour TintOf(const wxColour& Base);

private:
    wxWindow* m_pWindow;
    bool m_Marked = false;
    bool m_HadOwnBg = false;
    wxColour m_OwnBg;
    wxString m_OwnTip;
};
