// "prop_color": a colour stored as a float array (red, green, blue, each 0 ... 1, maybe followed by
// more components that are kept), shown as a swatch. A click on the swatch, or Space or Return
// while it has the focus, opens the colour dialog, and a colour chosen there is written at once.
#pragma once

#include <wx/colour.h>

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropColorWnd;

class kvx_CGuiStdPropColor : public kvx_CGuiStdPropBase {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    // Without the field in the document the swatch shows the default.
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    bool m_Required = false;
    wxColour m_Default;
    kvx_CUtilEye<kvx_CGuiStdPropColorWnd> m_Wnd;
};
