#include "edit_module.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "gui/interf/gui_interf_str.h"
#include "sys/sys_tags.h"
#include "sys/sys_version.h"

namespace {

wxString UnderPrefix(const wxString& Relative) {
    wxFileName Name(kvx_EditPrefixDir() + "/" + Relative);
    Name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return Name.GetFullPath();
}

}  // namespace

wxString kvx_EditPrefixDir() {
    wxFileName Exe(wxStandardPaths::Get().GetExecutablePath());
    Exe.RemoveLastDir();
    return Exe.GetPath();
}

wxString kvx_EditDefaultModulePath() {
    return UnderPrefix("lib/korvex/modules/korvex_gui_stdprop.so");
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

kvx_CEditModule::~kvx_CEditModule() {
    Unload();
}

bool kvx_CEditModule::Load(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path) {
    Unload();
    kvx_CUtilStr EngPath = kvx_GuiInterfEngStrOfWxStr(Path);
    if (!m_Lib.Load(pMsgHandler, EngPath, kvx_SysCompileTag())) {
        ReportNoForms(pMsgHandler, Path);
        return false;
    }
    m_pSuppl = m_Lib.GetCover()->ModuleSuppl(pMsgHandler, EngPath, kvx_SysTagSuppl);
    if (!m_pSuppl) {
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "edit/module.no_supplier",
                          "the module \"[1]\" loaded but gave no supplier of properties", EngPath,
                          {EngPath});
        m_Lib.Unload();
        ReportNoForms(pMsgHandler, Path);
        return false;
    }
    return true;
}

void kvx_CEditModule::Unload() {
    m_pSuppl = nullptr;
    m_Lib.Unload();
}

void kvx_CEditModule::ReportNoForms(kvx_CUtilMsgHandler* pMsgHandler, const wxString& Path) {
    kvx_CUtilStr EngPath = kvx_GuiInterfEngStrOfWxStr(Path);
    kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelWarning, "edit/module.no_forms",
                      "without the property module \"[1]\" chunks are shown as text only; give "
                      "another module with --module",
                      EngPath, {EngPath});
}
