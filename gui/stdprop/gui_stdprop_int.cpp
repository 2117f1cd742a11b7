#include "gui_stdprop_int.h"

#include <algorithm>
#include <climits>
#include <string>

#include <wx/textctrl.h>

#include "gui/util/gui_util_invalidmark.h"

namespace {

// The number a typed text stands for: the whole text read as decimal digits after optional white
// space and a sign; beyond the 32-bit range the nearest limit. False for any other text, the empty
// one included. Written by hand rather than with strtol, so that no locale and no width of long can
// change what a text means.
bool kvx_GuiStdPropParseInt(const wxString& Text, int& Val) {
    const std::string Str = Text.utf8_string();
    std::size_t Pos = Str.find_first_not_of(" \t\n\v\f\r");
    if (Pos == std::string::npos)
        return false;
    bool Negative = Str[Pos] == '-';
    if (Str[Pos] == '-' || Str[Pos] == '+')
        ++Pos;
    if (Pos == Str.size())
        return false;
    // The magnitude saturates just past the largest int, so any length of digits stays in range.
    constexpr long long MagnitudeCap = 1LL << 31;
    long long Magnitude = 0;
    for (; Pos < Str.size(); ++Pos) {
        if (Str[Pos] < '0' || Str[Pos] > '9')
            return false;
        Magnitude = std::min(Magnitude * 10 + (Str[Pos] - '0'), MagnitudeCap);
    }
    Val = Negative ? int(std::max(-Magnitude, (long long)INT_MIN))
                   : int(std::min(Magnitude, (long long)INT_MAX));
    return true;
}

}  // namespace

class kvx_CGuiStdPropIntWnd : public kvx_CGuiUtilRowValWnd<wxTextCtrl, int> {
public:
    explicit kvx_CGuiStdPropIntWnd(wxWindow* pParent)
        : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxTextCtrlNameStr),
          m_Invalid(this) {}

private:
    // The text event that SetValue raises reads back the number just taken, so it stays silent
    // even without the guard.
    void ShowVal(const int& Val) override { SetValue(wxString::Format("%i", Val)); }

    // The text is never rewritten while the user types: "007" stays on screen and stands for 7.
    // Text that is no number is marked and reaches nobody.
    void OnText(wxCommandEvent&) {
        int Val = 0;
        const bool IsNumber = kvx_GuiStdPropParseInt(GetValue(), Val);
        m_Invalid.Show(!IsNumber, _("Expected a whole number, such as 42 or -7; it is not stored "
                                    "until it is one."));
        if (IsNumber)
            TakeEdit(Val);
    }

    // Leaving a text that is no number shows the value the document holds again.
    void OnKillFocus(wxFocusEvent& Event) {
        Event.Skip();
        if (m_Invalid.IsMarked())
            SetVal(m_Val);
    }

    kvx_CGuiUtilInvalidMark m_Invalid;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropIntWnd, wxTextCtrl)
    EVT_TEXT(wxID_ANY, kvx_CGuiStdPropIntWnd::OnText)
    EVT_KILL_FOCUS(kvx_CGuiStdPropIntWnd::OnKillFocus)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropInt::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    m_Default = Extract.ExtractInt("default", false, 0);
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropInt::TCtl* kvx_CGuiStdPropInt::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropIntWnd(pParent);
}
