#include "gui_stdprop_child.h"

#include "gui_stdprop_tags.h"

kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_GuiStdPropCreateChildProp(kvx_CUtilMsgHandler* pMsgHandler,
                                                               const kvx_CUtilStr& IdentInfo,
                                                               kvx_CCompSuppl* pSuppl,
                                                               const kvx_CUtilStr& Ident) {
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_CompSupplObj(pMsgHandler, IdentInfo, pSuppl, Ident, kvx_GuiStdPropSupplTag);
    if (!pObj)
        return nullptr;
    auto* pProp =
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp);
    if (!pProp) {
        kvx_UtilRttiCastWrongType(pMsgHandler, IdentInfo, pObj->RttiTypeName(),
                                  kvx_UtilRttiDesc_kvx_CGuiInterfProp.m_pName);
        return nullptr;
    }
    return pProp;
}
