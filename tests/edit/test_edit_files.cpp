// The editor's files as a person meets them: chunks whose names hold the path's own characters,
// outside changes to the open file, a second editor, crash recovery and hostile files.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "edit_chunkpath.h"
#include "edit_fileio.h"
#include "edit_lock.h"
#include "edit_recovery.h"
#include "edit_test_app.h"
#include "edit_tree.h"
#include "gui/util/gui_util_snktextctrl.h"

extern char** environ;

namespace {

using CAnswer = kvx_CEditTestAnswer;

// The built editor, run as a second process on the test's display.
class CEditorProcess {
public:
    // Starts korvex_edit with Args; its settings and state live in the directories given.
    CEditorProcess(const std::vector<std::string>& Args, const std::string& ConfigHome,
                   const std::string& StateHome) {
        std::vector<std::string> Env = {"XDG_CONFIG_HOME=" + ConfigHome,
                                        "XDG_STATE_HOME=" + StateHome};
        for (char** ppVar = environ; *ppVar; ++ppVar)
            if (std::strncmp(*ppVar, "XDG_CONFIG_HOME=", 16) &&
                std::strncmp(*ppVar, "XDG_STATE_HOME=", 15))
                Env.push_back(*ppVar);
        std::vector<std::string> Argv = {KVX_EDIT_TEST_EXE};
        Argv.insert(Argv.end(), Args.begin(), Args.end());
        std::vector<char*> ArgPtrs, EnvPtrs;
        for (std::string& Arg : Argv)
            ArgPtrs.push_back(Arg.data());
        for (std::string& Var : Env)
            EnvPtrs.push_back(Var.data());
        ArgPtrs.push_back(nullptr);
        EnvPtrs.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_Pid, KVX_EDIT_TEST_EXE, nullptr, nullptr, ArgPtrs.data(),
                                EnvPtrs.data()),
                  0);
    }
    ~CEditorProcess() { Kill(SIGKILL); }
    pid_t Pid() const noexcept { return m_Pid; }
    // Ends the process as a crash or `kill -9` does, and waits until it is gone.
    void Kill(int Signal) {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, Signal);
        int Status = 0;
        ::waitpid(m_Pid, &Status, 0);
        m_Pid = 0;
    }

private:
    pid_t m_Pid = 0;
};

bool Exists(const std::string& Path) {
    struct stat Info {};
    return ::lstat(Path.c_str(), &Info) == 0;
}

class EditFiles : public kvx_CEditAppFixture {
protected:
    // The "name" of the chunk the editor shows.
    std::string ShownName() {
        return std::string(kvx_EditChunkStr(Frame().GetChunkView()->GetChunk(), "name").GetView());
    }
};

// Chunks held in fields whose names hold '/', '[', ']' or a quote, beside the plain chunks those
// names would spell as a path, at several depths.
constexpr const char* kOddNames = R"(ilk = "catalogue"
"a/b" = { ilk = "category" name = "slash"
          "c/d" = { ilk = "category" name = "deep_slash" }
          c = { d = { ilk = "category" name = "deep_plain" } } }
a = { b = { ilk = "category" name = "plain" } }
"w[1]" = { ilk = "category" name = "bracket" }
w = [ { ilk = "category" name = "w0" } { ilk = "category" name = "w1" } ]
"q\"t" = [ { ilk = "category" "x]" = { ilk = "category" name = "quote_close" } } ]
)";

}  // namespace

// Checks that every chunk of the tree opens as itself, whatever its field's name: a click on its
// node shows that chunk, its node reads the quoted name, and a typed edit goes into it and into no
// other chunk.
TEST_F(EditFiles, ChunksWithOddNamesOpenAsThemselves) {
    StartOn("odd.kvx", kOddNames);
    struct {
        const char* m_pPath;
        const char* m_pName;  // "" for a chunk without one
    } const Cases[] = {
        {"\"a/b\"", "slash"},
        {"\"a/b\"/\"c/d\"", "deep_slash"},
        {"\"a/b\"/c/d", "deep_plain"},
        {"a/b", "plain"},
        {"\"w[1]\"", "bracket"},
        {"w[1]", "w1"},
        {"\"q\\\"t\"[0]", ""},
        {"\"q\\\"t\"[0]/\"x]\"", "quote_close"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pPath);
        ASSERT_TRUE(ClickChunk(Case.m_pPath));
        EXPECT_EQ(ShownName(), Case.m_pName);
        if (!*Case.m_pName) {
            wxTreeItemId Node = Frame().GetTree()->FindPath(Case.m_pPath);
            EXPECT_EQ(Frame().GetTree()->GetItemText(Node), "\"q\\\"t\"[0]  (category)");
            continue;
        }
        auto* pCaption = RowCtrlOf<wxTextCtrl>("Caption");
        ASSERT_NE(pCaption, nullptr);
        pCaption->SetValue(wxString("caption of ") + Case.m_pName);
        kvx_TestYield();
    }
    // Each caption went into its own chunk, read straight from the tree's fields.
    kvx_CUtilSnkChunk* pRoot = Doc().GetRoot();
    kvx_CUtilSnkChunk* pSlash = pRoot->FindField("a/b")->GetChunk();
    auto Caption = [](kvx_CUtilSnkChunk* pChunk) {
        return std::string(kvx_EditChunkStr(pChunk, "caption").GetView());
    };
    EXPECT_EQ(Caption(pSlash), "caption of slash");
    EXPECT_EQ(Caption(pSlash->FindField("c/d")->GetChunk()), "caption of deep_slash");
    EXPECT_EQ(Caption(pSlash->FindField("c")->GetChunk()->FindField("d")->GetChunk()),
              "caption of deep_plain");
    EXPECT_EQ(Caption(pRoot->FindField("a")->GetChunk()->FindField("b")->GetChunk()),
              "caption of plain");
    EXPECT_EQ(Caption(pRoot->FindField("w[1]")->GetChunk()), "caption of bracket");
    EXPECT_EQ(Caption(pRoot->FindField("w")->GetChunkAt(1)), "caption of w1");
    EXPECT_EQ(Caption(pRoot->FindField("w")->GetChunkAt(0)), "");
    EXPECT_EQ(Caption(pRoot->FindField("q\"t")->GetChunkAt(0)->FindField("x]")->GetChunk()),
              "caption of quote_close");
}

// Checks that --select opens a chunk by its quoted path, and that the status bar names it so.
TEST_F(EditFiles, SelectOpensAQuotedPath) {
    StartOn("odd.kvx", kOddNames, "catalogue.kinds", "\"a/b\"/\"c/d\"");
    EXPECT_EQ(ShownName(), "deep_slash");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "\"a/b\"/\"c/d\"");
}

namespace {

class EditFileSession : public EditFiles {
protected:
    void TypeInto(const wxString& Label, const wxString& Text) {
        auto* pText = RowCtrlOf<wxTextCtrl>(Label);
        ASSERT_NE(pText, nullptr) << Label;
        pText->SetValue(Text);  // raises the text event, as typing does
        kvx_TestYield();
    }
    // The window gets the focus back, as the toolkit tells it when the user returns to it.
    void Activate() {
        wxActivateEvent Event(wxEVT_ACTIVATE, true, Frame().GetId());
        Event.SetEventObject(m_pFrame);
        Frame().HandleWindowEvent(Event);
        kvx_TestYield();
    }
    // Another program writes the document: the item's price changes to Price. With Replace it
    // writes a new file and renames it over the old one, as careful programs save.
    void WriteOutside(int Price, bool Replace = false) {
        std::string Text = m_Dir.Read("catalogue.kvx");
        std::size_t At = Text.find("price = 120");
        ASSERT_NE(At, std::string::npos);
        Text.replace(At, 11, "price = " + std::to_string(Price));
        m_Dir.Write(Replace ? "new.kvx" : "catalogue.kvx", Text);
        if (Replace)
            std::filesystem::rename(m_Dir.File("new.kvx"), m_Dir.File("catalogue.kvx"));
    }
    // The price typed in the editor is 999, the one another program wrote meanwhile 555.
    void EditThenChangeOutside(bool Replace = false) {
        ASSERT_TRUE(Frame().SelectChunk("items[0]"));
        TypeInto("Price", "999");
        WriteOutside(555, Replace);
    }
    int PriceInDoc() { return ChunkAt("items[0]")->FindField("price")->GetIntVal(); }
    int PriceOnDisk() {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pFile = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
        return kvx_EditChunkAt(pFile.Get(), "items[0]")->FindField("price")->GetIntVal();
    }
    wxString StatusText() { return Frame().GetStatusBar()->GetStatusText(0); }
    std::string LockPath() { return kvx_CEditLock::PathFor(m_Dir.File("catalogue.kvx")); }
    // A recovery copy as a killed editor leaves it, written by a process that no longer runs: of
    // the document at DocPath ("" untitled), which is the example with the first item's price set
    // to Price, and pTyped as typed on its text page.
    void LeaveCopyOfAKilledEditor(const std::string& DocPath, int Price,
                                  const kvx_SEditPendingText* pTyped = nullptr) {
        pid_t Dead = ::fork();
        if (Dead == 0) {
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
            kvx_EditChunkAt(pDoc.Get(), "items[0]")->FindField("price")->SetInt(Price);
            kvx_CEditRecovery Recovery;
            ::_exit(Recovery.Write(nullptr, pDoc.Get(), DocPath, pTyped) ? 0 : 1);
        }
        int Status = 1;
        ::waitpid(Dead, &Status, 0);
        ASSERT_EQ(Status, 0);
    }
    kvx_CGuiUtilSnkTextCtrl* TextPage() { return Frame().GetChunkView()->GetTextPage(); }
    // The window goes, and every recovery copy with it: the next case starts from nothing.
    void CloseAndForgetCopies() {
        TearDown();
        std::filesystem::remove_all(m_StateHome.File("korvex_edit"));
    }
    // The complete recovery copies in the state directory (a copy being written is not one yet).
    std::vector<std::string> RecoveryCopies() {
        std::vector<std::string> Paths;
        std::string Dir = m_StateHome.File("korvex_edit");
        if (std::filesystem::exists(Dir))
            for (const auto& Entry : std::filesystem::directory_iterator(Dir))
                if (Entry.path().extension() == ".kvx-recover")
                    Paths.push_back(Entry.path().string());
        return Paths;
    }
};

}  // namespace

// Checks that a change another program made to a file without unsaved edits is reloaded when the
// window gets the focus back, and that the status bar says so.
TEST_F(EditFileSession, OutsideChangeReloadsADocumentWithoutEdits) {
    StartExample();
    WriteOutside(555);
    Activate();
    EXPECT_EQ(PriceInDoc(), 555);
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_NE(StatusText().Find("changed on disk"), wxNOT_FOUND) << StatusText();
    EXPECT_NE(StatusText().Find("reloaded"), wxNOT_FOUND) << StatusText();
}

// Checks each answer to the question an outside change asks when there are unsaved edits, on the
// focus coming back and before a save: the editor never decides alone.
TEST_F(EditFileSession, OutsideChangeWithEditsAsks) {
    struct {
        const char* m_pName;
        bool m_OnSave;   // asked by a save, else by the focus coming back
        bool m_Replace;  // the other program renamed a new file over the old one
        int m_Answer;
        int m_DocPrice;  // afterwards
        int m_DiskPrice;
        bool m_Dirty;
    } const Cases[] = {
        {"focus, reload", false, false, wxID_YES, 555, 555, false},
        {"focus, overwrite", false, false, wxID_NO, 999, 999, false},
        {"focus, cancel", false, false, wxID_CANCEL, 999, 555, true},
        {"focus, replaced, reload", false, true, wxID_YES, 555, 555, false},
        {"save, reload", true, false, wxID_YES, 555, 555, false},
        {"save, overwrite", true, false, wxID_NO, 999, 999, false},
        {"save, cancel", true, false, wxID_CANCEL, 999, 555, true},
        {"save, replaced, overwrite", true, true, wxID_NO, 999, 999, false},
    };
    std::string Original = m_Dir.Read("catalogue.kvx");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Dir.Write("catalogue.kvx", Original);
        StartExample();
        EditThenChangeOutside(Case.m_Replace);
        wxString Seen;
        kvx_CTestModalWatchdog Watchdog;
        if (Case.m_OnSave) {
            wxTEST_DIALOG(Frame().Save(), CAnswer(Case.m_Answer, &Seen));
        } else {
            wxTEST_DIALOG(Activate(), CAnswer(Case.m_Answer, &Seen));
        }
        EXPECT_NE(Seen.Find(Case.m_Replace ? "replaced on disk by another file"
                                           : "changed on disk by another program"),
                  wxNOT_FOUND)
            << Seen;
        EXPECT_NE(Seen.Find("unsaved changes"), wxNOT_FOUND) << Seen;
        EXPECT_EQ(PriceInDoc(), Case.m_DocPrice);
        EXPECT_EQ(PriceOnDisk(), Case.m_DiskPrice);
        EXPECT_EQ(Doc().IsDirty(), Case.m_Dirty);
        if (Case.m_Answer == wxID_CANCEL && !Case.m_OnSave) {
            Activate();  // left as it is: not asked again (a dialog here would fail the test)
            wxTEST_DIALOG(Frame().Save(), CAnswer(wxID_NO, &Seen));
            EXPECT_EQ(PriceOnDisk(), 999) << "the next save asks again";
        }
        TearDown();
    }
}

// Checks Save As from the question: the file dialog opens, and cancelling it keeps everything.
TEST_F(EditFileSession, OutsideChangeOffersSaveAs) {
    StartExample();
    EditThenChangeOutside();
    wxString Seen;
    kvx_CTestModalWatchdog Watchdog;
    bool Saved = true;
    wxTEST_DIALOG(Saved = Frame().Save(), CAnswer(wxID_HELP, &Seen),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(Saved);
    EXPECT_EQ(PriceOnDisk(), 555);
    EXPECT_EQ(PriceInDoc(), 999);
}

// Checks a file deleted on disk: the focus coming back says so, and saving writes it again.
TEST_F(EditFileSession, DeletedFileIsNoticedAndWrittenAgain) {
    StartExample();
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    TypeInto("Price", "999");
    std::filesystem::remove(m_Dir.File("catalogue.kvx"));
    Activate();
    EXPECT_NE(StatusText().Find("deleted"), wxNOT_FOUND) << StatusText();
    EXPECT_EQ(MsgCnt("edit/file.gone"), 1);
    Activate();
    EXPECT_EQ(MsgCnt("edit/file.gone"), 1) << "told once";
    EXPECT_TRUE(Frame().Save());
    EXPECT_EQ(PriceOnDisk(), 999);
}

// Checks that a lock held by a second, running editor is seen: the question names its process,
// "read-only" keeps the file from being saved over (Save As still works), "anyway" opens it; and
// the other editor's lock is left alone.
TEST_F(EditFileSession, LockOfASecondEditorIsSeen) {
    kvx_CEditTestDir Config;
    CEditorProcess Other({m_Dir.File("catalogue.kvx")}, Config.Path(), m_StateHome.Path());
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Exists(LockPath()); }, 20000));
    kvx_SEditLockOwner Owner;
    ASSERT_TRUE(kvx_CEditLock::ReadOwner(LockPath(), Owner));
    EXPECT_EQ(Owner.m_Pid, long(Other.Pid()));

    wxString Seen;
    kvx_CTestModalWatchdog Watchdog;
    wxTEST_DIALOG(StartExample(), CAnswer(wxID_YES, &Seen));
    EXPECT_NE(Seen.Find("open in another editor"), wxNOT_FOUND) << Seen;
    EXPECT_NE(Seen.Find(wxString::Format("process %ld", long(Other.Pid()))), wxNOT_FOUND) << Seen;
    EXPECT_TRUE(Frame().GetSession().IsReadOnly());
    EXPECT_NE(Frame().GetTitle().Find("[read-only]"), wxNOT_FOUND);
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    TypeInto("Price", "999");
    std::string Before = m_Dir.Read("catalogue.kvx");
    bool Saved = true;
    wxTEST_DIALOG(Saved = Frame().Save(), CAnswer(wxID_OK, &Seen));
    EXPECT_FALSE(Saved);
    EXPECT_NE(Seen.Find("read-only"), wxNOT_FOUND) << Seen;
    EXPECT_EQ(m_Dir.Read("catalogue.kvx"), Before);
    EXPECT_TRUE(Frame().SaveTo(m_Dir.File("mine.kvx"))) << "Save As works";
    EXPECT_FALSE(Frame().GetSession().IsReadOnly());
    TearDown();

    wxTEST_DIALOG(StartExample(), CAnswer(wxID_NO, &Seen));
    EXPECT_FALSE(Frame().GetSession().IsReadOnly()) << "opened anyway";
    TearDown();
    ASSERT_TRUE(kvx_CEditLock::ReadOwner(LockPath(), Owner));
    EXPECT_EQ(Owner.m_Pid, long(Other.Pid())) << "the other editor's lock stays";
}

// Checks that a stale lock, left by a process of this host that no longer runs, is taken over
// without a question, and that closing removes the lock.
TEST_F(EditFileSession, StaleLockIsTakenOverQuietly) {
    pid_t Dead = ::fork();
    if (Dead == 0)
        ::_exit(0);
    ::waitpid(Dead, nullptr, 0);
    kvx_SEditLockOwner Me = kvx_CEditLock::Me();
    {
        std::ofstream Lock(LockPath());
        Lock << Me.m_User << "," << Me.m_Host << "," << Dead << ",2026-01-01T00:00:00Z;\n";
    }
    StartExample();  // a question here would end in the fixture's watchdog and fail the test
    kvx_SEditLockOwner Owner;
    ASSERT_TRUE(kvx_CEditLock::ReadOwner(LockPath(), Owner));
    EXPECT_EQ(Owner.m_Pid, long(::getpid()));
    EXPECT_FALSE(Frame().GetSession().IsReadOnly());
    Frame().Close();
    kvx_TestYield();
    EXPECT_FALSE(Exists(LockPath()));
}

// Checks the recovery copy: written within ten seconds of an edit, atomically (no temporary file
// is left), with the document's path in it; a save removes it.
TEST_F(EditFileSession, RecoveryCopyFollowsTheEdits) {
    StartExample();
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    TypeInto("Price", "999");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return RecoveryCopies().size() == 1; }, 10000));
    std::string CopyPath = RecoveryCopies()[0];
    kvx_SEditRecoveryCopy Copy;
    ASSERT_TRUE(kvx_CEditRecovery::ReadHeader(CopyPath, Copy));
    EXPECT_EQ(Copy.m_DocPath, m_Dir.File("catalogue.kvx"));
    EXPECT_EQ(Copy.m_Pid, long(::getpid()));
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = kvx_CEditRecovery::Read(&Msgs, CopyPath);
    ASSERT_TRUE(pCopy);
    EXPECT_EQ(kvx_EditChunkAt(pCopy.Get(), "items[0]")->FindField("price")->GetIntVal(), 999);

    TypeInto("Price", "998");
    ASSERT_TRUE(kvx_TestWaitFor(
        [&] {
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pNow = kvx_CEditRecovery::Read(&Msgs, CopyPath);
            return pNow &&
                   kvx_EditChunkAt(pNow.Get(), "items[0]")->FindField("price")->GetIntVal() == 998;
        },
        10000))
        << "a further edit is written too";
    EXPECT_EQ(RecoveryCopies().size(), 1u);
    EXPECT_TRUE(Frame().Save());
    EXPECT_TRUE(RecoveryCopies().empty()) << "a clean save removes the copy";
}

// Checks recovery after a real kill: a second editor is started on the document, edited through
// its keyboard as a person does (Ctrl+F, "price", Return puts the keyboard in the price field,
// then the new price is typed), and killed with SIGKILL once its recovery copy is written. Starting
// on the document then offers the copy with the time it was written; restoring makes it the
// unsaved state (the file is untouched, and undo cannot go behind it); saving removes the copy.
TEST_F(EditFileSession, RecoveryIsOfferedAfterAKill) {
    std::string FileBefore = m_Dir.Read("catalogue.kvx");
    {
        kvx_CEditTestDir Config;
        CEditorProcess Other({m_Dir.File("catalogue.kvx")}, Config.Path(), m_StateHome.Path());
        ASSERT_TRUE(kvx_TestWaitFor([&] { return Exists(LockPath()); }, 20000));
        kvx_TestWaitFor([] { return false; }, 1500);  // mapped and drawn
        // Without a window manager the keyboard goes to the window under the pointer: the other
        // editor's, which lies over the test's own frame.
        m_Sim.MouseMove(wxPoint(700, 300));
        kvx_TestYield();
        m_Sim.Char('F', wxMOD_CONTROL);
        kvx_TestWaitFor([] { return false; }, 300);
        m_Sim.Text("price");
        m_Sim.Char(WXK_RETURN);
        kvx_TestWaitFor([] { return false; }, 500);
        m_Sim.Char('A', wxMOD_CONTROL);
        m_Sim.Text("4242");
        ASSERT_TRUE(kvx_TestWaitFor([&] { return RecoveryCopies().size() == 1; }, 15000))
            << "the other editor wrote its recovery copy";
        Other.Kill(SIGKILL);
    }
    EXPECT_EQ(m_Dir.Read("catalogue.kvx"), FileBefore) << "the kill left the file alone";
    ASSERT_EQ(kvx_CEditRecovery::FindLeftovers(m_Dir.File("catalogue.kvx")).size(), 1u);

    wxString Seen;
    kvx_CTestModalWatchdog Watchdog;
    wxTEST_DIALOG(StartExample(), CAnswer(wxID_YES, &Seen));
    EXPECT_NE(Seen.Find("recovery copy was written 20"), wxNOT_FOUND) << Seen;
    EXPECT_EQ(PriceInDoc(), 4242);
    EXPECT_TRUE(Doc().IsDirty());
    EXPECT_FALSE(Doc().GetUndo().CanUndo()) << "undo starts at the restored state";
    EXPECT_EQ(m_Dir.Read("catalogue.kvx"), FileBefore);
    EXPECT_TRUE(kvx_CEditRecovery::FindLeftovers(m_Dir.File("catalogue.kvx")).empty())
        << "the killed editor's copy gave way to this editor's own";
    EXPECT_TRUE(Frame().Save());
    EXPECT_EQ(PriceOnDisk(), 4242);
    EXPECT_TRUE(std::filesystem::is_empty(m_StateHome.File("korvex_edit")));
}

// Checks text typed on the text page and not stored yet, text that parses and text that does not:
// it is in the recovery copy, as typed, with the chunk it was typed for.
TEST_F(EditFileSession, TypedTextIsInTheRecoveryCopy) {
    for (const char* pTail : {"price = 4242\n", "price = = 4242\n"}) {
        SCOPED_TRACE(pTail);
        StartExample();
        ASSERT_TRUE(Frame().SelectChunk("items[0]"));
        ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
        const wxString Typed = TextPage()->GetValue() + pTail;
        TextPage()->SetValue(Typed);  // raises the text event, as typing does
        kvx_SEditPendingText InCopy;
        ASSERT_TRUE(kvx_TestWaitFor(
            [&] {
                return RecoveryCopies().size() == 1 &&
                       kvx_CEditRecovery::ReadTyped(RecoveryCopies()[0], InCopy);
            },
            10000))
            << "the copy holds what was typed";
        EXPECT_EQ(InCopy.m_ChunkPath, "items[0]");
        EXPECT_EQ(wxString::FromUTF8(InCopy.m_Text.c_str()), Typed);
        EXPECT_EQ(PriceInDoc(), 120) << "not stored: the document is as it was";
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = kvx_CEditRecovery::Read(&Msgs, RecoveryCopies()[0]);
        ASSERT_TRUE(pCopy);
        EXPECT_EQ(kvx_EditTestText(pCopy.Get()), kvx_EditTestText(Doc().GetRoot()));
        CloseAndForgetCopies();
    }
}

// Checks that restoring a copy that holds typed text puts that text back on the text page of its
// chunk, typed and not stored, whether it parses or not; that the text that parses is saved with
// the document, and the saved file is the document alone, without the copy's own lines; and that
// text whose chunk is gone is pointed out and stays in the recovery copy.
TEST_F(EditFileSession, RestoredTypedTextIsBackOnTheTextPage) {
    const std::string FileBefore = m_Dir.Read("catalogue.kvx");
    struct {
        const char* m_pLabel;
        kvx_SEditPendingText m_Typed;
        bool m_Placed;
        bool m_Parses;
    } const Cases[] = {
        {"text that parses",
         {"items[0]", "ilk = \"item\"\nname = \"iron_sword\"\nprice = 4242\n"}, true, true},
        {"text that does not parse", {"items[0]", "ilk = \"item\"\nprice = = 4242\n"}, true,
         false},
        {"the chunk is gone", {"items[99]", "ilk = \"item\"\n"}, false, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        m_Dir.Write("catalogue.kvx", FileBefore);
        LeaveCopyOfAKilledEditor(m_Dir.File("catalogue.kvx"), 31, &Case.m_Typed);
        wxString Seen;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(StartExample(), CAnswer(wxID_YES, &Seen));
        EXPECT_EQ(PriceInDoc(), 31) << "the copy's document is restored";
        EXPECT_TRUE(Doc().IsDirty());
        EXPECT_EQ(MsgCnt("edit/recovery.typed_not_placed"), Case.m_Placed ? 0 : 1);
        ASSERT_EQ(RecoveryCopies().size(), 1u) << "this editor's own copy took the old one's place";
        kvx_SEditPendingText InCopy;
        ASSERT_TRUE(kvx_CEditRecovery::ReadTyped(RecoveryCopies()[0], InCopy));
        EXPECT_EQ(InCopy.m_Text, Case.m_Typed.m_Text);
        if (Case.m_Placed) {
            EXPECT_EQ(Frame().GetChunkView()->GetPath(), Case.m_Typed.m_ChunkPath.c_str());
            EXPECT_EQ(Frame().GetChunkView()->GetPage(), 1);
            EXPECT_EQ(TextPage()->GetValue(), wxString::FromUTF8(Case.m_Typed.m_Text.c_str()));
            EXPECT_TRUE(TextPage()->IsModified()) << "typed, not stored";
        }
        if (Case.m_Placed && Case.m_Parses) {
            EXPECT_TRUE(Frame().Save());
            EXPECT_EQ(PriceOnDisk(), 4242);
            const std::string Saved = m_Dir.Read("catalogue.kvx");
            EXPECT_EQ(Saved.find("recovery copy"), std::string::npos) << Saved;
            EXPECT_EQ(Saved.find("# typed:"), std::string::npos) << Saved;
            EXPECT_EQ(Saved.rfind("# The Ironvale Armoury", 0), 0u) << "the file's own lines lead";
        }
        CloseAndForgetCopies();
    }
}

// Checks the recovery copy of an untitled document, offered at the next start: restored, it is
// an untitled document with the unsaved changes, and the file opened at the start is untouched;
// "not now" keeps the copy for a later start, "discard" removes it.
TEST_F(EditFileSession, UntitledRecoveryCopyIsOfferedAtTheStart) {
    const std::string FileBefore = m_Dir.Read("catalogue.kvx");
    struct {
        const char* m_pLabel;
        int m_Answer;
        bool m_Untitled;  // afterwards
        std::size_t m_LeftOver;
    } const Cases[] = {
        {"restore", wxID_YES, true, 0},
        {"not now", wxID_CANCEL, false, 1},
        {"discard", wxID_NO, false, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        LeaveCopyOfAKilledEditor("", 77);
        wxString Seen;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(StartExample(), CAnswer(Case.m_Answer, &Seen));
        EXPECT_NE(Seen.Find("An untitled document"), wxNOT_FOUND) << Seen;
        EXPECT_NE(Seen.Find("recovery copy was written 20"), wxNOT_FOUND) << Seen;
        EXPECT_EQ(Doc().IsUntitled(), Case.m_Untitled);
        EXPECT_EQ(PriceInDoc(), Case.m_Untitled ? 77 : 120);
        EXPECT_EQ(Doc().IsDirty(), Case.m_Untitled) << "restored: unsaved until it is saved";
        if (Case.m_Untitled) {
            EXPECT_NE(Frame().GetTitle().Find("*untitled"), wxNOT_FOUND) << Frame().GetTitle();
        }
        EXPECT_EQ(m_Dir.Read("catalogue.kvx"), FileBefore);
        EXPECT_EQ(kvx_CEditRecovery::FindLeftovers("").size(), Case.m_LeftOver);
        CloseAndForgetCopies();
    }
}

// Checks the other answers to the recovery question: "not now" keeps the copy for the next start,
// "discard" removes it; neither changes the document.
TEST_F(EditFileSession, DeclinedRecoveryKeepsTheCopyUntilDiscarded) {
    LeaveCopyOfAKilledEditor(m_Dir.File("catalogue.kvx"), 31);
    ASSERT_EQ(RecoveryCopies().size(), 1u);
    // And what a later write of the same process left when the kill cut it short.
    std::string Interrupted = RecoveryCopies()[0] + ".kvx-save-Ab12Cd";
    std::ofstream(Interrupted) << "# korvex_edit recovery copy\n";
    wxString Seen;
    kvx_CTestModalWatchdog Watchdog;
    wxTEST_DIALOG(StartExample(), CAnswer(wxID_CANCEL, &Seen));
    EXPECT_FALSE(Exists(Interrupted)) << "the cut-short write of a dead process is removed";
    EXPECT_EQ(PriceInDoc(), 120);
    EXPECT_FALSE(Doc().IsDirty());
    TearDown();
    EXPECT_EQ(kvx_CEditRecovery::FindLeftovers(m_Dir.File("catalogue.kvx")).size(), 1u);

    // A file saved after the copy was written is newer: nothing to offer (a question would fail).
    auto DocFile = std::filesystem::path(m_Dir.File("catalogue.kvx"));
    auto CopyTime = std::filesystem::last_write_time(RecoveryCopies()[0]);
    std::filesystem::last_write_time(DocFile, CopyTime + std::chrono::seconds(10));
    StartExample();
    EXPECT_FALSE(Doc().IsDirty());
    TearDown();
    std::filesystem::last_write_time(DocFile, CopyTime - std::chrono::seconds(10));

    wxTEST_DIALOG(StartExample(), CAnswer(wxID_NO, &Seen));
    EXPECT_EQ(PriceInDoc(), 120);
    EXPECT_TRUE(kvx_CEditRecovery::FindLeftovers(m_Dir.File("catalogue.kvx")).empty());
}

// Checks that the temporary files interrupted saves left beside the document are recognised by
// their name and removed when it is opened, and that the user is told.
TEST_F(EditFileSession, LeftoversOfInterruptedSavesAreRemoved) {
    m_Dir.Write("catalogue.kvx.kvx-save-a1B2c3", "half a docu");
    m_Dir.Write("catalogue.kvx.kvx-save-notmine", "kept: not the name a save gives");
    m_Dir.Write("catalogue.kvx.kvx-keep-Zz9Yy8", "the old content of a save in place");
    StartExample();
    EXPECT_FALSE(Exists(m_Dir.File("catalogue.kvx.kvx-save-a1B2c3")));
    EXPECT_TRUE(Exists(m_Dir.File("catalogue.kvx.kvx-save-notmine")));
    EXPECT_EQ(MsgCnt("edit/file.leftover_removed"), 1);
    EXPECT_TRUE(Exists(m_Dir.File("catalogue.kvx.kvx-keep-Zz9Yy8")))
        << "a copy of the old content may be the only whole one: it is only pointed out";
    EXPECT_TRUE(HasMsgAt("edit/file.kept_copy", "catalogue.kvx"));
}

// Checks hostile paths given to a running editor: each gets a message box saying what the file
// is, at once (a FIFO never blocks), every time it is tried, and the document open before stays
// open and unchanged.
TEST_F(EditFileSession, HostileFilesGetAMessageAndKeepTheDocument) {
    ASSERT_EQ(::mkfifo(m_Dir.File("fifo.kvx").c_str(), 0600), 0);
    std::filesystem::create_directory(m_Dir.File("dir.kvx"));
    kvx_EditTestMakeSocket(m_Dir.File("sock.kvx"));
    m_Dir.Write("big.kvx", std::string(2 << 20, ' ') + "a = 1\n");
    m_pConfig->Write("/Files/ReadLimitMB", 1L);
    StartExample();
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    TypeInto("Price", "999");
    struct {
        std::string m_Path;
        const char* m_pSaid;
    } const Cases[] = {
        {m_Dir.File("fifo.kvx"), "is a FIFO (named pipe), not a regular file"},
        {m_Dir.File("dir.kvx"), "is a directory, not a regular file"},
        {m_Dir.File("sock.kvx"), "is a socket, not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {m_Dir.File("big.kvx"), "more than the limit of 1.0 MB (File > Settings can raise it)"},
    };
    // Each twice: the second time, the message is one the list holds already.
    for (int Round = 1; Round <= 2; ++Round) {
        for (const auto& Case : Cases) {
            SCOPED_TRACE(Case.m_Path + " #" + std::to_string(Round));
            wxString Seen;
            kvx_CTestModalWatchdog Watchdog;
            bool Opened = true;
            wxTEST_DIALOG(Opened = Frame().OpenFile(Case.m_Path), CAnswer(wxID_OK, &Seen));
            EXPECT_FALSE(Opened);
            EXPECT_NE(Seen.Find("the document \"" + Case.m_Path + "\" cannot be read"),
                      wxNOT_FOUND)
                << Seen;
            EXPECT_NE(Seen.Find(Case.m_pSaid), wxNOT_FOUND) << Seen;
            EXPECT_EQ(Doc().GetPath(), m_Dir.File("catalogue.kvx").c_str());
            EXPECT_EQ(PriceInDoc(), 999);
            EXPECT_TRUE(Doc().IsDirty());
        }
    }
}

// Checks that a kinds file that cannot be read is reported as the kinds file, not the document.
TEST_F(EditFileSession, UnreadableKindsFileIsNamedSo) {
    std::filesystem::create_directory(m_Dir.File("dir.kinds"));
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_KindsPath = m_Dir.File("dir.kinds");
    Start(Options);
    ASSERT_TRUE(HasMsgAt("edit/file.read_failed", "dir.kinds"));
    for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs()) {
        if (Msg.m_Id == "edit/file.read_failed") {
            EXPECT_NE(Msg.m_Text.GetView().find("the kinds file"), std::string_view::npos)
                << Msg.m_Text.GetView();
        }
    }
    EXPECT_FALSE(Doc().IsUntitled()) << "the document itself opens";
}

// Checks Save As through the real file dialog with a name typed without an extension while the
// document filter is chosen: the file gets ".kvx".
TEST_F(EditFileSession, SaveAsAddsTheDocumentExtension) {
    StartExample();
    std::string Typed = m_Dir.File("copy");
    kvx_CTestModalWatchdog Watchdog(15000);
    wxTimer Typist;
    TypeIntoFileDialog(Typist, Typed);
    EXPECT_TRUE(Frame().SaveAs());
    EXPECT_EQ(Doc().GetPath(), m_Dir.File("copy.kvx").c_str());
    EXPECT_TRUE(Exists(m_Dir.File("copy.kvx")));
    EXPECT_FALSE(Exists(Typed));
}

// Checks that the recent files read the same way wherever they lie: "&N name — folder".
TEST_F(EditFileSession, RecentFilesShowNameThenFolder) {
    std::filesystem::create_directory(m_Dir.File("sub"));
    m_Dir.Write("sub/other.kvx", "ilk = \"catalogue\"\n");
    StartExample();
    ASSERT_TRUE(Frame().OpenFile(m_Dir.File("sub/other.kvx")));
    wxMenuBar* pBar = Frame().GetMenuBar();
    EXPECT_EQ(pBar->FindItem(wxID_FILE1)->GetItemLabel(),
              wxString::FromUTF8(("&1 other.kvx \u2014 " + m_Dir.File("sub")).c_str()));
    EXPECT_EQ(pBar->FindItem(wxID_FILE2)->GetItemLabel(),
              wxString::FromUTF8(("&2 catalogue.kvx \u2014 " + m_Dir.Path()).c_str()));
}

// Checks the setting that puts recovery copies beside the document.
TEST_F(EditFileSession, RecoveryCopyBesideTheDocumentWhenSet) {
    m_pConfig->Write("/Files/RecoveryBesideDocument", true);
    StartExample();
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    TypeInto("Price", "999");
    std::string Beside =
        m_Dir.File(".~recover.catalogue.kvx." + std::to_string(long(::getpid())) + "#");
    // A link someone put where the copy goes does not lead the copy into their file.
    m_Dir.Write("victim.txt", "untouched\n");
    std::filesystem::create_symlink(m_Dir.File("victim.txt"), Beside);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return std::filesystem::is_regular_file(
                                                 std::filesystem::symlink_status(Beside)); },
                                10000));
    EXPECT_EQ(m_Dir.Read("victim.txt"), "untouched\n");
    EXPECT_TRUE(RecoveryCopies().empty()) << "nothing in the state directory";
    EXPECT_TRUE(Frame().Save());
    EXPECT_FALSE(Exists(Beside));
}
