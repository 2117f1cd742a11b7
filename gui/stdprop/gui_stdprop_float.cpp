#include "gui_stdprop_float.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "util/base/util_scope.h"

#include "gui/interf/gui_interf_str.h"
#include "util/str/util_strutil.h"

// Typed numbers are read as doubles and rounded to float by the conversion; IEEE rounding is what
// makes a number beyond the float range an infinity rather than undefined.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the float kinds need IEEE floats");

namespace {

// The text of a value as "%#g" gives it in the C locale: six significant digits with the point and
// trailing zeros kept, exponent form below 1e-4 and from 1e6 on. The character conversions never
// look at the locale, so a user whose locale writes a comma still sees (and types) a point.
wxString kvx_GuiStdPropTextOfFloat(float Val) {
    const double Wide = Val;
    char Buf[64];
    if (!std::isfinite(Wide)) {
        std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof(Buf), Wide);
        return wxString::FromAscii(Buf, Res.ptr - Buf);
    }
    // "%g" picks the form from the exponent that "%e" shows after rounding to six digits.
    std::to_chars_result Res =
        std::to_chars(Buf, Buf + sizeof(Buf), Wide, std::chars_format::scientific, 5);
    const char* pExp = std::find(Buf, Res.ptr, 'e') + 1;
    int Exp = 0;
    std::from_chars(pExp + (*pExp == '+'), Res.ptr, Exp);
    if (Exp < -4 || Exp >= 6)
        return wxString::FromAscii(Buf, Res.ptr - Buf);
    Res = std::to_chars(Buf, Buf + sizeof(Buf), Wide, std::chars_format::fixed, 5 - Exp);
    wxString Text = wxString::FromAscii(Buf, Res.ptr - Buf);
    // With no digit left after the point, "#" still shows the point ("123456.").
    if (Exp == 5)
        Text += '.';
    return Text;
}

// The value a typed text stands for: the whole text read as a decimal number with a point (leading
// white space and a sign allowed, an exponent too, nothing after it), as a double rounded to float.
// False for any other text, the empty one included, and for a number too large or too small for a
// double. Infinity and NaN are read as the C library spells them.
bool kvx_GuiStdPropParseFloat(const wxString& Text, float& Val) {
    const std::string Str = Text.utf8_string();
    const char* pEnd = Str.data() + Str.size();
    std::size_t Start = Str.find_first_not_of(" \t\n\v\f\r");
    if (Start == std::string::npos)
        return false;
    const char* pNum = Str.data() + Start;
    // from_chars takes a minus sign but no plus sign.
    if (*pNum == '+') {
        ++pNum;
        if (pNum != pEnd && *pNum == '-')
            return false;
    }
    double Wide = 0.0;
    std::from_chars_result Res = std::from_chars(pNum, pEnd, Wide);
    if (Res.ec != std::errc() || Res.ptr != pEnd)
        return false;
    Val = float(Wide);
    return true;
}

// What the tooltip of a text that is no number asks for.
wxString kvx_GuiStdPropFloatExpected() {
    return _("Expected a number, such as 2.5, -0.75 or 1e-3; it is not stored until it is one.");
}

}  // namespace

void kvx_SGuiStdPropFloatRange::Read(kvx_CUtilSnkExtract& Extract,
                                     kvx_CUtilMsgHandler* pMsgHandler) {
    m_Min = Extract.ExtractFloat("min_value", true, 0.0f);
    m_Max = Extract.ExtractFloat("max_value", true, 0.0f);
    m_Subdiv = Extract.ExtractInt("subdiv", true, 0);
    const kvx_CUtilStr Info = Extract.GetInfo();
    auto Report = [&](int Level, const kvx_CUtilStr& What) {
        kvx_UtilMsgReport(
            pMsgHandler, Level, "gui/stdprop.range_bad",
            KVX_TRANSLATE("The slider from \"min_value\" [1] to \"max_value\" [2] in \"subdiv\" "
                          "[3] steps: [4]"),
            Info,
            {kvx_GuiInterfEngStrOfWxStr(kvx_GuiStdPropTextOfFloat(m_Min)),
             kvx_GuiInterfEngStrOfWxStr(kvx_GuiStdPropTextOfFloat(m_Max)),
             kvx_CUtilStrUtil::StrOfIntps(m_Subdiv, 0, 0), What});
    };
    if (m_Subdiv < 0) {
        Report(kvx_UtilMsgLevelWarning, kvx_UtilTr("a negative number of steps means no slider."));
        return;
    }
    if (m_Subdiv == 0)
        return;
    if (!std::isfinite(m_Min) || !std::isfinite(m_Max)) {
        Report(kvx_UtilMsgLevelError,
               kvx_UtilTr("the limits must be finite numbers; the slider is left out."));
        m_Subdiv = 0;
        return;
    }
    if (m_Min > m_Max)
        Report(kvx_UtilMsgLevelWarning,
               kvx_UtilTr("the minimum is above the maximum; the slider runs backwards."));
}

// Control ----------------------------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropFloatWnd, wxWindow)
    EVT_TEXT(wxID_ANY, kvx_CGuiStdPropFloatWnd::OnText)
    EVT_SCROLL_THUMBTRACK(kvx_CGuiStdPropFloatWnd::OnScroll)
    EVT_SCROLL_THUMBRELEASE(kvx_CGuiStdPropFloatWnd::OnScroll)
    // The end-of-scroll event (once wxEVT_SCROLL_ENDSCROLL); line and page steps (arrow keys,
    // clicks beside the thumb) arrive as this event too.
    EVT_SCROLL_CHANGED(kvx_CGuiStdPropFloatWnd::OnScroll)
wxEND_EVENT_TABLE()
// clang-format on

kvx_CGuiStdPropFloatWnd::kvx_CGuiStdPropFloatWnd(wxWindow* pParent, float Min, float Max,
                                                 int Subdiv)
    : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxPoint(0, 0), wxSize(1000, 50), 0,
                            wxPanelNameStr),
      m_Min(Min),
      m_Max(Max),
      m_Subdiv(Subdiv),
      m_pText(new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxTextCtrlNameStr)),
      m_Invalid(m_pText) {
    auto* pGrid = new wxFlexGridSizer(1, 2, 0, 0);
    pGrid->Add(m_pText, 0, wxALIGN_CENTER_VERTICAL, 0);
    if (m_Subdiv > 0) {
        m_pSlider = new wxSlider(this, wxID_ANY, 0, 0, m_Subdiv, wxDefaultPosition, wxDefaultSize,
                                 wxSL_HORIZONTAL, wxDefaultValidator, wxSliderNameStr);
        pGrid->Add(m_pSlider, 0, wxALIGN_CENTER_VERTICAL, 0);
    }
    m_pText->Bind(wxEVT_KILL_FOCUS, &kvx_CGuiStdPropFloatWnd::OnTextKillFocus, this);
    kvx_GuiStdPropFinishPanel(this, pGrid);
}

void kvx_CGuiStdPropFloatWnd::ShowVal(const float& Val) {
    kvx_CUtilScopeFlag Busy(m_Busy);
    // ChangeValue raises no text event, which would read the six-digit text back as the value.
    m_pText->ChangeValue(kvx_GuiStdPropTextOfFloat(Val));
    m_Invalid.Clear();
    if (m_pSlider)
        m_pSlider->SetValue(SliderPosOf(Val));
}

void kvx_CGuiStdPropFloatWnd::SetFocus() { m_pText->SetFocus(); }

wxWindow* kvx_CGuiStdPropFloatWnd::GetFocusWindow() { return m_pText; }

int kvx_CGuiStdPropFloatWnd::SliderPosOf(float Val) const {
    const float Range = m_Max - m_Min;
    if (m_Subdiv <= 0 || Range == 0.0f)
        return 0;
    const float Fraction = (Val - m_Min) / Range;
    const float Steps = float(m_Subdiv) * Fraction;
    const double Pos = std::floor(double(Steps) + 0.5);
    // Clamped while still a double: a NaN or a value beyond the int range has no int to become.
    if (!(Pos >= 0.0))
        return 0;
    if (Pos >= double(m_Subdiv))
        return m_Subdiv;
    return int(Pos);
}

float kvx_CGuiStdPropFloatWnd::ValOfSliderPos(int Pos) const {
    const float Range = m_Max - m_Min;
    const float Fraction = float(Pos) / float(m_Subdiv);
    return Range * Fraction + m_Min;
}

// Every keystroke raises the event; only a number other than the value is an edit (a NaN is never
// the value it was). The text is left as typed.
void kvx_CGuiStdPropFloatWnd::OnText(wxCommandEvent&) {
    if (m_Busy)
        return;
    kvx_CUtilScopeFlag Busy(m_Busy);
    float Val = 0.0f;
    const bool IsNumber = kvx_GuiStdPropParseFloat(m_pText->GetValue(), Val);
    m_Invalid.Show(!IsNumber, kvx_GuiStdPropFloatExpected());
    if (!IsNumber || Val == m_Val)
        return;
    m_Val = Val;
    if (m_pSlider)
        m_pSlider->SetValue(SliderPosOf(Val));
    NotifyOwner();
}

void kvx_CGuiStdPropFloatWnd::OnScroll(wxScrollEvent&) {
    if (m_Busy || !m_pSlider)
        return;
    kvx_CUtilScopeFlag Busy(m_Busy);
    const float Val = ValOfSliderPos(m_pSlider->GetValue());
    if (Val == m_Val)
        return;
    m_Val = Val;
    m_pText->ChangeValue(kvx_GuiStdPropTextOfFloat(Val));
    m_Invalid.Clear();
    NotifyOwner();
}

// A text that is no number never reached the document: leaving it shows the value again.
void kvx_CGuiStdPropFloatWnd::OnTextKillFocus(wxFocusEvent& Event) {
    Event.Skip();
    if (!m_Invalid.IsMarked())
        return;
    kvx_CUtilScopeFlag Busy(m_Busy);
    m_pText->ChangeValue(kvx_GuiStdPropTextOfFloat(m_Val));
    m_Invalid.Clear();
}

// Kind -------------------------------------------------------------------------------------------

void kvx_CGuiStdPropFloat::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    m_Default = Extract.ExtractFloat("default", false, 0.0f);
    m_Range.Read(Extract, MsgHandler());
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropFloat::TCtl* kvx_CGuiStdPropFloat::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropFloatWnd(pParent, m_Range.m_Min, m_Range.m_Max, m_Range.m_Subdiv);
}
