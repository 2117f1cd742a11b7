// "prop_multi": one property made of several child properties, each created by ident and
// configured by its own description ("child_array" of { ident param }). The children share the
// caller's parent window and sizer, so their rows follow one another in order, and they share the
// document chunk and the outer owner, to whom they report directly. The multi itself has no row,
// no control and keeps nothing but its children.
#pragma once

#include "gui/util/gui_util_row.h"
#include "util/cont/util_ptrarray.h"

class kvx_CGuiStdPropMulti : public kvx_CGuiUtilRowProp {
public:
    // Creates and initialises the children. A child whose ident the supplier cannot serve, or
    // that is no property, is left out (reported at its "ident"); the others keep their order.
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    // Each child lays out its rows in pSizer, in order.
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;

    // False at the first child that refuses; the children after it are not asked.
    bool DepFlush() override;
    bool DepFinish() override;
    // Handed to every child, in order; nothing is kept.
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    // True at the first child that takes the info; the children after it are not asked.
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed) override;

private:
    // The initialised child of one "child_array" entry, or null when none can be made.
    kvx_CUtilPtr<kvx_CGuiInterfProp> MakeEntryChild(kvx_CUtilSnkExtract& Extract,
                                                    kvx_CUtilSnkChunk* pEntry);

    kvx_CUtilPtrArray<kvx_CGuiInterfProp> m_Children;
};
