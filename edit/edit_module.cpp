/*
 * Works out where the editor's files lie and loads its property modules. Paths start from the
 * executable's directory or the user's data directory, and module paths are normalised so that one
 * path spelled two ways is listed once. The ordered list goes to the module set, which loads each
 * library, asks its cover for a supplier and appends that to one chain. The suppliers come from
 * code inside the libraries, so unloading drops the chain first, then each module's supplier, then
 * its library.
 */
#include "edit_module.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "gui/interf/gui_interf_str.h"
#include "sys/sys_tags.h"
#include "sys/sys_version.h"

namespace {

constexpr const char* kStdModuleName = "korvex_gui_stdprop.so";

// Completes a relative path from the working directory and resolves the dots, so "/a/b/../c.so"
// and "/a/c.so" compare equal in AddOnce.
wxString Normalised(const wxString& Path) {
    wxFileName Name(Path);
    Name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return Name.GetFullPath();
}

wxString UnderPrefix(const wxString& Relative) {
    return Normalised(kvx_EditPrefixDir() + "/" + Relative);
}

// The "*.so" files of Dir in name order; none when Dir does not exist.
wxArrayString ModulesIn(const wxString& Dir) {
    wxArrayString Files;
    // Opening a missing directory would make wxWidgets log an error, and a user without modules of
    // their own is a normal case. wxDIR_FILES alone keeps the search out of subdirectories.
    if (wxDir::Exists(Dir))
        wxDir::GetAllFiles(Dir, &Files, "*.so", wxDIR_FILES);
    Files.Sort();
    return Files;
}

void AddOnce(wxArrayString& Paths, const wxString& Path) {
    wxString Full = Normalised(Path);
    if (Paths.Index(Full) == wxNOT_FOUND)
        Paths.Add(Full);
}

}  // namespace

// For "/opt/k/bin/korvex_edit" the directory part is "/opt/k/bin"; dropping its last element
// leaves "/opt/k".
wxString kvx_EditPrefixDir() {
    wxFileName Exe(wxStandardPaths::Get().GetExecutablePath());
    Exe.RemoveLastDir();
    return Exe.GetPath();
}

wxString kvx_EditModuleDir() {
    return UnderPrefix("lib/korvex/modules");
}

wxString kvx_EditUserModuleDir() {
    wxString DataHome;
    // An empty or relative XDG_DATA_HOME counts as unset, so the result does not depend on the
    // working directory.
    if (!wxGetEnv("XDG_DATA_HOME", &DataHome) || !wxIsAbsolutePath(DataHome))
        DataHome = wxGetHomeDir() + "/.local/share";
    return Normalised(DataHome + "/korvex/modules");
}

wxString kvx_EditDefaultModulePath() {
    return kvx_EditModuleDir() + "/" + kStdModuleName;
}

wxString kvx_EditExampleDocPath() {
    return UnderPrefix("share/korvex/examples/catalogue/catalogue.kvx");
}

wxString kvx_EditExampleKindsPath() {
    return UnderPrefix("share/korvex/examples/catalogue/catalogue.kinds");
}

wxString kvx_EditIconPath() {
    return UnderPrefix("share/icons/hicolor/scalable/apps/korvex_edit.svg");
}

wxArrayString kvx_EditModulePaths(const wxArrayString& Given, bool SearchDirs) {
    wxArrayString Paths;
    for (const wxString& Path : Given)
        AddOnce(Paths, Path);
    if (!SearchDirs)
        return Paths;
    for (const wxString& Path : ModulesIn(kvx_EditUserModuleDir()))
        AddOnce(Paths, Path);
    // The plain string comparison below works because both sides are built on kvx_EditModuleDir().
    // The standard module is held back there and added last, unless it was given explicitly: then
    // AddOnce leaves it at its earlier place.
    wxString Std = kvx_EditDefaultModulePath();
    for (const wxString& Path : ModulesIn(kvx_EditModuleDir()))
        if (Path != Std)
            AddOnce(Paths, Path);
    if (wxFileExists(Std))
        AddOnce(Paths, Std);
    return Paths;
}

// One module -------------------------------------------------------------------------------------

kvx_CEditModule::~kvx_CEditModule() {
    Unload();
}

bool kvx_CEditModule::Load(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path) {
    Unload();
    kvx_CUtilStr EngPath = kvx_GuiInterfEngStrOfWxStr(Path);
    if (!m_Lib.Load(pMsgHandler, EngPath, kvx_SysCompileTag()))
        return false;
    // A library can load and still give no supplier. It is then unloaded again, so a failed Load
    // does not leave IsLoaded() true.
    m_pSuppl = m_Lib.GetCover()->ModuleSuppl(pMsgHandler, EngPath, kvx_SysTagSuppl);
    if (m_pSuppl)
        return true;
    kvx_UtilMsgReport(
        pMsgHandler, kvx_UtilMsgLevelError, "edit/module.no_supplier",
        KVX_TRANSLATE("the module \"[1]\" loaded but gave no supplier of properties; it is not "
                      "used"),
        EngPath, {EngPath});
    m_Lib.Unload();
    return false;
}

void kvx_CEditModule::Unload() {
    // The supplier's code lies in the library, so it has to be released while that code is still
    // mapped.
    m_pSuppl = nullptr;
    m_Lib.Unload();
}

wxString kvx_CEditModule::GetPath() const {
    return kvx_GuiInterfWxStrOfEngStr(m_Lib.GetPath());
}

wxString kvx_CEditModule::GetName() const {
    return IsLoaded() ? kvx_GuiInterfWxStrOfEngStr(m_Lib.GetCover()->ModuleName()) : wxString();
}

wxString kvx_CEditModule::GetBuildTag() const {
    return IsLoaded() ? kvx_GuiInterfWxStrOfEngStr(m_Lib.GetCover()->ModuleBuildTag()) : wxString();
}

wxArrayString kvx_CEditModule::GetIdents() const {
    wxArrayString Result;
    if (!IsLoaded())
        return Result;
    kvx_CUtilArray<kvx_CUtilStr> Idents;
    m_Lib.GetCover()->ModuleIdents(Idents);
    for (int Idx = 0; Idx < Idents.GetCnt(); ++Idx)
        Result.Add(kvx_GuiInterfWxStrOfEngStr(Idents[Idx]));
    return Result;
}

// Every module -----------------------------------------------------------------------------------

kvx_CEditModules::~kvx_CEditModules() {
    Unload();
}

int kvx_CEditModules::Load(kvx_CUtilMsgHandler* pMsgHandler, const wxArrayString& Paths) {
    Unload();
    // The chain stays local until a module has loaded; with none, m_pSuppl remains null and
    // callers can test for that.
    kvx_CUtilPtr<kvx_CCompSupplChain> pChain(new kvx_CCompSupplChain());
    for (const wxString& Path : Paths) {
        auto pModule = std::make_unique<kvx_CEditModule>();
        // The failed module has reported its reason itself; skipping it here keeps it out of both
        // the chain and the count.
        if (!pModule->Load(pMsgHandler, Path))
            continue;
        pChain->Append(pModule->GetSupplPtr());
        m_Modules.push_back(std::move(pModule));
    }
    if (m_Modules.empty()) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelWarning, "edit/module.no_forms",
            KVX_TRANSLATE("no property module could be used, so chunks are shown as text only; "
                          "name one with --module"),
            "", {});
        return 0;
    }
    m_pSuppl = pChain;
    return GetCnt();
}

void kvx_CEditModules::Unload() {
    // The chain refers to the modules' suppliers, so it goes before any library does.
    m_pSuppl = nullptr;
    // Popping one at a time fixes the order as last loaded, first unloaded; clear() would not
    // promise an order.
    while (!m_Modules.empty())
        m_Modules.pop_back();
}

wxArrayString kvx_CEditModules::DescribeShort() const {
    wxArrayString Lines;
    for (const auto& pModule : m_Modules)
        Lines.Add(pModule->GetName() + "  " + pModule->GetBuildTag() + "  " + pModule->GetPath());
    return Lines;
}

wxString kvx_CEditModules::DescribeLong() const {
    wxString Text;
    for (const auto& pModule : m_Modules) {
        // The '\0' passed to wxJoin turns escaping off, so idents are printed exactly as the
        // module names them.
        Text << pModule->GetPath() << "\n"
             << "  name: " << pModule->GetName() << "\n"
             << "  build tag: " << pModule->GetBuildTag() << "\n"
             << "  idents: " << wxJoin(pModule->GetIdents(), ' ', '\0') << "\n";
    }
    return Text;
}
