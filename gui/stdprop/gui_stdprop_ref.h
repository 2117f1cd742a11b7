// "prop_ref": a reference to another item of the document, typed plainly or picked from the
// references the editor offers, in the drop-down list or, while typing, from those that begin with
// the text typed. The offer is not part of the description: the combo box asks its owner chain for
// it on every bind and every focus, so it is the current one. A hidden "val_prefix" is stored in
// front of the reference.
#pragma once

#include "gui/interf/gui_interf_fielddep.h"
#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropRef
    : public kvx_CGuiUtilRow<kvx_CUtilStr, kvx_CGuiStdPropPrefixedStr>,
      public kvx_CGuiInterfFieldDep {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    // Passes the control's request on to the outer owner, naming this kind object (the control
    // asks as nobody) and keeping the flag; without an outer owner List stays as it is.
    void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                       bool OnlyBefore) override;
    // The owner learns whose reference list it gives: the field this reference edits.
    kvx_CUtilStr FieldDepGetPath() const override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    kvx_CUtilStr ShownVal() const override { return ReadShownStr(); }
    void StoreVal(const kvx_CUtilStr& Val) override { WriteShownStr(Val); }

private:
    bool m_OnlyBefore = false;
};
