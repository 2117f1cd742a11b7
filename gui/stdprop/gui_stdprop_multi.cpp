#include "gui_stdprop_multi.h"

#include "gui/interf/gui_interf_env.h"
#include "gui_stdprop_child.h"
#include "gui_stdprop_form.h"
#include "util/snk/util_snk_extract.h"

namespace {

// The host keeps the environment alive while it uses the property; a property initialised without
// one still reads its description, reporting nowhere.
kvx_CUtilMsgHandler* MsgHandlerOf(kvx_CGuiInterfEnv* pEnv) {
    return pEnv ? pEnv->EnvGetMsgHandler() : nullptr;
}

kvx_CCompSuppl* SupplOf(kvx_CGuiInterfEnv* pEnv) { return pEnv ? pEnv->EnvGetSuppl() : nullptr; }

// The initialised child of one "child_array" entry, or null when none can be made.
kvx_CUtilPtr<kvx_CGuiInterfProp> MakeEntryChild(kvx_CUtilSnkExtract& Extract,
                                                kvx_CGuiInterfEnv* pEnv,
                                                kvx_CUtilSnkChunk* pEntry) {
    Extract.Assign(MsgHandlerOf(pEnv), pEntry);
    kvx_CUtilStr IdentInfo, Ident;
    Extract.ExtractStr(IdentInfo, Ident, "ident", true, "");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pParam = Extract.ExtractChunk("param", true);
    Extract.CheckForUnknown();
    kvx_CUtilPtr<kvx_CGuiInterfProp> pChild =
        kvx_GuiStdPropCreateChildProp(MsgHandlerOf(pEnv), IdentInfo, SupplOf(pEnv), Ident);
    if (pChild)
        pChild->PropInit(pEnv, pParam.Get());
    return pChild;
}

}  // namespace

void kvx_CGuiStdPropMulti::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    Extract.Assign(MsgHandlerOf(pEnv), pDesc);
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Entries;
    Extract.ExtractChunkArray(Entries, "child_array", true);
    Extract.CheckForUnknown();
    for (int Idx = 0; Idx < Entries.GetCnt(); ++Idx) {
        kvx_CUtilPtr<kvx_CGuiInterfProp> pChild = MakeEntryChild(Extract, pEnv, Entries.GetAt(Idx));
        if (pChild)
            m_Children.InsertBack(pChild);
    }
}

void kvx_CGuiStdPropMulti::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    // On a form, each child's rows go into the form's band of the moment.
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->PropCreate(kvx_GuiStdPropRowParent(pParent, pSizer), pSizer);
}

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

void kvx_CGuiStdPropMulti::DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed) {
    for (int Idx = 0; Idx < m_Children.GetCnt(); ++Idx)
        m_Children.GetAt(Idx)->DepSelfTest(Failed);
}
