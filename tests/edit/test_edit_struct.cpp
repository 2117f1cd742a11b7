// The structure of the document edited end to end: chunks inserted, duplicated, deleted, moved,
// copied and pasted with the tree's keys, its context menu and the mouse (drag and drop), alone
// and several at once; then undo, and the saved file read back.
#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "edit_chunkpath.h"
#include "edit_chunkview.h"
#include "edit_msg.h"
#include "edit_test_app.h"
#include "edit_tree.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

// Answers the kind question of Insert with the choice at Idx.
class CChooseKind : public wxExpectModalBase<wxSingleChoiceDialog> {
public:
    explicit CChooseKind(int Idx) : m_Idx(Idx) {}

protected:
    int OnInvoked(wxSingleChoiceDialog* pDlg) const override {
        pDlg->SetSelection(m_Idx);
        return wxID_OK;
    }

private:
    int m_Idx;
};

class EditStruct : public kvx_CEditAppFixture {
protected:
    // The "name" of each chunk of an array field of the root, in order.
    std::string Names(const char* pField, kvx_CUtilSnkChunk* pRoot = nullptr) {
        if (!pRoot)
            pRoot = Doc().GetRoot();
        std::string Out;
        kvx_CUtilSnkField* pArray = pRoot->FindField(pField);
        for (int Idx = 0; pArray && Idx < pArray->GetChunkCnt(); ++Idx)
            Out += (Idx ? " " : "") +
                   std::string(kvx_EditChunkStr(pArray->GetChunkAt(Idx), "name").GetView());
        return Out;
    }
    std::vector<std::string> Selected() {
        std::vector<std::string> Paths;
        for (const kvx_CUtilStr& Path : Frame().GetTree()->GetSelectedPaths())
            Paths.emplace_back(Path.GetView());
        return Paths;
    }
    // A click on a chunk's node with a modifier held (Ctrl toggles, Shift extends).
    void ClickWith(const char* pPath, int KeyCode) {
        m_Sim.KeyDown(KeyCode);
        kvx_TestYield();
        wxRect Rect;
        kvx_CEditTree* pTree = Frame().GetTree();
        ASSERT_TRUE(pTree->GetBoundingRect(pTree->FindPath(pPath), Rect, true));
        ClickAt(pTree, Rect.GetPosition() + wxPoint(Rect.width / 2, Rect.height / 2));
        m_Sim.KeyUp(KeyCode);
        kvx_TestYield();
    }
    // Drags the node of From onto the node of To, on the lower half of its row when After.
    void Drag(const char* pFrom, const char* pTo, bool After) {
        kvx_CEditTree* pTree = Frame().GetTree();
        wxRect From, To;
        ASSERT_TRUE(pTree->GetBoundingRect(pTree->FindPath(pFrom), From, true));
        ASSERT_TRUE(pTree->GetBoundingRect(pTree->FindPath(pTo), To, true));
        wxPoint Start = pTree->ClientToScreen(From.GetPosition() + wxPoint(From.width / 2, From.height / 2));
        wxPoint End = pTree->ClientToScreen(
            To.GetPosition() + wxPoint(To.width / 2, After ? To.height * 3 / 4 : To.height / 4));
        m_Sim.MouseMove(Start);
        kvx_TestYield();
        m_Sim.MouseDown();
        kvx_TestYield();
        for (int Step = 1; Step <= 8; ++Step) {
            m_Sim.MouseMove(Start + (End - Start) * Step / 8);
            kvx_TestYield();
        }
        m_Sim.MouseUp();
        kvx_TestYield();
        kvx_TestYield();
    }
    void FocusTree() {
        Frame().GetTree()->SetFocus();
        kvx_TestYield();
    }
};

}  // namespace

TEST_F(EditStruct, TreeKeysInsertDuplicateMoveDeleteUndoThenSave) {
    StartExample();
    const std::string Before = Names("items");
    kvx_CEditTree* pTree = Frame().GetTree();
    // The hunting bow's node is closed; it stays closed wherever the edits move it.
    pTree->Collapse(pTree->FindPath("items[2]"));
    ASSERT_TRUE(ClickChunk("items[1]"));

    // Insert: the catalogue's items hold items only, so no kind is asked for.
    Key(WXK_INSERT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return ChunkAt("items[2]") &&
                                             kvx_EditChunkStr(ChunkAt("items[2]"), "name") == "item_7"; }))
        << Names("items");
    EXPECT_EQ(kvx_EditTestText(ChunkAt("items[2]")), kvx_EditTestNorm("ilk = \"item\" name = \"item_7\""))
        << "the kind's required fields with their defaults, and a name of its own";
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[2]"});
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "items[2]") << "the new chunk's form is shown";
    EXPECT_FALSE(pTree->IsExpanded(pTree->FindPath("items[3]"))) << "the bow, one place down";
    EXPECT_TRUE(pTree->IsExpanded(pTree->FindPath("items[4]")));

    // Duplicate: the copy follows, with a fresh name.
    Key('D', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Selected() == std::vector<std::string>{"items[3]"}; }));
    EXPECT_EQ(kvx_EditChunkStr(ChunkAt("items[3]"), "name"), "item_2");

    // Move: Alt+Up twice takes the copy above the steel sword and the iron sword... and no further.
    Key(WXK_UP, wxMOD_ALT);
    Key(WXK_UP, wxMOD_ALT);
    Key(WXK_UP, wxMOD_ALT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Selected() == std::vector<std::string>{"items[0]"}; }))
        << Names("items") << " / " << (Selected().empty() ? "" : Selected()[0]);
    Key(WXK_UP, wxMOD_ALT);
    EXPECT_EQ(Names("items").substr(0, 30), "item_2 iron_sword steel_sword ");

    // Delete without a question; undo brings it back and keeps it selected, by identity.
    Key(WXK_DELETE);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items").rfind("iron_sword", 0) == 0; }));
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[0]"}) << "the next chunk is selected";
    EXPECT_EQ(Frame().GetMenuBar()->GetLabel(wxID_UNDO), "&Undo Delete\tCtrl+Z");
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items").rfind("item_2", 0) == 0; }));
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[1]"})
        << "the iron sword stays selected where undo put it";
    EXPECT_FALSE(pTree->IsExpanded(pTree->FindPath("items[4]"))) << "the bow, after undo";
    EXPECT_TRUE(pTree->IsExpanded(pTree->FindPath("items[1]")));
    Key('Y', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items").rfind("iron_sword", 0) == 0; }));

    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pSaved = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
    ASSERT_NE(pSaved, nullptr);
    std::string Expect = Before;
    Expect.insert(Expect.find(' ', Expect.find(' ') + 1), " item_7");
    EXPECT_EQ(Names("items", pSaved.Get()), Expect);
}

TEST_F(EditStruct, ContextMenuAndMenuBarRunTheSameCommands) {
    StartExample();
    ASSERT_TRUE(ClickChunk("categories[0]"));
    // The tree's context menu, opened with the right button and answered with the keyboard: its
    // first entry is Insert.
    kvx_CEditTree* pTree = Frame().GetTree();
    wxRect Rect;
    ASSERT_TRUE(pTree->GetBoundingRect(pTree->FindPath("categories[0]"), Rect, true));
    m_Sim.MouseMove(pTree->ClientToScreen(Rect.GetPosition() + wxPoint(Rect.width / 2, Rect.height / 2)));
    kvx_TestYield();
    // The menu runs a loop of its own: the keys come from a timer inside it.
    wxTimer Answer;
    Answer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_Sim.Char(WXK_DOWN);
        m_Sim.Char(WXK_RETURN);
    });
    Answer.StartOnce(400);
    m_Sim.MouseClick(wxMOUSE_BTN_RIGHT);
    kvx_TestYield();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("categories") == "weapons category_4 armour potions"; }))
        << Names("categories");
    // The menu key opens the same menu on the selected chunk: Duplicate is its second entry.
    wxTimer AnswerKey;
    AnswerKey.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_Sim.Char(WXK_DOWN);
        m_Sim.Char(WXK_DOWN);
        m_Sim.Char(WXK_RETURN);
    });
    AnswerKey.StartOnce(400);
    Key(WXK_MENU);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("categories") == "weapons category_4 category_2 armour potions"; }))
        << Names("categories");
    // The menu bar's entry, as the menu sends it.
    FocusTree();
    wxCommandEvent Delete(wxEVT_MENU, Frame().GetMenuBar()->FindMenuItem("Chunk", "Delete"));
    Frame().GetEventHandler()->ProcessEvent(Delete);
    EXPECT_EQ(Names("categories"), "weapons category_4 armour potions");
    // With the form focused the chunk keys are the form's: Delete edits text, not the tree.
    wxWindow* pName = RowCtrl("Name");
    ASSERT_NE(pName, nullptr);
    Click(pName);
    EXPECT_FALSE(Frame().GetMenuBar()->IsEnabled(Frame().GetMenuBar()->FindMenuItem("Chunk", "Delete")));
    Key(WXK_DELETE);
    EXPECT_EQ(Names("categories"), "weapons category_4 armour potions");
}

TEST_F(EditStruct, SeveralChunksAtOnceWithCtrlAndShift) {
    StartExample();
    ASSERT_TRUE(ClickChunk("categories[0]"));
    ClickWith("categories[2]", WXK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"categories[0]", "categories[1]", "categories[2]"}));
    ClickWith("categories[1]", WXK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"categories[0]", "categories[2]"}));
    // The keys: Shift with an arrow extends the selection from the current chunk.
    ASSERT_TRUE(ClickChunk("categories[0]"));
    Key(WXK_DOWN, wxMOD_SHIFT);
    Key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"categories[0]", "categories[1]", "categories[2]"}));
    ASSERT_TRUE(ClickChunk("items[1]"));
    ClickWith("items[3]", WXK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"items[1]", "items[3]"}));
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "items[1]") << "the form shows the first";

    const std::string Before = Names("items");
    Key(WXK_DOWN, wxMOD_ALT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items") != Before; }));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"items[2]", "items[4]"}));
    Key('D', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Selected().size() == 2 && Selected()[0] == "items[5]"; }));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"items[5]", "items[6]"}))
        << "the copies follow the last of the selection";
    Key(WXK_DELETE);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items") != Before && !ChunkAt("items[6]"); }));
    Key('Z', wxMOD_CONTROL);
    Key('Z', wxMOD_CONTROL);
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items") == Before; })) << Names("items");
    EXPECT_FALSE(Doc().IsDirty()) << "each command was one step";
}

TEST_F(EditStruct, CopyAndPasteAsTextThroughTheSystemClipboard) {
    StartExample();
    m_pCore->GetEnv().SetShareSystemClip(true);
    ASSERT_TRUE(ClickChunk("items[0]"));
    Key('C', wxMOD_CONTROL);
    wxString Text;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject Data;
    EXPECT_TRUE(wxTheClipboard->GetData(Data));
    wxTheClipboard->Close();
    Text = Data.GetText();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pClip = kvx_EditTestChunk(Text.utf8_string());
    ASSERT_NE(pClip, nullptr) << "the clipboard holds the notation: " << Text;
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pClip->FindField("items")->GetChunkAt(0),
                                               ChunkAt("items[0]")));

    // Pasted back: after the selected chunk, with a fresh name.
    Key('V', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return kvx_EditChunkStr(ChunkAt("items[1]"), "name") == "iron_sword_2"; }))
        << Names("items");

    // A chunk's fields typed in a text editor paste too; one of a kind the array does not hold
    // is refused.
    for (const char* pText : {"ilk = \"item\" name = \"typed\" price = 5", "ilk = \"category\" name = \"c\""}) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(pText));
        wxTheClipboard->Close();
        Key('V', wxMOD_CONTROL);
    }
    EXPECT_EQ(Names("items").substr(0, 30), "iron_sword iron_sword_2 typed ");
    EXPECT_NE(Frame().GetStatusBar()->GetStatusText(0).Find("holds no chunks of the kind category"),
              wxNOT_FOUND);

    // Cut, then paste into another document.
    Key('X', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items").find("typed") == std::string::npos; }));
    m_Dir.Write("other.kvx", "ilk = \"catalogue\" items = chunk[]\n");
    Frame().SaveTo("");
    ASSERT_TRUE(Frame().OpenFile(m_Dir.File("other.kvx").c_str()));
    FocusTree();
    Key('V', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items") == "typed"; })) << Names("items");
    EXPECT_EQ(ChunkAt("items[0]")->FindField("price")->GetIntVal(), 5);
}

TEST_F(EditStruct, DragAndDropMovesWhereTheKindFits) {
    StartExample();
    const std::string Cats = Names("categories");
    Drag("items[0]", "items[2]", true);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items").rfind("steel_sword hunting_bow iron_sword", 0) == 0; }))
        << Names("items");
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[2]"});
    // A category among the items does not fit: refused, nothing moves.
    const std::string Items = Names("items");
    Drag("categories[1]", "items[1]", false);
    kvx_TestWaitFor([] { return false; }, 200);
    EXPECT_EQ(Names("items"), Items);
    EXPECT_EQ(Names("categories"), Cats);
    EXPECT_FALSE(Frame().GetTree()->IsDragging());
    // Dropped on the document, an item goes to the end of the array that holds items.
    Drag("items[0]", "", false);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("items") != Items; }));
    EXPECT_EQ(Names("items").substr(Names("items").rfind(' ') + 1), "steel_sword");
    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    EXPECT_EQ(Names("items", kvx_EditTestChunk(m_Dir.Read("catalogue.kvx")).Get()), Names("items"));
}

// A document of two shelves of any kind: Insert asks which kind, and chunks move between them.
TEST_F(EditStruct, InsertAsksForTheKindAndDropsReachAnotherArray) {
    m_Dir.Write("shop.kinds",
                "ilks = [\n"
                "  { name = \"shop\" ident = \"prop_multi\" param = { child_array = chunk[] } }\n"
                "  { name = \"box\" ident = \"prop_multi\" param = { child_array = [\n"
                "      { ident = \"prop_str\" param = { help = \"\" label = \"Name\" field_path = \"name\" } }\n"
                "      { ident = \"prop_int\" param = { help = \"\" label = \"Size\" field_path = \"size\"\n"
                "                                      req = 1 default = 3 } } ] } }\n"
                "  { name = \"jar\" ident = \"prop_multi\" param = { child_array = chunk[] } }\n"
                "]\n");
    m_Dir.Write("shop.kvx", "ilk = \"shop\"\n"
                            "front = [ { ilk = \"box\" name = \"a\" size = 1 } { ilk = \"jar\" } ]\n"
                            "back = [ { ilk = \"box\" name = \"b\" size = 2 } ]\n");
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_DocPath = m_Dir.File("shop.kvx");
    Start(Options);
    for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs())
        ADD_FAILURE() << Msg.m_Place.GetView() << ": " << Msg.m_Text.GetView();
    ASSERT_TRUE(ClickChunk("front[0]"));
    // The neighbour's kind is offered first; the second choice is taken.
    wxTEST_DIALOG(Key(WXK_INSERT), CChooseKind(1));
    ASSERT_TRUE(kvx_TestWaitFor([&] { return ChunkAt("front[2]") != nullptr; }));
    EXPECT_EQ(kvx_EditTestText(ChunkAt("front[1]")), kvx_EditTestNorm("ilk = \"shop\""));
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return ChunkAt("front[2]") == nullptr; }));
    ASSERT_TRUE(ClickChunk("front[0]"));
    wxTEST_DIALOG(Key(WXK_INSERT), CChooseKind(0));
    ASSERT_TRUE(kvx_TestWaitFor([&] { return ChunkAt("front[2]") != nullptr; }));
    EXPECT_EQ(kvx_EditTestText(ChunkAt("front[1]")),
              kvx_EditTestNorm("ilk = \"box\" name = \"box_3\" size = 3"));

    Drag("back[0]", "front[0]", false);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Names("back").empty() && ChunkAt("front[3]"); }));
    EXPECT_EQ(Names("front"), "b a box_3 ");
    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    EXPECT_EQ(Names("front", kvx_EditTestChunk(m_Dir.Read("shop.kvx")).Get()), "b a box_3 ");
}

// A large array: only what is shown becomes nodes, ranges lead to any chunk, and the structural
// commands work across them.
TEST_F(EditStruct, LargeArraysOpenAsRangesAndCostOnlyWhatIsShown) {
    std::string Text = "ilk = \"catalogue\"\nitems = [\n";
    for (int Idx = 0; Idx < 2100; ++Idx)
        Text += "  { ilk = \"item\" name = \"i" + std::to_string(Idx) + "\" }\n";
    StartOn("big.kvx", Text + "]\n");
    kvx_CEditTree* pTree = Frame().GetTree();
    EXPECT_LE(pTree->GetCount(), 60u) << "the root and its ranges";
    wxTreeItemIdValue Cookie;
    EXPECT_EQ(pTree->GetItemText(pTree->GetFirstChild(pTree->GetRootItem(), Cookie)),
              "items [0 - 99]");

    ASSERT_TRUE(Frame().SelectChunk("items[1987]"));
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[1987]"});
    EXPECT_LE(pTree->GetCount(), 300u);
    FocusTree();
    Key(WXK_DELETE);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return kvx_EditChunkStr(ChunkAt("items[1987]"), "name") == "i1988"; }));
    EXPECT_EQ(Selected(), std::vector<std::string>{"items[1987]"});
    Key(WXK_UP, wxMOD_ALT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Selected() == std::vector<std::string>{"items[1986]"}; }));
    EXPECT_EQ(kvx_EditChunkStr(ChunkAt("items[1986]"), "name"), "i1988");
}
