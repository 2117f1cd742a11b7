#include "gui_stdprop_statictext.h"

#include "gui_stdprop_pattern.h"

void kvx_CGuiStdPropStaticText::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    m_Env.EyeAttachTo(pEnv);
    kvx_CUtilSnkExtract Extract;
    Extract.Assign(pEnv ? pEnv->EnvGetMsgHandler() : nullptr, pDesc);
    kvx_GuiUtilRowReadHelp(Extract, pEnv, m_HelpInfo, m_HelpText);
    m_Label = Extract.ExtractStr("label", true, "");
    m_Text = Extract.ExtractStr("text", true, "");
    Extract.CheckForUnknown();
}

void kvx_CGuiStdPropStaticText::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    kvx_GuiUtilRowAddHead(pParent, pSizer, m_Env.Get(), m_HelpInfo, m_HelpText, m_Label);
    // The text is shown as the description spells it, not in literal notation: it is prose for
    // the reader, written by the description's author.
    kvx_GuiUtilRowAddStaticText(pParent, pSizer, m_Text);
}

void kvx_CGuiStdPropStaticText::DepSetOwn(kvx_CGuiInterfOwn*) {}

void kvx_CGuiStdPropStaticText::DepSetChunk(kvx_CUtilSnkChunk*) {}

bool kvx_CGuiStdPropStaticText::DepJumpToInfo(const kvx_CUtilStr&) { return false; }
