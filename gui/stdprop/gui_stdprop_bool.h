// "prop_bool": a truth value edited with a check box, stored as the integer 1 or 0 (a plain int
// field, or an element of an int array). Any non-zero integer shows a ticked box.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropBoolWnd;

class kvx_CGuiStdPropBool : public kvx_CGuiStdPropValue<int> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    bool m_Default = false;
    kvx_CUtilEye<kvx_CGuiStdPropBoolWnd> m_Wnd;
};
