#include "gui/interf/gui_interf_dep.h"

kvx_CGuiInterfDep::~kvx_CGuiInterfDep() = default;

bool kvx_CGuiInterfDep::DepPreventModify() { return false; }

void kvx_CGuiInterfDep::DepRefresh() {}

bool kvx_CGuiInterfDep::DepFlush() { return true; }

bool kvx_CGuiInterfDep::DepFinish() { return true; }

void kvx_CGuiInterfDep::DepDestroy() {}

bool kvx_CGuiInterfDep::DepSaveAll() { return true; }

void kvx_CGuiInterfDep::DepUpdateAll() { DepRefresh(); }

void kvx_CGuiInterfDep::DepActivate() {}

void kvx_CGuiInterfDep::DepSetPath(const kvx_CUtilStr&) {}

void kvx_CGuiInterfDep::DepSetChunk(kvx_CUtilSnkChunk*) {}

void kvx_CGuiInterfDep::DepResetDirty() {}

bool kvx_CGuiInterfDep::DepIsDirty() { return false; }

bool kvx_CGuiInterfDep::DepJumpToInfo(const kvx_CUtilStr&) { return false; }

bool kvx_CGuiInterfDep::DepExtChanged(const kvx_CUtilStr&) { return false; }

void kvx_CGuiInterfDep::DepGetRefList(kvx_CUtilArray<kvx_CUtilStr>&) {}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CGuiInterfDep::DepGetRefChunk(const kvx_CUtilStr&) {
    return nullptr;
}

void kvx_CGuiInterfDep::DepCtxMenu(const wxPoint&) {}

void kvx_CGuiInterfDep::DepOwnMenuItems(wxMenu*) {}

void kvx_CGuiInterfDep::DepCmd(int) {}

void kvx_CGuiInterfDep::DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>&) {}
