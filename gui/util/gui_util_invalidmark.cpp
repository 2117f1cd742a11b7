/*
 * Tints a window's background red and shows the reason as its tooltip while its value is invalid,
 * then puts back the look it had. Mark saves the window's own colour and tooltip, and Clear
 * restores them.
 */
#include "gui/util/gui_util_invalidmark.h"

#include <wx/settings.h>
#include <wx/window.h>

wxColour kvx_CGuiUtilInvalidMark::TintOf(const wxColour& Base) {
    // Three parts base to one part pure red: white (255, 255, 255) becomes (255, 191, 191).
    auto Mix = [](unsigned char Channel, unsigned char Red) {
        return static_cast<unsigned char>((3 * int(Channel) + int(Red)) / 4);
    };
    return wxColour(Mix(Base.Red(), 255), Mix(Base.Green(), 0), Mix(Base.Blue(), 0));
}

void kvx_CGuiUtilInvalidMark::Mark(const wxString& Why) {
    if (!m_pWindow)
        return;
    // The look is saved on the first Mark only; a repeated one would save the tint as the window's
    // own colour. The tooltip below is still renewed, so a changed reason shows.
    if (!m_Marked) {
        m_HadOwnBg = m_pWindow->UseBgCol();
        m_OwnBg = m_pWindow->GetBackgroundColour();
        m_OwnTip = m_pWindow->GetToolTipText();
        wxColour Base = m_HadOwnBg ? m_OwnBg : m_pWindow->GetDefaultAttributes().colBg;
        if (!Base.IsOk())
            Base = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        m_pWindow->SetBackgroundColour(TintOf(Base));
        m_pWindow->Refresh();
        m_Marked = true;
    }
    m_pWindow->SetToolTip(Why);
}

void kvx_CGuiUtilInvalidMark::Clear() {
    if (!m_pWindow || !m_Marked)
        return;
    m_Marked = false;
    // wxNullColour gives the window back the theme's colour rather than a copy of it.
    m_pWindow->SetBackgroundColour(m_HadOwnBg ? m_OwnBg : wxNullColour);
    if (m_OwnTip.empty())
        m_pWindow->UnsetToolTip();
    else
        m_pWindow->SetToolTip(m_OwnTip);
    m_pWindow->Refresh();
}

void kvx_CGuiUtilInvalidMark::Show(bool Invalid, const wxString& Why) {
    if (Invalid)
        Mark(Why);
    else
        Clear();
}
