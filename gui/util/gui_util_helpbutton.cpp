#include "gui/util/gui_util_helpbutton.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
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
    const wxSize Size = GetClientSize();
    if (m_HelpText.IsEmpty() || Size.x <= 0 || Size.y <= 0)
        return;
    Dc.DrawBitmap(MarkBitmap(Size), 0, 0, true);
}

namespace {

// What a drawn mark depends on.
struct SMarkLook {
    wxSize m_Size;
    double m_Scale;
    wxColour m_Ink;
    wxColour m_Face;
    wxString m_Font;
    bool operator==(const SMarkLook& Other) const {
        return m_Size == Other.m_Size && m_Scale == Other.m_Scale && m_Ink == Other.m_Ink &&
               m_Face == Other.m_Face && m_Font == Other.m_Font;
    }
};

// The circle and its "?" on a transparent ground, Look.m_Size in window pixels.
wxBitmap DrawMark(const SMarkLook& Look, const wxFont& BaseFont) {
    const wxSize Pixels(int(Look.m_Size.x * Look.m_Scale + 0.5),
                        int(Look.m_Size.y * Look.m_Scale + 0.5));
    wxImage Ground(Pixels);
    Ground.InitAlpha();
    std::fill_n(Ground.GetAlpha(), std::size_t(Pixels.x) * std::size_t(Pixels.y), 0);
    wxBitmap Mark(Ground, 32, Look.m_Scale);
    wxMemoryDC Dc(Mark);
    const wxSize Size = Look.m_Size;
    const int Radius = (Size.x < Size.y ? Size.x : Size.y) / 2 - 1;
    const wxPoint Centre(Size.x / 2, Size.y / 2);
    Dc.SetPen(wxPen(Look.m_Ink));
    Dc.SetBrush(wxBrush(Look.m_Face));
    Dc.DrawCircle(Centre, Radius);
    wxFont Font = BaseFont;
    Font.SetPixelSize(wxSize(0, Size.y * 3 / 4));
    Font.MakeBold();
    Dc.SetFont(Font);
    Dc.SetTextForeground(Look.m_Ink);
    const wxString Text("?");
    const wxSize TextSize = Dc.GetTextExtent(Text);
    Dc.DrawText(Text, Centre.x - TextSize.x / 2, Centre.y - TextSize.y / 2);
    Dc.SelectObject(wxNullBitmap);
    return Mark;
}

}  // namespace

// Every row's button draws the same mark, and drawing it anew (a font made at the button's
// size, the text measured, the circle stroked) took 458,000 instructions per paint: a fifth of
// the time a long form took to scroll through. The marks of the last few looks are kept.
const wxBitmap& kvx_CGuiUtilHelpButton::MarkBitmap(const wxSize& Size) const {
    // Never destroyed: the toolkit ends before statics do, and a bitmap freed after it would
    // free what is no longer there.
    static auto& s_Marks = *new std::vector<std::pair<SMarkLook, wxBitmap>>;
    constexpr std::size_t kLooksKept = 4;
    const wxFont& BaseFont = GetFont();
    SMarkLook Look{Size, GetContentScaleFactor(),
                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT),
                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                   BaseFont.GetNativeFontInfoDesc()};
    for (const auto& Mark : s_Marks)
        if (Mark.first == Look)
            return Mark.second;
    if (s_Marks.size() >= kLooksKept)
        s_Marks.erase(s_Marks.begin());
    wxBitmap Mark = DrawMark(Look, BaseFont);
    s_Marks.emplace_back(std::move(Look), std::move(Mark));
    return s_Marks.back().second;
}

void kvx_CGuiUtilHelpButton::OnLeftUp(wxMouseEvent& Event) {
    ShowHelp();
    Event.Skip();
}
