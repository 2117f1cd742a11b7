// korvex_edit: the desktop editor of Korvex documents. See docs/editor.md.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "edit_core.h"
#include "edit_frame.h"
#include "edit_lang.h"
#include "edit_module.h"
#include "edit_msg.h"
#include "edit_options.h"

namespace {

class kvx_CEditApp : public wxApp {
public:
    explicit kvx_CEditApp(const kvx_SEditOptions& Options) : m_Options(Options) {}

    bool OnInit() override {
        // The command line was read before the toolkit started; wxApp::OnInit would read it again.
        SetAppName("korvex_edit");
        // Again: the catalogs of the command line's phase went with its toolkit.
        kvx_EditUseLanguage();
        SetVendorName("Korvex");
        wxInitAllImageHandlers();
        // A screenshot is no session of the user's: it neither reads nor writes their settings
        // and recent files.
        bool Shot = !m_Options.m_ScreenshotPath.empty();
        if (Shot)
            wxConfigBase::DontCreateOnDemand();
        m_pCore = std::make_unique<kvx_CEditCore>(Shot ? nullptr : CreateConfig());
        if (m_Options.m_Verbose)
            m_pCore->GetMsgs().SetEcho(stderr);
        kvx_CEditFrame* pFrame = kvx_EditStart(*m_pCore, m_Options);
        if (!m_Options.m_ScreenshotPath.empty())
            pFrame->ScheduleScreenshot(m_Options.m_ScreenshotPath, [this, pFrame](bool Ok) {
                m_ExitCode = Ok ? 0 : 1;
                pFrame->Close(true);
            });
        return true;
    }

    int OnExit() override {
        // Windows of the module may still wait for deletion; they must go before its code does.
        DeletePendingObjects();
        m_pCore.reset();
        return wxApp::OnExit();
    }

    // A lack of memory in an event (the form of a huge chunk, a paste) is told and survived: the
    // editor goes on with the document as it stands, and the user can save it.
    bool OnExceptionInMainLoop() override {
        return kvx_EditOnMainLoopException() || wxApp::OnExceptionInMainLoop();
    }

    int OnRun() override {
        int Result = wxApp::OnRun();
        return m_ExitCode != 0 ? m_ExitCode : Result;
    }

private:
    // The settings file: $XDG_CONFIG_HOME/korvex_edit/settings.ini (~/.config/... by default).
    static wxConfigBase* CreateConfig() {
        wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
        wxString Dir = wxStandardPaths::Get().GetUserConfigDir() + "/korvex_edit";
        wxFileName::Mkdir(Dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        auto* pConfig = new wxFileConfig("korvex_edit", "Korvex", Dir + "/settings.ini", wxString(),
                                         wxCONFIG_USE_LOCAL_FILE);
        delete wxConfigBase::Set(pConfig);
        return pConfig;
    }

    kvx_SEditOptions m_Options;
    std::unique_ptr<kvx_CEditCore> m_pCore;
    int m_ExitCode = 0;
};

// A failed toolkit check is written to standard error: a dialog would stop an editor that runs
// without anyone at the screen (--screenshot) and tells a user nothing they can act on.
void kvx_EditAssertHandler(const wxString& File, int Line, const wxString& Func,
                           const wxString& Cond, const wxString& Msg) {
    std::fprintf(
        stderr, "korvex_edit: toolkit check failed at %s:%d in %s: %s %s\n",
        static_cast<const char*>(File.utf8_str()), Line, static_cast<const char*>(Func.utf8_str()),
        static_cast<const char*>(Cond.utf8_str()), static_cast<const char*>(Msg.utf8_str()));
}

// Enters the toolkit; false when it cannot start, which on GTK means that no display could be
// opened. The toolkit's own complaint goes to standard error: its usual message box would need the
// very display that is missing.
bool kvx_EditEnterToolkit(int& argc, char** argv) {
    wxLog* pOld = wxLog::SetActiveTarget(new wxLogStderr());
    bool Ok = wxEntryStart(argc, argv);
    // From here on the toolkit makes its usual target for later messages.
    delete wxLog::SetActiveTarget(pOld);
    return Ok;
}

// The toolkit's event loop, from the application's OnInit to its OnExit.
int kvx_EditRun() {
    if (!wxTheApp->CallOnInit())
        return 1;
    int Result = wxTheApp->OnRun();
    wxTheApp->OnExit();
    return Result;
}

// --list-modules: loads the modules as the editor would and prints them. Needs no display; a module
// that cannot be used is reported on standard error.
int kvx_EditListModules(const kvx_SEditOptions& Options) {
    kvx_CEditMsgSink Msgs;
    Msgs.SetEcho(stderr);
    kvx_CEditModules Modules;
    Modules.Load(&Msgs, kvx_EditModulePathsFor(Options));
    std::fputs(Modules.DescribeLong().utf8_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kvx_SEditOptions Options;
    {
        wxInitializer Base;  // strings and files work before the windows are up
        kvx_EditUseLanguage();
        wxString Usage;
        bool IsError = false;
        if (!kvx_EditParseOptions(argc, argv, Options, Usage, IsError)) {
            std::fputs(Usage.utf8_str(), IsError ? stderr : stdout);
            return IsError ? 2 : 0;
        }
        if (Options.m_ListModules)
            return kvx_EditListModules(Options);
    }
    wxSetAssertHandler(kvx_EditAssertHandler);
    wxApp::SetInstance(new kvx_CEditApp(Options));
    if (!kvx_EditEnterToolkit(argc, argv)) {
        const char* pDisplay = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "korvex_edit: no display could be opened (DISPLAY is %s%s%s); the editor "
                     "needs a graphical session. --help, --version and --list-modules work "
                     "without one.\n",
                     pDisplay ? "\"" : "", pDisplay ? pDisplay : "not set", pDisplay ? "\"" : "");
        return 1;
    }
    int Result = kvx_EditRun();
    wxEntryCleanup();
    return Result;
}
