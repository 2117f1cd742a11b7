// "prop_strarray": the string list. Reading with the hidden prefix and the placeholder, every list
// command with its index rules, the dialogs, the environment's clipboard, the context menu (through
// its popup hook), the standard accelerators, and the events of the list.
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "gui/interf/gui_interf_datastr.h"
#include "gui/util/gui_util_cmd.h"
#include "gui/util/gui_util_ctxmenu.h"
#include "test_prop_lists.h"
#include "sys/sys_alloc.h"

namespace {

using TStrs = std::vector<std::string>;

const std::string kAbc = "set = { names = [\"a\" \"b\" \"c\"] }";

// What the text dialogs showed.
struct STextDlgSeen {
    int m_Cnt = 0;
    std::string m_Preset;
    std::string m_Title;
};

// Answers the text dialog with Ret, after setting Answer as the text when it is given.
class ExpectText : public wxExpectModalBase<wxTextEntryDialog, ExpectText> {
public:
    ExpectText(STextDlgSeen* pSeen, int Ret, const char* pAnswer = nullptr)
        : m_pSeen(pSeen), m_Ret(Ret), m_pAnswer(pAnswer) {}

protected:
    int OnInvoked(wxTextEntryDialog* pDlg) const override {
        ++m_pSeen->m_Cnt;
        m_pSeen->m_Preset = pDlg->GetValue().utf8_string();
        m_pSeen->m_Title = pDlg->GetTitle().utf8_string();
        if (m_pAnswer)
            pDlg->SetValue(wxString::FromUTF8(m_pAnswer));
        return m_Ret;
    }

private:
    STextDlgSeen* m_pSeen;
    int m_Ret;
    const char* m_pAnswer;
};

class PropStrArray : public kvx_CTestPropFixture {
protected:
    void TearDown() override {
        kvx_CGuiUtilCtxMenu::SetPopupHook(nullptr);
        kvx_CTestPropFixture::TearDown();
    }

    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeProp("prop_strarray",
                        "help = \"Names\"\nlabel = \"Names\"\n"
                        "field_path = \"set/names\"\nnewstr = \"fresh\"\n" +
                            Extra);
    }
    // A list bound to kAbc whose selected and current row is Row; null when none is made.
    wxListCtrl* MakeAbcOnRow(int Row) {
        auto pProp = Make("");
        if (!pProp)
            return nullptr;
        wxListCtrl* pList = List();
        Bind(pProp.Get(), kAbc);
        Select(pList, {Row});
        pList->SetItemState(Row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        return pList;
    }
    // The list of the last property made.
    wxListCtrl* List() { return kvx_TestFind<wxListCtrl>(m_pPanel, int(m_Props.size()) - 1); }

    static TStrs Rows(wxListCtrl* pList) {
        TStrs Result;
        for (long Row = 0; Row < pList->GetItemCount(); ++Row)
            Result.push_back(pList->GetItemText(Row).utf8_string());
        return Result;
    }
    static void Select(wxListCtrl* pList, const std::vector<int>& Rows) {
        for (long Row = 0; Row < pList->GetItemCount(); ++Row)
            pList->SetItemState(Row, 0, wxLIST_STATE_SELECTED);
        for (int Row : Rows)
            pList->SetItemState(Row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The menu event that a menu item or an accelerator sends to the list.
    static void Cmd(wxListCtrl* pList, int Id) {
        wxCommandEvent Event(wxEVT_MENU, Id);
        Event.SetEventObject(pList);
        pList->HandleWindowEvent(Event);
    }
    // Runs Action answering at most one text dialog with Ret (0: none may open).
    STextDlgSeen RunWithDialog(const std::function<void()>& Action, int Ret,
                               const char* pAnswer = nullptr) {
        STextDlgSeen Seen;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(Action(), ExpectText(&Seen, Ret ? Ret : wxID_CANCEL, pAnswer).Optional());
        EXPECT_EQ(Seen.m_Cnt, Ret ? 1 : 0) << "text dialogs shown";
        return Seen;
    }

    // The environment's clipboard, read and set without being recorded.
    TStrs Clip() {
        kvx_CUtilArray<kvx_CUtilStr> Array;
        m_Env.kvx_CGuiUtilEnv::EnvClipGetStrArray(Array);
        TStrs Result;
        for (int Idx = 0; Idx < Array.GetCnt(); ++Idx)
            Result.emplace_back(Array[Idx].GetView());
        return Result;
    }
    void SetClip(const TStrs& Strs) {
        m_Env.kvx_CGuiUtilEnv::EnvClipClear();
        for (const std::string& Str : Strs) {
            kvx_CUtilPtr<kvx_CGuiInterfDataStr> pData(new kvx_CGuiInterfDataStr(kvx_CUtilStr(Str)));
            m_Env.kvx_CGuiUtilEnv::EnvClipAdd(pData.Get());
        }
    }
    // The environment's clipboard calls recorded so far.
    TStrs ClipCalls() const {
        TStrs Result;
        for (const std::string& Call : m_Env.m_Calls)
            if (Call.rfind("EnvClip", 0) == 0)
                Result.push_back(Call);
        return Result;
    }
};

const TStrs kNotified = {"Modif", "ModifDone"};

}  // namespace

// Checks the row: flags without vertical centring, the list's fixed size kept by the form's sizer,
// a virtual report list with several rows selectable, one column.
TEST_F(PropStrArray, LaysOutHelpLabelAndList) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    wxListCtrl* pList = List();
    ASSERT_NE(pList, nullptr);
    for (size_t Idx = 0; Idx < 3; ++Idx) {
        EXPECT_EQ(m_pSizer->GetItem(Idx)->GetFlag(), wxALL);
        EXPECT_EQ(m_pSizer->GetItem(Idx)->GetBorder(), 2);
    }
    EXPECT_EQ(m_pSizer->GetItem(size_t(2))->GetWindow(), pList);
    kvx_TestYield();
    Layout();
    EXPECT_EQ(pList->GetSize(), wxSize(150, 100));
    EXPECT_EQ(m_pSizer->GetItem(size_t(2))->GetMinSize(), wxSize(150, 100));
    EXPECT_TRUE(pList->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(pList->HasFlag(wxLC_VIRTUAL));
    EXPECT_TRUE(pList->HasFlag(wxLC_NO_HEADER));
    EXPECT_FALSE(pList->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_FALSE(pList->HasFlag(wxLC_EDIT_LABELS));
    EXPECT_EQ(pList->GetColumnCount(), 1);
    EXPECT_EQ(pList->GetColumnWidth(0), 145);
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks the reading rules: the placeholder for empty strings, the prefix hidden and strings
// without it shown whole, a single string as one row, no literal notation; binding notifies nobody.
TEST_F(PropStrArray, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        TStrs m_Rows;
    } const Cases[] = {
        {"placeholder", "emptystr = \"(empty)\"", "set = { names = [\"a\" \"\" \"b\"] }",
         {"a", "(empty)", "b"}},
        {"no placeholder", "", "set = { names = [\"\"] }", {""}},
        {"prefix hides; a string without it shows whole", "val_prefix = \"p_\"",
         "set = { names = [\"p_x\" \"y\" \"p_z\"] }", {"x", "y", "z"}},
        {"prefix alone is an empty row", "val_prefix = \"p_\" emptystr = \"-\"",
         "set = { names = [\"p_\"] }", {"-"}},
        {"single string", "", "set = { names = \"one\" }", {"one"}},
        {"missing field", "", "set = { }", {}},
        {"no literal notation", "", "set = { names = [\"a\\\\b\"] }", {"a\\b"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Rows(List()), Case.m_Rows);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that a stored string without the prefix is marked (grey, italic) and the others are not.
TEST_F(PropStrArray, MarksStringsWithoutThePrefix) {
    auto pProp = Make("val_prefix = \"p_\"");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "set = { names = [\"p_x\" \"y\" \"p_z\"] }");
    ASSERT_EQ(List()->GetItemCount(), 3);
    for (long Row : {0L, 2L}) {
        EXPECT_FALSE(List()->GetItemTextColour(Row).IsOk()) << Row;
        EXPECT_FALSE(List()->GetItemFont(Row).IsOk()) << "the list's own font, row " << Row;
    }
    EXPECT_EQ(List()->GetItemTextColour(1), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    EXPECT_EQ(List()->GetItemFont(1).GetStyle(), wxFONTSTYLE_ITALIC);
}

// Checks that rows carry no image and default attributes, and that a rebind replaces the rows.
TEST_F(PropStrArray, RowsHaveNoImageAndFollowRebinding) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), kAbc);
    wxListItem Item;
    Item.SetId(1);
    Item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
    ASSERT_TRUE(List()->GetItem(Item));
    EXPECT_EQ(Item.GetImage(), 0);
    EXPECT_EQ(Item.GetText(), "b");
    EXPECT_FALSE(List()->GetItemTextColour(1).IsOk());
    EXPECT_FALSE(List()->GetItemBackgroundColour(1).IsOk());
    Bind(pProp.Get(), "set = { names = [\"x\"] }");
    EXPECT_EQ(Rows(List()), (TStrs{"x"}));
    EXPECT_EQ(List()->GetItemCount(), 1);
    Bind(pProp.Get(), "");
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks every list command with its index rules, its dialog and the clipboard, one command each:
// what the document holds after it, whether the owner heard of it, and what the clipboard holds.
TEST_F(PropStrArray, CommandsWriteTheWholeArray) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        std::vector<int> m_Sel;
        int m_Cmd;
        int m_DlgRet;           // 0: no dialog may open
        const char* m_pAnswer;  // the text typed into the dialog; null keeps the preset
        const char* m_pPreset;  // what the dialog must start from
        std::string m_After;
        bool m_Notified;
        TStrs m_ClipAfter;
    } const Cases[] = {
        // Edit: the single selection only; a confirmed dialog always writes.
        {"edit", "", kAbc, {1}, 9, wxID_OK, "B", "b", "set = { names = [\"a\" \"B\" \"c\"] }", true,
         {"old"}},
        {"edit unchanged writes", "val_prefix = \"p_\"", "set = { names = [\"p_a\" \"y\"] }", {0},
         9, wxID_OK, nullptr, "a", "set = { names = [\"p_a\" \"y\"] }", true, {"old"}},
        {"edit a string without the prefix keeps it so", "val_prefix = \"p_\"",
         "set = { names = [\"p_a\" \"y\" \"p_c\"] }", {1}, 9, wxID_OK, "w", "y",
         "set = { names = [\"p_a\" \"w\" \"p_c\"] }", true, {"old"}},
        {"edit an empty string", "emptystr = \"(empty)\"", "set = { names = [\"\"] }", {0}, 9,
         wxID_OK, "e", "", "set = { names = [\"e\"] }", true, {"old"}},
        {"edit cancelled", "", kAbc, {1}, 9, wxID_CANCEL, "B", "b", kAbc, false, {"old"}},
        {"edit two selected", "", kAbc, {0, 2}, 9, 0, nullptr, "", kAbc, false, {"old"}},
        {"edit none selected", "", kAbc, {}, 9, 0, nullptr, "", kAbc, false, {"old"}},
        // New: before or after the single selection, preset with its text.
        {"new before", "", kAbc, {1}, 20, wxID_OK, "n", "b",
         "set = { names = [\"a\" \"n\" \"b\" \"c\"] }", true, {"old"}},
        {"new after", "", kAbc, {1}, 21, wxID_OK, "n", "b",
         "set = { names = [\"a\" \"b\" \"n\" \"c\"] }", true, {"old"}},
        {"new after the last", "", kAbc, {2}, 21, wxID_OK, nullptr, "c",
         "set = { names = [\"a\" \"b\" \"c\" \"c\"] }", true, {"old"}},
        {"new two selected", "", kAbc, {0, 2}, 20, 0, nullptr, "", kAbc, false, {"old"}},
        {"new after two selected at the top", "", kAbc, {0, 2}, 21, wxID_OK, nullptr, "fresh",
         "set = { names = [\"fresh\" \"a\" \"b\" \"c\"] }", true, {"old"}},
        {"new after none selected at the top", "", kAbc, {}, 21, wxID_OK, "n", "fresh",
         "set = { names = [\"n\" \"a\" \"b\" \"c\"] }", true, {"old"}},
        {"new in an empty list", "val_prefix = \"p_\"", "", {}, 20, wxID_OK, nullptr, "fresh",
         "set = { names = [\"p_fresh\"] }", true, {"old"}},
        {"new cancelled", "", kAbc, {1}, 20, wxID_CANCEL, "n", "b", kAbc, false, {"old"}},
        // Delete: every selected row; the array is written even when nothing was selected.
        {"delete two of five", "", "set = { names = [\"r0\" \"r1\" \"r2\" \"r3\" \"r4\"] }", {1, 3},
         22, 0, nullptr, "", "set = { names = [\"r0\" \"r2\" \"r4\"] }", true, {"old"}},
        {"delete all deletes the field", "", "set = { names = [\"a\" \"b\"] x = 1 }", {0, 1}, 22, 0,
         nullptr, "", "set = { x = 1 }", true, {"old"}},
        {"delete all with req", "req = 1", "set = { names = [\"a\" \"b\"] }", {0, 1}, 22, 0,
         nullptr, "", "set = { names = str[] }", true, {"old"}},
        {"delete nothing rewrites", "val_prefix = \"p_\"", "set = { names = [\"p_a\" \"y\"] }", {},
         22, 0, nullptr, "", "set = { names = [\"p_a\" \"y\"] }", true, {"old"}},
        {"delete keeps a string without the prefix in place", "val_prefix = \"p_\"",
         "set = { names = [\"p_x\" \"y\" \"p_z\"] }", {0}, 22, 0, nullptr, "",
         "set = { names = [\"y\" \"p_z\"] }", true, {"old"}},
        {"new keeps a string without the prefix in place", "val_prefix = \"p_\"",
         "set = { names = [\"p_x\" \"y\" \"p_z\"] }", {2}, 21, wxID_OK, "n", "z",
         "set = { names = [\"p_x\" \"y\" \"p_z\" \"p_n\"] }", true, {"old"}},
        // Copy and cut: the clipboard is cleared first, whatever is selected.
        {"copy", "", kAbc, {0, 2}, 12, 0, nullptr, "", kAbc, false, {"a", "c"}},
        {"copy nothing", "", kAbc, {}, 12, 0, nullptr, "", kAbc, false, {}},
        {"copy without the prefix", "val_prefix = \"p_\"", "set = { names = [\"p_a\"] }", {0}, 12,
         0, nullptr, "", "set = { names = [\"p_a\"] }", false, {"a"}},
        {"cut", "", kAbc, {0, 2}, 14, 0, nullptr, "", "set = { names = [\"b\"] }", true,
         {"a", "c"}},
        {"cut nothing", "", kAbc, {}, 14, 0, nullptr, "", kAbc, false, {}},
        // Paste: at or after the single selection, at the top of an empty list.
        {"paste", "", kAbc, {1}, 17, 0, nullptr, "",
         "set = { names = [\"a\" \"old\" \"b\" \"c\"] }", true, {"old"}},
        {"paste after", "", kAbc, {1}, 18, 0, nullptr, "",
         "set = { names = [\"a\" \"b\" \"old\" \"c\"] }", true, {"old"}},
        {"paste two selected", "", kAbc, {0, 2}, 17, 0, nullptr, "", kAbc, false, {"old"}},
        {"paste after two selected at the top", "", kAbc, {0, 2}, 18, 0, nullptr, "",
         "set = { names = [\"old\" \"a\" \"b\" \"c\"] }", true, {"old"}},
        {"paste into an empty list", "val_prefix = \"p_\"", "", {}, 17, 0, nullptr, "",
         "set = { names = [\"p_old\"] }", true, {"old"}},
        // Clear clipboard, and ids that are no list command.
        {"clear clipboard", "", kAbc, {1}, 11, 0, nullptr, "", kAbc, false, {}},
        {"no command", "", kAbc, {1}, 5, 0, nullptr, "", kAbc, false, {"old"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        Select(List(), Case.m_Sel);
        SetClip({"old"});
        STextDlgSeen Seen =
            RunWithDialog([&] { Cmd(List(), Case.m_Cmd); }, Case.m_DlgRet, Case.m_pAnswer);
        if (Case.m_DlgRet) {
            EXPECT_EQ(Seen.m_Preset, Case.m_pPreset);
        }
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        if (Case.m_Notified) {
            ASSERT_EQ(m_Owner.Ops(), kNotified);
            EXPECT_EQ(m_Owner.m_Calls[0].m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
            EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(Case.m_After))
                << "the document holds the array when the owner hears of it";
        } else {
            EXPECT_TRUE(m_Owner.m_Calls.empty());
        }
        EXPECT_EQ(Clip(), Case.m_ClipAfter);
        EXPECT_EQ(List()->GetItemCount(), long(Rows(List()).size()));
    }
}

// Checks the dialogs' texts, which come from the environment.
TEST_F(PropStrArray, DialogsUseTheEnvironmentsTexts) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), kAbc);
    Select(List(), {0});
    m_Env.m_Calls.clear();
    STextDlgSeen Seen = RunWithDialog([&] { Cmd(List(), kvx_GuiUtilCmdEdit); }, wxID_CANCEL);
    EXPECT_EQ(Seen.m_Title, "Edit entry");
    EXPECT_EQ(m_Env.m_Calls, (TStrs{"EnvGetText:dlg_edit_text", "EnvGetText:dlg_edit_title"}));
    m_Env.m_Calls.clear();
    Seen = RunWithDialog([&] { Cmd(List(), kvx_GuiUtilCmdNew); }, wxID_CANCEL);
    EXPECT_EQ(Seen.m_Title, "New entry");
    EXPECT_EQ(m_Env.m_Calls,
              (TStrs{"EnvGetText:dlg_newname_text", "EnvGetText:dlg_newname_title"}));
}

// Checks the calls that reach the environment's clipboard: cleared first, one string each in row
// order, the paste asking once; copy and clear notify nobody.
TEST_F(PropStrArray, UsesTheEnvironmentsClipboard) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "set = { names = [\"r0\" \"r1\" \"r2\" \"r3\"] }");
    Select(List(), {3, 1});
    m_Env.m_Calls.clear();
    Cmd(List(), kvx_GuiUtilCmdCopy);
    EXPECT_EQ(ClipCalls(), (TStrs{"EnvClipClear", "EnvClipAdd:r1", "EnvClipAdd:r3"}));
    m_Env.m_Calls.clear();
    Select(List(), {0});
    Cmd(List(), kvx_GuiUtilCmdPasteAfter);
    EXPECT_EQ(ClipCalls(), (TStrs{"EnvClipGetStrArray"}));
    EXPECT_EQ(Doc(), kvx_TestNorm("set = { names = [\"r0\" \"r1\" \"r3\" \"r1\" \"r2\" \"r3\"] }"));
    m_Env.m_Calls.clear();
    Cmd(List(), kvx_GuiUtilCmdClipClear);
    EXPECT_EQ(ClipCalls(), (TStrs{"EnvClipClear"}));
    m_Owner.Clear();
    Cmd(List(), kvx_GuiUtilCmdPaste);
    EXPECT_TRUE(m_Owner.m_Calls.empty()) << "an empty clipboard pastes nothing";
}

namespace {

// An environment whose clipboard keeps nothing, to show that the list does not keep the strings
// it hands over either.
class kvx_CTestForgetfulEnv : public kvx_CTestEnv {
public:
    void EnvClipAdd(kvx_CGuiInterfDataStr* pData) override {
        m_Added.emplace_back(pData->GetStr().GetView());
        m_RefCnts.push_back(pData->RefGetCnt());
    }
    TStrs m_Added;
    std::vector<int> m_RefCnts;
};

}  // namespace

// Checks that a copied string is held only across the call: an environment that keeps no
// reference leaves nothing allocated behind, and one that keeps it holds the only reference.
TEST_F(PropStrArray, CopiedStringsBelongToTheEnvironment) {
    kvx_CTestForgetfulEnv Env;
    auto pProp = kvx_TestMakePropWithEnv(&Env, &Env.m_Msgs, "prop_strarray",
                                         "help = \"\" label = \"\" field_path = \"names\"",
                                         m_pPanel, m_pSizer, nullptr);
    ASSERT_TRUE(pProp);
    m_Props.push_back(pProp);
    Layout();
    Bind(pProp.Get(), "names = [\"a\" \"b\"]");
    Select(List(), {0, 1});
    long long LiveBefore = kvx_SysLiveAllocCount();
    Cmd(List(), kvx_GuiUtilCmdCopy);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    EXPECT_EQ(Env.m_Added, (TStrs{"a", "b"}));
    EXPECT_EQ(Env.m_RefCnts, (std::vector<int>{1, 1})) << "held by the list during the call";

    Cmd(List(), kvx_GuiUtilCmdClipClear);
    auto pKept = Make("");
    ASSERT_TRUE(pKept);
    Bind(pKept.Get(), "set = { names = [\"k\"] }");
    Select(List(), {0});
    Cmd(List(), kvx_GuiUtilCmdCopy);
    EXPECT_EQ(Clip(), (TStrs{"k"}));
}

// Checks a property made without an environment: new, copy, cut, paste and clear do nothing,
// while edit still works with the host's own dialog texts.
TEST_F(PropStrArray, WorksWithoutAnEnvironment) {
    auto pProp =
        kvx_TestMakePropWithEnv(nullptr, &m_Env.m_Msgs, "prop_strarray",
                                "help = \"\" label = \"\" field_path = \"names\" newstr = \"n\"",
                                m_pPanel, m_pSizer, &m_Owner);
    ASSERT_TRUE(pProp);
    m_Props.push_back(pProp);
    Layout();
    Bind(pProp.Get(), "names = [\"a\" \"b\"]");
    SetClip({"old"});
    Select(List(), {0});
    for (int Id : {kvx_GuiUtilCmdNew, kvx_GuiUtilCmdNewAfter, kvx_GuiUtilCmdCopy, kvx_GuiUtilCmdCut,
                   kvx_GuiUtilCmdPaste, kvx_GuiUtilCmdPasteAfter, kvx_GuiUtilCmdClipClear}) {
        SCOPED_TRACE(Id);
        RunWithDialog([&] { Cmd(List(), Id); }, 0);
    }
    EXPECT_EQ(Doc(), kvx_TestNorm("names = [\"a\" \"b\"]"));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    EXPECT_EQ(Clip(), (TStrs{"old"}));
    STextDlgSeen Seen = RunWithDialog([&] { Cmd(List(), kvx_GuiUtilCmdEdit); }, wxID_OK, "A");
    EXPECT_EQ(Seen.m_Title, "Edit entry");
    EXPECT_EQ(Doc(), kvx_TestNorm("names = [\"A\" \"b\"]"));
    EXPECT_EQ(m_Owner.Ops(), kNotified);
}

// Checks the context menu: opened by a right click on a row or on the column at the event's
// point, with the edit, list and new commands, and the chosen command run; a dismissed menu does
// nothing.
TEST_F(PropStrArray, ContextMenuRunsTheChosenCommand) {
    struct {
        const char* m_pName;
        wxEventType m_Type;
        int m_Chosen;
        std::string m_After;
    } const Cases[] = {
        {"row click, delete", wxEVT_LIST_ITEM_RIGHT_CLICK, 22, "set = { names = [\"a\" \"c\"] }"},
        {"column click, cut", wxEVT_LIST_COL_RIGHT_CLICK, 14, "set = { names = [\"a\" \"c\"] }"},
        {"dismissed", wxEVT_LIST_ITEM_RIGHT_CLICK, kvx_GuiUtilCtxMenuNone, kAbc},
        {"the menu again", wxEVT_LIST_ITEM_RIGHT_CLICK, 1, kAbc},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make("");
        ASSERT_TRUE(pProp);
        wxListCtrl* pList = List();
        Bind(pProp.Get(), kAbc);
        Select(pList, {1});
        std::vector<int> Ids;
        wxPoint At;
        wxWindow* pShownIn = nullptr;
        int Popups = 0;
        kvx_CGuiUtilCtxMenu::SetPopupHook(
            [&](kvx_CGuiUtilCtxMenu& Menu, wxWindow* pWindow, const wxPoint& Pos) {
                ++Popups;
                Ids.clear();
                for (wxMenuItem* pItem : Menu.GetMenuItems())
                    if (!pItem->IsSeparator())
                        Ids.push_back(pItem->GetId());
                At = Pos;
                pShownIn = pWindow;
                return Case.m_Chosen;
            });
        wxListEvent Event(Case.m_Type, pList->GetId());
        Event.SetEventObject(pList);
        Event.m_pointDrag = wxPoint(7, 9);
        pList->HandleWindowEvent(Event);
        EXPECT_EQ(Popups, 1);
        EXPECT_EQ(Ids, (std::vector<int>{9, 14, 12, 17, 18, 22, 11, 20, 21}));
        EXPECT_EQ(At, wxPoint(7, 9));
        EXPECT_EQ(pShownIn, pList);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
    }
}

// Checks a right click as the user makes it: on an empty list it opens the new-row dialog at once,
// preset with "newstr"; on a row, and beside the rows, the context menu, once per click.
TEST_F(PropStrArray, RealRightClicks) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    wxListCtrl* pList = List();
    Bind(pProp.Get(), "");
    kvx_TestYield();
    int Popups = 0;
    kvx_CGuiUtilCtxMenu::SetPopupHook([&](kvx_CGuiUtilCtxMenu&, wxWindow*, const wxPoint&) {
        ++Popups;
        return kvx_GuiUtilCtxMenuNone;
    });
    wxUIActionSimulator Sim;
    STextDlgSeen Seen = RunWithDialog(
        [&] {
            Sim.MouseMove(pList->ClientToScreen(wxPoint(40, 40)));
            kvx_TestYield();
            Sim.MouseClick(wxMOUSE_BTN_RIGHT);
            kvx_TestWaitFor([&] { return !Doc().empty() && Doc() != kvx_TestNorm(""); }, 2000);
        },
        wxID_OK);
    EXPECT_EQ(Seen.m_Preset, "fresh");
    EXPECT_EQ(Doc(), kvx_TestNorm("set = { names = [\"fresh\"] }"));
    EXPECT_EQ(Popups, 0);

    kvx_TestYield();
    wxRect Row;
    ASSERT_TRUE(pList->GetItemRect(0, Row));
    RunWithDialog(
        [&] {
            Sim.MouseMove(pList->ClientToScreen(Row.GetPosition() + wxPoint(5, Row.height / 2)));
            kvx_TestYield();
            Sim.MouseClick(wxMOUSE_BTN_RIGHT);
            kvx_TestWaitFor([&] { return Popups == 1; }, 2000);
        },
        0);
    kvx_TestYield();
    EXPECT_EQ(Popups, 1);
    RunWithDialog(
        [&] {
            Sim.MouseMove(pList->ClientToScreen(wxPoint(40, 80)));
            kvx_TestYield();
            Sim.MouseClick(wxMOUSE_BTN_RIGHT);
            kvx_TestWaitFor([&] { return Popups == 2; }, 2000);
        },
        0);
    kvx_TestYield();
    EXPECT_EQ(Popups, 2);
}

// Checks the list's own events: a right-down on an empty list asks for the first row (a cancelled
// dialog changes nothing); on a row it is left to the toolkit, beside the rows it opens the context
// menu there; a column drag is vetoed.
TEST_F(PropStrArray, ListEvents) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    wxListCtrl* pList = List();
    Bind(pProp.Get(), "");
    wxPoint At(0, 0);
    auto RightDown = [&] {
        wxMouseEvent Event(wxEVT_RIGHT_DOWN);
        Event.SetEventObject(pList);
        Event.SetPosition(At);
        pList->HandleWindowEvent(Event);
    };
    RunWithDialog(RightDown, wxID_CANCEL);
    EXPECT_EQ(Doc(), kvx_TestNorm(""));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    RunWithDialog(RightDown, wxID_OK, "first");
    EXPECT_EQ(Doc(), kvx_TestNorm("set = { names = [\"first\"] }"));

    std::vector<wxPoint> Popups;
    kvx_CGuiUtilCtxMenu::SetPopupHook([&](kvx_CGuiUtilCtxMenu&, wxWindow*, const wxPoint& Pos) {
        Popups.push_back(Pos);
        return kvx_GuiUtilCtxMenuNone;
    });
    RunWithDialog(RightDown, 0);
    EXPECT_TRUE(Popups.empty()) << "a press on a row is the toolkit's";
    At = wxPoint(40, 90);
    RunWithDialog(RightDown, 0);
    EXPECT_EQ(Popups, (std::vector<wxPoint>{wxPoint(40, 90)}));

    wxListEvent Drag(wxEVT_LIST_COL_BEGIN_DRAG, pList->GetId());
    Drag.SetEventObject(pList);
    Drag.m_col = 0;
    pList->HandleWindowEvent(Drag);
    EXPECT_FALSE(Drag.IsAllowed());
}

// Checks the standard accelerators end to end: keys pressed in the focused list run their
// commands.
TEST_F(PropStrArray, StandardAccelerators) {
    struct {
        const char* m_pName;
        int m_Key;
        int m_Mods;
        int m_DlgRet;
        std::string m_After;
        TStrs m_ClipAfter;
    } const Cases[] = {
        {"Delete", WXK_DELETE, wxMOD_NONE, 0, "set = { names = [\"a\" \"c\"] }", {"old"}},
        {"Ctrl+C", 'c', wxMOD_CONTROL, 0, kAbc, {"b"}},
        {"Ctrl+X", 'x', wxMOD_CONTROL, 0, "set = { names = [\"a\" \"c\"] }", {"b"}},
        {"Ctrl+V", 'v', wxMOD_CONTROL, 0, "set = { names = [\"a\" \"old\" \"b\" \"c\"] }", {"old"}},
        {"Ctrl+Shift+V", 'v', wxMOD_CONTROL | wxMOD_SHIFT, 0,
         "set = { names = [\"a\" \"b\" \"old\" \"c\"] }", {"old"}},
        {"F2", WXK_F2, wxMOD_NONE, wxID_OK, "set = { names = [\"a\" \"typed\" \"c\"] }", {"old"}},
        {"Insert", WXK_INSERT, wxMOD_NONE, wxID_OK,
         "set = { names = [\"a\" \"typed\" \"b\" \"c\"] }", {"old"}},
        {"Shift+Insert", WXK_INSERT, wxMOD_SHIFT, wxID_OK,
         "set = { names = [\"a\" \"b\" \"typed\" \"c\"] }", {"old"}},
    };
    wxUIActionSimulator Sim;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make("");
        ASSERT_TRUE(pProp);
        wxListCtrl* pList = List();
        Bind(pProp.Get(), kAbc);
        SetClip({"old"});
        Select(pList, {1});
        kvx_TestYield();
        Sim.MouseMove(pList->ClientToScreen(wxPoint(60, 90)));
        pList->SetFocus();
        kvx_TestYield();
        const std::string Before = Doc();
        RunWithDialog(
            [&] {
                Sim.Char(Case.m_Key, Case.m_Mods);
                kvx_TestWaitFor([&] { return Doc() != Before || Clip() != TStrs{"old"}; }, 2000);
            },
            Case.m_DlgRet, "typed");
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        EXPECT_EQ(Clip(), Case.m_ClipAfter);
    }
}

// End to end: Shift+F10 and the Menu key open the context menu below the current row, and the
// menu's items show their keys.
TEST_F(PropStrArray, KeysOpenTheContextMenu) {
    wxListCtrl* pList = MakeAbcOnRow(1);
    ASSERT_NE(pList, nullptr);
    std::vector<wxPoint> Popups;
    wxString CopyLabel;
    kvx_CGuiUtilCtxMenu::SetPopupHook([&](kvx_CGuiUtilCtxMenu& Menu, wxWindow*, const wxPoint& Pos) {
        Popups.push_back(Pos);
        if (wxMenuItem* pCopy = Menu.FindItem(kvx_GuiUtilCmdCopy))
            CopyLabel = pCopy->GetItemLabel();
        return kvx_GuiUtilCtxMenuNone;
    });
    ASSERT_TRUE(kvx_TestFocus(pList));
    wxRect Row;
    ASSERT_TRUE(pList->GetItemRect(1, Row));
    wxUIActionSimulator Sim;
    struct {
        const char* m_pName;
        int m_Key;
        int m_Mods;
    } const Keys[] = {{"Shift+F10", WXK_F10, wxMOD_SHIFT}, {"Menu", WXK_MENU, wxMOD_NONE}};
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.m_pName);
        const std::size_t Before = Popups.size();
        Sim.Char(Key.m_Key, Key.m_Mods);
        ASSERT_TRUE(kvx_TestWaitFor([&] { return Popups.size() > Before; }, 2000));
        kvx_TestYield();
        EXPECT_EQ(Popups.size(), Before + 1) << "one menu per press";
        EXPECT_EQ(Popups.back(), wxPoint(Row.GetLeft(), Row.GetBottom()));
    }
    EXPECT_TRUE(CopyLabel.EndsWith("\tCtrl+C")) << CopyLabel;
    EXPECT_EQ(Doc(), kvx_TestNorm(kAbc));
}

// End to end: Return on the current row and a double click on a row open its edit dialog.
TEST_F(PropStrArray, ReturnAndDoubleClickEditARow) {
    wxListCtrl* pList = MakeAbcOnRow(1);
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(kvx_TestFocus(pList));
    wxUIActionSimulator Sim;
    STextDlgSeen Seen = RunWithDialog(
        [&] {
            Sim.Char(WXK_RETURN);
            kvx_TestWaitFor([&] { return Doc() != kvx_TestNorm(kAbc); }, 2000);
        },
        wxID_OK, "B");
    EXPECT_EQ(Seen.m_Preset, "b");
    EXPECT_EQ(Doc(), kvx_TestNorm("set = { names = [\"a\" \"B\" \"c\"] }"));

    wxRect Row;
    ASSERT_TRUE(pList->GetItemRect(2, Row));
    const std::string Before = Doc();
    Seen = RunWithDialog(
        [&] {
            Sim.MouseMove(pList->ClientToScreen(Row.GetPosition() + wxPoint(5, Row.height / 2)));
            kvx_TestYield();
            Sim.MouseDblClick();
            kvx_TestWaitFor([&] { return Doc() != Before; }, 2000);
        },
        wxID_OK, "C");
    EXPECT_EQ(Seen.m_Preset, "c");
    EXPECT_EQ(Doc(), kvx_TestNorm("set = { names = [\"a\" \"B\" \"C\"] }"));
}
