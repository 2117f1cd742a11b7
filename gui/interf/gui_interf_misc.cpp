#include "gui/interf/gui_interf_datastr.h"
#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_fielddep.h"
#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_prop.h"

kvx_CGuiInterfIlk::~kvx_CGuiInterfIlk() = default;

kvx_CUtilStr kvx_CGuiInterfIlk::IlkGetName() { return {}; }

kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_CGuiInterfIlk::IlkCreateProp() { return nullptr; }

kvx_CGuiInterfDataStr::~kvx_CGuiInterfDataStr() = default;

kvx_CGuiInterfEnv::~kvx_CGuiInterfEnv() = default;

kvx_CGuiInterfFieldDep::~kvx_CGuiInterfFieldDep() = default;
