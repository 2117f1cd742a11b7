// The module's outer face: the export, the cover and the supplier of "prop_date".
#include "comp/comp_obj.h"
#include "date_prop.h"
#include "sys/sys_str.h"
#include "sys/sys_tags.h"

namespace {

// Used both to match a request and to list the idents, so what is offered and what is served stay
// the same.
constexpr const char* kIdent = "prop_date";
// Where the module's allocations are recorded.
constexpr const char* kSource = "examples/module/date_module";

class kvx_CExampleDateSuppl : public kvx_CCompSuppl {
public:
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override {
        // The version is checked before the ident, so a refused version yields null even for
        // "prop_date".
        if (!kvx_CompSupplCheckVersion(pMsgHandler, Info, Ident, kvx_SysTagSuppl, Version))
            return nullptr;
        if (Ident == kIdent)
            return kvx_CUtilPtr<kvx_CCompObj>(new (kSource, __LINE__) kvx_CExampleDate());
        kvx_CompSupplUnknownIdent(pMsgHandler, Info, Ident);
        return nullptr;
    }
};

class kvx_CExampleDateModule : public kvx_CCompModuleCover {
public:
    kvx_CUtilStr ModuleName() override { return "example_date"; }
    kvx_CUtilStr ModuleBuildTag() override { return "example_date_1.0.0"; }
    kvx_CUtilPtr<kvx_CCompSuppl> ModuleSuppl(kvx_CUtilMsgHandler*, const kvx_CUtilStr&,
                                             const kvx_CUtilStr&) override {
        // Each call makes a new supplier, held by the returned pointer; the version is not looked
        // at here but in SupplObj.
        return kvx_CUtilPtr<kvx_CCompSuppl>(new (kSource, __LINE__) kvx_CExampleDateSuppl());
    }
    void ModuleIdents(kvx_CUtilArray<kvx_CUtilStr>& Idents) override { Idents.InsertBack(kIdent); }
};

}  // namespace

// The cover is made by the first call and destroyed when the module is unloaded.
extern "C" __attribute__((visibility("default"))) void Korvex_Module_Entrance(
    int* pTagLen, int BufSize, char* pBuf, kvx_CCompModuleCover** ppCover) {
    static kvx_CExampleDateModule Cover;
    // Each output is optional. The length counts the closing zero and does not depend on BufSize,
    // so a caller can ask for it first with a null buffer: a tag of 10 characters gives 11.
    if (pTagLen)
        *pTagLen = kvx_SysStrlen(kvx_SysTagCompile) + 1;
    if (BufSize > 0 && pBuf)
        kvx_SysStrncpy(pBuf, kvx_SysTagCompile, BufSize);
    if (ppCover)
        *ppCover = &Cover;
}
