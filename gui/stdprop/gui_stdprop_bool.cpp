#include "gui_stdprop_bool.h"

#include <wx/checkbox.h>

class kvx_CGuiStdPropBoolWnd : public kvx_CGuiStdPropWnd<wxCheckBox> {
public:
    explicit kvx_CGuiStdPropBoolWnd(wxWindow* pParent)
        : kvx_CGuiStdPropWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxCheckBoxNameStr) {}

    void SetVal(bool Val) {
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        m_Val = Val;
        SetValue(Val);
    }
    bool GetVal() const { return m_Val; }

private:
    // Every click notifies, even when the box shows what it showed before.
    void OnCheckBox(wxCommandEvent&) {
        m_Val = GetValue();
        NotifyOwner();
    }

    bool m_Val = false;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropBoolWnd, wxCheckBox)
    EVT_CHECKBOX(wxID_ANY, kvx_CGuiStdPropBoolWnd::OnCheckBox)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropBool::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    m_Default = Extract.ExtractBool("default", false, false);
    Extract.CheckForUnknown();
}

void kvx_CGuiStdPropBool::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    CreateHelpAndLabel(pParent, pSizer);
    auto* pWnd = new kvx_CGuiStdPropBoolWnd(pParent);
    m_Wnd.EyeAttachTo(pWnd);
    pWnd->DepSetOwn(this);
    kvx_GuiStdPropAddToRow(pSizer, pWnd);
}

void kvx_CGuiStdPropBool::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    if (kvx_CGuiStdPropBoolWnd* pWnd = m_Wnd.Get())
        pWnd->SetVal(ReadDocVal(m_Default ? 1 : 0) != 0);
}

bool kvx_CGuiStdPropBool::DepJumpToInfo(const kvx_CUtilStr& Info) {
    return JumpToField(Info, m_Wnd.Get());
}

void kvx_CGuiStdPropBool::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CGuiStdPropBoolWnd* pWnd = m_Wnd.Get();
    if (!pWnd)
        return;
    bool Val = pWnd->GetVal();
    WriteDocVal(Val ? 1 : 0, Val == m_Default);
    NotifyOuterModif();
}
