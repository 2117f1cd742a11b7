// Tests of the list commands' context menu and the standard accelerators: which ids and texts they
// offer, and what the caller gets back when the user picks an item or dismisses the menu.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_accel.h"
#include "gui/util/gui_util_cmd.h"
#include "gui/util/gui_util_ctxmenu.h"
#include "harness.h"

namespace {

// Builds the menu from its append functions, compares ids and labels, and then checks what Popup
// returns, both through a hook that answers in place of the user and through the real menu driven
// by simulated keys. The accelerators are checked the same two ways, first as table entries and
// then as key presses that arrive as command events. The popup hook is shared by all menus, so the
// fixture clears it after each test. The tests with real keys need the pointer and the keyboard
// focus in place before they send anything.
const int kListCmds[] = {kvx_GuiUtilCmdCtxMenu, kvx_GuiUtilCmdEdit,     kvx_GuiUtilCmdClipClear,
                         kvx_GuiUtilCmdCopy,    kvx_GuiUtilCmdCut,      kvx_GuiUtilCmdPaste,
                         kvx_GuiUtilCmdPasteAfter, kvx_GuiUtilCmdNew,   kvx_GuiUtilCmdNewAfter,
                         kvx_GuiUtilCmdDelete};

bool IsListCmd(int Id) { return std::find(std::begin(kListCmds), std::end(kListCmds), Id) != std::end(kListCmds); }

struct SItem {
    int m_Id;
    std::string m_Text;
    bool operator==(const SItem& Other) const { return m_Id == Other.m_Id && m_Text == Other.m_Text; }
};

// Lets the test framework print an item as id and text when two menus differ, instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& Out, const SItem& Item) {
    return Out << Item.m_Id << " \"" << Item.m_Text << "\"";
}

// The menu as the user sees it, separators as id 0 with text "-".
std::vector<SItem> ItemsOf(wxMenu& Menu) {
    std::vector<SItem> Items;
    for (wxMenuItem* pItem : Menu.GetMenuItems()) {
        // Separators are brought to one fixed form, so expected lists need not know the toolkit's
        // id for them. For the others GetItemLabelText drops mnemonics and the accelerator, which
        // leaves "Cut" without its keys.
        if (pItem->IsSeparator())
            Items.push_back({0, "-"});
        else
            Items.push_back({pItem->GetId(), std::string(pItem->GetItemLabelText().utf8_str())});
    }
    return Items;
}

// The order counts: the expected list has Edit first, then the clipboard commands, then the New
// items, with separators between the groups.
void AppendAll(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu) {
    kvx_CGuiUtilCtxMenu::AppendEdit(pEnv, Menu);
    kvx_CGuiUtilCtxMenu::AppendListBasic(pEnv, Menu);
    kvx_CGuiUtilCtxMenu::AppendListNew(pEnv, Menu);
}

// An environment with texts of its own, to see that the menu takes them from the environment.
class CGermanEnv : public kvx_CTestEnv {
public:
    kvx_CUtilStr EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) override {
        // Called for its effect alone: the base notes the call in m_Calls, and its text is
        // dropped. The key "menu_new" comes back as "de:menu_new".
        kvx_CTestEnv::EnvGetText(First, Key);
        return kvx_CUtilStr("de:") + Key;
    }
};

class GuiCtxMenu : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPanel = new wxPanel(kvx_TestFrame(), wxID_ANY, wxDefaultPosition, wxSize(300, 200));
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        // Gives the panel its real size now, and the yield lets the toolkit catch up, because
        // tests turn the panel's screen position into pointer positions.
        kvx_TestFrame()->Layout();
        kvx_TestYield();
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference, so one left in place would refer to
        // variables that no longer exist.
        kvx_CGuiUtilCtxMenu::SetPopupHook(nullptr);
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    wxPanel* m_pPanel = nullptr;
};

// Presses keys into whatever holds the keyboard once the toolkit is idle again, so that a real
// popup menu (a modal loop of its own) can be driven from outside it.
class CKeysLater : public wxTimer {
public:
    // Starts on construction. The delay gives the popup time to open; its modal loop still
    // delivers timer events, so the keys arrive while Popup blocks the test.
    explicit CKeysLater(std::vector<int> Keys) : m_Keys(std::move(Keys)) { StartOnce(300); }
    void Notify() override {
        wxUIActionSimulator Sim;
        for (int Key : m_Keys)
            Sim.Char(Key);
    }

private:
    std::vector<int> m_Keys;
};

}  // namespace

TEST_F(GuiCtxMenu, OffersTheListCommandsWithTheDefaultTexts) {
    kvx_CTestEnv Env;
    kvx_CGuiUtilCtxMenu Menu;
    AppendAll(&Env, Menu);
    const std::vector<SItem> Expected = {
        {kvx_GuiUtilCmdEdit, "Edit"},        {0, "-"},
        {kvx_GuiUtilCmdCut, "Cut"},          {kvx_GuiUtilCmdCopy, "Copy"},
        {kvx_GuiUtilCmdPaste, "Paste"},      {kvx_GuiUtilCmdPasteAfter, "Paste after"},
        {kvx_GuiUtilCmdDelete, "Delete"},    {0, "-"},
        {kvx_GuiUtilCmdClipClear, "Clear clipboard"}, {0, "-"},
        {kvx_GuiUtilCmdNew, "New"},          {kvx_GuiUtilCmdNewAfter, "New after"},
    };
    // One comparison covers ids, texts, order and separators, so an extra or missing item fails as
    // well.
    EXPECT_EQ(ItemsOf(Menu), Expected);
}

// Checks that each item shows the keys of its standard accelerator, and the item without one none.
TEST_F(GuiCtxMenu, ItemsShowTheirAccelerators) {
    kvx_CTestEnv Env;
    kvx_CGuiUtilCtxMenu Menu;
    AppendAll(&Env, Menu);
    // The empty string stands for an item without an accelerator.
    const std::pair<int, const char*> Expected[] = {
        {kvx_GuiUtilCmdEdit, "F2"},           {kvx_GuiUtilCmdCut, "Ctrl+X"},
        {kvx_GuiUtilCmdCopy, "Ctrl+C"},       {kvx_GuiUtilCmdPaste, "Ctrl+V"},
        {kvx_GuiUtilCmdPasteAfter, "Ctrl+Shift+V"}, {kvx_GuiUtilCmdDelete, "Delete"},
        {kvx_GuiUtilCmdClipClear, ""},        {kvx_GuiUtilCmdNew, "Insert"},
        {kvx_GuiUtilCmdNewAfter, "Shift+Insert"},
    };
    for (const auto& [Cmd, pKeys] : Expected) {
        SCOPED_TRACE(Cmd);
        wxMenuItem* pItem = Menu.FindItem(Cmd);
        ASSERT_NE(pItem, nullptr);
        // The full label is text, tab, keys: "Cut\tCtrl+X" gives "Ctrl+X". Without a tab
        // AfterFirst returns an empty string, which is what the item for clearing the clipboard
        // expects.
        EXPECT_EQ(pItem->GetItemLabel().AfterFirst('\t'), pKeys);
        // The menu and the accelerator helper have to name the same keys, or the menu would
        // promise something else than the helper says.
        EXPECT_EQ(kvx_CGuiUtilAccel::StdAccelText(Cmd), pKeys);
    }
}

TEST_F(GuiCtxMenu, TakesItsTextsFromTheEnvironment) {
    CGermanEnv Env;
    kvx_CGuiUtilCtxMenu Menu;
    kvx_CGuiUtilCtxMenu::AppendListNew(&Env, Menu);
    EXPECT_EQ(ItemsOf(Menu), (std::vector<SItem>{{kvx_GuiUtilCmdNew, "de:menu_new"},
                                                 {kvx_GuiUtilCmdNewAfter, "de:menu_new_after"}}));
    // Each text is looked up once, in the order of the items.
    EXPECT_EQ(Env.m_Calls, (std::vector<std::string>{"EnvGetText:menu_new", "EnvGetText:menu_new_after"}));
}

// A separator belongs between groups, so the first group appended to an empty menu must not bring
// one.
TEST_F(GuiCtxMenu, EachGroupAloneHasNoSeparatorInFront) {
    kvx_CTestEnv Env;
    kvx_CGuiUtilCtxMenu Menu;
    kvx_CGuiUtilCtxMenu::AppendEdit(&Env, Menu);
    EXPECT_EQ(ItemsOf(Menu), (std::vector<SItem>{{kvx_GuiUtilCmdEdit, "Edit"}}));
}

TEST_F(GuiCtxMenu, PopupReturnsWhatTheHookPicks) {
    kvx_CTestEnv Env;
    kvx_CGuiUtilCtxMenu Menu;
    AppendAll(&Env, Menu);
    wxWindow* pSeenWindow = nullptr;
    wxPoint SeenPos;
    int SeenItems = 0;
    // The hook stands in for the user: it notes what it was given and returns an id as if that
    // item had been picked.
    kvx_CGuiUtilCtxMenu::SetPopupHook([&](kvx_CGuiUtilCtxMenu& Shown, wxWindow* pWindow, const wxPoint& Pos) {
        pSeenWindow = pWindow;
        SeenPos = Pos;
        SeenItems = int(Shown.GetMenuItemCount());
        return kvx_GuiUtilCmdPasteAfter;
    });
    EXPECT_EQ(Menu.Popup(m_pPanel, wxPoint(12, 34)), kvx_GuiUtilCmdPasteAfter);
    EXPECT_EQ(pSeenWindow, m_pPanel);
    EXPECT_EQ(SeenPos, wxPoint(12, 34));
    // The hook has to see the filled menu itself, with nothing added or removed on the way.
    EXPECT_EQ(SeenItems, int(Menu.GetMenuItemCount()));
}

TEST_F(GuiCtxMenu, DismissedPopupReturnsNoListCommand) {
    // A precondition of the whole contract: if the value for "nothing chosen" were also a command
    // id, callers could not tell a dismissal from a choice.
    EXPECT_FALSE(IsListCmd(kvx_GuiUtilCtxMenuNone));
    kvx_CGuiUtilCtxMenu Menu;
    // A null environment is accepted here; this test looks at the result, not at the texts.
    kvx_CGuiUtilCtxMenu::AppendEdit(nullptr, Menu);
    // Answers with wxID_NONE, the toolkit's value for a dismissed menu; the caller has to receive
    // kvx_GuiUtilCtxMenuNone for it.
    kvx_CGuiUtilCtxMenu::SetPopupHook([](kvx_CGuiUtilCtxMenu&, wxWindow*, const wxPoint&) { return int(wxID_NONE); });
    EXPECT_EQ(Menu.Popup(m_pPanel, wxPoint(0, 0)), kvx_GuiUtilCtxMenuNone);
}

// Checks the real menu end to end: Escape dismisses it, Down and Return pick the first item.
TEST_F(GuiCtxMenu, RealPopupAnswersThroughTheToolkit) {
    struct SCase {
        const char* m_pLabel;
        std::vector<int> m_Keys;
        int m_Expected;
    };
    const SCase Cases[] = {
        {"escape", {WXK_ESCAPE}, kvx_GuiUtilCtxMenuNone},
        {"first item", {WXK_DOWN, WXK_RETURN}, kvx_GuiUtilCmdEdit},
    };
    wxUIActionSimulator Sim;
    // Puts the pointer where the menu will open, instead of leaving it wherever an earlier test
    // moved it.
    Sim.MouseMove(m_pPanel->GetScreenRect().GetPosition() + wxPoint(20, 20));
    kvx_TestYield();
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_CTestEnv Env;
        kvx_CGuiUtilCtxMenu Menu;
        AppendAll(&Env, Menu);
        // Both timers have to run before Popup is called, because Popup returns only when the menu
        // has closed.
        CKeysLater Keys(Case.m_Keys);
        // Should the keys be lost, the watchdog's Escape ends the menu and the result differs.
        CKeysLater Watchdog({WXK_ESCAPE, WXK_ESCAPE});
        // Restarts the timer that its constructor had set to 300 ms, so that its keys come well
        // after the real ones. Both timers end with this pass of the loop, so no late Escape
        // reaches the next case.
        Watchdog.StartOnce(5000);
        EXPECT_EQ(Menu.Popup(m_pPanel, wxPoint(20, 20)), Case.m_Expected);
        kvx_TestYield();
    }
}

// Without a window Popup has to return before it asks the hook.
TEST_F(GuiCtxMenu, NullWindowShowsNothing) {
    kvx_CGuiUtilCtxMenu Menu;
    kvx_CGuiUtilCtxMenu::AppendEdit(nullptr, Menu);
    bool HookCalled = false;
    kvx_CGuiUtilCtxMenu::SetPopupHook([&](kvx_CGuiUtilCtxMenu&, wxWindow*, const wxPoint&) {
        HookCalled = true;
        return 9;
    });
    EXPECT_EQ(Menu.Popup(nullptr, wxPoint(0, 0)), kvx_GuiUtilCtxMenuNone);
    EXPECT_FALSE(HookCalled);
}

// Accelerators ------------------------------------------------------------------------------------

TEST(GuiAccel, AppendsTheStandardKeys) {
    struct SKey {
        int m_Flags;
        int m_KeyCode;
        int m_Cmd;
    };
    const SKey Expected[] = {
        {wxACCEL_NORMAL, WXK_F2, kvx_GuiUtilCmdEdit},
        {wxACCEL_CTRL, 'C', kvx_GuiUtilCmdCopy},
        {wxACCEL_CTRL, 'X', kvx_GuiUtilCmdCut},
        {wxACCEL_CTRL, 'V', kvx_GuiUtilCmdPaste},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'V', kvx_GuiUtilCmdPasteAfter},
        {wxACCEL_NORMAL, WXK_INSERT, kvx_GuiUtilCmdNew},
        {wxACCEL_SHIFT, WXK_INSERT, kvx_GuiUtilCmdNewAfter},
        {wxACCEL_NORMAL, WXK_DELETE, kvx_GuiUtilCmdDelete},
    };
    kvx_CUtilArray<wxAcceleratorEntry> Array;
    // An entry put in beforehand shows that AppendStdAccel appends and does not replace what the
    // caller collected.
    Array.InsertBack(wxAcceleratorEntry(wxACCEL_ALT, 'Q', 99));
    kvx_CGuiUtilAccel::AppendStdAccel(Array);
    // One entry from before and eight standard ones make 9. A wrong count stops the test, as the
    // loop below indexes by the expected list.
    ASSERT_EQ(Array.GetCnt(), 1 + int(std::size(Expected)));
    EXPECT_EQ(Array[0].GetCommand(), 99) << "what the array held stays in front";
    for (int Idx = 0; Idx < int(std::size(Expected)); ++Idx) {
        SCOPED_TRACE(Idx);
        // Shifted by one for the entry put in first: Expected[0], the F2 key, is Array[1].
        const wxAcceleratorEntry& Entry = Array[Idx + 1];
        EXPECT_EQ(Entry.GetFlags(), Expected[Idx].m_Flags);
        EXPECT_EQ(Entry.GetKeyCode(), Expected[Idx].m_KeyCode);
        EXPECT_EQ(Entry.GetCommand(), Expected[Idx].m_Cmd);
    }
}

// Checks that the keys, pressed for real on a window with the table, raise the command ids.
TEST_F(GuiCtxMenu, StandardKeysRaiseTheirCommands) {
    kvx_CUtilArray<wxAcceleratorEntry> Array;
    kvx_CGuiUtilAccel::AppendStdAccel(Array);
    // Asks for wxWANTS_CHARS so that the toolkit hands keys to this window instead of using some
    // of them for navigation.
    auto* pTarget = new wxWindow(m_pPanel, wxID_ANY, wxPoint(0, 0), wxSize(200, 100), wxWANTS_CHARS);
    pTarget->SetAcceleratorTable(wxAcceleratorTable(Array.GetCnt(), Array.GetData()));
    std::vector<int> Seen;
    // An accelerator arrives as a menu event with the command's id, although no menu is involved.
    pTarget->Bind(wxEVT_MENU, [&](wxCommandEvent& Event) { Seen.push_back(Event.GetId()); });
    wxUIActionSimulator Sim;
    Sim.MouseMove(pTarget->GetScreenRect().GetPosition() + wxPoint(10, 10));
    kvx_TestYield();
    pTarget->SetFocus();
    // Simulated keys go to whatever holds the focus, so the test stops here if the window did not
    // get it.
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == pTarget; }));
    struct SPress {
        int m_Key;
        int m_Modifiers;
    };
    // In the order of the commands expected below. Ctrl+V and Ctrl+Shift+V differ in Shift alone,
    // so mixing them up would show as a repeated Paste.
    const SPress Presses[] = {
        {WXK_F2, wxMOD_NONE},      {'C', wxMOD_CONTROL},   {'X', wxMOD_CONTROL},
        {'V', wxMOD_CONTROL},      {'V', wxMOD_CONTROL | wxMOD_SHIFT},
        {WXK_INSERT, wxMOD_NONE},  {WXK_INSERT, wxMOD_SHIFT}, {WXK_DELETE, wxMOD_NONE},
    };
    for (const SPress& Press : Presses) {
        Sim.Char(Press.m_Key, Press.m_Modifiers);
        // Handles each press before the next is sent, which keeps the commands in order.
        kvx_TestYield();
    }
    // Waits for at least eight events; a surplus ends the wait too and then fails the comparison
    // of the whole list.
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Seen.size() >= std::size(Presses); }, 2000));
    EXPECT_EQ(Seen, (std::vector<int>{kvx_GuiUtilCmdEdit, kvx_GuiUtilCmdCopy, kvx_GuiUtilCmdCut,
                                      kvx_GuiUtilCmdPaste, kvx_GuiUtilCmdPasteAfter, kvx_GuiUtilCmdNew,
                                      kvx_GuiUtilCmdNewAfter, kvx_GuiUtilCmdDelete}));
    // Destroyed while Seen still exists, since the event handler refers to it.
    pTarget->Destroy();
}
