// "prop_ref": a reference to another item of the document, typed plainly or picked from the
// references the editor offers. The offer is not part of the description: the combo box asks its
// owner chain for it on every bind and every focus, so it is the current one. A hidden
// "val_prefix" is stored in front of the reference.
#pragma once

#include "gui/interf/gui_interf_fielddep.h"
#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropRefWnd;

class kvx_CGuiStdPropRef : public kvx_CGuiStdPropPrefixedStr, public kvx_CGuiInterfFieldDep {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;
    // Passes the control's request on to the outer owner, naming this kind object (the control
    // asks as nobody) and keeping the flag; without an outer owner List stays as it is.
    void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                       bool OnlyBefore) override;
    // The owner learns whose reference list it gives: the field this reference edits.
    kvx_CUtilStr FieldDepGetPath() const override;

private:
    bool m_OnlyBefore = false;
    kvx_CUtilEye<kvx_CGuiStdPropRefWnd> m_Wnd;
};
