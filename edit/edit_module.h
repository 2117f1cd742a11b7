// Where the editor's files are, and loading the property module.
//
// Every path is taken relative to the executable, <exe dir>/.., which is the same layout in the
// build tree and in an installed copy: bin/korvex_edit, lib/korvex/modules/korvex_gui_stdprop.so,
// share/korvex/examples/..., share/icons/....
#pragma once

#include <wx/string.h>

#include "comp/comp_module_load.h"
#include "util/msg/util_msg.h"

// <exe dir>/.. (the installation prefix, or the build directory).
wxString kvx_EditPrefixDir();
// The standard property module.
wxString kvx_EditDefaultModulePath();
// The bundled example document and its kinds.
wxString kvx_EditExampleDocPath();
wxString kvx_EditExampleKindsPath();
// The editor's icon.
wxString kvx_EditIconPath();

class kvx_CEditModule {
public:
    kvx_CEditModule() = default;
    // Releases the supplier, then unloads.
    ~kvx_CEditModule();
    kvx_CEditModule(const kvx_CEditModule&) = delete;
    kvx_CEditModule& operator=(const kvx_CEditModule&) = delete;

    // Loads the module at Path (the compile tag must be kvx_SysCompileTag()) and asks its cover
    // for a supplier. A failure is reported, naming the file and what was wrong, and followed by
    // "edit/module.no_forms"; the editor then goes on without forms.
    bool Load(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path);
    // Releases the supplier and unloads the module. Every object the module made (properties,
    // their windows, suppliers given out) must be released before.
    void Unload();

    kvx_CCompSuppl* GetSuppl() const noexcept { return m_pSuppl.Get(); }
    const kvx_CUtilPtr<kvx_CCompSuppl>& GetSupplPtr() const noexcept { return m_pSuppl; }
    bool IsLoaded() const noexcept { return m_Lib.IsLoaded(); }
    const kvx_CCompModuleLib& GetLib() const noexcept { return m_Lib; }

private:
    void ReportNoForms(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path);

    kvx_CCompModuleLib m_Lib;
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
};
