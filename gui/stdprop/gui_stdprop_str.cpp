#include "gui_stdprop_str.h"

#include <wx/textctrl.h>

class kvx_CGuiStdPropStrWnd : public kvx_CGuiUtilRowValWnd<wxTextCtrl, kvx_CUtilStr> {
public:
    explicit kvx_CGuiStdPropStrWnd(wxWindow* pParent)
        : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxTextCtrlNameStr) {}

private:
    // The text event that SetValue raises finds the value already taken, so it stays silent even
    // without the guard.
    void ShowVal(const kvx_CUtilStr& Val) override { SetValue(kvx_GuiStdPropLiteralOf(Val)); }

    // Every keystroke raises the event; only a change of the value it stands for is an edit, so
    // typing an escape that denotes the same string notifies nobody.
    void OnText(wxCommandEvent&) { TakeEdit(kvx_GuiStdPropParseLiteral(GetValue())); }

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropStrWnd, wxTextCtrl)
    EVT_TEXT(wxID_ANY, kvx_CGuiStdPropStrWnd::OnText)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropStr::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    ReadDefaultAndPrefix(Extract);
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropStr::TCtl* kvx_CGuiStdPropStr::MakeCtl(wxWindow* pParent) {
    auto* pWnd = new kvx_CGuiStdPropStrWnd(pParent);
    // Strings are longer than numbers: the field gets twice the natural width.
    kvx_GuiStdPropDoubleWidth(pWnd);
    return pWnd;
}
