// A module that loads and gives a supplier, but serves no ident: the editor must use it beside the
// others, and with it alone say that no module gives a chunk editor.
#include "comp/comp_obj.h"
#include "sys/sys_str.h"
#include "sys/sys_tags.h"

namespace {

class CPlainSuppl : public kvx_CCompSuppl {
public:
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override {
        if (kvx_CompSupplCheckVersion(pMsgHandler, Info, Ident, kvx_SysTagSuppl, Version))
            kvx_CompSupplUnknownIdent(pMsgHandler, Info, Ident);
        return nullptr;
    }
};

class CPlainCover : public kvx_CCompModuleCover {
public:
    kvx_CUtilStr ModuleName() override { return "test_plain"; }
    kvx_CUtilStr ModuleBuildTag() override { return "test_plain_build"; }
    kvx_CUtilPtr<kvx_CCompSuppl> ModuleSuppl(kvx_CUtilMsgHandler*, const kvx_CUtilStr&,
                                             const kvx_CUtilStr&) override {
        return kvx_CUtilPtr<kvx_CCompSuppl>(new CPlainSuppl());
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void Korvex_Module_Entrance(
    int* pTagLen, int BufSize, char* pBuf, kvx_CCompModuleCover** ppCover) {
    static CPlainCover Cover;
    static const kvx_CUtilStr Tag(kvx_SysTagCompile);
    if (pTagLen)
        *pTagLen = Tag.GetLen() + 1;
    if (BufSize > 0 && pBuf)
        kvx_SysStrncpy(pBuf, Tag.GetStr(), BufSize);
    if (ppCover)
        *ppCover = &Cover;
}
