// The tags a host checks before it uses a module. A module built against these headers passes the
// same values, so that a module built for another host is refused instead of misused.
#pragma once

// The compile tag: what the module's export Korvex_Module_Entrance copies out and what its load-time
// check passes to kvx_SysVersionCheckWith. The host refuses a module whose tag differs.
constexpr const char* kvx_SysTagCompile = "korvex_c164x12u_fwin32vc7x1debug";
// The supplier tag: the version the host asks suppliers for (the last argument of SupplObj and of
// ModuleSuppl). A supplier refuses requests for any other version (kvx_CompSupplCheckVersion).
constexpr const char* kvx_SysTagSuppl = "korvex_c164x12u";
