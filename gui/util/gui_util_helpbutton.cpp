#include "gui/util/gui_util_helpbutton.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tipwin.h>

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_str.h"

namespace {

constexpr int kButtonSide = 16;
// Widest line of the popup before it wraps.
constexpr int kPopupWidth = 400;

}  // namespace

kvx_CGuiUtilHelpButton::kvx_CGuiUtilHelpButton(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv,
                                               const kvx_CUtilStr& HelpInfo,
                                               const kvx_CUtilStr& HelpText)
    : wxWindow(pParent, wxID_ANY, wxDefaultPosition, wxSize(kButtonSide, kButtonSide),
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_Env(pEnv),
      m_HelpInfo(HelpInfo),
      m_HelpText(HelpText) {
    SetMinSize(wxSize(kButtonSide, kButtonSide));
    // GTK would otherwise let Tab stop here, between a row's label and its control.
    SetCanFocus(false);
    if (!m_HelpText.IsEmpty())
        SetToolTip(kvx_GuiInterfWxStrOfEngStr(m_HelpText));
    else
        Disable();
    Bind(wxEVT_PAINT, &kvx_CGuiUtilHelpButton::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &kvx_CGuiUtilHelpButton::OnLeftUp, this);
}

kvx_CGuiUtilHelpButton::~kvx_CGuiUtilHelpButton() = default;

void kvx_CGuiUtilHelpButton::ShowHelp() {
    if (m_HelpText.IsEmpty())
        return;
    // The tip window deletes itself when it is dismissed (a click or a key anywhere).
    new wxTipWindow(this, kvx_GuiInterfWxStrOfEngStr(m_HelpText), kPopupWidth);
}

void kvx_CGuiUtilHelpButton::OnPaint(wxPaintEvent&) {
    wxPaintDC Dc(this);
    // A "?" that offers nothing would be a lie; the empty window keeps the row's column.
    if (m_HelpText.IsEmpty())
        return;
    const wxSize Size = GetClientSize();
    const int Radius = (Size.x < Size.y ? Size.x : Size.y) / 2 - 1;
    const wxPoint Centre(Size.x / 2, Size.y / 2);
    const wxColour Ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    Dc.SetPen(wxPen(Ink));
    Dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    Dc.DrawCircle(Centre, Radius);
    wxFont Font = GetFont();
    Font.SetPixelSize(wxSize(0, Size.y * 3 / 4));
    Font.MakeBold();
    Dc.SetFont(Font);
    Dc.SetTextForeground(Ink);
    const wxString Mark("?");
    const wxSize MarkSize = Dc.GetTextExtent(Mark);
    Dc.DrawText(Mark, Centre.x - MarkSize.x / 2, Centre.y - MarkSize.y / 2);
}

void kvx_CGuiUtilHelpButton::OnLeftUp(wxMouseEvent& Event) {
    ShowHelp();
    Event.Skip();
}
