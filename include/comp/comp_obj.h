// Component machinery: objects that modules supply, suppliers, and module covers.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/base/util_rtti.h"
#include "util/cont/util_array.h"
#include "util/cont/util_ptrarray.h"
#include "util/msg/util_msg.h"

// Base of every object a supplier hands out. A caller reaches the interface it needs through
// RttiCast.
class KVX_EXPORT kvx_CCompObj : public kvx_CUtilPtrBase,
                                public virtual kvx_CUtilEyeBase,
                                public virtual kvx_CUtilRttiBase {
public:
    ~kvx_CCompObj() override;
    kvx_CUtilStr RttiTypeName() const override;
    void* RttiCast(const kvx_CUtilRttiDesc& Desc) override;
};
KVX_EXPORT extern const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CCompObj;

// Base of a supplier: makes objects by ident.
class KVX_EXPORT kvx_CCompSuppl : public kvx_CUtilPtrBase,
                                  public virtual kvx_CUtilEyeBase,
                                  public virtual kvx_CUtilRttiBase {
public:
    ~kvx_CCompSuppl() override;
    // A new object for Ident, or null. Info tells where the ident was written, for messages.
    // Version is the supplier tag the caller was built for.
    virtual kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler,
                                                const kvx_CUtilStr& Info, const kvx_CUtilStr& Ident,
                                                const kvx_CUtilStr& Version) = 0;
    kvx_CUtilStr RttiTypeName() const override;
    void* RttiCast(const kvx_CUtilRttiDesc& Desc) override;
};
KVX_EXPORT extern const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CCompSuppl;

// Base of a module's cover: the one object a module's export hands to the host.
class KVX_EXPORT kvx_CCompModuleCover {
public:
    kvx_CCompModuleCover();
    virtual ~kvx_CCompModuleCover();
    // The module's component name.
    virtual kvx_CUtilStr ModuleName() = 0;
    // The tag of the module's build.
    virtual kvx_CUtilStr ModuleBuildTag() = 0;
    // A supplier of the module's objects. The arguments tell the module who asks (a message
    // handler for reports, the info of the request, the host's supplier tag); a module may ignore
    // them.
    virtual kvx_CUtilPtr<kvx_CCompSuppl> ModuleSuppl(kvx_CUtilMsgHandler* pMsgHandler,
                                                     const kvx_CUtilStr& Info,
                                                     const kvx_CUtilStr& Version) = 0;
    // Appends the idents the module's suppliers serve, for people who ask what a module brings
    // (korvex_edit --list-modules). The host never relies on it to pick a supplier. Default: none.
    // Last of the operations, so that the slots before it keep their places.
    virtual void ModuleIdents(kvx_CUtilArray<kvx_CUtilStr>& Idents);
};

// The signature of a module's export "Korvex_Module_Entrance".
using kvx_TCompModuleEntrance = void (*)(int* pTagLen, int BufSize, char* pBuf,
                                         kvx_CCompModuleCover** ppCover);

// True when a supplier with tag SupplTag may serve a request made for Version (the tags must be
// equal). A refusal is reported ("comp/suppl.version_refused", naming the ident and both tags).
KVX_EXPORT bool kvx_CompSupplCheckVersion(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                          const kvx_CUtilStr& Ident, const kvx_CUtilStr& SupplTag,
                                          const kvx_CUtilStr& Version);
// Reports an ident that no supplier serves ("comp/suppl.unknown_ident").
KVX_EXPORT void kvx_CompSupplUnknownIdent(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                          const kvx_CUtilStr& Ident);
// pSuppl's object for Ident, or null; a null supplier is reported ("comp/suppl.no_supplier").
KVX_EXPORT kvx_CUtilPtr<kvx_CCompObj> kvx_CompSupplObj(kvx_CUtilMsgHandler* pMsgHandler,
                                                       const kvx_CUtilStr& Info,
                                                       kvx_CCompSuppl* pSuppl,
                                                       const kvx_CUtilStr& Ident,
                                                       const kvx_CUtilStr& Version);

// A supplier that asks several suppliers in turn (the editor's supplier over all loaded modules).
// Each is asked with a message handler that swallows its unknown-ident report; only when none
// serves the ident is it reported, once.
class KVX_EXPORT kvx_CCompSupplChain : public kvx_CCompSuppl {
public:
    void Append(const kvx_CUtilPtr<kvx_CCompSuppl>& pSuppl);
    int GetCnt() const noexcept;
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override;

private:
    kvx_CUtilPtrArray<kvx_CCompSuppl> m_Suppls;
};
