// "prop_str": a string edited in a single-line text control, as a plain string field or as an
// element of a string array ("val_idx"). The user sees and types the value in the host's literal
// notation, so that any byte string can be shown and typed. An optional "val_prefix" is kept in the
// document but never shown: a stored value that lacks it shows the default, and every edit writes
// it back in front of the typed text.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropStr : public kvx_CGuiUtilRow<kvx_CUtilStr, kvx_CGuiStdPropPrefixedStr> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    kvx_CUtilStr ShownVal() const override { return ReadShownStr(); }
    void StoreVal(const kvx_CUtilStr& Val) override { WriteShownStr(Val); }
};
