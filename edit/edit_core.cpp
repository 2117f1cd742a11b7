/*
 * Ties the lasting parts together: the environment reports to the shared messages and takes its
 * supplier from the loaded modules, and the kinds are read through that environment, so the
 * modules should be loaded first.
 */
#include "edit_core.h"

#include "gui/interf/gui_interf_str.h"

kvx_CEditCore::kvx_CEditCore(wxConfigBase* pConfig) : m_Settings(pConfig) {
    m_Env.SetMsgHandler(&m_Msgs);
}

kvx_CEditCore::~kvx_CEditCore() {
    m_Ilks.Clear();
    m_Env.SetSuppl(nullptr);
    m_Modules.Unload();
}

bool kvx_CEditCore::LoadModules(const wxArrayString& Paths) {
    m_Env.SetSuppl(nullptr);
    kvx_CEditMsgScope Scope(m_Msgs, kvx_EEditMsgScope::Module);
    bool Ok = m_Modules.Load(&m_Msgs, Paths) > 0;
    m_Env.SetSuppl(m_Modules.GetSupplPtr());
    return Ok;
}

bool kvx_CEditCore::LoadKinds(const wxString& Path) {
    // The problems of the kinds file in use are listed until another one is used.
    m_Msgs.DropScope(kvx_EEditMsgScope::Kinds);
    kvx_CEditMsgScope Scope(m_Msgs, kvx_EEditMsgScope::Kinds);
    if (!m_Ilks.Load(&m_Env, kvx_GuiInterfEngStrOfWxStr(Path)))
        return false;
    // Without a supplier no properties can be made, so the kinds are loaded unchecked and the call
    // still succeeds.
    if (HasForms())
        m_Ilks.Check();
    return true;
}

void kvx_CEditCore::UseDirsFor(const wxString& DocPath) {
    m_Env.SetResDir(kvx_GuiInterfEngStrOfWxStr(m_Settings.ResDirFor(DocPath)));
    m_Env.SetBinDir(kvx_GuiInterfEngStrOfWxStr(m_Settings.BinDirFor(DocPath)));
}
