// Undo in the steps a person thinks in, on the real editor: typing in one field is one step until
// the keyboard leaves it, a slider drag is one step, a colour chosen is one step; the Edit menu
// names each step after its row; the form stays where it was scrolled.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "edit_test_app.h"
#include "gui/util/gui_util_snktextctrl.h"

namespace {

class EditUndoSteps : public kvx_CEditAppFixture {
protected:
    void StartOnFirstItem() {
        StartExample();
        ASSERT_TRUE(ClickChunk("items[0]"));
    }
    // The Edit menu's item as the user reads it ("Undo Price").
    wxString MenuText(int Id) {
        return wxMenuItem::GetLabelText(Frame().GetMenuBar()->FindItem(Id)->GetItemLabel());
    }
    int Steps() { return Doc().GetUndo().GetPos(); }
    int FieldInt(const char* pName) {
        kvx_CUtilSnkField* pField = ChunkAt("items[0]")->FindField(pName);
        return pField ? pField->GetIntVal() : -999;
    }
    // Clicks into the row's text and types Text over what it shows.
    void TypeOver(const wxString& Label, const wxString& Text) {
        auto* pText = RowCtrlOf<wxTextCtrl>(Label);
        ASSERT_NE(pText, nullptr) << Label;
        Click(pText);
        ASSERT_TRUE(kvx_TestWaitFor([&] { return Focus() == pText; })) << Label;
        Key('A', wxMOD_CONTROL);
        Type(Text);
    }
};

}  // namespace

// Checks that the keystrokes typed into one field make one step, that another field or the
// keyboard leaving the field starts the next one, and that the menu names each step.
TEST_F(EditUndoSteps, TypingInOneFieldIsOneStep) {
    StartOnFirstItem();
    int Before = Steps();
    TypeOver("Price", "345");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 345; }));
    EXPECT_EQ(Steps(), Before + 1) << "three keystrokes, one step";
    EXPECT_EQ(MenuText(wxID_UNDO), "Undo Price");

    TypeOver("Caption", "Rusty");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Steps() == Before + 2; }));
    EXPECT_EQ(MenuText(wxID_UNDO), "Undo Caption");

    // Back into the price: the keyboard left it, so this is a step of its own.
    TypeOver("Price", "7");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 7; }));
    EXPECT_EQ(Steps(), Before + 3);

    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 345; }));
    EXPECT_EQ(MenuText(wxID_REDO), "Redo Price");
    EXPECT_EQ(MenuText(wxID_UNDO), "Undo Caption");
    Key('Z', wxMOD_CONTROL);
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 120; }))
        << "one undo takes all three keystrokes back; price is " << FieldInt("price");
    EXPECT_EQ(RowCtrlOf<wxTextCtrl>("Caption")->GetValue(), "Iron Sword");
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_EQ(MenuText(wxID_UNDO), "Undo");
}

// Checks that typing into a reference box is one step while its list of matching names comes up
// under it, also where no window manager holds the input focus and the toolkit takes the list's
// grab for the box losing the keyboard and getting it back.
TEST_F(EditUndoSteps, TypingAReferenceWithItsCompletionIsOneStep) {
    StartOnFirstItem();
    const int Before = Steps();
    auto* pCategory = RowCtrlOf<wxComboBox>("Category");
    ASSERT_NE(pCategory, nullptr);
    Click(pCategory);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Focus() == pCategory; }));
    Key('A', wxMOD_CONTROL);
    Type("ar");
    // The list of matches comes up after a pause; typing goes on once it did.
    kvx_TestWaitFor([] { return false; }, 500);
    Type("mour");
    ASSERT_TRUE(kvx_TestWaitFor(
        [&] { return kvx_EditChunkStr(ChunkAt("items[0]"), "category") == "armour"; }));
    EXPECT_EQ(Steps(), Before + 1) << "six keystrokes, one step";
    // While the list of matches is open the keys go to it; Escape closes it.
    Key(WXK_ESCAPE);
    Key('Z', wxMOD_CONTROL);
    EXPECT_TRUE(kvx_TestWaitFor(
        [&] { return kvx_EditChunkStr(ChunkAt("items[0]"), "category") == "weapons"; }))
        << "one undo takes all six keystrokes back";
}

// Checks that typing a field back to what it held takes the step away, so the document reads as
// unchanged again.
TEST_F(EditUndoSteps, TypingBackLeavesNoStep) {
    StartOnFirstItem();
    int Before = Steps();
    TypeOver("Price", "1");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 1; }));
    EXPECT_TRUE(Doc().IsDirty());
    Key(WXK_BACK);
    Type("120");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 120; }));
    EXPECT_EQ(Steps(), Before);
    EXPECT_FALSE(Doc().IsDirty());
    EXPECT_EQ(Frame().GetTitle(), "catalogue.kvx - korvex_edit");
}

// Checks, for each gesture, that it makes one step named after its row.
TEST_F(EditUndoSteps, EachGestureIsOneNamedStep) {
    StartOnFirstItem();
    struct {
        const char* m_pName;
        std::function<void()> m_Gesture;
        const char* m_pMenu;
    } const Cases[] = {
        {"a slider dragged",
         [&] {
             auto* pSlider = RowCtrlOf<wxSlider>("Weight");
             ASSERT_NE(pSlider, nullptr);
             pSlider->SetFocus();
             kvx_TestYield();
             // The thumb goes through several places and is let go at the last.
             for (int Pos : {10, 20, 30, 40}) {
                 pSlider->SetValue(Pos);
                 wxScrollEvent Event(wxEVT_SCROLL_THUMBTRACK, pSlider->GetId(), Pos);
                 Event.SetEventObject(pSlider);
                 pSlider->HandleWindowEvent(Event);
             }
             wxScrollEvent Release(wxEVT_SCROLL_THUMBRELEASE, pSlider->GetId(), 40);
             Release.SetEventObject(pSlider);
             pSlider->HandleWindowEvent(Release);
             wxMouseEvent Up(wxEVT_LEFT_UP);
             Up.SetEventObject(pSlider);
             pSlider->HandleWindowEvent(Up);
         },
         "Undo Weight"},
        {"a vector element typed", [&] { TypeOver("Grip y", "0.5"); }, "Undo Grip y"},
        {"a box ticked", [&] { Click(RowCtrlOf<wxCheckBox>("Stackable")); }, "Undo Stackable"},
        {"a resource copied to two more fields", [&] { TypeOver("Icon", "icons/x.png"); },
         "Undo Icon"},
        {"the text page stored",
         [&] {
             ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
             Frame().GetChunkView()->GetTextPage()->AppendText("\nlevel = 3\n");
             ASSERT_TRUE(Frame().GetChunkView()->SelectPage(0));
         },
         "Undo Text Edit"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        std::string Before = DocText();
        int StepsBefore = Steps();
        Case.m_Gesture();
        ASSERT_TRUE(kvx_TestWaitFor([&] { return DocText() != Before; }));
        kvx_TestYield();
        EXPECT_EQ(Steps(), StepsBefore + 1);
        EXPECT_EQ(MenuText(wxID_UNDO), Case.m_pMenu);
        ASSERT_TRUE(Frame().DoUndo());
        EXPECT_EQ(DocText(), Before) << "one undo takes the whole gesture back";
        EXPECT_EQ(MenuText(wxID_REDO), wxString(Case.m_pMenu).Mid(5).Prepend("Redo "));
    }
}

// Checks that undo and redo of a row already in view leave the form scrolled where it was.
TEST_F(EditUndoSteps, FormStaysScrolledAcrossUndo) {
    StartOnFirstItem();
    Frame().SetSize(wxSize(1000, 560));
    kvx_TestYield();
    wxScrolledWindow* pForm = FormPage();
    ASSERT_NE(pForm, nullptr);
    auto* pPrice = RowCtrlOf<wxTextCtrl>("Price");
    int Unit = 0, UnitY = 0;
    pForm->GetScrollPixelsPerUnit(&Unit, &UnitY);
    // Scrolled down so that the price row is near the top of the visible part.
    pForm->Scroll(0, (pPrice->GetPosition().y + pForm->GetViewStart().y * UnitY - 20) /
                         std::max(UnitY, 1));
    kvx_TestYield();
    wxPoint Start = pForm->GetViewStart();
    ASSERT_GT(Start.y, 0) << "the form is taller than its window";
    TypeOver("Price", "99");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 99; }));
    EXPECT_EQ(pForm->GetViewStart(), Start);
    ASSERT_TRUE(Frame().DoUndo());
    kvx_TestYield();
    EXPECT_EQ(pForm->GetViewStart(), Start) << "after undo";
    ASSERT_TRUE(Frame().DoRedo());
    kvx_TestYield();
    EXPECT_EQ(pForm->GetViewStart(), Start) << "after redo";
}

// Checks that a save, an undo and a new edit leave the document changed: the saved state is on
// the branch the edit dropped, so closing must ask.
TEST_F(EditUndoSteps, EditAfterSaveAndUndoIsUnsaved) {
    StartOnFirstItem();
    TypeOver("Price", "5");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 5; }));
    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return FieldInt("price") == 120; }));
    EXPECT_TRUE(Doc().IsDirty()) << "the file holds 5";
    TypeOver("Caption", "Blunt");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Steps() == 1 && Doc().IsDirty(); }))
        << "one step again, as many as when saved, but not the saved one";
    EXPECT_EQ(Frame().GetTitle(), "*catalogue.kvx - korvex_edit");
    kvx_CTestModalWatchdog Watchdog;
    wxTEST_DIALOG(Frame().Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_TRUE(m_pFrame) << "closing asked, and the answer kept the window";
}

// Checks that two neighbouring fields that swap places on the text page come back in their order
// on undo, and swap again on redo.
TEST_F(EditUndoSteps, NeighboursSwappedOnTheTextPageUndo) {
    StartOnFirstItem();
    std::string Before = DocText();
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
    kvx_CGuiUtilSnkTextCtrl* pText = Frame().GetChunkView()->GetTextPage();
    wxString Text = pText->GetValue();
    int NameAt = Text.Find("name = "), CaptionAt = Text.Find("caption = ");
    ASSERT_TRUE(NameAt >= 0 && CaptionAt > NameAt);
    wxString NameLine = Text.Mid(NameAt, Text.find('\n', NameAt) - NameAt + 1);
    wxString CaptionLine = Text.Mid(CaptionAt, Text.find('\n', CaptionAt) - CaptionAt + 1);
    kvx_CUtilSnkChunk* pItem = ChunkAt("items[0]");
    ASSERT_EQ(pItem->FindFieldIdx("name") + 1, pItem->FindFieldIdx("caption")) << "neighbours";
    Text.Replace(NameLine, "\x01");
    Text.Replace(CaptionLine, NameLine);
    Text.Replace("\x01", CaptionLine);
    pText->SetValue(Text);
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(0));
    int Name = pItem->FindFieldIdx("name"), Caption = pItem->FindFieldIdx("caption");
    ASSERT_EQ(Caption + 1, Name) << "swapped";
    std::string Swapped = DocText();
    ASSERT_TRUE(Frame().DoUndo());
    EXPECT_EQ(DocText(), Before);
    EXPECT_EQ(pItem->FindFieldIdx("name") + 1, pItem->FindFieldIdx("caption"));
    ASSERT_TRUE(Frame().DoRedo());
    EXPECT_EQ(DocText(), Swapped);
}

// Checks a typed reference against what the list offers: a category that is defined, one that is
// not, and an item where the kinds file allows only categories; the document keeps what was typed,
// and the message list comes to list the reference to nothing, and drops it once it is mended.
TEST_F(EditUndoSteps, ReferenceToNothingIsMarked) {
    StartOnFirstItem();
    auto* pCategory = RowCtrlOf<wxComboBox>("Category");
    ASSERT_NE(pCategory, nullptr);
    EXPECT_TRUE(pCategory->GetToolTipText().empty()) << "weapons is a category";
    struct {
        const char* m_pTyped;
        bool m_Marked;
    } const Cases[] = {{"armour", false}, {"armor", true}, {"iron_sword", true}, {"", false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pTyped);
        Click(pCategory);
        Key('A', wxMOD_CONTROL);
        if (*Case.m_pTyped)
            Type(Case.m_pTyped);
        else
            Key(WXK_DELETE);
        ASSERT_TRUE(kvx_TestWaitFor(
            [&] { return kvx_EditChunkStr(ChunkAt("items[0]"), "category") == Case.m_pTyped ||
                         (!*Case.m_pTyped && !ChunkAt("items[0]")->FindField("category")); }));
        EXPECT_EQ(!pCategory->GetToolTipText().empty(), Case.m_Marked);
        EXPECT_TRUE(kvx_TestWaitFor(
            [&] { return MsgCnt("edit/check.ref") == (Case.m_Marked ? 1 : 0); }, 3000))
            << MsgCnt("edit/check.ref");
        EXPECT_EQ(HasMsgAt("edit/check.ref", "catalogue.kvx"), Case.m_Marked)
            << "listed with its place";
    }
}

// Checks that the screenshot's status bar names the document without the folder it lies in on
// the machine that made it.
TEST_F(EditUndoSteps, ScreenshotShowsNoFolderOfTheMachine) {
    StartExample();
    ASSERT_TRUE(Frame().GetStatusBar()->GetStatusText(0).Contains(m_Dir.Path()))
        << "the status bar names the opened file with its folder";
    bool Done = false, Ok = false;
    Frame().ScheduleScreenshot(m_Dir.File("shot.png"), [&](bool Written) {
        Done = true;
        Ok = Written;
    });
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Done; }));
    EXPECT_TRUE(Ok);
    for (int Field = 0; Field < Frame().GetStatusBar()->GetFieldsCount(); ++Field)
        EXPECT_FALSE(Frame().GetStatusBar()->GetStatusText(Field).Contains(m_Dir.Path()))
            << Frame().GetStatusBar()->GetStatusText(Field);
    EXPECT_TRUE(Frame().GetStatusBar()->GetStatusText(0).Contains("catalogue.kvx"));
}

// Checks that a row whose field lies in an element of a large chunk array is undone like any
// other: the history's image shares such arrays with the document, and the element the row edits
// is watched on its own.
TEST_F(EditUndoSteps, ARowInAnElementOfALargeArrayIsUndone) {
    m_Dir.Write("shop.kinds",
                "ilks = [ { name = \"shop\" ident = \"prop_multi\" param = { child_array = [\n"
                "  { ident = \"prop_int\" param = { help = \"\" label = \"Last size\"\n"
                "                                   field_path = \"boxes[299]/size\" } } ] } } ]\n");
    std::string Text = "ilk = \"shop\"\nboxes = [\n";
    for (int Idx = 0; Idx < 300; ++Idx)
        Text += "  { size = " + std::to_string(Idx) + " }\n";
    StartOn("shop.kvx", Text + "]\n", "shop.kinds");
    auto LastSize = [&] { return ChunkAt("boxes[299]")->FindField("size")->GetIntVal(); };
    TypeOver("Last size", "7");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return LastSize() == 7; }));
    EXPECT_EQ(MenuText(wxID_UNDO), "Undo Last size");
    Key('Z', wxMOD_CONTROL);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return LastSize() == 299; })) << LastSize();
}
