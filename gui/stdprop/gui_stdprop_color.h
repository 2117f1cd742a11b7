// "prop_color": a colour stored as a float array (red, green, blue, each 0 ... 1, maybe followed by
// more components that are kept), shown as a swatch. A click on the swatch, or Space or Return
// while it has the focus, opens the colour dialog, and a colour chosen there is written at once.
#pragma once

#include <wx/colour.h>

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropColor
    : public kvx_CGuiUtilRow<wxColour, kvx_CGuiUtilRowKind> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    // Without the field in the document the swatch shows the default.
    wxColour ShownVal() const override;
    void StoreVal(const wxColour& Colour) override;

private:
    wxColour m_Default;
};
