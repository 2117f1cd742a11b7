// The form of the editor as a keyboard user meets it, on the bundled example.
#include <algorithm>

#include <gtk/gtk.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/tipwin.h>

#include "gui/util/gui_util_helpbutton.h"

#include "edit_test_app.h"
#include "edit_tree.h"
#include "harness_input.h"
#include "sys/sys_alloc.h"

namespace {

class EditForm : public kvx_CEditAppFixture {
protected:
    // The windows Tab should stop at, in the order the rows show them: below each row's control,
    // every window that takes the focus from the keyboard, in its own order.
    static std::string Describe(wxWindow* pWin) {
        if (!pWin)
            return "nothing";
        std::string Text = wxString(pWin->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
                           pWin->GetName().utf8_string() + "\"";
        return Text;
    }
    std::vector<wxWindow*> TabStops() {
        std::vector<wxWindow*> Stops;
        // A window is a stop when none of its children is.
        std::function<void(wxWindow*)> Collect = [&](wxWindow* pWin) {
            if (!pWin->IsShown() || !pWin->IsEnabled())
                return;
            const size_t Before = Stops.size();
            for (wxWindow* pChild : pWin->GetChildren())
                Collect(pChild);
            if (Stops.size() == Before && pWin->AcceptsFocusFromKeyboard())
                Stops.push_back(pWin);
        };
        for (const std::string& Label : RowLabels())
            if (wxWindow* pCtrl = RowCtrl(wxString::FromUTF8(Label)))
                Collect(pCtrl);
        return Stops;
    }
    // Starts on the form of the chunk at pSelect in a window too small for it; null (with a
    // failure) when the form does not scroll.
    wxScrolledWindow* StartSmall(const char* pSelect) {
        kvx_SEditOptions Options = ExampleOptions();
        Options.m_SelectPath = pSelect;
        Start(Options);
        wxScrolledWindow* pForm = FormPage();
        if (!pForm) {
            ADD_FAILURE() << "no form page";
            return nullptr;
        }
        Frame().SetSize(wxSize(760, 300));
        kvx_TestWaitFor([&] { return pForm->GetClientSize().y < 250; }, 2000);
        if (pForm->GetVirtualSize().y <= pForm->GetClientSize().y + 100) {
            ADD_FAILURE() << "the form must scroll";
            return nullptr;
        }
        return pForm;
    }
    static int ViewStartY(wxScrolledWindow* pForm) {
        int ViewX = 0, ViewY = 0;
        pForm->GetViewStart(&ViewX, &ViewY);
        return ViewY;
    }
    // The stop that holds the toolkit's focus: some native controls (a choice, the arrow of a
    // combo box) focus a widget of their own inside, which no window of ours stands for.
    wxWindow* FocusedStop(const std::vector<wxWindow*>& Stops) {
        GtkWidget* pFocus = gtk_window_get_focus(GTK_WINDOW(Frame().GetHandle()));
        for (wxWindow* pStop : Stops) {
            GtkWidget* pWidget = pStop->GetHandle();
            if (pFocus && (pFocus == pWidget || gtk_widget_is_ancestor(pFocus, pWidget)))
                return pStop;
        }
        return wxWindow::FindFocus();
    }
};

}  // namespace

// Checks that Tab walks an item's form from its first control to its last, stopping at every
// control in row order and skipping none. (A combo box holds a second stop inside, its arrow.)
TEST_F(EditForm, TabStopsAtEveryControlInRowOrder) {
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_SelectPath = "items[0]";
    Start(Options);
    const std::vector<wxWindow*> Stops = TabStops();
    ASSERT_GT(Stops.size(), 8u);
    Click(Stops.front());
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Stops.front(); }));
    std::vector<wxWindow*> Reached{Stops.front()};
    for (size_t Press = 0; Press < 3 * Stops.size() && Reached.back() != Stops.back(); ++Press) {
        wxWindow* pFrom = FocusedStop(Stops);
        Key(WXK_TAB);
        kvx_TestWaitFor([&] { return FocusedStop(Stops) != pFrom; }, 1000);
        wxWindow* pNow = FocusedStop(Stops);
        if (pNow && pNow != Reached.back())
            Reached.push_back(pNow);
    }
    auto Names = [&](const std::vector<wxWindow*>& Windows) {
        std::vector<std::string> Out;
        for (wxWindow* pWin : Windows)
            Out.push_back(Describe(pWin));
        return Out;
    };
    EXPECT_EQ(Names(Reached), Names(Stops));
}

// Checks the wheel over an item's form in a window too small for it: the form scrolls down and
// back, by rows, and the toolkit logs no warning or critical meanwhile.
TEST_F(EditForm, TheWheelScrollsTheFormWithoutToolkitWarnings) {
    wxScrolledWindow* pForm = StartSmall("items[0]");
    ASSERT_NE(pForm, nullptr);
    auto ViewStartY = [pForm] { return EditForm::ViewStartY(pForm); };
    kvx_CTestGLibLog Log;
    // Over the first row's label; the wheel over controls has a test of its own.
    wxWindow* pLabel = kvx_TestFind<wxStaticText>(pForm, 0);
    ASSERT_NE(pLabel, nullptr);
    m_Sim.MouseMove(pLabel->GetScreenRect().GetPosition() + wxPoint(3, 3));
    kvx_TestYield();
    for (int Notch = 0; Notch < 3; ++Notch) {
        const int Before = ViewStartY();
        kvx_TestTurnWheel(1);
        EXPECT_TRUE(kvx_TestWaitFor([&] { return ViewStartY() > Before; }, 2000)) << Notch;
    }
    EXPECT_GT(ViewStartY(), 30) << "three notches, about three rows";
    for (int Notch = 0; Notch < 3; ++Notch)
        kvx_TestTurnWheel(-1);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return ViewStartY() == 0; }, 2000));
    EXPECT_TRUE(Log.m_Lines.empty()) << Log.m_Lines.front();
}

// Checks the wheel over controls the keyboard is not in: a choice, a slider and a reference box
// would take it for a change of their value, and a person scrolling down the form would edit
// what passes under the pointer. The form scrolls instead, and the document stays as it was.
TEST_F(EditForm, TheWheelOverAControlScrollsTheFormAndEditsNothing) {
    wxScrolledWindow* pForm = StartSmall("items[1]");
    ASSERT_NE(pForm, nullptr);
    const int MaxY = pForm->GetVirtualSize().y - pForm->GetClientSize().y;
    struct {
        const char* m_pName;
        wxWindow* m_pOver;
    } const Cases[] = {
        {"a choice", RowCtrl("Rarity")},
        {"a slider", RowCtrlOf<wxSlider>("Weight")},
        {"a reference", RowCtrl("Upgrade of")},
    };
    Click(RowCtrl("Name"));
    const std::string Before = DocText();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        ASSERT_NE(Case.m_pOver, nullptr);
        // The control near the top of the view, with room below to scroll.
        pForm->Scroll(0, 0);
        kvx_TestYield();
        const int Top = pForm->ScreenToClient(Case.m_pOver->GetScreenPosition()).y;
        pForm->Scroll(0, std::max(0, std::min(Top - 5, MaxY - 60)));
        kvx_TestYield();
        m_Sim.MouseMove(Case.m_pOver->GetScreenRect().GetPosition() + wxPoint(5, 5));
        kvx_TestYield();
        const int Start = ViewStartY(pForm);
        kvx_TestTurnWheel(1);
        EXPECT_TRUE(kvx_TestWaitFor([&] { return ViewStartY(pForm) > Start; }, 2000));
        EXPECT_EQ(DocText(), Before) << "the wheel edits nothing";
    }
}

// Checks F1 in a control of an item's form: the row's help opens, the popup of its "?" button.
TEST_F(EditForm, F1OpensTheHelpOfTheFocusedRow) {
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_SelectPath = "items[0]";
    Start(Options);
    const std::vector<std::string> Labels = RowLabels();
    const auto Row = std::find(Labels.begin(), Labels.end(), "Caption") - Labels.begin();
    ASSERT_LT(size_t(Row), Labels.size());
    auto* pButton = kvx_TestFind<kvx_CGuiUtilHelpButton>(FormPage(), int(Row));
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(std::string(pButton->GetHelpText().GetView()), "What the player reads.");
    auto* pText = RowCtrlOf<wxTextCtrl>("Caption");
    ASSERT_NE(pText, nullptr);
    Click(pText);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == pText; }));
    auto Tip = [&]() -> wxTipWindow* {
        for (wxWindow* pChild : pButton->GetChildren())
            if (auto* pTip = dynamic_cast<wxTipWindow*>(pChild))
                return pTip;
        return nullptr;
    };
    ASSERT_EQ(Tip(), nullptr);
    Key(WXK_F1);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Tip() != nullptr; }, 2000));
    if (wxTipWindow* pTip = Tip())
        pTip->Close();
}

// Checks an exhausted heap while a chunk's form is built, at the first allocation of the selection
// and halfway through the allocations a selection makes: the user is told, the document keeps its
// edit, and the next selection builds the form.
TEST_F(EditForm, OutOfMemoryWhileBuildingAFormIsToldAndTheDocumentStays) {
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_SelectPath = "items[0]";
    Start(Options);
    kvx_TestSetMainLoopExceptionHandler(&kvx_EditOnMainLoopException);
    ChunkAt("items[0]")->FindField("price")->SetInt(77);
    Doc().NoteModifBegun();
    const std::string Before = DocText();
    kvx_CEditTree* pTree = Frame().GetTree();
    auto Selected = [&] { return std::string(pTree->PathOf(pTree->GetSelection()).GetView()); };
    auto Caption = [&] {
        auto* pText = RowCtrlOf<wxTextCtrl>("Caption");
        return pText ? pText->GetValue().utf8_string() : std::string("(no caption row)");
    };
    // A click on the chunk's node in the tree; the handler of the selection has run on return.
    auto SelectByClick = [&](const char* pPath) {
        wxTreeItemId Item = pTree->FindPath(pPath);
        ASSERT_TRUE(Item.IsOk()) << pPath;
        pTree->EnsureVisible(Item);
        wxRect Box;
        ASSERT_TRUE(pTree->GetBoundingRect(Item, Box, true));
        ClickAt(pTree, Box.GetPosition() + wxPoint(Box.GetWidth() / 2, Box.GetHeight() / 2));
        ASSERT_TRUE(kvx_TestWaitFor([&] { return Selected() == pPath; })) << pPath;
        kvx_TestYield();
    };
    const std::string FirstCaption = Caption();
    long long Start = kvx_SysTotalAllocCount();
    SelectByClick("items[1]");
    const long long SelectionAllocs = kvx_SysTotalAllocCount() - Start;
    const std::vector<std::string> Rows = RowLabels();
    const std::string SecondCaption = Caption();
    ASSERT_NE(FirstCaption, SecondCaption) << "the two chunks must differ for the check below";
    for (long long Skip : {0LL, SelectionAllocs / 2}) {
        SCOPED_TRACE(Skip);
        SelectByClick("items[0]");
        kvx_SysAllocFailAfter(Skip);
        wxTEST_DIALOG(SelectByClick("items[1]"),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the out of memory message"));
        kvx_SysAllocFailAfter(-1);
        EXPECT_EQ(DocText(), Before) << "the document and its edit stay";
        EXPECT_TRUE(Doc().IsDirty());
        SelectByClick("items[0]");
        EXPECT_EQ(Caption(), FirstCaption);
        SelectByClick("items[1]");
        EXPECT_EQ(RowLabels(), Rows) << "a later selection builds the form";
        EXPECT_EQ(Caption(), SecondCaption);
    }
    kvx_TestSetMainLoopExceptionHandler(nullptr);
}
