#include "gui/interf/gui_interf_prop.h"

const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CGuiInterfProp{"kvx_CGuiInterfProp"};

kvx_CGuiInterfProp::~kvx_CGuiInterfProp() = default;

kvx_CUtilStr kvx_CGuiInterfProp::RttiTypeName() const {
    return kvx_UtilRttiDesc_kvx_CGuiInterfProp.m_pName;
}

void* kvx_CGuiInterfProp::RttiCast(const kvx_CUtilRttiDesc& Desc) {
    if (&Desc == &kvx_UtilRttiDesc_kvx_CGuiInterfProp)
        return static_cast<kvx_CGuiInterfProp*>(this);
    return kvx_CCompObj::RttiCast(Desc);
}
