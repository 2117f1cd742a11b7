// The host's type identification: each interface that a caller may ask for has a descriptor, and an
// object answers RttiCast with itself seen as that interface, or null.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

class kvx_CUtilMsgHandler;

struct kvx_CUtilRttiDesc {
    const char* m_pName;  // the type name, e.g. "kvx_CGuiInterfProp"
};

class KVX_EXPORT kvx_CUtilRttiBase {
public:
    virtual ~kvx_CUtilRttiBase();
    // Name of the most specific type the object answers as.
    virtual kvx_CUtilStr RttiTypeName() const;
    // The object as the type of Desc (a pointer to that type, passed as void*), or null when it is
    // none. Overrides answer their own descriptor and pass others on to their base.
    virtual void* RttiCast(const kvx_CUtilRttiDesc& Desc);
};

KVX_EXPORT extern const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CUtilRttiBase;

// Casts p to T through RttiCast with T's descriptor; null when p is null or is no T.
template <class T>
T* kvx_UtilRttiCast(kvx_CUtilRttiBase* p, const kvx_CUtilRttiDesc& Desc) {
    return p ? static_cast<T*>(p->RttiCast(Desc)) : nullptr;
}

// Reports that an object of type ActualName was given where WantedName was needed.
KVX_EXPORT void kvx_UtilRttiCastWrongType(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                          const kvx_CUtilStr& ActualName,
                                          const kvx_CUtilStr& WantedName);
