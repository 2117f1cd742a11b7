// "prop_strarray": a string-array field edited as a list, one row per string, with the list
// commands of the editor (edit, new, delete, cut, copy, paste) from a context menu and the standard
// accelerators, and the environment's clipboard. Every confirmed command writes the whole array at
// once; an empty array is deleted unless "req". A hidden "val_prefix" is stored in front of every
// string; stored strings that lack it are not shown, and so are not written back.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropStrArrayWnd;

class kvx_CGuiStdPropStrArray : public kvx_CGuiStdPropBase {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    kvx_CUtilStr m_NewStr;
    kvx_CUtilStr m_EmptyStr;
    bool m_Required = false;
    kvx_CUtilStr m_Prefix;
    kvx_CUtilEye<kvx_CGuiStdPropStrArrayWnd> m_Wnd;
};
