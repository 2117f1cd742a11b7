#include "gui_stdprop_copy.h"

#include <string>
#include <string_view>

#include "gui_stdprop_child.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_work.h"

namespace {

// The steps of a field path as the access walks them: each component's name, and for each
// component that leads further its element selection, "[0]" when none is written (a chunk field
// is its own element 0, and a chunk array needs one). Paths with equal steps name the same field;
// a path whose steps begin with another's lies below it. The access's own reading of the path, so
// that quoted names ("a/b"/c) are the names they spell; a malformed path has no steps (the access
// reports it when it is used). Names and selections are marked apart, since a name may read "[0]".
kvx_CUtilArray<kvx_CUtilStr> PathSteps(std::string_view Path) {
    kvx_CUtilArray<kvx_CUtilStr> Steps;
    kvx_SUtilSnkPathComp Comp;
    while (!Path.empty()) {
        if (kvx_UtilSnkScanPathComp(Path, Comp))
            return kvx_CUtilArray<kvx_CUtilStr>();
        Steps.InsertBack(kvx_CUtilStr("=") + Comp.m_Name);
        if (Comp.m_Elem >= 0 || !Path.empty())
            Steps.InsertBack(
                kvx_CUtilStr(std::to_string(Comp.m_Elem < 0 ? 0 : Comp.m_Elem).c_str()));
    }
    return Steps;
}

// How a target's place relates to the source's: "" when they are apart, else the report's text
// (target [1], source [2]).
const char* OverlapOf(const kvx_CUtilStr& ToPath, const kvx_CUtilStr& FromPath) {
    kvx_CUtilArray<kvx_CUtilStr> To = PathSteps(ToPath.GetView());
    kvx_CUtilArray<kvx_CUtilStr> From = PathSteps(FromPath.GetView());
    // A path without steps names no field; the access reports it when it is used.
    if (To.IsEmpty() || From.IsEmpty())
        return "";
    for (int Idx = 0; Idx < To.GetCnt() && Idx < From.GetCnt(); ++Idx)
        if (To[Idx] != From[Idx])
            return "";
    // Whole sentences, one for each way: a translation cannot fit a verb into another's sentence.
    if (To.GetCnt() == From.GetCnt())
        return KVX_TRANSLATE(
            "Target \"[1]\" of \"to_field_path_array\" is the source field \"[2]\" of "
            "\"from_field_path\"; the target is left out.");
    return To.GetCnt() > From.GetCnt()
               ? KVX_TRANSLATE(
                     "Target \"[1]\" of \"to_field_path_array\" lies below the source field "
                     "\"[2]\" of \"from_field_path\"; the target is left out.")
               : KVX_TRANSLATE(
                     "Target \"[1]\" of \"to_field_path_array\" holds the source field "
                     "\"[2]\" of \"from_field_path\"; the target is left out.");
}

}  // namespace

void kvx_CGuiStdPropCopy::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    StartDesc(Extract, pEnv, pDesc);
    m_FromPath = Extract.ExtractStr("from_field_path", true, "");
    Extract.ExtractStrArray(m_ToPaths, "to_field_path_array", true);
    kvx_CUtilStr IdentInfo, Ident;
    Extract.ExtractStr(IdentInfo, Ident, "child_ident", true, "");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pParam = Extract.ExtractChunk("child_param", true);
    Extract.CheckForUnknown();
    DropOverlappingTargets();
    m_pChild = kvx_GuiStdPropMakeChild(pEnv, IdentInfo, Ident, pParam.Get());
    if (m_pChild)
        m_pChild->DepSetOwn(this);
}

void kvx_CGuiStdPropCopy::DropOverlappingTargets() {
    kvx_CUtilArray<kvx_CUtilStr> Kept;
    for (int Idx = 0; Idx < m_ToPaths.GetCnt(); ++Idx) {
        const kvx_CUtilStr& ToPath = m_ToPaths[Idx];
        const char* pOverlap = OverlapOf(ToPath, m_FromPath);
        if (*pOverlap == '\0') {
            Kept.InsertBack(ToPath);
            continue;
        }
        kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "gui/stdprop.copy_target_overlaps",
                          pOverlap, m_Info, {ToPath, m_FromPath});
    }
    m_ToPaths = Kept;
}

void kvx_CGuiStdPropCopy::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    if (m_pChild)
        m_pChild->PropCreate(pParent, pSizer);
}

void kvx_CGuiStdPropCopy::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    if (m_pChild)
        m_pChild->DepSetChunk(pChunk);
}

bool kvx_CGuiStdPropCopy::DepJumpToInfo(const kvx_CUtilStr& Info) {
    if (!m_pChild)
        return false;
    kvx_CUtilPtr<kvx_CUtilSnkField> pFrom = SourceField();
    if (pFrom && TargetHasInfo(Info))
        return m_pChild->DepJumpToInfo(pFrom->GetInfo());
    return m_pChild->DepJumpToInfo(Info);
}

void kvx_CGuiStdPropCopy::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pFrom = SourceField();
    for (int Idx = 0; Idx < m_ToPaths.GetCnt(); ++Idx) {
        const kvx_CUtilStr& ToPath = m_ToPaths[Idx];
        if (!pFrom) {
            kvx_CUtilSnkAccessTree::DeleteField(MsgHandler(), m_Info, m_pChunk.Get(), ToPath);
            continue;
        }
        // The copy keeps the target's own name: a name belongs to the field's place.
        kvx_CUtilPtr<kvx_CUtilSnkField> pTo = kvx_CUtilSnkAccessTree::AccessFieldRef(
            MsgHandler(), m_Info, m_pChunk, ToPath, false, true);
        if (pTo)
            kvx_CUtilSnkWork::CopyFieldRec(pTo.Get(), pFrom.Get());
    }
    NotifyOuterModif();
}

bool kvx_CGuiStdPropCopy::TargetHasInfo(const kvx_CUtilStr& Info) const {
    for (int Idx = 0; Idx < m_ToPaths.GetCnt(); ++Idx) {
        kvx_CUtilPtr<kvx_CUtilSnkField> pTo = kvx_CUtilSnkAccessTree::AccessFieldRef(
            MsgHandler(), m_Info, m_pChunk, m_ToPaths[Idx], false, false);
        if (kvx_CUtilSnkWork::FieldHasInfo(pTo.Get(), Info))
            return true;
    }
    return false;
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiStdPropCopy::SourceField() const {
    return kvx_CUtilSnkAccessTree::AccessFieldRef(MsgHandler(), m_Info, m_pChunk, m_FromPath, false,
                                                  false);
}
