// Where the editor's files are, and loading the property modules.
//
// Every path is taken relative to the executable, <exe dir>/.., which is the same layout in the
// build tree and in an installed copy: bin/korvex_edit, lib/korvex/modules/korvex_gui_stdprop.so,
// share/korvex/examples/..., share/icons/....
#pragma once

#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "comp/comp_module_load.h"
#include "util/msg/util_msg.h"

// <exe dir>/.. (the installation prefix, or the build directory).
wxString kvx_EditPrefixDir();
// The modules of the installation, <prefix>/lib/korvex/modules.
wxString kvx_EditModuleDir();
// The user's own modules, $XDG_DATA_HOME/korvex/modules (~/.local/share/korvex/modules).
wxString kvx_EditUserModuleDir();
// The standard property module.
wxString kvx_EditDefaultModulePath();
// The bundled example document and its kinds.
wxString kvx_EditExampleDocPath();
wxString kvx_EditExampleKindsPath();
// The editor's icon.
wxString kvx_EditIconPath();

// The modules to load, in the order their suppliers are asked: the Given ones (--module), then,
// when SearchDirs, every "*.so" of the user's directory, then those of the installation, each
// directory in name order, the standard module last of all, so that every other module can serve
// an ident before it does. A path that comes twice is kept at its first place.
wxArrayString kvx_EditModulePaths(const wxArrayString& Given, bool SearchDirs);

// One loaded module: its library and its supplier.
class kvx_CEditModule {
public:
    kvx_CEditModule() = default;
    // Releases the supplier, then unloads.
    ~kvx_CEditModule();
    kvx_CEditModule(const kvx_CEditModule&) = delete;
    kvx_CEditModule& operator=(const kvx_CEditModule&) = delete;

    // Loads the module at Path (the compile tag must be kvx_SysCompileTag()) and asks its cover
    // for a supplier. A failure is reported, naming the file and what was wrong, and leaves nothing
    // loaded.
    bool Load(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path);
    // Releases the supplier and unloads the module. Every object the module made (properties,
    // their windows, suppliers given out) must be released before.
    void Unload();

    kvx_CCompSuppl* GetSuppl() const noexcept { return m_pSuppl.Get(); }
    const kvx_CUtilPtr<kvx_CCompSuppl>& GetSupplPtr() const noexcept { return m_pSuppl; }
    bool IsLoaded() const noexcept { return m_Lib.IsLoaded(); }
    const kvx_CCompModuleLib& GetLib() const noexcept { return m_Lib; }

    // What the module's cover says of it; "" and nothing while no module is loaded.
    wxString GetPath() const;
    wxString GetName() const;
    wxString GetBuildTag() const;
    wxArrayString GetIdents() const;

private:
    kvx_CCompModuleLib m_Lib;
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
};

// Every module the editor uses, and the supplier over all of them: it asks the modules' suppliers
// in their order, and the first that knows an ident makes the object.
class kvx_CEditModules {
public:
    kvx_CEditModules() = default;
    // Unloads every module.
    ~kvx_CEditModules();
    kvx_CEditModules(const kvx_CEditModules&) = delete;
    kvx_CEditModules& operator=(const kvx_CEditModules&) = delete;

    // Loads the modules at Paths in that order. A module that cannot be used is reported with its
    // file and skipped; the others still serve. When none can be used, "edit/module.no_forms" says
    // that chunks are shown as text only. The number of modules loaded.
    int Load(kvx_CUtilMsgHandler* pMsgHandler, const wxArrayString& Paths);
    // Releases the supplier and unloads every module, the last loaded first. Every object of the
    // modules must be released before.
    void Unload();

    // The supplier over all loaded modules; null when none is loaded.
    const kvx_CUtilPtr<kvx_CCompSuppl>& GetSupplPtr() const noexcept { return m_pSuppl; }
    int GetCnt() const noexcept { return int(m_Modules.size()); }
    const kvx_CEditModule& GetAt(int Idx) const { return *m_Modules.at(std::size_t(Idx)); }

    // One line per module: "name  build tag  file" (the settings dialog lists them).
    wxArrayString DescribeShort() const;
    // Each module's file, name, build tag and idents, as korvex_edit --list-modules prints them.
    wxString DescribeLong() const;

private:
    std::vector<std::unique_ptr<kvx_CEditModule>> m_Modules;
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
};
