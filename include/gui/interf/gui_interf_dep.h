// A dependant: one editor element bound to a place in the document, reporting to its owner.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/cont/util_array.h"
#include "util/cont/util_set.h"
#include "util/snk/util_snk.h"

class wxMenu;
class wxPoint;
class kvx_CGuiInterfOwn;

// Every operation but DepSetOwn has a host implementation, described with it; a dependant
// overrides what it needs.
class KVX_EXPORT kvx_CGuiInterfDep : public virtual kvx_CUtilEyeBase {
public:
    ~kvx_CGuiInterfDep() override;

    // True when the dependant refuses modifications now (read-only display). Host: false.
    virtual bool DepPreventModify();
    // Re-reads and re-shows the bound place. Host: nothing.
    virtual void DepRefresh();
    // Writes pending edits into the document; false when they cannot be written (the caller then
    // keeps the dependant where it is). Host: true.
    virtual bool DepFlush();
    // Like DepFlush, when the dependant is about to be left for good. Host: true.
    virtual bool DepFinish();
    // The dependant is about to go. Host: nothing.
    virtual void DepDestroy();
    // Saves whatever the dependant keeps outside the document; false on failure. Host: true.
    virtual bool DepSaveAll();
    // Brings everything it shows up to date. Host: DepRefresh().
    virtual void DepUpdateAll();
    // The dependant became the active one. Host: nothing.
    virtual void DepActivate();
    // Attaches the owner (null detaches). No host implementation: every dependant provides it.
    virtual void DepSetOwn(kvx_CGuiInterfOwn* pOwn) = 0;
    // Tells the dependant its path in the document. Host: nothing.
    virtual void DepSetPath(const kvx_CUtilStr& Path);
    // Binds the document chunk (null unbinds) and shows it. Host: nothing.
    virtual void DepSetChunk(kvx_CUtilSnkChunk* pChunk);
    // Forgets unsaved changes. Host: nothing.
    virtual void DepResetDirty();
    // True when the dependant holds changes not yet saved. Host: false.
    virtual bool DepIsDirty();
    // Focuses the control that shows the field carrying Info; true when one did. Host: false.
    virtual bool DepJumpToInfo(const kvx_CUtilStr& Info);
    // Something outside the document (a file named Name) changed; true when the dependant cares.
    // Host: false.
    virtual bool DepExtChanged(const kvx_CUtilStr& Name);
    // Appends the names this dependant offers as reference targets. Host: nothing.
    virtual void DepGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List);
    // The chunk a reference name stands for. Host: null.
    virtual kvx_CUtilPtr<kvx_CUtilSnkChunk> DepGetRefChunk(const kvx_CUtilStr& Name);
    // Shows the dependant's context menu at Pos. Host: nothing.
    virtual void DepCtxMenu(const wxPoint& Pos);
    // Appends the dependant's own items to a menu the owner shows. Host: nothing.
    virtual void DepOwnMenuItems(wxMenu* pMenu);
    // Runs a command of those items. Host: nothing.
    virtual void DepCmd(int Cmd);
    // Adds the names of failed self checks to Failed. Host: nothing.
    virtual void DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed);
};
