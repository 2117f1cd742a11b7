// "prop_choice": one string out of the fixed list "elem_array", picked in a choice control and
// stored as the string itself (a plain string field, or an element of a string array with
// "val_idx"). Entries show the elements in the host's literal notation, so an element may hold
// bytes that a list entry cannot show plainly.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropChoiceWnd;

class kvx_CGuiStdPropChoice : public kvx_CGuiStdPropValue<kvx_CUtilStr> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    kvx_CUtilStr m_Default;
    kvx_CUtilArray<kvx_CUtilStr> m_Elems;
    kvx_CUtilEye<kvx_CGuiStdPropChoiceWnd> m_Wnd;
};
