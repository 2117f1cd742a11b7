// An owner of dependants: whom a dependant reports its changes to and asks for context.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/cont/util_array.h"
#include "util/snk/util_snk.h"

class wxMenu;
class kvx_CGuiInterfDep;
class kvx_CGuiInterfIlk;

// Every operation but OwnNotifModif and OwnNotifModifDone has a host implementation, described
// with it.
class KVX_EXPORT kvx_CGuiInterfOwn : public virtual kvx_CUtilEyeBase {
public:
    ~kvx_CGuiInterfOwn() override;

    // Re-shows everything the owner shows. Host: nothing.
    virtual void OwnRefresh();
    // Asked before a dependant modifies; false refuses. Host: true.
    virtual bool OwnWantModify(kvx_CGuiInterfDep* pDep);
    // pDep has just changed the document. No host implementation.
    virtual void OwnNotifModif(kvx_CGuiInterfDep* pDep) = 0;
    // pDep's change is complete (always follows OwnNotifModif, or stands alone after text typed
    // into a text page). No host implementation.
    virtual void OwnNotifModifDone(kvx_CGuiInterfDep* pDep) = 0;
    // True when the owner holds unsaved changes. Host: false.
    virtual bool OwnIsDirty();
    // Saves; false on failure. Host: true.
    virtual bool OwnSave();
    // pDep became active. Host: nothing.
    virtual void OwnActivate(kvx_CGuiInterfDep* pDep);
    // Appends the reference names available to pDep (null: to no particular dependant); with
    // OnlyBefore, only those defined before pDep's place. Host: nothing.
    virtual void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                               bool OnlyBefore);
    // The chunk a reference name stands for. Host: null.
    virtual kvx_CUtilPtr<kvx_CUtilSnkChunk> OwnGetRefChunk(const kvx_CUtilStr& Name);
    // Appends the owner's items for pDep to a menu. Host: nothing.
    virtual void OwnDepMenuItems(kvx_CGuiInterfDep* pDep, wxMenu* pMenu);
    // Runs a command of those items. Host: nothing.
    virtual void OwnDepCmd(kvx_CGuiInterfDep* pDep, int Cmd);
    // The kind of the chunk pDep is bound to, or null when the owner knows none. Host: null.
    virtual kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep* pDep);
    // A label for pDep (Long: with its place; Plain: without decoration). Host: "".
    virtual kvx_CUtilStr OwnGetDepLabel(kvx_CGuiInterfDep* pDep, bool Long, bool Plain);
};
