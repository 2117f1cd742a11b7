#include "gui_stdprop_choice.h"

#include <wx/choice.h>

class kvx_CGuiStdPropChoiceWnd : public kvx_CGuiUtilRowValWnd<wxChoice, kvx_CUtilStr> {
public:
    // The entries are fixed here: a refresh changes only the selection.
    kvx_CGuiStdPropChoiceWnd(wxWindow* pParent, const kvx_CUtilArray<kvx_CUtilStr>& Elems)
        : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, wxChoiceNameStr) {
        for (int Idx = 0; Idx < Elems.GetCnt(); ++Idx)
            Append(kvx_GuiStdPropLiteralOf(Elems[Idx]));
    }

private:
    // A value that is no element selects nothing: an entry left selected from an earlier document
    // would show a value this one does not hold, and picking it would raise no event, so the
    // user could not store it.
    void ShowVal(const kvx_CUtilStr& Val) override {
        if (!SetStringSelection(kvx_GuiStdPropLiteralOf(Val)))
            SetSelection(wxNOT_FOUND);
    }

    void OnChoice(wxCommandEvent&) { TakeEdit(kvx_GuiStdPropParseLiteral(GetStringSelection())); }

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropChoiceWnd, wxChoice)
    EVT_CHOICE(wxID_ANY, kvx_CGuiStdPropChoiceWnd::OnChoice)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropChoice::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    m_Default = Extract.ExtractStr("default", false, "");
    Extract.ExtractStrArray(m_Elems, "elem_array", true);
    m_Elems.SetCnt(kvx_GuiStdPropCheckListCnt(MsgHandler(), m_Info, "elem_array", m_Elems.GetCnt()));
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropChoice::TCtl* kvx_CGuiStdPropChoice::MakeCtl(wxWindow* pParent) {
    auto* pWnd = new kvx_CGuiStdPropChoiceWnd(pParent, m_Elems);
    // Entries are strings of any length: the list gets twice its natural width.
    kvx_GuiStdPropDoubleWidth(pWnd);
    return pWnd;
}
