// Type identification.

#include "util/base/util_rtti.h"

#include "util/msg/util_msg.h"

// Ties a type's identity to the address of its descriptor, while the name inside serves only for
// display, as in the wrong-type message.
const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CUtilRttiBase = {"kvx_CUtilRttiBase"};

kvx_CUtilRttiBase::~kvx_CUtilRttiBase() = default;

kvx_CUtilStr kvx_CUtilRttiBase::RttiTypeName() const {
    return kvx_CUtilStr(kvx_UtilRttiDesc_kvx_CUtilRttiBase.m_pName);
}

// A descriptor with an equal name at another address yields null.
void* kvx_CUtilRttiBase::RttiCast(const kvx_CUtilRttiDesc& Desc) {
    // Descriptors are single exported objects, so identity is address identity.
    return &Desc == &kvx_UtilRttiDesc_kvx_CUtilRttiBase ? this : nullptr;
}

void kvx_UtilRttiCastWrongType(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const kvx_CUtilStr& ActualName, const kvx_CUtilStr& WantedName) {
    // Argument order matters: the actual type fills [1], the wanted one [2]. Nothing is returned,
    // so leaving the object unused is up to the caller.
    kvx_UtilMsgReport(
        pMsgHandler, kvx_UtilMsgLevelError, "util/base/rtti.wrong_type",
        KVX_TRANSLATE("Object of type \"[1]\" given where type \"[2]\" is needed; it is not used."),
        Info, {ActualName, WantedName});
}
