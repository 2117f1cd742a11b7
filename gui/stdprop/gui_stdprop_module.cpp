// The module's outer face: the export, the module cover and the supplier of the property kinds.
#include "comp/comp_obj.h"
#include "gui_stdprop_bool.h"
#include "gui_stdprop_choice.h"
#include "gui_stdprop_chunk.h"
#include "gui_stdprop_color.h"
#include "gui_stdprop_copy.h"
#include "gui_stdprop_float.h"
#include "gui_stdprop_floatvec.h"
#include "gui_stdprop_int.h"
#include "gui_stdprop_multi.h"
#include "gui_stdprop_ref.h"
#include "gui_stdprop_res.h"
#include "gui_stdprop_statictext.h"
#include "gui_stdprop_str.h"
#include "gui_stdprop_strarray.h"
#include "gui_stdprop_tags.h"
#include "sys/sys_str.h"

namespace {

// Where the supplier's allocations are recorded.
constexpr const char* kvx_GuiStdPropModuleSource = "gui/stdprop/gui_stdprop_module";

// Each instantiation is a plain function with the same signature, which is what lets one table
// hold a creator for every kind. TKind needs a constructor without arguments and kvx_CCompObj as a
// base. The object comes back unconfigured; its description reaches it later through PropInit.
template <class TKind>
kvx_CUtilPtr<kvx_CCompObj> kvx_GuiStdPropNewKind() {
    // __LINE__ is the line of this template, so the allocations of all kinds are recorded under
    // the same place.
    return kvx_CUtilPtr<kvx_CCompObj>(new (kvx_GuiStdPropModuleSource, __LINE__) TKind());
}

// One served ident and the function that makes its object. Creation and the list of idents both
// walk the same table, so a new kind needs only its include and a row here.
struct kvx_SGuiStdPropSupplRow {
    const char* m_pIdent;
    kvx_CUtilPtr<kvx_CCompObj> (*m_pNew)();
};

// The idents served, in the order they are tested.
const kvx_SGuiStdPropSupplRow kvx_GuiStdPropSupplRows[] = {
    {"prop_statictext", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropStaticText>},
    {"prop_chunk", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropChunk>},
    {"prop_multi", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropMulti>},
    {"prop_copy", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropCopy>},
    {"prop_bool", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropBool>},
    {"prop_str", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropStr>},
    {"prop_strarray", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropStrArray>},
    {"prop_choice", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropChoice>},
    {"prop_int", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropInt>},
    {"prop_float", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropFloat>},
    {"prop_floatvec", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropFloatVec>},
    {"prop_res", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropRes>},
    {"prop_ref", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropRef>},
    {"prop_color", &kvx_GuiStdPropNewKind<kvx_CGuiStdPropColor>},
};

}  // namespace

// Keeps no state of its own, so one supplier serves any number of requests and two suppliers
// behave alike.
class kvx_CGuiStdPropSuppl : public kvx_CCompSuppl {
public:
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override {
        // The version is tested first: a refused one ends the call with null before the table is
        // searched, so the ident is then not reported as unknown.
        if (!kvx_CompSupplCheckVersion(pMsgHandler, Info, Ident, kvx_GuiStdPropSupplTag, Version))
            return nullptr;
        // The first equal ident wins. "prop_int", for example, passes eight rows and is made by
        // the ninth.
        for (const kvx_SGuiStdPropSupplRow& Row : kvx_GuiStdPropSupplRows)
            if (Ident == Row.m_pIdent)
                return Row.m_pNew();
        kvx_CompSupplUnknownIdent(pMsgHandler, Info, Ident);
        return nullptr;
    }
};

class kvx_CGuiStdPropModule : public kvx_CCompModuleCover {
public:
    kvx_CUtilStr ModuleName() override { return kvx_GuiStdPropModuleName; }
    kvx_CUtilStr ModuleBuildTag() override { return kvx_GuiStdPropBuildTag; }
    // The arguments are ignored. Each call makes a new supplier, which the returned pointer hands
    // to the caller.
    kvx_CUtilPtr<kvx_CCompSuppl> ModuleSuppl(kvx_CUtilMsgHandler*, const kvx_CUtilStr&,
                                             const kvx_CUtilStr&) override {
        return kvx_CUtilPtr<kvx_CCompSuppl>(
            new (kvx_GuiStdPropModuleSource, __LINE__) kvx_CGuiStdPropSuppl());
    }
    void ModuleIdents(kvx_CUtilArray<kvx_CUtilStr>& Idents) override {
        // Appends in table order and does not clear the array first, so entries already in it
        // stay.
        for (const kvx_SGuiStdPropSupplRow& Row : kvx_GuiStdPropSupplRows)
            Idents.InsertBack(Row.m_pIdent);
    }
};

// The cover is made by the first call, whatever its arguments, and destroyed when the module is
// unloaded. A buffer size below 1 counts as no buffer: the copy never runs with a count that
// cannot fit.
extern "C" __attribute__((visibility("default"))) void Korvex_Module_Entrance(
    int* pTagLen, int BufSize, char* pBuf, kvx_CCompModuleCover** ppCover) {
    static kvx_CGuiStdPropModule Cover;
    // The length counts the terminator: a tag of 10 characters gives 11. A caller can ask with no
    // buffer first and then call again with one of that size.
    if (pTagLen)
        *pTagLen = kvx_SysStrlen(kvx_GuiStdPropCompileTag) + 1;
    if (BufSize > 0 && pBuf)
        kvx_SysStrncpy(pBuf, kvx_GuiStdPropCompileTag, BufSize);
    // The pointer is borrowed: every caller gets the same static object and must not delete it.
    if (ppCover)
        *ppCover = &Cover;
}
