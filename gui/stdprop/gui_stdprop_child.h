// Child properties of the composite kinds ("prop_multi", "prop_copy"), made by ident through the
// environment's supplier.
#pragma once

#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_prop.h"

// A new property of kind Ident from the environment's supplier, asked for in the module's supplier
// version and initialised with pEnv and its description pParam. Null when the supplier makes
// nothing (it reports why: unknown ident, refused version, no supplier or no environment) or when
// what it makes is no property (reported here as a wrong type). Every report carries IdentInfo,
// the place where the ident was written, so that it points at the entry.
kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_GuiStdPropMakeChild(kvx_CGuiInterfEnv* pEnv,
                                                         const kvx_CUtilStr& IdentInfo,
                                                         const kvx_CUtilStr& Ident,
                                                         kvx_CUtilSnkChunk* pParam);
