#include "comp/comp_obj.h"

// Descriptors are compared by address: each lives once, in the library that declares it, and every
// module binds to that one copy.
const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CCompObj{"kvx_CCompObj"};

kvx_CCompObj::~kvx_CCompObj() = default;

kvx_CUtilStr kvx_CCompObj::RttiTypeName() const { return kvx_UtilRttiDesc_kvx_CCompObj.m_pName; }

void* kvx_CCompObj::RttiCast(const kvx_CUtilRttiDesc& Desc) {
    if (&Desc == &kvx_UtilRttiDesc_kvx_CCompObj)
        return static_cast<kvx_CCompObj*>(this);
    return kvx_CUtilRttiBase::RttiCast(Desc);
}

kvx_CCompModuleCover::kvx_CCompModuleCover() = default;

kvx_CCompModuleCover::~kvx_CCompModuleCover() = default;

void kvx_CCompModuleCover::ModuleIdents(kvx_CUtilArray<kvx_CUtilStr>&) {}
