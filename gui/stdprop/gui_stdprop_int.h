// "prop_int": a 32-bit integer edited as decimal text in a single-line text control, as a plain int
// field or as an element of an int array ("val_idx"). Each keystroke that leaves a complete number
// other than the current one writes it; any other text is ignored and the last number stays.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropInt : public kvx_CGuiUtilRow<int, kvx_CGuiUtilRowValue<int>> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    int ShownVal() const override { return ReadDocVal(m_Default); }
    void StoreVal(const int& Val) override { WriteDocVal(Val, Val == m_Default); }

private:
    int m_Default = 0;
};
