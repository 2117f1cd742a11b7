// The environment's clipboard shared with the system's, the settings that persist, and the
// command line.
#include <wx/clipbrd.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include "edit_env.h"
#include "edit_module.h"
#include "edit_options.h"
#include "edit_settings.h"
#include "edit_test_util.h"
#include "gui/interf/gui_interf_datastr.h"
#include "gui/interf/gui_interf_str.h"
#include "harness.h"

namespace {

std::vector<std::string> ClipStrings(kvx_CEditEnv& Env) {
    kvx_CUtilArray<kvx_CUtilStr> Array;
    Env.EnvClipGetStrArray(Array);
    std::vector<std::string> Strings;
    for (int Idx = 0; Idx < Array.GetCnt(); ++Idx)
        Strings.emplace_back(Array[Idx].GetView());
    return Strings;
}

void PutSystemText(const wxString& Text) {
    wxClipboardLocker Lock;
    ASSERT_FALSE(!Lock);
    wxTheClipboard->SetData(new wxTextDataObject(Text));
}

wxString SystemText() {
    wxClipboardLocker Lock;
    wxTextDataObject Data;
    return !!Lock && wxTheClipboard->GetData(Data) ? Data.GetText() : wxString("<none>");
}

}  // namespace

// Checks the sharing: what the editor copies reaches the system clipboard one string a line, what
// another program copies comes back as strings, and the editor's own copy is not read back
// changed; without sharing the system clipboard is left alone.
TEST(EditEnv, ClipboardIsSharedWithTheSystem) {
    kvx_CEditEnv Env;
    Env.EnvClipClear();
    Env.EnvClipAdd(new kvx_CGuiInterfDataStr("iron sword"));
    Env.EnvClipAdd(new kvx_CGuiInterfDataStr("oak shield"));
    EXPECT_EQ(SystemText(), "iron sword\noak shield");
    EXPECT_EQ(ClipStrings(Env), (std::vector<std::string>{"iron sword", "oak shield"}));

    PutSystemText("healing\r\nmana\n\n");
    EXPECT_EQ(ClipStrings(Env), (std::vector<std::string>{"healing", "mana"}));

    Env.SetShareSystemClip(false);
    PutSystemText("untouched");
    Env.EnvClipClear();
    Env.EnvClipAdd(new kvx_CGuiInterfDataStr("private"));
    EXPECT_EQ(ClipStrings(Env), std::vector<std::string>{"private"});
    EXPECT_EQ(SystemText(), "untouched");
}

// Checks that the stored directories, the recent files and the window size come back in a new
// run, that command-line directories win for their run only, and that without any the
// document's own directory is used.
TEST(EditSettings, PersistAndOverride) {
    kvx_CEditTestDir Dir;
    wxString Ini = Dir.File("settings.ini");
    {
        wxFileConfig Config("t", wxString(), Ini, wxString(), wxCONFIG_USE_LOCAL_FILE);
        kvx_CEditSettings Settings(&Config);
        EXPECT_EQ(Settings.ResDirFor("/docs/shop/catalogue.kvx"), "/docs/shop");
        EXPECT_EQ(Settings.GetWindowSize(), wxSize(1200, 800));
        Settings.SetStoredDirs("/data/res", "");
        Settings.NoteRecent("/docs/a.kvx");
        Settings.NoteRecent("/docs/b.kvx");
        Settings.SetWindowSize(wxSize(900, 700));
    }
    wxFileConfig Config("t", wxString(), Ini, wxString(), wxCONFIG_USE_LOCAL_FILE);
    kvx_CEditSettings Settings(&Config);
    EXPECT_EQ(Settings.GetStoredResDir(), "/data/res");
    EXPECT_EQ(Settings.ResDirFor("/docs/shop/catalogue.kvx"), "/data/res");
    EXPECT_EQ(Settings.BinDirFor("/docs/shop/catalogue.kvx"), "/docs/shop");
    ASSERT_EQ(Settings.GetHistory().GetCount(), 2u);
    EXPECT_EQ(Settings.GetHistory().GetHistoryFile(0), "/docs/b.kvx");
    EXPECT_EQ(Settings.GetWindowSize(), wxSize(900, 700));

    Settings.SetOverrideDirs("/tmp/res", "/tmp/bin");
    EXPECT_EQ(Settings.ResDirFor("/docs/shop/catalogue.kvx"), "/tmp/res");
    EXPECT_EQ(Settings.BinDirFor("/docs/shop/catalogue.kvx"), "/tmp/bin");
    EXPECT_EQ(Settings.GetStoredResDir(), "/data/res") << "an override is never stored";
}

// Checks the command line: the options, a relative path made complete, help, version and errors.
TEST(EditOptions, ParseTheCommandLine) {
    struct {
        const char* m_pName;
        std::vector<const char*> m_Args;
        bool m_Ok;
        bool m_IsError;
        const char* m_pUsageHas;  // what the text to show holds when the result is false
    } const Cases[] = {
        {"document and options",
         {"korvex_edit", "--kinds", "/k/shop.kinds", "--module", "/m/mod.so", "--res-dir", "/r",
          "--bin-dir", "/b", "--select", "items[2]", "--screenshot", "/s.png", "/d/shop.kvx"},
         true,
         false,
         ""},
        {"nothing", {"korvex_edit"}, true, false, ""},
        {"help", {"korvex_edit", "--help"}, false, false, "--kinds"},
        {"version", {"korvex_edit", "--version", "a.kvx"}, false, false, "korvex_edit 0."},
        {"unknown option", {"korvex_edit", "--colour"}, false, true, "--kinds"},
        {"two documents", {"korvex_edit", "a.kvx", "b.kvx"}, false, true, "--kinds"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        std::vector<char*> Argv;
        for (const char* pArg : Case.m_Args)
            Argv.push_back(const_cast<char*>(pArg));
        kvx_SEditOptions Options;
        wxString Usage;
        bool IsError = false;
        EXPECT_EQ(kvx_EditParseOptions(int(Argv.size()), Argv.data(), Options, Usage, IsError),
                  Case.m_Ok);
        EXPECT_EQ(IsError, Case.m_IsError);
        if (!Case.m_Ok) {
            EXPECT_TRUE(Usage.Contains(Case.m_pUsageHas)) << Usage;
        }
    }
    char Prog[] = "korvex_edit";
    char Rel[] = "shop.kvx";
    char* Argv[] = {Prog, Rel};
    kvx_SEditOptions Options;
    wxString Usage;
    bool IsError = false;
    ASSERT_TRUE(kvx_EditParseOptions(2, Argv, Options, Usage, IsError));
    EXPECT_EQ(Options.m_DocPath, wxGetCwd() + "/shop.kvx");
    EXPECT_TRUE(Options.m_ModulePaths.IsEmpty());
    EXPECT_TRUE(Options.m_SearchModuleDirs);
    EXPECT_FALSE(Options.m_ListModules);
}

// Checks that --module adds a module each time it is given, in order, and the switches that go
// with it.
TEST(EditOptions, ModulesOfTheCommandLine) {
    std::vector<const char*> Args = {"korvex_edit", "--module", "/m/a.so",    "-m",
                                     "b.so",        "--list-modules", "--no-module-dirs"};
    kvx_SEditOptions Options;
    wxString Usage;
    bool IsError = false;
    ASSERT_TRUE(kvx_EditParseOptions(int(Args.size()), const_cast<char**>(Args.data()), Options,
                                     Usage, IsError))
        << Usage;
    ASSERT_EQ(Options.m_ModulePaths.size(), 2u);
    EXPECT_EQ(Options.m_ModulePaths[0], "/m/a.so");
    EXPECT_EQ(Options.m_ModulePaths[1], wxGetCwd() + "/b.so");
    EXPECT_FALSE(Options.m_SearchModuleDirs);
    EXPECT_TRUE(Options.m_ListModules);
}

// Checks the order in which modules are asked: those given, then the user's, then the
// installation's with the standard module last; a module named twice comes once, at its first
// place; without the directories only the given ones.
TEST(EditOptions, ModulePathsInTheOrderTheyAreAsked) {
    kvx_CEditTestDir Dir;
    Dir.Write("korvex/modules/b.so", "");
    Dir.Write("korvex/modules/a.so", "");
    Dir.Write("korvex/modules/notes.txt", "");
    wxString OldDataHome;
    bool HadDataHome = wxGetEnv("XDG_DATA_HOME", &OldDataHome);
    wxSetEnv("XDG_DATA_HOME", Dir.Path());
    wxArrayString Given;
    Given.Add(Dir.File("korvex/modules/b.so"));
    Given.Add("/x/given.so");
    wxArrayString Paths = kvx_EditModulePaths(Given, true);
    std::vector<wxString> Expected = {Dir.File("korvex/modules/b.so"), "/x/given.so",
                                      Dir.File("korvex/modules/a.so"), kvx_EditDefaultModulePath()};
    EXPECT_EQ(std::vector<wxString>(Paths.begin(), Paths.end()), Expected);
    EXPECT_EQ(kvx_EditModulePaths(Given, false), Given);
    if (HadDataHome)
        wxSetEnv("XDG_DATA_HOME", OldDataHome);
    else
        wxUnsetEnv("XDG_DATA_HOME");
}

// Checks where the kinds come from: the given file, the same name beside the document, or the
// bundled example's; and where the bundled files are (beside the executable, as installed).
TEST(EditOptions, KindsFileAndBundledFiles) {
    kvx_CEditTestDir Dir;
    Dir.Write("shop.kvx", "x = 1\n");
    Dir.Write("shop.kinds", "ilks = []\n");
    Dir.Write("lone.kvx", "x = 1\n");
    kvx_SEditOptions Options;
    EXPECT_EQ(kvx_EditKindsPathFor(Options, Dir.File("shop.kvx")),
              wxString(Dir.File("shop.kinds")));
    EXPECT_EQ(kvx_EditKindsPathFor(Options, Dir.File("lone.kvx")), kvx_EditExampleKindsPath());
    Options.m_KindsPath = "/given.kinds";
    EXPECT_EQ(kvx_EditKindsPathFor(Options, Dir.File("shop.kvx")), "/given.kinds");
    EXPECT_EQ(kvx_EditStartDocPath(kvx_SEditOptions()), kvx_EditExampleDocPath());
    EXPECT_TRUE(wxFileExists(kvx_EditExampleDocPath())) << kvx_EditExampleDocPath();
    EXPECT_TRUE(wxFileExists(kvx_EditExampleKindsPath()));
    EXPECT_TRUE(wxFileExists(kvx_EditDefaultModulePath())) << kvx_EditDefaultModulePath();
    EXPECT_TRUE(wxFileExists(kvx_EditIconPath()));
}
