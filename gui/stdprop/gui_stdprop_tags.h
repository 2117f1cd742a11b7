// The module's fixed tags and names.
#pragma once

// The tag the module was compiled with: handed to the host by the export and checked at load time.
constexpr const char* kvx_GuiStdPropCompileTag = "korvex_c164x12u_fwin32vc7x1debug";
// The supplier's version: requests for other versions are refused. The module's composite kinds
// ask for children with it.
constexpr const char* kvx_GuiStdPropSupplTag = "korvex_c164x12u";
constexpr const char* kvx_GuiStdPropBuildTag =
    "korvex_v5x0x6_t164x12u_c164x12u_vantr_win32_vc7x1_debug_fwin32vc7x1debug";
constexpr const char* kvx_GuiStdPropModuleName = "gui_stdprop";
