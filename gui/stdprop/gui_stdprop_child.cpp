/*
 * Makes a child property in steps: the supplier creates an object for the ident, a run-time cast
 * checks that it is a property, and only then is it initialised.
 */
#include "gui_stdprop_child.h"

#include "gui_stdprop_tags.h"

kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_GuiStdPropMakeChild(kvx_CGuiInterfEnv* pEnv,
                                                         const kvx_CUtilStr& IdentInfo,
                                                         const kvx_CUtilStr& Ident,
                                                         kvx_CUtilSnkChunk* pParam) {
    // The host keeps the environment alive while it uses the property; a property initialised
    // without one still reads its description, reporting nowhere.
    kvx_CUtilMsgHandler* pMsgHandler = pEnv ? pEnv->EnvGetMsgHandler() : nullptr;
    kvx_CCompSuppl* pSuppl = pEnv ? pEnv->EnvGetSuppl() : nullptr;
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_CompSupplObj(pMsgHandler, IdentInfo, pSuppl, Ident, kvx_GuiStdPropSupplTag);
    if (!pObj)
        return nullptr;
    auto* pProp =
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp);
    if (!pProp) {
        // pObj still holds the rejected object here, so its type name can be read for the message.
        kvx_UtilRttiCastWrongType(pMsgHandler, IdentInfo, pObj->RttiTypeName(),
                                  kvx_UtilRttiDesc_kvx_CGuiInterfProp.m_pName);
        return nullptr;
    }
    // Holds the object in its own right, because pObj lets go of it on return.
    kvx_CUtilPtr<kvx_CGuiInterfProp> pChild(pProp);
    pChild->PropInit(pEnv, pParam);
    return pChild;
}
