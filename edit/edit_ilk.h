// Kinds of chunks, read from a kinds file in the chunk text notation:
//
//   root_ilk = "catalogue"          # optional: the kind of a new document's root chunk
//   ilks = [
//     { name = "item"  ident = "prop_multi"  param = { child_array = [ ... ] }
//       refs = [ { field_path = "category"  ilk_array = ["category"] } ] }   # optional
//     { name = "catalogue" ident = "prop_multi" param = { ... } holds = { items = ["item"] } }
//     ...
//   ]
//
// A chunk is of the kind named by its string field "ilk". The kind's property is made by the
// environment's supplier from "ident" and initialised with "param", so a new form needs no code.
#pragma once

#include <vector>

#include "edit_ilk_rows.h"

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_prop.h"
#include "util/cont/util_ptrarray.h"
#include "util/snk/util_snk.h"

class kvx_CEditIlk : public kvx_CGuiInterfIlk {
public:
    kvx_CEditIlk(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Name, const kvx_CUtilStr& Ident,
                 const kvx_CUtilStr& IdentInfo, const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pParam);

    kvx_CUtilStr IlkGetName() override;
    // A new property of the kind's ident from the environment's supplier, PropInit done with the
    // kind's "param". Null when the supplier makes none (reported by the supplier, or as
    // "comp/suppl.no_supplier" / a wrong type at the ident's place in the kinds file).
    kvx_CUtilPtr<kvx_CGuiInterfProp> IlkCreateProp() override;

    const kvx_CUtilStr& GetName() const noexcept { return m_Name; }
    const kvx_CUtilStr& GetIdent() const noexcept { return m_Ident; }
    const kvx_CUtilSnkChunk* GetParam() const noexcept { return m_pParam.Get(); }
    // The rows of the kind's form, read from its description once (see kvx_EditIlkRows).
    const std::vector<kvx_SEditIlkRow>& GetRows() const;
    // Which kinds each chunk-array field of the kind holds ("holds"), or null when the kinds file
    // does not say: then any kind fits.
    kvx_CUtilSnkChunk* GetHolds() const noexcept { return m_pHolds.Get(); }
    void SetHolds(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pHolds) { m_pHolds = pHolds; }
    // One entry of the kind's "refs": the reference at m_FieldPath names only chunks of m_Ilks.
    struct SRefRule {
        kvx_CUtilStr m_FieldPath;
        std::vector<kvx_CUtilStr> m_Ilks;
        kvx_CUtilStr m_Info;  // where the kinds file says so
    };
    // The kinds of chunks the reference at FieldPath may name, or null when any chunk may be.
    const std::vector<kvx_CUtilStr>* GetRefIlks(const kvx_CUtilStr& FieldPath) const;
    const std::vector<SRefRule>& GetRefRules() const noexcept { return m_RefRules; }
    void AddRefRule(SRefRule Rule) { m_RefRules.push_back(std::move(Rule)); }

private:
    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilStr m_Name;
    kvx_CUtilStr m_Ident;
    kvx_CUtilStr m_IdentInfo;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pParam;
    std::vector<SRefRule> m_RefRules;
    mutable std::vector<kvx_SEditIlkRow> m_Rows;
    mutable bool m_HasRows = false;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pHolds;
};

class kvx_CEditIlkTable {
public:
    // Reads a kinds file and replaces the kinds with its own. Problems are reported through the
    // environment's message handler: a file that does not read (then there are no kinds and the
    // result is false), missing or unknown fields, a kind without a name, a name given twice (the
    // first one counts: "edit/ilk.duplicate").
    bool Load(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Path);
    // The same from a chunk already read.
    void Assign(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pKinds);
    // Makes each kind's property once and lets it go, so that the problems of the descriptions
    // (unknown idents, missing or unknown fields) are listed when the kinds are loaded and not
    // only when a chunk of that kind is first shown.
    void Check();
    void Clear();

    // The kind named Name, or null.
    kvx_CEditIlk* Find(const kvx_CUtilStr& Name) const;
    // The kind of a chunk (its field "ilk"), or null.
    kvx_CEditIlk* OfChunk(const kvx_CUtilSnkChunk* pChunk) const;
    int GetCnt() const noexcept { return int(m_Ilks.size()); }
    kvx_CEditIlk* GetAt(int Idx) const { return m_Ilks[std::size_t(Idx)].Get(); }
    // The kind of a new document's root ("" when the kinds file names none).
    const kvx_CUtilStr& GetRootIlk() const noexcept { return m_RootIlk; }
    const kvx_CUtilStr& GetPath() const noexcept { return m_Path; }

private:
    void ReadRefRules(kvx_CUtilMsgHandler* pMsgHandler,
                      const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Rules, kvx_CEditIlk& Ilk);
    void CheckRefIlksExist(kvx_CUtilMsgHandler* pMsgHandler);

    std::vector<kvx_CUtilPtr<kvx_CEditIlk>> m_Ilks;
    kvx_CUtilStr m_RootIlk;
    kvx_CUtilStr m_Path;
};

class kvx_CGuiInterfDep;
// The kinds a reference may name when it asks for its list as pDep in a chunk of kind pIlk: the
// rule for the dependant's field (kvx_CGuiInterfFieldDep), or null (any kind) when there is none.
const std::vector<kvx_CUtilStr>* kvx_EditRefIlksOf(const kvx_CEditIlk* pIlk,
                                                   kvx_CGuiInterfDep* pDep);
