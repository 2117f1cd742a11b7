// The form's rows end to end: an edit made in several selected chunks at once, the marks of
// stored and mixed values, the filter box, and the row commands (reset, copy and paste of a
// value) from the label's context menu, Shift+F10 and the Field menu; then the saved file read
// back.
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "edit_chunkpath.h"
#include "edit_chunkview.h"
#include "edit_core.h"
#include "edit_test_app.h"
#include "edit_tree.h"

namespace {

// Drives the form with simulated mouse and keyboard input, then compares what it shows with the
// document in memory and, in two of the tests, with the file after saving. Each test starts the
// example document and selects chunks in the tree first, because the form's rows belong to the
// selection. Rows are reached two ways: labels by field name ("upgrade_of"), controls by the
// label's text ("Upgrade of"). Steps within a test build on each other, so their order matters.
class EditRows : public kvx_CEditAppFixture {
protected:
    kvx_CEditChunkView& View() { return *Frame().GetChunkView(); }
    wxWindow* Label(const char* pField) { return View().RowLabel(pField); }
    // Bold marks a value stored in the chunk. A field without a row counts as not bold.
    bool IsBold(const char* pField) {
        return Label(pField) && Label(pField)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
    }
    // Italic marks a field whose value differs among the selected chunks.
    bool IsItalic(const char* pField) {
        return Label(pField) && Label(pField)->GetFont().GetStyle() == wxFONTSTYLE_ITALIC;
    }
    // Gives -1 when the chunk does not store a price, so a wait can poll it across a reset. The
    // path itself must lead to a chunk.
    int Price(const char* pPath) {
        kvx_CUtilSnkField* pField = ChunkAt(pPath)->FindField("price");
        return pField ? pField->GetIntVal() : -1;
    }
    // Answers the next popup menu with Downs presses of the down key and Return, from inside the
    // menu's own loop.
    void AnswerMenu(int Downs) {
        // Call this before the input that opens the menu, since that input does not return until
        // the menu closes. A second call binds another handler to the same timer; the newest runs
        // first and does not skip the event, so only its count of presses is sent.
        m_Answer.Bind(wxEVT_TIMER, [this, Downs](wxTimerEvent&) {
            for (int Idx = 0; Idx < Downs; ++Idx)
                m_Sim.Char(WXK_DOWN);
            m_Sim.Char(WXK_RETURN);
        });
        // Fires once, with a delay that gives the menu time to open before the keys arrive.
        m_Answer.StartOnce(400);
    }
    void ClickWithCtrl(const char* pPath) {
        kvx_CEditTree* pTree = Frame().GetTree();
        wxRect Rect;
        // A failed assertion leaves only this helper, and it comes before Ctrl goes down, so the
        // key is not left held for later input.
        ASSERT_TRUE(pTree->GetBoundingRect(pTree->FindPath(pPath), Rect, true));
        m_Sim.KeyDown(WXK_CONTROL);
        ClickAt(pTree, Rect.GetPosition() + wxPoint(Rect.width / 2, Rect.height / 2));
        m_Sim.KeyUp(WXK_CONTROL);
        kvx_TestYield();
    }
    // A member, because the timer has to outlive AnswerMenu: a local one would stop on return,
    // before it fired.
    wxTimer m_Answer;
};

}  // namespace

// The prices start as 120 and 90, both become 77, and a single undo brings both back.
TEST_F(EditRows, AnEditReachesEverySelectedChunkAsOneStep) {
    StartExample();
    ASSERT_TRUE(ClickChunk("items[0]"));
    ClickWithCtrl("items[2]");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return View().GetSelection().size() == 2; }));
    EXPECT_EQ(View().GetSelectionNote(), "2 chunks selected: the form edits all of them");
    EXPECT_EQ(View().GetPath(), "items[0]") << "the form shows the first";
    // The prices differ, the rarities do not.
    EXPECT_TRUE(IsItalic("price"));
    EXPECT_NE(Label("price")->GetToolTipText().Find("2 different values among the 2 selected"),
              wxNOT_FOUND);
    EXPECT_FALSE(IsItalic("rarity"));

    const int Steps = Doc().GetUndo().GetPos();
    auto* pPrice = RowCtrlOf<wxTextCtrl>("Price");
    ASSERT_NE(pPrice, nullptr);
    Click(pPrice);
    // Selects the old text so that typing replaces it. The two digits may pass through 7 on the
    // way to 77, yet they must add only one undo step.
    Key('A', wxMOD_CONTROL);
    Type("77");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Price("items[0]") == 77 && Price("items[2]") == 77; }))
        << Price("items[0]") << " " << Price("items[2]");
    EXPECT_EQ(Doc().GetUndo().GetPos(), Steps + 1) << "typed in one control: one step";
    EXPECT_FALSE(IsItalic("price"));
    EXPECT_EQ(kvx_EditChunkStr(ChunkAt("items[2]"), "caption"), "Hunting Bow")
        << "only the edited field travels";

    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    // Parsed anew from the file, so the check does not depend on the document in memory.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pSaved = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
    ASSERT_NE(pSaved, nullptr);
    EXPECT_EQ(kvx_EditChunkAt(pSaved.Get(), "items[2]")->FindField("price")->GetIntVal(), 77);

    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Price("items[0]") == 120; }));
    EXPECT_EQ(Price("items[2]"), 90) << "undone in every chunk at once";
    EXPECT_EQ(View().GetSelection().size(), 2u) << "undo keeps the selection";
}

TEST_F(EditRows, ChunksOfAnotherKindInTheSelectionAreLeftAlone) {
    StartExample();
    ASSERT_TRUE(ClickChunk("items[0]"));
    ClickWithCtrl("items[1]");
    // Clicked last, yet it becomes the chunk the form shows, because document order decides and
    // not click order.
    ClickWithCtrl("categories[0]");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return View().GetSelection().size() == 3; }));
    EXPECT_EQ(View().GetPath(), "categories[0]") << "the first in document order";
    EXPECT_EQ(View().GetSelectionNote(),
              "3 chunks of other kinds selected: the form edits the first only");
    // The whole text of both items is kept, so a change to any of their fields would show, not
    // just one to the caption.
    const std::string Items = kvx_EditTestText(ChunkAt("items[0]")) + kvx_EditTestText(ChunkAt("items[1]"));
    auto* pCaption = RowCtrlOf<wxTextCtrl>("Caption");
    ASSERT_NE(pCaption, nullptr);
    Click(pCaption);
    Key('A', wxMOD_CONTROL);
    Type("Blades");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return kvx_EditChunkStr(ChunkAt("categories[0]"), "caption") == "Blades"; }));
    EXPECT_EQ(kvx_EditTestText(ChunkAt("items[0]")) + kvx_EditTestText(ChunkAt("items[1]")), Items);
}

TEST_F(EditRows, FilterShowsMatchingRowsAndEscapeClearsIt) {
    StartExample();
    ASSERT_TRUE(ClickChunk("items[1]"));
    Key('E', wxMOD_CONTROL);
    // Typed keys go to the focused window, so the filter must have the focus before the first case
    // types.
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Focus() == View().GetFilter(); }));
    struct SCase {
        const char* m_pText;
        std::vector<const char*> m_Shown, m_Hidden;
    };
    // The cases cover part of a label, a field name, and a label in another letter case.
    const SCase Cases[] = {
        {"pri", {"Price"}, {"Caption", "Rarity"}},
        {"upgrade_of", {"Upgrade of"}, {"Price"}},  // the field name, not the label
        {"CAPT", {"Caption"}, {"Price"}},
    };
    for (const SCase& Case : Cases) {
        // Replaces the text of the case before; otherwise the second case would filter by
        // "priupgrade_of".
        Key('A', wxMOD_CONTROL);
        Type(Case.m_pText);
        for (const char* pLabel : Case.m_Shown)
            EXPECT_TRUE(RowCtrl(pLabel) && RowCtrl(pLabel)->IsShown()) << Case.m_pText << ": " << pLabel;
        // A filtered row keeps its control and is only hidden, so the control must still be found.
        for (const char* pLabel : Case.m_Hidden)
            EXPECT_TRUE(RowCtrl(pLabel) && !RowCtrl(pLabel)->IsShown()) << Case.m_pText << ": " << pLabel;
    }
    const std::string Before = DocText();
    Key(WXK_ESCAPE);
    EXPECT_TRUE(View().GetFilter()->IsEmpty());
    for (const char* pLabel : {"Price", "Caption", "Rarity", "Upgrade of"})
        EXPECT_TRUE(RowCtrl(pLabel) && RowCtrl(pLabel)->IsShown()) << pLabel;
    EXPECT_EQ(DocText(), Before) << "hiding rows changes no value";
}

TEST_F(EditRows, ResetCopyAndPasteAValueFromTheRowMenus) {
    StartExample();
    m_pCore->GetEnv().SetShareSystemClip(true);
    ASSERT_TRUE(ClickChunk("items[0]"));
    EXPECT_TRUE(IsBold("price")) << "stored";
    EXPECT_FALSE(IsBold("upgrade_of")) << "shows a default";
    // A bold label gets the room its bold text takes: the label column is not cut short.
    for (const char* pField : {"price", "caption", "category"}) {
        wxWindow* pLabel = Label(pField);
        ASSERT_TRUE(pLabel && IsBold(pField)) << pField;
        // The extent is measured in the label's own font, which is bold here, so it is the width
        // the bold text needs.
        EXPECT_GE(pLabel->GetSize().x, pLabel->GetTextExtent(pLabel->GetLabel()).x) << pField;
    }

    // Right-click on the label: the first entry resets.
    AnswerMenu(1);
    // The left click brings the pointer onto the label, and the right click then opens the menu
    // there.
    Click(Label("price"));
    m_Sim.MouseClick(wxMOUSE_BTN_RIGHT);
    // Reset removes the field from the chunk instead of storing the default in it.
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !ChunkAt("items[0]")->FindField("price"); }));
    EXPECT_FALSE(IsBold("price"));
    EXPECT_EQ(Frame().GetMenuBar()->GetLabel(wxID_UNDO), "&Undo Reset Price\tCtrl+Z");

    // Copy the caption's value with the Field menu's key, paste it as text over the name with
    // Shift+F10 on its control.
    Click(RowCtrl("Caption"));
    Key('C', wxMOD_CONTROL | wxMOD_SHIFT);
    // The copied value is in the document's notation, quotes included.
    EXPECT_EQ(m_pCore->GetEnv().GetText(), "\"Iron Sword\"");
    Click(RowCtrl("Name"));
    // Three presses reach the entry that pastes.
    AnswerMenu(3);
    Key(WXK_F10, wxMOD_SHIFT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return kvx_EditChunkStr(ChunkAt("items[0]"), "name") == "Iron Sword"; }));
    // A value of another type is refused.
    m_pCore->GetEnv().PutText("[1 2]");
    Click(RowCtrl("Price"));
    Key('V', wxMOD_CONTROL | wxMOD_SHIFT);
    // The price has been absent since the reset, so finding none shows that the refused list left
    // nothing behind.
    EXPECT_EQ(ChunkAt("items[0]")->FindField("price"), nullptr);
    m_pCore->GetEnv().PutText("55");
    // The focus is still on the price control, so the same key now pastes a number, which is
    // stored and makes the label bold again.
    Key('V', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Price("items[0]") == 55; }));
    EXPECT_TRUE(IsBold("price"));

    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pSaved = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
    ASSERT_NE(pSaved, nullptr);
    kvx_CUtilSnkChunk* pItem = kvx_EditChunkAt(pSaved.Get(), "items[0]");
    EXPECT_EQ(pItem->FindField("price")->GetIntVal(), 55);
    EXPECT_EQ(kvx_EditChunkStr(pItem, "name"), "Iron Sword");
}
