/*
 * Turns a kinds chunk into a table of kinds and answers lookups by name, by chunk and by reference
 * field. Load reads the chunk from disk and passes it to Assign, which appends one kind per usable
 * entry and checks the reference rules once all are in. A kind keeps its description and derives
 * from it on demand: GetRows the form rows, IlkCreateProp a new property. Problems go to the
 * environment's message handler and, apart from a failed read, do not stop the loading.
 */
#include "edit_ilk.h"

#include "comp/comp_obj.h"
#include "edit_doc.h"
#include "edit_fileio.h"
#include "gui/interf/gui_interf_fielddep.h"
#include "sys/sys_tags.h"
#include "util/base/util_rtti.h"
#include "util/cont/util_ptrarray.h"
#include "util/fs/util_filesystem.h"
#include "util/snk/util_snk_extract.h"

namespace {

// The supplier tag this editor was built for.

}  // namespace

kvx_CEditIlk::kvx_CEditIlk(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Name,
                           const kvx_CUtilStr& Ident, const kvx_CUtilStr& IdentInfo,
                           const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pParam)
    : m_Env(pEnv), m_Name(Name), m_Ident(Ident), m_IdentInfo(IdentInfo), m_pParam(pParam) {}

const std::vector<kvx_SEditIlkRow>& kvx_CEditIlk::GetRows() const {
    // The cache needs no reset because m_pParam is set only in the constructor. The rows point
    // into that chunk, so they are of use only while it lives.
    if (!m_HasRows)
        kvx_EditIlkRows(m_Ident, m_pParam.Get(), m_Rows);
    m_HasRows = true;
    return m_Rows;
}

const std::vector<kvx_CUtilStr>* kvx_CEditIlk::GetRefIlks(const kvx_CUtilStr& FieldPath) const {
    // If two rules name the same field, the first one counts. A rule with an empty list yields an
    // empty vector, not null, so it permits no kind instead of any.
    for (const SRefRule& Rule : m_RefRules)
        if (Rule.m_FieldPath == FieldPath)
            return &Rule.m_Ilks;
    return nullptr;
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
        kvx_CompSupplObj(pMsgHandler, m_IdentInfo, pEnv->EnvGetSuppl(), m_Ident, kvx_SysTagSuppl);
    if (!pObj)
        return nullptr;
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
    // The supplier made an object, but not a property. pObj still holds it here, so its real type
    // can be named in the report.
    if (!pProp) {
        kvx_UtilRttiCastWrongType(pMsgHandler, m_IdentInfo, pObj->RttiTypeName(),
                                  kvx_UtilRttiDesc_kvx_CGuiInterfProp.m_pName);
        return nullptr;
    }
    pProp->PropInit(pEnv, m_pParam.Get());
    return pProp;
}

bool kvx_CEditIlkTable::Load(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Path) {
    // Clearing first means a failed read leaves no kinds and no root kind behind. m_Path is set
    // before the read, so it names the file even then.
    Clear();
    m_Path = kvx_CUtilFilesystem::GetCompletePath(Path);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pKinds =
        kvx_EditReadDoc(pEnv->EnvGetMsgHandler(), m_Path, nullptr,
                        wxTRANSLATE_IN_CONTEXT("file kind", "kinds file"));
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
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk> RefRules;
        Extract.ExtractChunkArray(RefRules, "refs", false);
        // Extract serves one chunk after another, so this has to come after the last field of the
        // entry and before the next Assign.
        Extract.CheckForUnknown();
        if (Name.IsEmpty())
            continue;  // the extractor reported the missing name; no chunk can name this kind
        if (Find(Name)) {
            kvx_UtilMsgReport(
                pMsgHandler, kvx_UtilMsgLevelWarning, "edit/ilk.duplicate",
                KVX_TRANSLATE("the kind \"[1]\" is described a second time; the first "
                              "description is used"),
                NameInfo, {Name});
            continue;
        }
        m_Ilks.emplace_back(new kvx_CEditIlk(pEnv, Name, Ident, IdentInfo, pParam));
        m_Ilks.back()->SetHolds(pHolds);
        ReadRefRules(pMsgHandler, RefRules, *m_Ilks.back());
    }
    // This waits until after the loop, since a rule may name a kind described further down, such
    // as "item" referring to a "category" that follows it.
    CheckRefIlksExist(pMsgHandler);
}

void kvx_CEditIlkTable::ReadRefRules(kvx_CUtilMsgHandler* pMsgHandler,
                                     const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Rules,
                                     kvx_CEditIlk& Ilk) {
    kvx_CUtilSnkExtract Extract;
    for (int Idx = 0; Idx < Rules.GetCnt(); ++Idx) {
        Extract.Assign(pMsgHandler, Rules.GetAt(Idx));
        kvx_CUtilStr FieldPath = Extract.ExtractStr("field_path", true, "");
        kvx_CUtilArray<kvx_CUtilStr> Names;
        Extract.ExtractStrArray(Names, "ilk_array", true);
        Extract.CheckForUnknown();
        // A rule without a field path is dropped, while one with an empty list is kept.
        if (!FieldPath.IsEmpty())
            Ilk.AddRefRule({FieldPath,
                            std::vector<kvx_CUtilStr>(Names.GetData(),
                                                      Names.GetData() + Names.GetCnt()),
                            Rules.GetAt(Idx)->GetInfo()});
    }
}

// A reference that may name only kinds that are not described can name nothing at all.
void kvx_CEditIlkTable::CheckRefIlksExist(kvx_CUtilMsgHandler* pMsgHandler) {
    // Only warns, once per unknown name: with ["category", "brand"] and just "category" described,
    // "brand" is reported and the rule keeps both names.
    for (const auto& pIlk : m_Ilks)
        for (const kvx_CEditIlk::SRefRule& Rule : pIlk->GetRefRules())
            for (const kvx_CUtilStr& Name : Rule.m_Ilks)
                if (!Find(Name))
                    kvx_UtilMsgReport(
                        pMsgHandler, kvx_UtilMsgLevelWarning, "edit/ilk.ref_unknown",
                        KVX_TRANSLATE("the references of \"[1]\" may name chunks of the kind "
                                      "\"[2]\", which is not described; none is of that kind"),
                        Rule.m_Info, {Rule.m_FieldPath, Name});
}

void kvx_CEditIlkTable::Check() {
    for (const auto& pIlk : m_Ilks)
        pIlk->IlkCreateProp();
}

void kvx_CEditIlkTable::Clear() {
    // m_Path stays as it was. Pointers from Find, OfChunk or GetAt must not be relied on
    // afterwards, since the table gives up its kinds.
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
    // A chunk without a kind name and one naming a kind not described both give null, so callers
    // cannot tell them apart.
    kvx_CUtilStr Name = kvx_EditChunkStr(pChunk, kvx_EditIlkField);
    return Name.IsEmpty() ? nullptr : Find(Name);
}

const std::vector<kvx_CUtilStr>* kvx_EditRefIlksOf(const kvx_CEditIlk* pIlk,
                                                   kvx_CGuiInterfDep* pDep) {
    auto* pField = dynamic_cast<kvx_CGuiInterfFieldDep*>(pDep);
    // An unknown kind, or a dependant that is null or no field dependant, also gives null, so the
    // reference is then unrestricted.
    return pIlk && pField ? pIlk->GetRefIlks(pField->FieldDepGetPath()) : nullptr;
}
