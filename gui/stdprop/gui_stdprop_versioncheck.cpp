// The load-time check against the host's system library. It runs during the module's static
// initialisation; what a mismatch does is the host's affair.
#include "gui_stdprop_tags.h"
#include "sys/sys_version.h"

namespace {

struct kvx_SGuiStdPropVersionCheck {
    kvx_SGuiStdPropVersionCheck() { kvx_SysVersionCheckWith(__FILE__, kvx_GuiStdPropCompileTag); }
};

const kvx_SGuiStdPropVersionCheck VersionCheck;

}  // namespace
