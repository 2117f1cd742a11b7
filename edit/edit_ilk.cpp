#include "edit_ilk.h"

#include "comp/comp_obj.h"
#include "edit_doc.h"
#include "edit_fileio.h"
#include "util/base/util_rtti.h"
#include "util/cont/util_ptrarray.h"
#include "util/fs/util_filesystem.h"
#include "util/snk/util_snk_extract.h"

namespace {

// The supplier tag this editor was built for.
constexpr const char* kSupplierTag = "korvex_c164x12u";

}  // namespace

kvx_CEditIlk::kvx_CEditIlk(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Name,
                           const kvx_CUtilStr& Ident, const kvx_CUtilStr& IdentInfo,
                           const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pParam)
    : m_Env(pEnv), m_Name(Name), m_Ident(Ident), m_IdentInfo(IdentInfo), m_pParam(pParam) {}

const std::vector<kvx_SEditIlkRow>& kvx_CEditIlk::GetRows() const {
    if (!m_HasRows)
        kvx_EditIlkRows(m_Ident, m_pParam.Get(), m_Rows);
    m_HasRows = true;
    return m_Rows;
}

kvx_CUtilStr kvx_CEditIlk::IlkGetName() {
    return m_Name;
}

kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_CEditIlk::IlkCreateProp() {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    if (!pEnv)
        return nullptr;
    kvx_CUtilMsgHandler* pMsgHandler = pEnv->EnvGetMsgHandler();
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_CompSupplObj(pMsgHandler, m_IdentInfo, pEnv->EnvGetSuppl(), m_Ident, kSupplierTag);
    if (!pObj)
        return nullptr;
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
    if (!pProp) {
        kvx_UtilRttiCastWrongType(pMsgHandler, m_IdentInfo, pObj->RttiTypeName(),
                                  kvx_UtilRttiDesc_kvx_CGuiInterfProp.m_pName);
        return nullptr;
    }
    pProp->PropInit(pEnv, m_pParam.Get());
    return pProp;
}

bool kvx_CEditIlkTable::Load(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Path) {
    Clear();
    m_Path = kvx_CUtilFilesystem::GetCompletePath(Path);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pKinds = kvx_EditReadDoc(pEnv->EnvGetMsgHandler(), m_Path, nullptr, "kinds file");
    if (!pKinds)
        return false;
    Assign(pEnv, pKinds.Get());
    return true;
}

void kvx_CEditIlkTable::Assign(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pKinds) {
    m_Ilks.clear();
    kvx_CUtilMsgHandler* pMsgHandler = pEnv->EnvGetMsgHandler();
    kvx_CUtilSnkExtract Extract;
    Extract.Assign(pMsgHandler, pKinds);
    m_RootIlk = Extract.ExtractStr("root_ilk", false, "");
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> IlkChunks;
    Extract.ExtractChunkArray(IlkChunks, "ilks", true);
    Extract.CheckForUnknown();
    for (int Idx = 0; Idx < IlkChunks.GetCnt(); ++Idx) {
        Extract.Assign(pMsgHandler, IlkChunks.GetAt(Idx));
        kvx_CUtilStr NameInfo, Name, IdentInfo, Ident;
        Extract.ExtractStr(NameInfo, Name, "name", true, "");
        Extract.ExtractStr(IdentInfo, Ident, "ident", true, "");
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pParam = Extract.ExtractChunk("param", true);
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pHolds = Extract.ExtractChunk("holds", false);
        Extract.CheckForUnknown();
        if (Name.IsEmpty())
            continue;  // the extractor reported the missing name; no chunk can name this kind
        if (Find(Name)) {
            kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelWarning, "edit/ilk.duplicate",
                              "the kind \"[1]\" is described a second time; the first "
                              "description is used",
                              NameInfo, {Name});
            continue;
        }
        m_Ilks.emplace_back(new kvx_CEditIlk(pEnv, Name, Ident, IdentInfo, pParam));
        m_Ilks.back()->SetHolds(pHolds);
    }
}

void kvx_CEditIlkTable::Check() {
    for (const auto& pIlk : m_Ilks)
        pIlk->IlkCreateProp();
}

void kvx_CEditIlkTable::Clear() {
    m_Ilks.clear();
    m_RootIlk = kvx_CUtilStr();
}

kvx_CEditIlk* kvx_CEditIlkTable::Find(const kvx_CUtilStr& Name) const {
    for (const auto& pIlk : m_Ilks)
        if (pIlk->GetName() == Name)
            return pIlk.Get();
    return nullptr;
}

kvx_CEditIlk* kvx_CEditIlkTable::OfChunk(const kvx_CUtilSnkChunk* pChunk) const {
    kvx_CUtilStr Name = kvx_EditChunkStr(pChunk, kvx_EditIlkField);
    return Name.IsEmpty() ? nullptr : Find(Name);
}
