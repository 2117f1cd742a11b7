// What the editor reports and how a person goes to it: the message list with level and place,
// jumps from a message or a find hit to the field's control, the keyboard's way through the
// window, and the failures at start (a module that cannot be used, a document that does not read).
#include <functional>
#include <set>

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/srchctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "edit_chunkpath.h"
#include "edit_find.h"
#include "edit_msg.h"
#include "edit_test_app.h"
#include "edit_tree.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_snktextctrl.h"
#include "../util/test_snk_util.h"

namespace {

class EditMessages : public kvx_CEditAppFixture {
protected:
    // The example with one line changed.
    void StartWithChangedLine(const std::string& Old, const std::string& New) {
        std::string Text = m_Dir.Read("catalogue.kvx");
        std::size_t Pos = Text.find(Old);
        ASSERT_NE(Pos, std::string::npos) << Old;
        m_Dir.Write("catalogue.kvx", Text.replace(Pos, Old.size(), New));
        StartExample();
    }
    // The row of the message list whose message has this id.
    // The row of the message list whose message has this id (and a place containing Place).
    long RowOf(const char* pId, const char* pPlace = "") {
        const auto& Msgs = m_pCore->GetMsgs().GetMsgs();
        for (std::size_t Row = 0; Row < Msgs.size(); ++Row)
            if (Msgs[Row].m_Id == pId &&
                Msgs[Row].m_Place.GetView().find(pPlace) != std::string_view::npos)
                return long(Row);
        return -1;
    }
    wxString ListText(long Row, int Column) {
        return Frame().GetMsgList()->GetItemText(Row, Column);
    }
    // Types a grip into items[3], which has none: the edit makes the field.
    void AddGripToItem3() {
        ASSERT_TRUE(Frame().SelectChunk("items[3]"));
        auto* pText = RowCtrlOf<wxTextCtrl>("Grip x");
        ASSERT_NE(pText, nullptr);
        pText->SetValue("0.5");
        kvx_TestYield();
        ASSERT_NE(ChunkAt("items[3]")->FindField("grip"), nullptr);
    }
    void DoubleClickRow(long Row) {
        kvx_CEditMsgList* pList = Frame().GetMsgList();
        wxRect Rect;
        ASSERT_TRUE(pList->GetItemRect(Row, Rect));
        m_Sim.MouseMove(pList->ClientToScreen(Rect.GetPosition() + wxPoint(150, Rect.height / 2)));
        kvx_TestYield();
        m_Sim.MouseDblClick();
        kvx_TestYield();
    }
};

}  // namespace

// Checks a document problem found while a form reads it: listed with its level and the file's
// line, once however often the form reads it again; a double click on it opens the chunk and puts
// the keyboard into the field's control.
TEST_F(EditMessages, DocumentProblemIsListedAndDoubleClickJumpsToTheField) {
    StartWithChangedLine("price = 120", "price = \"cheap\"");
    int Line = LineOf("price = \"cheap\"");
    ASSERT_TRUE(ClickChunk("items[0]"));
    ASSERT_TRUE(ClickChunk(""));
    ASSERT_TRUE(ClickChunk("items[0]"));
    ASSERT_TRUE(ClickChunk(""));
    long Row = RowOf("util/snk/access.wrong_type");
    ASSERT_GE(Row, 0);
    EXPECT_EQ(ListText(Row, 0), "warning");
    EXPECT_EQ(ListText(Row, 1), wxString::Format("catalogue.kvx:%d", Line));
    EXPECT_TRUE(ListText(Row, 2).Contains("price")) << ListText(Row, 2);
    EXPECT_TRUE(ListText(Row, 2).Contains("(2 times)")) << "a repeat is counted, not listed again";

    DoubleClickRow(Row);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Frame().GetChunkView()->GetPath() == "items[0]"; }));
    EXPECT_EQ(Frame().GetTree()->GetSelection(), Frame().GetTree()->FindPath("items[0]"));
    EXPECT_TRUE(kvx_TestWaitFor([&] { return IsWithin(Focus(), RowCtrl("Price")); }))
        << "the keyboard is in the field's control";
}

// Checks the problems of a kinds file: each listed when the kinds are loaded, with the place in
// the kinds file; the kinds that are fine still give their forms.
TEST_F(EditMessages, KindProblemsAreListedWithTheirPlace) {
    m_Dir.Write("bad.kinds",
                "ilks = [\n"
                "  { name = \"item\" ident = \"prop_multi\" param = { child_array = [\n"
                "    { ident = \"prop_nosuch\" param = { } }\n"
                "    { ident = \"prop_str\" param = { help = \"\" field_path = \"caption\" } }\n"
                "    { ident = \"prop_int\" param = { help = \"\" label = \"Price\" field_path = "
                "\"price\" colour = 1 } }\n"
                "  ] } }\n"
                "  { ident = \"prop_bool\" }\n"
                "]\n");
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_KindsPath = m_Dir.File("bad.kinds");
    Start(Options);
    struct {
        const char* m_pId;
        const char* m_pLevel;
        const char* m_pPlace;
    } const Cases[] = {
        {"comp/suppl.unknown_ident", "error", "bad.kinds:3"},
        {"util/snk/extract.missing", "warning", "bad.kinds:4"},
        {"util/snk/extract.unknown", "warning", "bad.kinds:5"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pId);
        long Row = RowOf(Case.m_pId, Case.m_pPlace);
        ASSERT_GE(Row, 0);
        EXPECT_EQ(ListText(Row, 0), Case.m_pLevel);
        EXPECT_TRUE(ListText(Row, 1).StartsWith(Case.m_pPlace)) << ListText(Row, 1);
    }
    EXPECT_TRUE(HasMsgAt("util/snk/extract.missing", "bad.kinds:7")) << "the kind without a name";
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"", "Price"}))
        << "the unknown kind is left out, the others stay";
    EXPECT_FALSE(Frame().JumpToPlace(kvx_GuiInterfEngStrOfWxStr(m_Dir.File("bad.kinds") + ":3")))
        << "a place outside the document is not jumped to";
}

// Checks find: Ctrl+F puts the keyboard into the query; Return lists the hits and goes to the
// first; F3 goes on to the next; a field that no form row shows is found on the text page.
TEST_F(EditMessages, FindListsHitsAndJumpsToEach) {
    StartExample();
    Key('F', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return IsWithin(Focus(), Frame().GetFindPanel()); }));
    Type("upgrade");
    Key(WXK_RETURN);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Frame().GetFindPanel()->GetHits().size() == 1; }));
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "items[1]");
    EXPECT_TRUE(kvx_TestWaitFor([&] { return IsWithin(Focus(), RowCtrl("Upgrade of")); }));

    Key('F', wxMOD_CONTROL);
    Type("healing");
    Key(WXK_RETURN);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Frame().GetFindPanel()->GetHits().size() == 2; }));
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "items[5]");
    EXPECT_TRUE(kvx_TestWaitFor([&] { return IsWithin(Focus(), RowCtrl("Name")); }));
    Key(WXK_F3);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return IsWithin(Focus(), RowCtrl("Caption")); }));

    // "ilk" has no row on any form: its place is shown on the text page.
    Frame().GetFindPanel()->SetQuery("category");
    ASSERT_GT(Frame().GetFindPanel()->Search(), 0);
    ASSERT_TRUE(Frame().JumpToField("categories[1]", "ilk"));
    EXPECT_EQ(Frame().GetChunkView()->GetPage(), 1);
    EXPECT_EQ(Focus(), Frame().GetChunkView()->GetTextPage());
}

// Checks a jump to a field an edit made (it has no place in the file yet): it gets a place of its
// own and the jump finds its control.
TEST_F(EditMessages, JumpFindsAFieldMadeByAnEdit) {
    StartExample();
    AddGripToItem3();
    ASSERT_TRUE(Frame().SelectChunk(""));
    EXPECT_TRUE(Frame().JumpToField("items[3]", "grip"));
    EXPECT_TRUE(IsWithin(Focus(), RowCtrl("Grip x")));
}

// Checks that a field a jump gave an info of its own (its line holds its siblings too) carries the
// line it stands on after every save, as every other field does: after the jump, a field added
// above it, that undone and redone; and that the jump still finds its control.
TEST_F(EditMessages, AJumpedFieldsInfoFollowsTheSaves) {
    StartExample();
    ASSERT_TRUE(Frame().JumpToField("items[4]/stats", "defence"));
    const std::string Given(ChunkAt("items[4]/stats")->FindField("defence")->GetInfo().GetView());
    EXPECT_NE(Given.find(":edit-"), std::string::npos) << Given;
    const struct {
        const char* m_pLabel;
        std::function<void()> m_Do;
    } Steps[] = {
        {"the jump", [] {}},
        {"a field added above it",
         [&] { AddGripToItem3(); }},
        {"undone", [&] { Key('Z', wxMOD_CONTROL); }},
        {"redone", [&] { Key('Y', wxMOD_CONTROL); }},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.m_pLabel);
        Step.m_Do();
        ASSERT_TRUE(Frame().Save());
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pAgain = kvx_CUtilSnkText::Read(
            &Msgs, Doc().GetPath(), m_Dir.Read("catalogue.kvx"));
        ASSERT_TRUE(pAgain);
        kvx_TestSnkExpectSameInfos(*Doc().GetRoot(), *pAgain);
    }
    EXPECT_NE(ChunkAt("items[3]")->FindField("grip"), nullptr) << "the addition is back";
    ASSERT_TRUE(Frame().SelectChunk(""));
    EXPECT_TRUE(Frame().JumpToField("items[4]/stats", "defence"));
    EXPECT_TRUE(IsWithin(Focus(), RowCtrl("Defence")));
}

// Checks that Tab takes the keyboard through the tree, the form's controls and the message list
// and back to the tree.
TEST_F(EditMessages, TabReachesEveryPane) {
    StartExample();
    Frame().GetTree()->SetFocus();
    kvx_TestYield();
    std::set<std::string> Reached;
    bool BackToTree = false;
    for (int Press = 0; Press < 60 && !BackToTree; ++Press) {
        Key(WXK_TAB);
        wxWindow* pFocus = Focus();
        if (IsWithin(pFocus, FormPage()))
            Reached.insert("form");
        else if (IsWithin(pFocus, Frame().GetMsgList()))
            Reached.insert("messages");
        else if (IsWithin(pFocus, Frame().GetChunkView()))
            Reached.insert("chunk editor");
        else if (IsWithin(pFocus, Frame().GetBottom()))
            Reached.insert("bottom");
        BackToTree = !Reached.empty() && IsWithin(pFocus, Frame().GetTree());
    }
    EXPECT_TRUE(Reached.count("form")) << "a control of the form";
    EXPECT_TRUE(Reached.count("messages"));
    EXPECT_TRUE(BackToTree) << "Tab goes round";
}

namespace {

wxArrayString OnlyPath(const std::string& Path) {
    wxArrayString Paths;
    Paths.Add(Path);
    return Paths;
}

}  // namespace

// Checks the ways a module cannot be used: each is reported with the file and the reason, and
// with no other module the editor starts without forms, showing chunks as text.
TEST_F(EditMessages, UnusableModuleLeavesTheEditorWithoutForms) {
    struct {
        const char* m_pName;
        std::string m_Path;
        const char* m_pId;
    } const Cases[] = {
        {"missing", m_Dir.File("no/korvex_gui_stdprop.so"), "comp/module.load_failed"},
        {"no export", KVX_EDIT_TEST_NO_EXPORT_PATH, "comp/module.no_export"},
        {"wrong tag", KVX_EDIT_TEST_BADTAG_MODULE_PATH, "comp/module.wrong_tag"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_SEditOptions Options = ExampleOptions();
        Options.m_ModulePaths = OnlyPath(Case.m_Path);
        Start(Options);
        EXPECT_EQ(MsgCnt(Case.m_pId), 1);
        EXPECT_TRUE(HasMsgAt(Case.m_pId, Case.m_Path));
        EXPECT_EQ(MsgCnt("edit/module.no_forms"), 1);
        EXPECT_FALSE(m_pCore->HasForms());
        EXPECT_EQ(Frame().GetChunkView()->GetNotebook(), nullptr);
        EXPECT_TRUE(NoteText().Contains("No property module is loaded")) << NoteText();
        kvx_CGuiUtilSnkTextCtrl* pText = Frame().GetChunkView()->GetTextPage();
        ASSERT_NE(pText, nullptr);
        EXPECT_TRUE(pText->GetValue().Contains("Ironvale Armoury"));
        ASSERT_TRUE(ClickChunk("items[2]"));
        EXPECT_TRUE(pText->GetValue().Contains("hunting_bow"));
        TearDown();
        SetUp();
    }
}

// Checks that a module which loads but gives no chunk editor is used, and that the note then says
// that no module gives one, not that none is loaded.
TEST_F(EditMessages, ModuleWithoutChunkEditorIsNamedInTheNote) {
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_ModulePaths = OnlyPath(KVX_EDIT_TEST_PLAIN_MODULE_PATH);
    Start(Options);
    EXPECT_TRUE(m_pCore->HasForms());
    EXPECT_EQ(m_pCore->GetModules().GetCnt(), 1);
    EXPECT_EQ(MsgCnt("edit/module.no_forms"), 0);
    EXPECT_EQ(Frame().GetChunkView()->GetNotebook(), nullptr);
    EXPECT_TRUE(NoteText().Contains("No loaded module gives a chunk editor (\"prop_chunk\")"))
        << NoteText();
}

// Checks that the editor loads the modules of the modules directories beside itself and of the
// user's, skips one that cannot be used (reported with its file), and serves the forms from the
// others, a module given with --module asked first.
TEST_F(EditMessages, LoadsEveryModuleAndSkipsTheUnusable) {
    m_Dir.Write("data/korvex/modules/broken.so", "not a library");
    wxSetEnv("XDG_DATA_HOME", m_Dir.File("data"));
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_ModulePaths = OnlyPath(KVX_EDIT_TEST_PLAIN_MODULE_PATH);
    Options.m_SearchModuleDirs = true;
    Start(Options);
    wxUnsetEnv("XDG_DATA_HOME");
    EXPECT_TRUE(HasMsgAt("comp/module.load_failed", m_Dir.File("data/korvex/modules/broken.so")));
    const kvx_CEditModules& Modules = m_pCore->GetModules();
    ASSERT_EQ(Modules.GetCnt(), 2);
    EXPECT_EQ(Modules.GetAt(0).GetName(), "test_plain");
    EXPECT_EQ(Modules.GetAt(1).GetName(), "gui_stdprop");
    EXPECT_EQ(Modules.GetAt(1).GetPath(), kvx_EditDefaultModulePath());
    EXPECT_EQ(MsgCnt("comp/suppl.unknown_ident"), 0) << "the standard module serves every ident";
    ASSERT_NE(Frame().GetChunkView()->GetNotebook(), nullptr);
    EXPECT_EQ(RowLabels().front(), "Catalogue");
}

// Checks a document that does not read: its errors are listed with the file's line and column,
// an untitled empty document is open instead, and saving asks for a new file rather than
// overwriting the broken one.
TEST_F(EditMessages, BrokenDocumentIsListedAndNotOverwritten) {
    const std::string Broken = "ilk = \"catalogue\"\ntitle = \"Broken\nversion = 2\n";
    StartOn("broken.kvx", Broken);
    EXPECT_TRUE(Doc().IsUntitled());
    EXPECT_GE(MsgCnt("util/snk/text.syntax"), 1);
    EXPECT_TRUE(HasMsgAt("util/snk/text.syntax", "broken.kvx:2:"));
    EXPECT_EQ(Frame().GetBottom()->GetSelection(), 0) << "the messages are in view";
    kvx_CTestModalWatchdog Watchdog;
    bool Saved = true;
    wxTEST_DIALOG(Saved = Frame().Save(), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_FALSE(Saved);
    EXPECT_EQ(m_Dir.Read("broken.kvx"), Broken);
}
