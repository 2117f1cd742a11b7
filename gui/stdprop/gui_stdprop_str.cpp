#include "gui_stdprop_str.h"

#include <wx/textctrl.h>

class kvx_CGuiStdPropStrWnd : public kvx_CGuiStdPropValWnd<wxTextCtrl, kvx_CUtilStr> {
public:
    explicit kvx_CGuiStdPropStrWnd(wxWindow* pParent)
        : kvx_CGuiStdPropValWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxTextCtrlNameStr) {}

    // The text event that SetValue raises finds the value already taken, so it stays silent even
    // without the guard.
    void SetVal(const kvx_CUtilStr& Val) {
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        m_Val = Val;
        SetValue(kvx_GuiStdPropLiteralOf(Val));
    }

private:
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

void kvx_CGuiStdPropStr::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    CreateHelpAndLabel(pParent, pSizer);
    auto* pWnd = new kvx_CGuiStdPropStrWnd(pParent);
    m_Wnd.EyeAttachTo(pWnd);
    // Strings are longer than numbers: the field gets twice the natural width.
    kvx_GuiStdPropDoubleWidth(pWnd);
    pWnd->DepSetOwn(this);
    kvx_GuiStdPropAddToRow(pSizer, pWnd);
}

void kvx_CGuiStdPropStr::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    if (kvx_CGuiStdPropStrWnd* pWnd = m_Wnd.Get())
        pWnd->SetVal(ReadShownStr());
}

bool kvx_CGuiStdPropStr::DepJumpToInfo(const kvx_CUtilStr& Info) {
    return JumpToField(Info, m_Wnd.Get());
}

void kvx_CGuiStdPropStr::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CGuiStdPropStrWnd* pWnd = m_Wnd.Get();
    if (!pWnd)
        return;
    WriteShownStr(pWnd->GetVal());
    NotifyOuterModif();
}
