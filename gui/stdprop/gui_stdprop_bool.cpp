/*
 * Puts a check box in front of an integer document field: a non-zero value shows as ticked, and a
 * click goes back as 1 or 0.
 */
#include "gui_stdprop_bool.h"

#include <wx/checkbox.h>

class kvx_CGuiStdPropBoolWnd : public kvx_CGuiUtilRowValWnd<wxCheckBox, bool> {
public:
    explicit kvx_CGuiStdPropBoolWnd(wxWindow* pParent)
        : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxCheckBoxNameStr) {}

private:
    void ShowVal(const bool& Val) override { SetValue(Val); }
    // Every click notifies, even when the box shows what it showed before.
    void OnCheckBox(wxCommandEvent&) { TakeEveryEdit(GetValue()); }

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
    // Comes after all the reads, since a field not yet asked for would count as unknown.
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropBool::TCtl* kvx_CGuiStdPropBool::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropBoolWnd(pParent);
}

bool kvx_CGuiStdPropBool::ShownVal() const { return ReadDocVal(m_Default ? 1 : 0) != 0; }

// The second argument tells whether the value equals the default: with m_Default true, ticking
// passes (1, true) and unticking (0, false).
void kvx_CGuiStdPropBool::StoreVal(const bool& Val) { WriteDocVal(Val ? 1 : 0, Val == m_Default); }
