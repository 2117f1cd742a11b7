#include "gui_stdprop_statictext.h"

void kvx_CGuiStdPropStaticText::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    StartDesc(Extract, pEnv, pDesc);
    m_Head.Read(Extract, pEnv);
    m_Text = Extract.ExtractStr("text", true, "");
    Extract.CheckForUnknown();
}

void kvx_CGuiStdPropStaticText::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    wxCHECK_RET(!m_pText, "prop_statictext: PropCreate called again while its row exists");
    m_Head.Add(pParent, pSizer, m_Env.Get());
    // The text is shown as the description spells it, not in literal notation: it is prose for
    // the reader, written by the description's author.
    m_pText = kvx_GuiUtilRowAddStaticText(pParent, pSizer, m_Text);
}

void kvx_CGuiStdPropStaticText::DepSetOwn(kvx_CGuiInterfOwn*) {}

void kvx_CGuiStdPropStaticText::DepSetChunk(kvx_CUtilSnkChunk*) {}

bool kvx_CGuiStdPropStaticText::DepJumpToInfo(const kvx_CUtilStr&) { return false; }
