// "prop_int": a 32-bit integer edited as decimal text in a single-line text control, as a plain int
// field or as an element of an int array ("val_idx"). Each keystroke that leaves a complete number
// other than the current one writes it; any other text is ignored and the last number stays.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropIntWnd;

class kvx_CGuiStdPropInt : public kvx_CGuiStdPropValue<int> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    int m_Default = 0;
    kvx_CUtilEye<kvx_CGuiStdPropIntWnd> m_Wnd;
};
