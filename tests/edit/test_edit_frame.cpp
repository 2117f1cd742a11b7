// The main window's behaviour, driven with the events the toolkit sends for user actions: undo and
// redo of every kind's edit, the text page changing a chunk's kind, unsaved-changes questions,
// failed saves, revert, new, recent files and the reference lists.
#include <sys/stat.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "edit_chunkpath.h"
#include "edit_test_app.h"
#include "edit_tree.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_snktextctrl.h"

namespace {

class EditFrame : public kvx_CEditAppFixture {
protected:
    void StartOnFirstItem() {
        StartExample();
        ASSERT_TRUE(Frame().SelectChunk("items[0]"));
        ASSERT_FALSE(RowLabels().empty());
    }
    void TypeInto(const wxString& Label, const wxString& Text) {
        auto* pText = RowCtrlOf<wxTextCtrl>(Label);
        ASSERT_NE(pText, nullptr) << Label;
        pText->SetValue(Text);  // raises the text event, as typing does
        kvx_TestYield();
    }
    wxString Shown(const wxString& Label) {
        auto* pText = RowCtrlOf<wxTextCtrl>(Label);
        return pText ? pText->GetValue() : wxString("<no text>");
    }
    void EditThenCheckUndoRedo(const std::function<void()>& Edit) {
        std::string Before = DocText();
        Edit();
        std::string After = DocText();
        EXPECT_NE(After, Before) << "the edit reached the document";
        EXPECT_TRUE(Frame().DoUndo());
        EXPECT_EQ(DocText(), Before);
        EXPECT_TRUE(Frame().DoRedo());
        EXPECT_EQ(DocText(), After);
        EXPECT_TRUE(Frame().DoUndo());
        EXPECT_EQ(DocText(), Before);
    }
    kvx_CGuiUtilSnkTextCtrl* TextPage() { return Frame().GetChunkView()->GetTextPage(); }
};

// Answers the settings dialog: a fixed resource directory instead of the document's.
class CAnswerSettings : public wxExpectModalBase<wxDialog, CAnswerSettings> {
public:
    explicit CAnswerSettings(const wxString& ResDir) : m_ResDir(ResDir) {}

protected:
    int OnInvoked(wxDialog* pDlg) const override {
        if (!dynamic_cast<kvx_CEditSettingsDlg*>(pDlg))
            return wxID_NONE;
        auto* pModules = dynamic_cast<wxListBox*>(pDlg->FindWindow("modules"));
        EXPECT_TRUE(pModules && pModules->GetCount() == 1 &&
                    pModules->GetString(0).StartsWith("gui_stdprop  korvex_v5"))
            << "the loaded module is listed";
        kvx_TestClickCheckBox(kvx_TestFind<wxCheckBox>(pDlg, 0), false);
        auto* pPicker = kvx_TestFind<wxDirPickerCtrl>(pDlg, 0);
        EXPECT_TRUE(pPicker->IsEnabled()) << "clearing the box lets the directory be chosen";
        pPicker->SetPath(m_ResDir);
        return wxID_OK;
    }

private:
    wxString m_ResDir;
};

}  // namespace

// Checks each kind's edit on the item form: undo gives back the document and the control's
// display, redo the edit; at the end, with everything undone, the title loses its mark.
TEST_F(EditFrame, UndoAndRedoEveryKindOfEdit) {
    StartOnFirstItem();
    struct {
        const char* m_pName;
        std::function<void()> m_Edit;
    } const Cases[] = {
        {"check box", [&] { kvx_TestClickCheckBox(RowCtrlOf<wxCheckBox>("Stackable"), true); }},
        {"integer", [&] { TypeInto("Price", "130"); }},
        {"float", [&] { TypeInto("Weight", "2.5"); }},
        {"string", [&] { TypeInto("Caption", "Old Sword"); }},
        {"choice",
         [&] {
             auto* pChoice = RowCtrlOf<wxChoice>("Rarity");
             pChoice->SetSelection(3);
             kvx_TestSendCommand(pChoice, wxEVT_CHOICE, 3);
         }},
        {"reference", [&] { RowCtrlOf<wxComboBox>("Category")->SetValue("armour"); }},
        {"resource copied to two fields", [&] { TypeInto("Icon", "icons/bow.png"); }},
        {"vector element", [&] { TypeInto("Grip y", "0.25"); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        EditThenCheckUndoRedo(Case.m_Edit);
    }
    EXPECT_EQ(Shown("Price"), "120") << "undo shows the old value in the control";
    EXPECT_EQ(Shown("Caption"), "Iron Sword");
    EXPECT_EQ(RowCtrlOf<wxChoice>("Rarity")->GetStringSelection(), "common");
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_EQ(Frame().GetTitle(), "catalogue.kvx - korvex_edit");
}

// Checks that the resource edit's copies are one step: undo takes back the source and both
// targets together.
TEST_F(EditFrame, CopiedFieldsUndoAsOneStep) {
    StartOnFirstItem();
    int StepsBefore = Doc().GetUndo().GetStepCnt();
    TypeInto("Icon", "icons/shield.png");
    kvx_CUtilSnkChunk* pItem = ChunkAt("items[0]");
    EXPECT_EQ(pItem->FindField("shop_icon")->GetStrVal(), "icons/shield.png");
    EXPECT_EQ(pItem->FindField("inventory_icon")->GetStrVal(), "icons/shield.png");
    EXPECT_EQ(Doc().GetUndo().GetStepCnt(), StepsBefore + 1);
    Frame().DoUndo();
    EXPECT_EQ(pItem->FindField("shop_icon")->GetStrVal(), "icons/sword.png");
    EXPECT_EQ(pItem->FindField("inventory_icon")->GetStrVal(), "icons/sword.png");
    EXPECT_EQ(pItem->FindField("icon")->GetStrVal(), "icons/sword.png");
}

// Checks the text page: typed text marks the document changed before it is stored; leaving the
// page stores it, and a new "ilk" rebuilds the form for the new kind; undo brings the old kind's
// form back, and the tree follows.
TEST_F(EditFrame, TextPageChangesTheKind) {
    StartOnFirstItem();
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
    wxString Text = TextPage()->GetValue();
    ASSERT_EQ(Text.Replace("\"item\"", "\"category\""), 1u);
    TextPage()->SetValue(Text);
    kvx_TestYield();
    EXPECT_TRUE(Doc().IsDirty()) << "typed text counts as a change";
    EXPECT_EQ(kvx_EditChunkStr(ChunkAt("items[0]"), "ilk"), "item") << "not stored yet";

    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(0));
    EXPECT_EQ(kvx_EditChunkStr(ChunkAt("items[0]"), "ilk"), "category");
    std::vector<std::string> Labels = RowLabels();
    EXPECT_NE(std::find(Labels.begin(), Labels.end(), "Hidden"), Labels.end());
    EXPECT_EQ(std::find(Labels.begin(), Labels.end(), "Price"), Labels.end());
    kvx_TestYield();
    wxTreeItemId Node = Frame().GetTree()->FindPath("items[0]");
    EXPECT_EQ(Frame().GetTree()->GetItemText(Node), "iron_sword  (category)");

    ASSERT_TRUE(Frame().DoUndo());
    Labels = RowLabels();
    EXPECT_NE(std::find(Labels.begin(), Labels.end(), "Price"), Labels.end());
    EXPECT_EQ(Frame().GetTree()->GetItemText(Frame().GetTree()->FindPath("items[0]")),
              "iron_sword  (item)");
}

// Checks text that does not parse: the page is not left, the chunk not changed, another chunk not
// opened, undo refused; the message names the text page's line, and activating it puts the
// caret there.
TEST_F(EditFrame, TextThatDoesNotParseKeepsTheUserThere) {
    StartOnFirstItem();
    std::string Before = DocText();
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
    TextPage()->SetValue("name = \"iron_sword\"\nprice = = 3\n");
    ClickTab(0);
    EXPECT_EQ(Frame().GetChunkView()->GetPage(), 1) << "a click on the form's tab is refused";
    EXPECT_FALSE(Frame().GetChunkView()->SelectPage(0)) << "so is the menu's command";
    EXPECT_EQ(Frame().GetChunkView()->GetPage(), 1);
    EXPECT_FALSE(Frame().SelectChunk("items[1]"));
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "items[0]");
    EXPECT_FALSE(Frame().DoUndo());
    EXPECT_EQ(DocText(), Before);
    ASSERT_TRUE(HasMsgAt("util/snk/text.syntax", "text page:2:"));

    TextPage()->SetInsertionPoint(0);
    EXPECT_TRUE(Frame().JumpToPlace("text page:2:9"));
    long Col = 0, Line = 0;
    TextPage()->PositionToXY(TextPage()->GetInsertionPoint(), &Col, &Line);
    EXPECT_EQ(Line, 1);
    EXPECT_EQ(Col, 8);
}

// Checks the question on closing with unsaved changes, for each answer.
TEST_F(EditFrame, ClosingWithUnsavedChangesAsks) {
    struct {
        const char* m_pName;
        int m_Answer;
        bool m_Closed;
        bool m_Saved;
    } const Cases[] = {
        {"cancel", wxID_CANCEL, false, false},
        {"don't save", wxID_NO, true, false},
        {"save", wxID_YES, true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        std::string FileBefore = m_Dir.Read("catalogue.kvx");
        StartOnFirstItem();
        TypeInto("Price", "999");
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(Frame().Close(), wxExpectModal<wxMessageDialog>(Case.m_Answer));
        kvx_TestYield();
        EXPECT_EQ(!m_pFrame, Case.m_Closed);
        EXPECT_EQ(m_Dir.Read("catalogue.kvx") != FileBefore, Case.m_Saved);
        if (Case.m_Saved) {
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pSaved = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
            EXPECT_EQ(kvx_EditChunkAt(pSaved.Get(), "items[0]")->FindField("price")->GetIntVal(),
                      999);
        }
        TearDown();
        m_Dir.Write("catalogue.kvx", FileBefore);
    }
}

// Checks that a document without changes closes without a question.
TEST_F(EditFrame, ClosingWithoutChangesAsksNothing) {
    StartExample();
    Frame().Close();
    kvx_TestYield();
    EXPECT_FALSE(m_pFrame);
}

// Checks a save into a directory that cannot be written: the user is told, the file stays as it
// was, the edits and the unsaved mark stay, the message list names the reason; once the
// directory is writable again the same save succeeds.
TEST_F(EditFrame, FailedSaveKeepsFileAndEdits) {
    StartOnFirstItem();
    std::string FileBefore = m_Dir.Read("catalogue.kvx");
    TypeInto("Price", "777");
    // Twice: the second time the reason is one the message list holds already, and the box
    // says it all the same.
    for (int Round = 1; Round <= 2; ++Round) {
        SCOPED_TRACE(Round);
        kvx_CEditTestReadOnlyDir ReadOnly(m_Dir.Path());
        kvx_CTestModalWatchdog Watchdog;
        bool Saved = true;
        wxString Seen;
        wxTEST_DIALOG(Saved = Frame().Save(), kvx_CEditTestAnswer(wxID_OK, &Seen));
        EXPECT_FALSE(Saved);
        EXPECT_NE(Seen.Find("cannot create a file in"), wxNOT_FOUND) << Seen;
    }
    EXPECT_EQ(m_Dir.Read("catalogue.kvx"), FileBefore);
    EXPECT_TRUE(Doc().IsDirty());
    EXPECT_EQ(Frame().GetTitle(), "*catalogue.kvx - korvex_edit");
    EXPECT_EQ(ChunkAt("items[0]")->FindField("price")->GetIntVal(), 777);
    EXPECT_EQ(MsgCnt("edit/file.save_failed"), 2);
    EXPECT_EQ(m_Dir.List(),
              (std::vector<std::string>{".~lock.catalogue.kvx#", "banner.png", "catalogue.kinds",
                                        "catalogue.kvx", "icons", "settings.ini"}))
        << "no temporary file is left; only the editor's lock";

    EXPECT_TRUE(Frame().Save());
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_EQ(FileText("catalogue.kvx"), DocText());
}

// Checks a save that could not keep everything of the old file (here its owner, as a user who may
// not give a file away): the document is saved, and the status bar and the message list say what
// was not kept instead of a plain "Saved".
TEST_F(EditFrame, SaveThatCouldNotKeepEverythingSaysSo) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another owner, which its writer may not keep, needs root";
    StartOnFirstItem();
    ASSERT_EQ(::chown(m_Dir.File("catalogue.kvx").c_str(), 1234, 1234), 0);
    ::chmod(m_Dir.File("catalogue.kvx").c_str(), 0666);
    ::chmod(m_Dir.Path().c_str(), 0777);
    ASSERT_GT(Frame().GetBottom()->GetPageCount(), 1u);
    // Twice: the second save's message repeats the first one's, and is told all the same.
    for (int Save = 1; Save <= 2; ++Save) {
        SCOPED_TRACE(Save);
        Frame().GetBottom()->SetSelection(1);
        TypeInto("Price", wxString::Format("%d", 700 + Save));
        ASSERT_EQ(::seteuid(65534), 0);
        const bool Saved = Frame().Save();
        ASSERT_EQ(::seteuid(0), 0);
        EXPECT_TRUE(Saved);
        EXPECT_FALSE(Doc().IsDirty());
        EXPECT_EQ(FileText("catalogue.kvx"), DocText());
        EXPECT_EQ(MsgCnt("edit/file.not_kept"), Save);
        const wxString Said = Frame().GetStatusBar()->GetStatusText(0);
        EXPECT_NE(Said.Find("not everything of the old file could be kept"), wxNOT_FOUND) << Said;
        EXPECT_EQ(Frame().GetBottom()->GetSelection(), 0) << "the messages are shown";
        ASSERT_EQ(::chown(m_Dir.File("catalogue.kvx").c_str(), 1234, 1234), 0);
    }
}

// Checks revert (after the question) and a new document of the kinds file's root kind.
TEST_F(EditFrame, RevertAndNew) {
    StartOnFirstItem();
    std::string Original = DocText();
    TypeInto("Price", "5");
    kvx_CTestModalWatchdog Watchdog;
    bool Reverted = false;
    wxTEST_DIALOG(Reverted = Frame().Revert(), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_TRUE(Reverted);
    EXPECT_EQ(DocText(), Original);
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_FALSE(Doc().GetUndo().CanUndo());

    Frame().NewDocument();
    EXPECT_TRUE(Doc().IsUntitled());
    EXPECT_EQ(DocText(), kvx_EditTestNorm("ilk = \"catalogue\""));
    EXPECT_EQ(RowLabels().front(), "Catalogue") << "the root kind's form";
    EXPECT_EQ(Frame().GetTitle(), "untitled - korvex_edit");
    bool Saved = true;
    wxTEST_DIALOG(Saved = Frame().Save(), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(Saved) << "an untitled document asks for a file";
}

// Checks the recent files: each opened document is listed first, and choosing one opens it.
TEST_F(EditFrame, RecentFilesReopen) {
    m_Dir.Write("other.kvx", "ilk = \"catalogue\"\ntitle = \"Other shop\"\n");
    StartExample();
    ASSERT_TRUE(Frame().OpenFile(m_Dir.File("other.kvx")));
    wxFileHistory& History = m_pCore->GetSettings().GetHistory();
    ASSERT_GE(History.GetCount(), 2u);
    EXPECT_EQ(History.GetHistoryFile(0), wxString(m_Dir.File("other.kvx")));
    EXPECT_EQ(History.GetHistoryFile(1), wxString(m_Dir.File("catalogue.kvx")));
    wxCommandEvent Choose(wxEVT_MENU, wxID_FILE2);
    Frame().ProcessWindowEvent(Choose);
    EXPECT_EQ(Doc().GetPath(), m_Dir.File("catalogue.kvx").c_str());
    EXPECT_EQ(kvx_EditChunkStr(Doc().GetRoot(), "title"), "Ironvale Armoury");
}

// Checks the reference lists the editor offers: with "only_before", the names of the chunks that
// come before the edited one, sorted by the control when it gets the focus.
TEST_F(EditFrame, ReferenceListOffersOnlyEarlierChunks) {
    StartExample();
    ASSERT_TRUE(ClickChunk("items[1]"));
    auto* pUpgrade = RowCtrlOf<wxComboBox>("Upgrade of");
    ASSERT_NE(pUpgrade, nullptr);
    Click(pUpgrade);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return pUpgrade->GetCount() > 0; }));
    std::vector<std::string> Offered;
    for (const wxString& Name : pUpgrade->GetStrings())
        Offered.push_back(Name.utf8_string());
    EXPECT_EQ(Offered, (std::vector<std::string>{"iron_sword"}))
        << "only items, as the kinds file says, and only those before this one";
    EXPECT_EQ(pUpgrade->GetValue(), "iron_sword") << "the focus left the value alone";
}

// Checks the settings dialog: a resource directory chosen there is used at once and stored.
TEST_F(EditFrame, SettingsDialogSetsTheResourceDirectory) {
    StartExample();
    EXPECT_EQ(kvx_GuiInterfWxStrOfEngStr(m_pCore->GetEnv().GetResDir()), wxString(m_Dir.Path()))
        << "by default the document's directory";
    kvx_CTestModalWatchdog Watchdog;
    wxCommandEvent Open(wxEVT_MENU, wxID_PREFERENCES);
    wxTEST_DIALOG(Frame().ProcessWindowEvent(Open), CAnswerSettings(m_Dir.File("icons")));
    EXPECT_EQ(kvx_GuiInterfWxStrOfEngStr(m_pCore->GetEnv().GetResDir()),
              wxString(m_Dir.File("icons")));
    EXPECT_EQ(m_pConfig->Read("/Dirs/Resources", wxString()), wxString(m_Dir.File("icons")));
}

// Checks Save As through the real file dialog, the path typed as a person types it: the document
// is written there and becomes the document's file.
TEST_F(EditFrame, SaveAsWritesTheChosenFile) {
    StartOnFirstItem();
    TypeInto("Price", "321");
    std::string Target = m_Dir.File("copy.kvx");
    kvx_CTestModalWatchdog Watchdog(15000);
    wxTimer Typist;
    TypeIntoFileDialog(Typist, Target);
    EXPECT_TRUE(Frame().SaveAs());
    EXPECT_EQ(Doc().GetPath(), Target.c_str());
    EXPECT_EQ(Frame().GetTitle(), "copy.kvx - korvex_edit");
    EXPECT_EQ(FileText("copy.kvx"), DocText());
}

// Checks that a save keeps the file as its author wrote it: one price edited in the bundled
// example changes that price's token and nothing else, comments and layout included.
TEST_F(EditFrame, SavingAnEditChangesOnlyItsToken) {
    const std::string Original = m_Dir.Read("catalogue.kvx");
    StartOnFirstItem();
    TypeInto("Price", "125");
    ASSERT_TRUE(Frame().Save());
    std::string Expected = Original;
    const std::size_t Pos = Expected.find("price = 120");
    ASSERT_NE(Pos, std::string::npos);
    Expected.replace(Pos, 11, "price = 125");
    EXPECT_EQ(m_Dir.Read("catalogue.kvx"), Expected);
}
