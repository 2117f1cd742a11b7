// "prop_choice": one string out of the fixed list "elem_array", picked in a choice control and
// stored as the string itself (a plain string field, or an element of a string array with
// "val_idx"). Entries show the elements in the host's literal notation, so an element may hold
// bytes that a list entry cannot show plainly.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropChoice
    : public kvx_CGuiUtilRow<kvx_CUtilStr, kvx_CGuiUtilRowValue<kvx_CUtilStr>> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    kvx_CUtilStr ShownVal() const override { return ReadDocVal(m_Default); }
    void StoreVal(const kvx_CUtilStr& Val) override { WriteDocVal(Val, Val == m_Default); }

private:
    kvx_CUtilStr m_Default;
    kvx_CUtilArray<kvx_CUtilStr> m_Elems;
};
