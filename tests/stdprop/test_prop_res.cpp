// "prop_res": the resource file row. Reading and typing in literal notation with the two
// prefixes, the filter string from "type_array", the dialog's start in the nearest existing
// directory, and choosing files in the real file dialog, with the environment naming them.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "test_prop_lists.h"
#include "util/fs/util_filesystem.h"

namespace {

namespace fs = std::filesystem;
using TStrs = std::vector<std::string>;

const TStrs kNotified = {"Modif", "ModifDone"};

// What the file dialog was opened with.
struct SFileDlgSeen {
    int m_Cnt = 0;
    std::string m_Dir;
    std::string m_File;
    std::string m_Wildcard;
    std::string m_Message;
};

// Records the file dialog and answers it with Ret, choosing nothing.
class ExpectFileDlg : public wxExpectModalBase<wxFileDialog, ExpectFileDlg> {
public:
    ExpectFileDlg(SFileDlgSeen* pSeen, int Ret) : m_pSeen(pSeen), m_Ret(Ret) {}

protected:
    int OnInvoked(wxFileDialog* pDlg) const override {
        ++m_pSeen->m_Cnt;
        m_pSeen->m_Dir = pDlg->GetDirectory().utf8_string();
        m_pSeen->m_File = pDlg->GetFilename().utf8_string();
        m_pSeen->m_Wildcard = pDlg->GetWildcard().utf8_string();
        m_pSeen->m_Message = pDlg->GetMessage().utf8_string();
        return m_Ret;
    }

private:
    SFileDlgSeen* m_pSeen;
    int m_Ret;
};

// Answers the real file dialog as a user does: once it is shown, types the absolute path into it
// and presses Return. (A file dialog answered by an expectation keeps an empty path on this
// toolkit.) The dialog is caught through the modal dialog hook, since the toolkit lists no window
// for it; for the same reason the common watchdog cannot end it, so this one does, failing the
// test.
class kvx_CTestFileDlgTyper : public wxModalDialogHook, public wxTimer {
public:
    explicit kvx_CTestFileDlgTyper(std::string Path) : m_Path(std::move(Path)) { Register(); }
    ~kvx_CTestFileDlgTyper() override {
        Stop();
        Unregister();
    }
    bool Typed() const noexcept { return m_Typed; }

protected:
    int Enter(wxDialog* pDlg) override {
        if (auto* pFileDlg = dynamic_cast<wxFileDialog*>(pDlg)) {
            m_pDlg = pFileDlg;
            m_Step = 0;
            StartOnce(300);  // time for the dialog to lay out its widgets
        }
        return wxID_NONE;  // shown as usual
    }
    void Exit(wxDialog*) override {
        m_pDlg = nullptr;
        Stop();
    }

    // The location entry may show its completions and take the first Return for them, so Return
    // is pressed again, as a user would, a few times before the dialog is given up.
    void Notify() override {
        if (!m_pDlg)
            return;
        if (m_Step == 0) {
            Type();
        } else if (m_Step <= 3) {
            wxUIActionSimulator().Char(WXK_RETURN);
        } else {
            ADD_FAILURE() << "the file dialog did not take the typed path; cancelled";
            m_pDlg->EndModal(wxID_CANCEL);
            return;
        }
        ++m_Step;
        StartOnce(1000);
    }

private:
    void Type() {
        wxUIActionSimulator Sim;
        Sim.MouseMove(m_pDlg->GetScreenPosition() + wxPoint(30, 30));
        m_pDlg->Raise();
        m_pDlg->SetFocus();
        wxYield();
        Sim.Text(m_Path.c_str());
        Sim.Char(WXK_RETURN);
        m_Typed = true;
    }

    std::string m_Path;
    wxFileDialog* m_pDlg = nullptr;
    int m_Step = 0;
    bool m_Typed = false;
};

// An environment with its own template of the filter's entries.
class kvx_CTestTemplEnv : public kvx_CTestEnv {
public:
    explicit kvx_CTestTemplEnv(const char* pTempl) : m_pTempl(pTempl) {}
    kvx_CUtilStr EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) override {
        if (Key == "dlg_res_desc_templ")
            return m_pTempl;
        return kvx_CTestEnv::EnvGetText(First, Key);
    }

private:
    const char* m_pTempl;
};

// The fixture works in a fresh directory with real files: res/ is the resource directory, bin/
// the binaries', and outside/ lies beyond both.
class PropRes : public kvx_CTestPropFixture {
protected:
    void SetUp() override {
        kvx_CTestPropFixture::SetUp();
        char Templ[] = "/tmp/kvx_test_res_XXXXXX";
        ASSERT_NE(mkdtemp(Templ), nullptr);
        m_Dir = Templ;
        for (const char* pFile : {"res/tex/a.png", "res/tex/b.png", "res/a\\b.png",
                                  "res/sound/hit.wav", "bin/tool.bin", "outside/x.png"}) {
            fs::create_directories(fs::path(m_Dir + "/" + pFile).parent_path());
            std::ofstream(m_Dir + "/" + pFile) << "x";
        }
        m_Env.SetResDir(kvx_CUtilStr(m_Dir + "/res"));
        m_Env.SetBinDir(kvx_CUtilStr(m_Dir + "/bin"));
    }
    void TearDown() override {
        kvx_CTestPropFixture::TearDown();
        std::error_code Error;
        fs::remove_all(m_Dir, Error);
    }

    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeProp("prop_res",
                        "help = \"Texture\"\nlabel = \"Texture\"\n"
                        "field_path = \"mat/tex\"\nbindir = 0\n" +
                            Extra);
    }
    // A property of the field "mat/tex" whose description gives "bindir" itself.
    kvx_CUtilPtr<kvx_CGuiInterfProp> MakeBare(const std::string& Desc) {
        return MakeProp("prop_res", "help = \"\" label = \"\" field_path = \"mat/tex\"\n" + Desc);
    }
    // The windows of the last property made.
    wxButton* Button() { return kvx_TestFind<wxButton>(m_pPanel, int(m_Props.size()) - 1); }
    wxTextCtrl* Text() { return kvx_TestFind<wxTextCtrl>(m_pPanel, int(m_Props.size()) - 1); }
    std::string TextVal() { return Text()->GetValue().utf8_string(); }

    // Clicks the button, answering the dialog through an expectation.
    SFileDlgSeen ClickAnswered(int Ret) {
        SFileDlgSeen Seen;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(kvx_TestSendCommand(Button(), wxEVT_BUTTON), ExpectFileDlg(&Seen, Ret));
        EXPECT_EQ(Seen.m_Cnt, 1);
        return Seen;
    }
    // Clicks the button and chooses Path in the real dialog.
    void ClickChoosing(const std::string& Path) {
        kvx_CTestFileDlgTyper Typer(Path);
        kvx_TestSendCommand(Button(), wxEVT_BUTTON);
        EXPECT_TRUE(Typer.Typed());
        kvx_TestYield();
    }
    // The environment calls whose operation starts with Prefix.
    TStrs EnvCalls(const std::string& Prefix) const {
        TStrs Result;
        for (const std::string& Call : m_Env.m_Calls)
            if (Call.rfind(Prefix, 0) == 0)
                Result.push_back(Call);
        return Result;
    }

    std::string m_Dir;
};

}  // namespace

// Checks the row and the control's panel: the half-width button left of the triple-width text, and
// the panel at its sizer's minimum size, which the form keeps.
TEST_F(PropRes, LaysOutHelpLabelButtonAndText) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    wxSizerItem* pItem = m_pSizer->GetItem(size_t(2));
    wxWindow* pPanel = pItem->GetWindow();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pItem->GetFlag(), wxALL | wxALIGN_CENTER_VERTICAL);
    EXPECT_EQ(pItem->GetBorder(), 2);
    ASSERT_EQ(Button()->GetParent(), pPanel);
    ASSERT_EQ(Text()->GetParent(), pPanel);
    EXPECT_EQ(Button()->GetLabel(), "...");

    auto* pPlainButton = new wxButton(m_pPanel, wxID_ANY, "...");
    auto* pPlainText = new wxTextCtrl(m_pPanel, wxID_ANY);
    Layout();
    kvx_TestYield();
    Layout();
    EXPECT_EQ(Button()->GetSize().GetWidth(), pPlainButton->GetSize().GetWidth() / 2);
    EXPECT_EQ(Text()->GetSize().GetWidth(), 3 * pPlainText->GetSize().GetWidth());
    EXPECT_LT(Button()->GetPosition().x, Text()->GetPosition().x);
    EXPECT_EQ(pPanel->GetSize(), pPanel->GetSizer()->GetMinSize());
    EXPECT_EQ(pItem->GetMinSize(), pPanel->GetSize());
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks the reading rules: the value prefix hidden, the file prefix shown, the default for a
// missing field or a value without the value prefix, the literal notation; binding notifies
// nobody.
TEST_F(PropRes, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        std::string m_Text;
    } const Cases[] = {
        {"plain", "", "mat = { tex = \"tex/a.png\" }", "tex/a.png"},
        {"prefixes", "val_prefix = \"v:\" file_prefix = \"f:\"",
         "mat = { tex = \"v:f:tex/a.png\" }", "f:tex/a.png"},
        {"no value prefix shows default", "val_prefix = \"v:\" default = \"d.png\"",
         "mat = { tex = \"tex/a.png\" }", "d.png"},
        {"missing shows default", "default = \"d.png\"", "mat = { }", "d.png"},
        {"literal notation", "", "mat = { tex = \"a\\\\b\\tc\" }", "a\\\\b\\tc"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(TextVal(), Case.m_Text);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks typing: the text read in literal notation, the value prefix put back, delete on the
// default unless "req", and silence for a text that stands for the value already held.
TEST_F(PropRes, TypingWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pTyped;
        std::string m_After;
        bool m_Notified;
    } const Cases[] = {
        {"value prefix put back", "val_prefix = \"v:\" file_prefix = \"f:\"",
         "mat = { tex = \"v:f:tex/a.png\" }", "f:tex/b.png", "mat = { tex = \"v:f:tex/b.png\" }",
         true},
        {"escapes read", "", "", "a\\\\b\\tc", "mat = { tex = \"a\\\\b\\tc\" }", true},
        {"default deletes", "default = \"d.png\"", "mat = { tex = \"x.png\" y = 1 }", "d.png",
         "mat = { y = 1 }", true},
        {"req keeps the default", "default = \"d.png\" req = 1 val_prefix = \"v:\"",
         "mat = { tex = \"v:x.png\" }", "d.png", "mat = { tex = \"v:d.png\" }", true},
        {"same value is silent", "", "mat = { tex = \"ab\" }", "\\x61b", "mat = { tex = \"ab\" }",
         false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        Text()->SetValue(wxString::FromUTF8(Case.m_pTyped));
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        if (Case.m_Notified) {
            ASSERT_EQ(m_Owner.Ops(), kNotified);
            EXPECT_EQ(m_Owner.m_Calls[0].m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
            EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(Case.m_After));
        } else {
            EXPECT_TRUE(m_Owner.m_Calls.empty());
        }
    }
}

// Checks the filter string: "*.*|*.*" without types; otherwise the template filled in for each
// type, then its pattern, in array order; a template without placeholders gives itself.
TEST_F(PropRes, BuildsTheFilterFromTheTypes) {
    const std::string kTwoTypes =
        "type_array = [ { desc = \"Images\" pat = \"*.png\" } { desc = \"Sounds\" pat = \"*.wav\" "
        "} ]";
    struct {
        const char* m_pName;
        const char* m_pTempl;  // null: the environment's default
        std::string m_Types;
        std::string m_Wildcard;
    } const Cases[] = {
        {"no types", nullptr, "", "*.*|*.*"},
        {"two types in order", nullptr, kTwoTypes, "Images (*.png)|*.png|Sounds (*.wav)|*.wav"},
        {"template without placeholders", "Some files", kTwoTypes,
         "Some files|*.png|Some files|*.wav"},
        {"placeholders twice", "[pat]: [desc] [desc]", kTwoTypes,
         "*.png: Images Images|*.png|*.wav: Sounds Sounds|*.wav"},
        {"one type chunk", nullptr, "type_array = { desc = \"All\" pat = \"*\" }", "All (*)|*"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CTestTemplEnv Env(Case.m_pTempl ? Case.m_pTempl : "[desc] ([pat])");
        auto pProp = kvx_TestMakePropWithEnv(
            &Env, &Env.m_Msgs, "prop_res",
            "help = \"\" label = \"\" field_path = \"tex\" bindir = 0 " + Case.m_Types, m_pPanel,
            m_pSizer, &m_Owner);
        ASSERT_TRUE(pProp);
        m_Props.push_back(pProp);
        Layout();
        Bind(pProp.Get(), "");
        SFileDlgSeen Seen = ClickAnswered(wxID_CANCEL);
        EXPECT_EQ(Seen.m_Wildcard, Case.m_Wildcard);
        EXPECT_EQ(Seen.m_Message, "Choose a resource file");
        EXPECT_TRUE(Env.m_Msgs.GetEntries().empty());
    }
}

// Checks the types that the filter cannot hold, since it alternates entries and patterns between
// '|' and the toolkit fails on an empty pattern: each is reported at its info and left out.
TEST_F(PropRes, LeavesOutTypesTheFilterCannotHold) {
    struct {
        const char* m_pName;
        std::string m_Type;
        int m_Reports;
        std::string m_Wildcard;
    } const Cases[] = {
        {"no pattern", "{ desc = \"None\" }", 1, "A (*.a)|*.a"},
        {"empty type", "{ }", 1, "A (*.a)|*.a"},
        {"bar in the description", "{ desc = \"x|y\" pat = \"*.x\" }", 1, "A (*.a)|*.a"},
        {"bar in the pattern", "{ desc = \"X\" pat = \"*.x|*.y\" }", 1, "A (*.a)|*.a"},
        {"several patterns the toolkit's way", "{ desc = \"X\" pat = \"*.x;*.y\" }", 0,
         "X (*.x;*.y)|*.x;*.y|A (*.a)|*.a"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_res",
                              "help = \"\" label = \"\" field_path = \"tex\" bindir = 0\n"
                              "type_array = [\n" +
                                  Case.m_Type + "\n{ desc = \"A\" pat = \"*.a\" } ]");
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.m_Msgs.CountId("gui/stdprop.res_type_bad"), Case.m_Reports);
        if (Case.m_Reports) {
            EXPECT_EQ(std::string(m_Env.m_Msgs.GetEntries()[0].m_Msg.GetLocation().GetView()),
                      "test:3");
        }
        Bind(pProp.Get(), "");
        EXPECT_EQ(ClickAnswered(wxID_CANCEL).m_Wildcard, Case.m_Wildcard);
    }
    m_Env.m_Msgs.Clear();
    auto pProp = MakeProp("prop_res",
                          "help = \"\" label = \"\" field_path = \"tex\" bindir = 0 "
                          "type_array = [ { } ]");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    EXPECT_EQ(ClickAnswered(wxID_CANCEL).m_Wildcard, "*.*|*.*") << "no type left: all files";
}

TEST_F(PropRes, ReportsUnknownFieldsOfTypes) {
    auto pProp = MakeProp("prop_res",
                          "help = \"\" label = \"\" field_path = \"tex\" bindir = 0 "
                          "type_array = [ { desc = \"A\" pat = \"*.a\" size = 2 } ]");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.MsgIds(), (TStrs{"util/snk/extract.unknown"}));
    Bind(pProp.Get(), "");
    EXPECT_EQ(ClickAnswered(wxID_CANCEL).m_Wildcard, "A (*.a)|*.a");
}

// Checks "bindir": the description must give it, and it picks the binaries' directory.
TEST_F(PropRes, BinDirIsRequired) {
    auto pProp = MakeProp("prop_res", "help = \"\" label = \"\" field_path = \"tex\"");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), 1);
    Bind(pProp.Get(), "tex = \"tex/a.png\"");
    m_Env.m_Calls.clear();
    ClickAnswered(wxID_CANCEL);
    EXPECT_EQ(EnvCalls("EnvResPathOfName"), (TStrs{"EnvResPathOfName:tex/a.png"}));
}

// Checks where the dialog starts: the environment's path of the shown name without the file
// prefix, in its directory or the nearest existing ancestor.
TEST_F(PropRes, StartsInTheNearestExistingDirectory) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        std::string m_Call;
        std::string m_Dir;  // below the test directory
        std::string m_File;
    } const Cases[] = {
        {"prefixes", "bindir = 0 val_prefix = \"v:\" file_prefix = \"f:\"",
         "mat = { tex = \"v:f:tex/a.png\" }", "EnvResPathOfName:tex/a.png", "/res/tex", "a.png"},
        {"no file prefix gives the empty name", "bindir = 0 file_prefix = \"f:\"",
         "mat = { tex = \"tex/a.png\" }", "EnvResPathOfName:", "", "res"},
        {"missing directories climbed", "bindir = 0", "mat = { tex = \"gone/deeper/x.png\" }",
         "EnvResPathOfName:gone/deeper/x.png", "/res", "x.png"},
        {"binaries", "bindir = 1", "mat = { tex = \"tool.bin\" }", "EnvBinPathOfName:tool.bin",
         "/bin", "tool.bin"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = MakeBare(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        m_Env.m_Calls.clear();
        SFileDlgSeen Seen = ClickAnswered(wxID_CANCEL);
        EXPECT_EQ(EnvCalls("Env"), (TStrs{Case.m_Call, "EnvGetText:dlg_res_title"}));
        EXPECT_EQ(Seen.m_Dir, m_Dir + Case.m_Dir);
        EXPECT_EQ(Seen.m_File, Case.m_File);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "a cancelled dialog changes nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks the climb when nothing of the start path exists: it ends at the top.
TEST_F(PropRes, ClimbEndsAtTheTop) {
    m_Env.SetResDir("/kvx_no_such_dir/deeper");
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "mat = { tex = \"x.png\" }");
    SFileDlgSeen Seen = ClickAnswered(wxID_CANCEL);
    EXPECT_EQ(Seen.m_Dir, "/");
    EXPECT_EQ(Seen.m_File, "x.png");
}

// Checks a dialog confirmed without a file (the toolkit's empty path) and a cancelled one: the
// value stays and nothing is named.
TEST_F(PropRes, NoChoiceChangesNothing) {
    for (int Ret : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(Ret);
        m_Owner.Clear();
        auto pProp = Make("");
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "mat = { tex = \"tex/a.png\" }");
        m_Env.m_Calls.clear();
        ClickAnswered(Ret);
        EXPECT_EQ(TextVal(), "tex/a.png");
        EXPECT_EQ(Doc(), kvx_TestNorm("mat = { tex = \"tex/a.png\" }"));
        EXPECT_TRUE(EnvCalls("EnvResNameOfPath").empty());
        EXPECT_TRUE(m_Owner.m_Calls.empty());
    }
}

// Checks choosing a file in the real dialog: the environment names the chosen path, and the
// document receives value prefix + file prefix + exactly that name, once; a name holding a
// character that the literal notation escapes stays as it is.
TEST_F(PropRes, ChoosingAFileStoresItsName) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        std::string m_Chosen;  // below the test directory
        std::string m_NameCall;
        std::string m_Text;
        std::string m_After;
    } const Cases[] = {
        {"prefixes", "bindir = 0 val_prefix = \"v:\" file_prefix = \"f:\"",
         "mat = { tex = \"v:f:tex/a.png\" }", "/res/tex/b.png", "EnvResNameOfPath:", "f:tex/b.png",
         "mat = { tex = \"v:f:tex/b.png\" }"},
        {"backslash in the name", "bindir = 0", "", "/res/a\\b.png",
         "EnvResNameOfPath:", "a\\\\b.png", "mat = { tex = \"a\\\\b.png\" }"},
        {"binaries", "bindir = 1", "mat = { tex = \"x\" }", "/bin/tool.bin",
         "EnvBinNameOfPath:", "tool.bin", "mat = { tex = \"tool.bin\" }"},
        {"the default deletes", "bindir = 0 default = \"tex/a.png\"",
         "mat = { tex = \"tex/b.png\" y = 1 }", "/res/tex/a.png", "EnvResNameOfPath:", "tex/a.png",
         "mat = { y = 1 }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = MakeBare(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        m_Env.m_Calls.clear();
        ClickChoosing(m_Dir + Case.m_Chosen);
        EXPECT_EQ(EnvCalls(Case.m_NameCall), (TStrs{Case.m_NameCall + m_Dir + Case.m_Chosen}));
        EXPECT_EQ(TextVal(), Case.m_Text);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ASSERT_EQ(m_Owner.Ops(), kNotified);
        EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(Case.m_After));
        EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
    }
}

// Checks a chosen file that the environment cannot name, as it lies outside the base directory:
// the environment says why, at the description's info, and text and document stay.
TEST_F(PropRes, FileOutsideTheBaseIsRefused) {
    auto pProp = Make("val_prefix = \"v:\"");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "mat = { tex = \"v:tex/a.png\" }");
    ClickChoosing(m_Dir + "/outside/x.png");
    EXPECT_EQ(TextVal(), "tex/a.png");
    EXPECT_EQ(Doc(), kvx_TestNorm("mat = { tex = \"v:tex/a.png\" }"));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    ASSERT_EQ(m_Env.MsgIds(), (TStrs{"gui/util/env.path_outside_base"}));
    EXPECT_EQ(std::string(m_Env.m_Msgs.GetEntries()[0].m_Msg.GetLocation().GetView()), "test:1");
}

// End to end: Tab from the text before the row reaches the button, and Space or Return on it opens
// the file dialog.
TEST_F(PropRes, ButtonTakesTheFocusAndOpensWithSpaceOrReturn) {
    auto* pBefore = new wxTextCtrl(m_pPanel, wxID_ANY, "before");
    m_pSizer->Add(pBefore);
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Layout();
    Bind(pProp.Get(), "");
    ASSERT_TRUE(kvx_TestFocus(pBefore));
    wxUIActionSimulator Sim;
    Sim.Char(WXK_TAB);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Button(); }));
    for (int Key : {WXK_SPACE, WXK_RETURN}) {
        SCOPED_TRACE(Key);
        SFileDlgSeen Seen;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(
            {
                Sim.Char(Key);
                kvx_TestWaitFor([&] { return Seen.m_Cnt > 0; }, 3000);
            },
            ExpectFileDlg(&Seen, wxID_CANCEL));
        EXPECT_EQ(Seen.m_Cnt, 1);
        EXPECT_FALSE(Watchdog.Fired());
    }
    EXPECT_EQ(Doc(), kvx_TestNorm(""));
}

TEST_F(PropRes, JumpsToTheText) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "mat = {\n  tex = \"a.png\"\n}\n");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Text());
    Bind(pProp.Get(), "mat = { }");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2"));
}
