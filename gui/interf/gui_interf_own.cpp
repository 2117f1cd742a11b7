#include "gui/interf/gui_interf_own.h"

kvx_CGuiInterfOwn::~kvx_CGuiInterfOwn() = default;

void kvx_CGuiInterfOwn::OwnRefresh() {}

bool kvx_CGuiInterfOwn::OwnWantModify(kvx_CGuiInterfDep*) { return true; }

bool kvx_CGuiInterfOwn::OwnIsDirty() { return false; }

bool kvx_CGuiInterfOwn::OwnSave() { return true; }

void kvx_CGuiInterfOwn::OwnActivate(kvx_CGuiInterfDep*) {}

void kvx_CGuiInterfOwn::OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>&, kvx_CGuiInterfDep*, bool) {}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CGuiInterfOwn::OwnGetRefChunk(const kvx_CUtilStr&) {
    return nullptr;
}

void kvx_CGuiInterfOwn::OwnDepMenuItems(kvx_CGuiInterfDep*, wxMenu*) {}

void kvx_CGuiInterfOwn::OwnDepCmd(kvx_CGuiInterfDep*, int) {}

kvx_CGuiInterfIlk* kvx_CGuiInterfOwn::OwnGetDepIlk(kvx_CGuiInterfDep*) { return nullptr; }

kvx_CUtilStr kvx_CGuiInterfOwn::OwnGetDepLabel(kvx_CGuiInterfDep*, bool, bool) { return {}; }
