#include "gui_stdprop_floatvec.h"

#include <algorithm>

void kvx_CGuiStdPropFloatVec::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    // No "help", "label" or "default" here: the rows take theirs from the arrays, and the help
    // texts are not told to the environment.
    StartDesc(Extract, pEnv, pDesc);
    Extract.ExtractStrArray(m_Head.m_HelpInfo, m_HelpTexts, "help_array", true);
    Extract.ExtractStrArray(m_Labels, "label_array", true);
    m_Labels.SetCnt(kvx_GuiStdPropCheckListCnt(MsgHandler(), m_Info, "label_array",
                                               m_Labels.GetCnt(), kvx_GuiStdPropMaxRowCnt));
    m_FieldPath = Extract.ExtractStr("field_path", true, "");
    ReadReq(Extract);
    Extract.ExtractFloatArray(m_Defaults, "default_array", false);
    m_Range.Read(Extract, MsgHandler());
    Extract.CheckForUnknown();
}

int kvx_CGuiStdPropFloatVec::RowFlags(int Row) const {
    int Flags = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;
    if (Row == 0)
        Flags |= wxTOP;
    if (Row == m_Labels.GetCnt() - 1)
        Flags |= wxBOTTOM;
    return Flags;
}

void kvx_CGuiStdPropFloatVec::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    wxCHECK_RET(m_Wnds.IsEmpty() || !m_Wnds[0].Get(),
                "PropCreate called again while the rows' controls exist");
    m_Wnds.SetCnt(m_Labels.GetCnt());
    for (int Row = 0; Row < m_Labels.GetCnt(); ++Row) {
        const int Flags = RowFlags(Row);
        StartRow(pParent, pSizer, m_HelpTexts.GetAtDefault(Row), m_Labels[Row], Row, Flags);
        auto* pWnd = new kvx_CGuiStdPropFloatVecWnd(pParent, m_Range.m_Min, m_Range.m_Max,
                                                    m_Range.m_Subdiv);
        m_Wnds[Row].EyeAttachTo(pWnd);
        pWnd->DepSetOwn(this);
        kvx_GuiUtilRowAdd(pSizer, pWnd, Flags);
    }
}

namespace {

// Number of elements the field holds as numbers. Ints count: they read as floats and the first
// write turns them into floats.
int kvx_GuiStdPropNumberCnt(const kvx_CUtilSnkField& Field) {
    return std::max(Field.GetFloatArr().GetCnt(), Field.GetIntArr().GetCnt());
}

}  // namespace

// A missing field, or a field shorter than the vector, shows the defaults where it has no element.
// The typed getter reads an int array as floats: shown as defaults, its numbers would be
// overwritten by the next edit.
void kvx_CGuiStdPropFloatVec::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(m_Required);
    kvx_CUtilArray<float> Stored;
    kvx_CUtilSnkAccess::GetFloatArray(Stored, MsgHandler(), pField.Get());
    for (int Row = 0; Row < m_Wnds.GetCnt(); ++Row) {
        if (kvx_CGuiStdPropFloatVecWnd* pWnd = m_Wnds[Row].Get())
            pWnd->SetVal(Row < Stored.GetCnt() ? Stored[Row] : DefaultOf(Row));
    }
}

bool kvx_CGuiStdPropFloatVec::DepJumpToInfo(const kvx_CUtilStr& Info) {
    return JumpToField(Info, m_Wnds.IsEmpty() ? nullptr : m_Wnds[0].Get());
}

bool kvx_CGuiStdPropFloatVec::GetRowVals(kvx_CUtilArray<float>& Vals) const {
    Vals.SetCnt(0);
    for (int Row = 0; Row < m_Wnds.GetCnt(); ++Row) {
        const kvx_CGuiStdPropFloatVecWnd* pWnd = m_Wnds[Row].Get();
        if (!pWnd)
            return false;
        Vals.InsertBack(pWnd->GetVal());
    }
    return true;
}

bool kvx_CGuiStdPropFloatVec::IsDefault(const kvx_CUtilArray<float>& Vals) const {
    // Exact comparison: a NaN is never a default.
    for (int Row = 0; Row < Vals.GetCnt(); ++Row)
        if (!(Vals[Row] == DefaultOf(Row)))
            return false;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(false);
    return !pField || kvx_GuiStdPropNumberCnt(*pField) <= Vals.GetCnt();
}

void kvx_CGuiStdPropFloatVec::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CUtilArray<float> Vals;
    if (!GetRowVals(Vals))
        return;
    if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = FieldToStore(IsDefault(Vals))) {
        kvx_CUtilArray<float>& Stored = pField->ModFloatArr();
        for (int Row = 0; Row < Vals.GetCnt(); ++Row)
            Stored.SetAtExpand(Row, Vals[Row]);
    }
    NotifyOuterModif();
}
