// Helpers shared by the test files of kvx_test_stdprop_lists.
#pragma once

#include <string>

#include "harness.h"

// A property of kind Ident from the module's supplier, initialised with pEnv instead of the
// fixture's environment (null: none), created in pParent and pSizer, and attached to pOwner when
// one is given. Null, with a failure, when the supplier makes no property.
inline kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_TestMakePropWithEnv(
    kvx_CGuiInterfEnv* pEnv, kvx_CUtilMsgHandler* pMsgHandler, const char* pIdent,
    const std::string& DescText, wxWindow* pParent, wxSizer* pSizer, kvx_CGuiInterfOwn* pOwner) {
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_TestSuppl()->SupplObj(pMsgHandler, "test", pIdent, "korvex_c164x12u");
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
    if (!pProp) {
        ADD_FAILURE() << "the supplier made no property for " << pIdent;
        return nullptr;
    }
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDesc = kvx_TestChunk(DescText);
    pProp->PropInit(pEnv, pDesc.Get());
    pProp->PropCreate(pParent, pSizer);
    if (pOwner)
        pProp->DepSetOwn(pOwner);
    return pProp;
}
