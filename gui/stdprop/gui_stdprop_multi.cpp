/*
 * Builds a list of child properties from a description and afterwards passes the host's calls on
 * to them in list order. PropInit has to run first, because the other public methods do nothing
 * but walk the list it fills. With an empty list flushing and finishing succeed, and a jump finds
 * no taker.
 */
#include "gui_stdprop_multi.h"

#include "gui_stdprop_child.h"
#include "gui_stdprop_form.h"
#include "util/snk/util_snk_extract.h"

void kvx_CGuiStdPropMulti::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    StartDesc(Extract, pEnv, pDesc);
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Entries;
    Extract.ExtractChunkArray(Entries, "child_array", true);
    // Must come before the loop: MakeEntryChild points the same Extract at an entry, after which
    // the outer description can no longer be checked.
    Extract.CheckForUnknown();
    for (int Idx = 0; Idx < Entries.GetCnt(); ++Idx) {
        // Null children are dropped here, so the loops of the other methods call through the list
        // without a test.
        kvx_CUtilPtr<kvx_CGuiInterfProp> pChild = MakeEntryChild(Extract, Entries.GetAt(Idx));
        if (pChild)
            m_Children.InsertBack(pChild);
    }
}

kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_CGuiStdPropMulti::MakeEntryChild(kvx_CUtilSnkExtract& Extract,
                                                                      kvx_CUtilSnkChunk* pEntry) {
    Extract.Assign(MsgHandler(), pEntry);
    kvx_CUtilStr IdentInfo, Ident;
    Extract.ExtractStr(IdentInfo, Ident, "ident", true, "");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pParam = Extract.ExtractChunk("param", true);
    Extract.CheckForUnknown();
    return kvx_GuiStdPropMakeChild(m_Env.Get(), IdentInfo, Ident, pParam.Get());
}

void kvx_CGuiStdPropMulti::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    // On a form, each child's rows go into the form's band of the moment.
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->PropCreate(kvx_GuiStdPropRowParent(pParent, pSizer), pSizer);
}

// Nothing is rolled back: if the second of three children refuses, the first has already flushed.
bool kvx_CGuiStdPropMulti::DepFlush() {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        if (!m_Children.GetAt(Idx)->DepFlush())
            return false;
    return true;
}

bool kvx_CGuiStdPropMulti::DepFinish() {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        if (!m_Children.GetAt(Idx)->DepFinish())
            return false;
    return true;
}

void kvx_CGuiStdPropMulti::DepSetOwn(kvx_CGuiInterfOwn* pOwn) {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->DepSetOwn(pOwn);
}

// The base class is not called, so the chunk is known to the children only.
void kvx_CGuiStdPropMulti::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->DepSetChunk(pChunk);
}

bool kvx_CGuiStdPropMulti::DepJumpToInfo(const kvx_CUtilStr& Info) {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        if (m_Children.GetAt(Idx)->DepJumpToInfo(Info))
            return true;
    return false;
}

// Unlike flushing, this does not stop early: all children add to the same set, where equal entries
// merge.
void kvx_CGuiStdPropMulti::DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed) {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->DepSelfTest(Failed);
}
