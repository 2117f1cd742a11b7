// What the editor keeps for as long as it runs, whatever document is open: the messages, the
// loaded modules, the environment the properties get, the kinds and the settings.
#pragma once

#include "edit_env.h"
#include "edit_ilk.h"
#include "edit_module.h"
#include "edit_msg.h"
#include "edit_settings.h"

class kvx_CEditCore {
public:
    // pConfig holds the settings (see kvx_CEditSettings); it must outlive the core.
    explicit kvx_CEditCore(wxConfigBase* pConfig);
    // Releases the kinds and the supplier before the module goes.
    ~kvx_CEditCore();
    kvx_CEditCore(const kvx_CEditCore&) = delete;
    kvx_CEditCore& operator=(const kvx_CEditCore&) = delete;

    // Loads the property modules at Paths (see kvx_CEditModules::Load); without any (reported) the
    // editor has no forms.
    bool LoadModules(const wxArrayString& Paths);
    // Reads the kinds file and checks every kind's description (problems are reported).
    bool LoadKinds(const wxString& Path);
    // Points the environment's base directories at those in use for the document at DocPath.
    void UseDirsFor(const wxString& DocPath);
    // True when properties can be made: a module gave a supplier.
    bool HasForms() const noexcept { return m_Modules.GetSupplPtr() != nullptr; }

    kvx_CEditMsgSink& GetMsgs() noexcept { return m_Msgs; }
    kvx_CEditEnv& GetEnv() noexcept { return m_Env; }
    kvx_CEditIlkTable& GetIlks() noexcept { return m_Ilks; }
    kvx_CEditSettings& GetSettings() noexcept { return m_Settings; }
    const kvx_CEditModules& GetModules() const noexcept { return m_Modules; }

private:
    // Declared first so that it goes last: nothing the module made may outlive its code.
    kvx_CEditModules m_Modules;
    kvx_CEditMsgSink m_Msgs;
    kvx_CEditEnv m_Env;
    kvx_CEditIlkTable m_Ilks;
    kvx_CEditSettings m_Settings;
};
