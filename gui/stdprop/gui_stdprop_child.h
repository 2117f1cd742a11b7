// Child properties of the composite kinds ("prop_multi", "prop_copy"), made by ident through the
// environment's supplier.
#pragma once

#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_prop.h"

// A new, uninitialised property of kind Ident from pSuppl, asked for in the module's supplier
// version. Null when the supplier makes nothing (it reports why: unknown ident, refused version, no
// supplier) or when what it makes is no property (reported here as a wrong type). Every report
// carries IdentInfo, the place where the ident was written, so that it points at the entry.
kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_GuiStdPropCreateChildProp(kvx_CUtilMsgHandler* pMsgHandler,
                                                               const kvx_CUtilStr& IdentInfo,
                                                               kvx_CCompSuppl* pSuppl,
                                                               const kvx_CUtilStr& Ident);
