#include "edit_options.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/msgout.h>

#include "edit_module.h"

namespace {

// The parser translates the descriptions itself.
const wxCmdLineEntryDesc kOptionDescs[] = {
    {wxCMD_LINE_SWITCH, "h", "help", wxTRANSLATE("show this help"), wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", wxTRANSLATE("show the version"), wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_OPTION, "k", "kinds", wxTRANSLATE("the kinds file (chunk kinds and their forms)"),
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "m", "module",
     wxTRANSLATE("also load this property module, before all others (may be given more than once)"),
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "no-module-dirs",
     wxTRANSLATE("load only the modules given with --module, none of the modules directories"),
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "list-modules",
     wxTRANSLATE("print each loaded module's file, name, build tag and idents, then exit"),
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "res-dir", wxTRANSLATE("base directory of resource names"),
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "bin-dir", wxTRANSLATE("base directory of binary names"),
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "select", wxTRANSLATE("the chunk to open at start, e.g. items[2]"),
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "screenshot",
     wxTRANSLATE("render the window to a PNG file and quit"), wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", wxTRANSLATE("also write every message to standard error"),
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, wxTRANSLATE("document"), wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

wxString Complete(const wxString& Path) {
    if (Path.empty())
        return Path;
    wxFileName Name(Path);
    Name.MakeAbsolute();
    return Name.GetFullPath();
}

}  // namespace

bool kvx_EditParseOptions(int Argc, char** ppArgv, kvx_SEditOptions& Options, wxString& Usage,
                          bool& IsError) {
    wxCmdLineParser Parser(kOptionDescs, Argc, ppArgv);
    Parser.SetLogo(_("korvex_edit: an editor for Korvex documents"));
    // The parser's own error lines go to standard error, never to a message box: the toolkit's
    // windows may not be up yet.
    wxMessageOutputStderr ToStderr;
    wxMessageOutput* pOld = wxMessageOutput::Set(&ToStderr);
    int Result = Parser.Parse(false);
    wxMessageOutput::Set(pOld);
    IsError = Result > 0;
    if (Result != 0) {
        Usage = Parser.GetUsageString();
        if (Result > 0)
            Usage = _("the command line does not parse; see the usage below") + "\n" + Usage;
        return false;
    }
    if (Parser.Found("version")) {
        Usage = "korvex_edit " + kvx_EditVersion() + "\n";
        IsError = false;
        return false;
    }
    Parser.Found("kinds", &Options.m_KindsPath);
    for (const wxCmdLineArg& Arg : Parser.GetArguments())
        if (Arg.GetKind() == wxCMD_LINE_OPTION && Arg.GetLongName() == "module")
            Options.m_ModulePaths.Add(Complete(Arg.GetStrVal()));
    Options.m_SearchModuleDirs = !Parser.Found("no-module-dirs");
    Options.m_ListModules = Parser.Found("list-modules");
    Parser.Found("res-dir", &Options.m_ResDir);
    Parser.Found("bin-dir", &Options.m_BinDir);
    Parser.Found("select", &Options.m_SelectPath);
    Parser.Found("screenshot", &Options.m_ScreenshotPath);
    Options.m_Verbose = Parser.Found("verbose");
    if (Parser.GetParamCount() > 0)
        Options.m_DocPath = Parser.GetParam(0);
    for (wxString* pPath : {&Options.m_DocPath, &Options.m_KindsPath,
                            &Options.m_ResDir, &Options.m_BinDir, &Options.m_ScreenshotPath})
        *pPath = Complete(*pPath);
    return true;
}

wxArrayString kvx_EditModulePathsFor(const kvx_SEditOptions& Options) {
    return kvx_EditModulePaths(Options.m_ModulePaths, Options.m_SearchModuleDirs);
}

wxString kvx_EditVersion() {
    return KVX_EDIT_VERSION;
}

wxString kvx_EditStartDocPath(const kvx_SEditOptions& Options) {
    return Options.m_DocPath.empty() ? kvx_EditExampleDocPath() : Options.m_DocPath;
}

wxString kvx_EditKindsPathFor(const kvx_SEditOptions& Options, const wxString& DocPath) {
    if (!Options.m_KindsPath.empty())
        return Options.m_KindsPath;
    if (!DocPath.empty()) {
        wxFileName Beside(DocPath);
        Beside.SetExt("kinds");
        if (Beside.FileExists())
            return Beside.GetFullPath();
    }
    return kvx_EditExampleKindsPath();
}
