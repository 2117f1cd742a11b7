// "prop_bool": a truth value edited with a check box, stored as the integer 1 or 0 (a plain int
// field, or an element of an int array). Any non-zero integer shows a ticked box.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropBool : public kvx_CGuiUtilRow<bool, kvx_CGuiUtilRowValue<int>> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    bool ShownVal() const override;
    void StoreVal(const bool& Val) override;

private:
    bool m_Default = false;
};
