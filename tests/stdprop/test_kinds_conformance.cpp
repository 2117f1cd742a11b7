// The contract every kind keeps, checked once for all of them from one table. Every kind: binding
// and re-binding write nothing and tell nobody, the kind object outlives its windows, and
// PropCreate makes the row once. Every kind that edits a field (its own control, or a child's as
// "prop_copy" and "prop_multi" hold): an edit writes the document and then tells the owner once,
// an edit back to the default deletes the field unless "req" keeps it, an edit makes a missing
// chunk, without an owner the edit still writes, and a jump focuses the control only for the
// field's own info. Every kind that edits an element ("val_idx"): the array grows to it, and the
// element keeps the default. Each kind's own tests keep what is particular to it.
#include <algorithm>
#include <functional>

#include <gtest/gtest-spi.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "gui/interf/gui_interf_datastr.h"
#include "gui/util/gui_util_cmd.h"
#include "test_prop_text.h"

namespace {

// The user's edits of one kind, made on its control (the third window of its row).
using TEdit = std::function<void(wxWindow* pCtl, kvx_CTestEnv& Env)>;

// Who names itself in the owner's notices of an edit.
enum class ETold {
    Self,   // the kind object
    Child,  // the child whose control was edited: a "prop_multi" attaches its children to its owner
};

struct SKindCase {
    const char* m_pName;
    const char* m_pIdent;
    std::string m_Desc;   // the whole description; an editing kind edits "x/f"
    std::string m_Doc;    // holds x/f, on line 2
    TEdit m_Edit;         // to a value other than the default; none for a kind that edits nothing
    std::string m_After;  // the document after m_Edit
    TEdit m_ToDefault;    // back to the default: the field goes
    // With "req": the document after m_ToDefault, the field kept at the default.
    std::string m_AtDefault{};
    // With "val_idx = 2", for the kinds that edit an element: the document with a one-element
    // array, after m_Edit (grown to three, the middle element zero) and after m_ToDefault (the
    // element keeps the default: "req" and the default play no part for elements).
    std::string m_ElemDoc{};
    std::string m_ElemAfter{};
    std::string m_ElemAtDefault{};
    ETold m_Told = ETold::Self;
    // False for a kind whose owner side hears a child, not a control of its own ("prop_copy").
    bool m_OwnsControl = true;
    // The document after m_Edit on an empty one, where that is not m_After (an edit that changes
    // what the control holds rather than setting a value).
    std::string m_MadeAfter{};
};

std::ostream& operator<<(std::ostream& Out, const SKindCase& Case) { return Out << Case.m_pName; }

wxTextCtrl* TextOf(wxWindow* pCtl) {
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pCtl))
        return pText;
    return kvx_TestFind<wxTextCtrl>(pCtl);
}

TEdit Typing(const char* pText) {
    return [pText](wxWindow* pCtl, kvx_CTestEnv&) { TextOf(pCtl)->SetValue(pText); };
}

TEdit Ticking(bool Ticked) {
    return [Ticked](wxWindow* pCtl, kvx_CTestEnv&) {
        kvx_TestClickCheckBox(dynamic_cast<wxCheckBox*>(pCtl), Ticked);
    };
}

TEdit Picking(int Idx) {
    return [Idx](wxWindow* pCtl, kvx_CTestEnv&) {
        auto* pChoice = dynamic_cast<wxChoice*>(pCtl);
        pChoice->SetSelection(Idx);
        kvx_TestSendCommand(pChoice, wxEVT_CHOICE, Idx, pChoice->GetString(unsigned(Idx)));
    };
}

TEdit TypingInCombo(const char* pText) {
    return [pText](wxWindow* pCtl, kvx_CTestEnv&) {
        dynamic_cast<wxComboBox*>(pCtl)->SetValue(pText);
    };
}

TEdit ChoosingColour(const wxColour& Colour) {
    return [Colour](wxWindow* pCtl, kvx_CTestEnv&) {
        wxWindow* pSwatch = pCtl->GetChildren().front();
        wxMouseEvent Event(wxEVT_LEFT_UP);
        Event.SetEventObject(pSwatch);
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(pSwatch->HandleWindowEvent(Event), wxExpectModal<wxColourDialog>(Colour));
    };
}

// A list command on the rows selected (Rows), as the menu or an accelerator sends it.
TEdit ListCommand(int Cmd, std::vector<long> Rows, std::string Clip = "") {
    return [=](wxWindow* pCtl, kvx_CTestEnv& Env) {
        auto* pList = dynamic_cast<wxListCtrl*>(pCtl);
        for (long Row : Rows)
            if (Row < pList->GetItemCount())
                pList->SetItemState(Row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Env.kvx_CGuiUtilEnv::EnvClipClear();
        if (!Clip.empty()) {
            kvx_CUtilPtr<kvx_CGuiInterfDataStr> pData(new kvx_CGuiInterfDataStr(kvx_CUtilStr(Clip)));
            Env.kvx_CGuiUtilEnv::EnvClipAdd(pData.Get());
        }
        wxCommandEvent Event(wxEVT_MENU, Cmd);
        Event.SetEventObject(pList);
        pList->HandleWindowEvent(Event);
    };
}

const char* const kRange = "min_value = 0.0 max_value = 1.0 subdiv = 10 ";

// The head of a row that edits "x/f", then the kind's own fields. A test puts fields of its own
// ("req", "val_idx") in place of the mark @.
std::string Row(const std::string& Own) {
    return "help = \"h\" label = \"L\" field_path = \"x/f\" @ " + Own;
}

const SKindCase kKinds[] = {
    {"bool", "prop_bool", Row(""), "x = {\n f = 0\n}", Ticking(true), "x = { f = 1 }",
     Ticking(false), "x = { f = 0 }", "x = {\n f = [5]\n}", "x = { f = [5 0 1] }",
     "x = { f = [5 0 0] }"},
    {"int", "prop_int", Row("default = 2"), "x = {\n f = 3\n}", Typing("7"), "x = { f = 7 }",
     Typing("2"), "x = { f = 2 }", "x = {\n f = [5]\n}", "x = { f = [5 0 7] }",
     "x = { f = [5 0 2] }"},
    {"float", "prop_float", Row(std::string(kRange) + "default = 0.5"), "x = {\n f = 0.75\n}",
     Typing("0.25"), "x = { f = 0.25 }", Typing("0.5"), "x = { f = 0.5 }",
     "x = {\n f = [1.5]\n}", "x = { f = [1.5 0.0 0.25] }", "x = { f = [1.5 0.0 0.5] }"},
    {"floatvec", "prop_floatvec",
     std::string("field_path = \"x/f\" @ ") + kRange +
         "label_array = [\"a\" \"b\"] help_array = [\"h\" \"i\"] default_array = [0.5 0.5]",
     "x = {\n f = [0.75 0.5]\n}", Typing("0.25"), "x = { f = [0.25 0.5] }", Typing("0.5"),
     "x = { f = [0.5 0.5] }"},
    {"str", "prop_str", Row("default = \"d\""), "x = {\n f = \"a\"\n}", Typing("b"),
     "x = { f = \"b\" }", Typing("d"), "x = { f = \"d\" }", "x = {\n f = [\"a\"]\n}",
     "x = { f = [\"a\" \"\" \"b\"] }", "x = { f = [\"a\" \"\" \"d\"] }"},
    {"statictext", "prop_statictext", "help = \"h\" label = \"L\" text = \"T\"",
     "x = {\n f = 0\n}", nullptr, "", nullptr},
    {"choice", "prop_choice", Row("default = \"p\" elem_array = [\"p\" \"q\" \"r\"]"),
     "x = {\n f = \"q\"\n}", Picking(2), "x = { f = \"r\" }", Picking(0), "x = { f = \"p\" }",
     "x = {\n f = [\"q\"]\n}", "x = { f = [\"q\" \"\" \"r\"] }",
     "x = { f = [\"q\" \"\" \"p\"] }"},
    {"color", "prop_color", Row("default = [0.0 0.0 1.0]"), "x = {\n f = [1.0 0.0 0.0]\n}",
     ChoosingColour(wxColour(0, 255, 0)), "x = { f = [0.0 1.0 0.0] }",
     ChoosingColour(wxColour(0, 0, 255)), "x = { f = [0.0 0.0 1.0] }"},
    {"ref", "prop_ref", Row("only_before = 0 default = \"d\""), "x = {\n f = \"lamp\"\n}",
     TypingInCombo("door"), "x = { f = \"door\" }", TypingInCombo("d"), "x = { f = \"d\" }"},
    {"strarray", "prop_strarray", Row(""), "x = {\n f = [\"a\"]\n}",
     ListCommand(kvx_GuiUtilCmdPasteAfter, {0}, "z"), "x = { f = [\"a\" \"z\"] }",
     ListCommand(kvx_GuiUtilCmdDelete, {0}), "x = { f = str[] }", "", "", "", ETold::Self, true,
     "x = { f = [\"z\"] }"},
    {"res", "prop_res", Row("bindir = 0 default = \"d\""), "x = {\n f = \"a.png\"\n}",
     Typing("b.png"), "x = { f = \"b.png\" }", Typing("d"), "x = { f = \"d\" }"},
    // The form's kind comes from the owner, which knows none here: the editor shows an empty form.
    {"chunk", "prop_chunk", "", "x = {\n f = 0\n}", nullptr, "", nullptr},
    {"multi", "prop_multi",
     "child_array = [ { ident = \"prop_int\" param = { " + Row("default = 2") + "} } ]",
     "x = {\n f = 3\n}", Typing("7"), "x = { f = 7 }", Typing("2"), "x = { f = 2 }",
     "x = {\n f = [5]\n}", "x = { f = [5 0 7] }", "x = { f = [5 0 2] }", ETold::Child},
    {"copy", "prop_copy",
     "from_field_path = \"x/f\" to_field_path_array = [\"x/g\"] child_ident = \"prop_int\" "
     "child_param = { " + Row("default = 2") + "}",
     "x = {\n f = 3\n}", Typing("7"), "x = { f = 7 g = 7 }", Typing("2"),
     "x = { f = 2 g = 2 }", "x = {\n f = [5]\n}", "x = { f = [5 0 7] g = [5 0 7] }",
     "x = { f = [5 0 2] g = [5 0 2] }", ETold::Self, false},
};

std::vector<SKindCase> KindsWhere(bool (*pTest)(const SKindCase&)) {
    std::vector<SKindCase> Kinds;
    for (const SKindCase& Case : kKinds)
        if (pTest(Case))
            Kinds.push_back(Case);
    return Kinds;
}

// A kind made from its case's description and laid out in the fixture's panel.
class KindFixture : public kvx_CTestPropFixture, public ::testing::WithParamInterface<SKindCase> {
protected:
    // The kind, with the fields Extra in the place its case marks.
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(bool AttachOwner = true, const std::string& Extra = "") {
        std::string Desc = GetParam().m_Desc;
        const std::size_t Mark = Desc.find('@');
        if (Mark != std::string::npos)
            Desc.replace(Mark, 1, Extra);
        return MakeProp(GetParam().m_pIdent, Desc, AttachOwner);
    }
    // The owner's notices, without the questions it was asked (reference lists, kinds).
    std::vector<std::string> Notices() const {
        std::vector<std::string> Ops;
        for (const std::string& Op : m_Owner.Ops())
            if (Op == "Modif" || Op == "ModifDone")
                Ops.push_back(Op);
        return Ops;
    }
};

class KindLife : public KindFixture {};

class KindRow : public KindFixture {
protected:
    // The control of the (first) row: the third window of the form's sizer.
    wxWindow* Ctl() const { return m_pSizer->GetItem(size_t(2))->GetWindow(); }
    // Takes the reference requests a "prop_ref" makes to check what it shows off the owner's
    // record, leaving the notices.
    void ForgetRefRequests() {
        auto& Calls = m_Owner.m_Calls;
        Calls.erase(std::remove_if(Calls.begin(), Calls.end(),
                                   [](const kvx_STestOwnCall& Call) {
                                       return Call.m_Op == "GetRefList";
                                   }),
                    Calls.end());
    }
    // Checks that the owner heard of one edit, from the dependant the case names, with the
    // document already at the case's m_After.
    void ExpectToldOnce(kvx_CGuiInterfProp* pProp) {
        ForgetRefRequests();
        if (GetParam().m_Told == ETold::Self) {
            ExpectOneNotice(pProp, GetParam().m_After);
            return;
        }
        ASSERT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
        kvx_CGuiInterfDep* pSelf = pProp;
        EXPECT_NE(m_Owner.m_Calls[0].m_pDep, pSelf) << "the child tells, not the composite";
        EXPECT_EQ(m_Owner.m_Calls[1].m_pDep, m_Owner.m_Calls[0].m_pDep);
        EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(GetParam().m_After));
    }
};

// The kinds that edit an element of an array ("val_idx").
class KindElem : public KindRow {};

// The property that a second PropCreate must not touch; a test body's locals cannot reach the
// statement of EXPECT_NONFATAL_FAILURE.
kvx_CGuiInterfProp* g_pTwice = nullptr;
wxWindow* g_pTwiceParent = nullptr;
wxSizer* g_pTwiceSizer = nullptr;

}  // namespace

// Checks that binding, re-binding and binding a chunk without the field write nothing and tell
// the owner nothing.
TEST_P(KindLife, BindingWritesNothingAndTellsNobody) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    for (const std::string& Text : {GetParam().m_Doc, GetParam().m_After, std::string("x = { }"),
                                    std::string()}) {
        SCOPED_TRACE(Text);
        Bind(pProp.Get(), Text);
        EXPECT_EQ(Doc(), kvx_TestNorm(Text)) << "binding writes nothing";
    }
    EXPECT_TRUE(Notices().empty()) << "a refresh notifies nobody";
}

// Checks that once the window hierarchy destroyed the kind's windows, the kind object that
// outlives them neither touches them nor writes: binding, jumping and a late notice do nothing (a
// control that left a handler pushed on one of its parts would make the toolkit assert here).
TEST_P(KindLife, OutlivesItsControl) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    ExpectOutlivesControl(pProp.Get(), GetParam().m_Doc, GetParam().m_OwnsControl);
}

// Checks that a second PropCreate while the row exists is reported as the programming error it is
// and adds no second row.
TEST_P(KindLife, SecondPropCreateIsAsserted) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    const size_t Items = m_pSizer->GetItemCount();
    g_pTwice = pProp.Get();
    g_pTwiceParent = m_pPanel;
    g_pTwiceSizer = m_pSizer;
    EXPECT_NONFATAL_FAILURE(g_pTwice->PropCreate(g_pTwiceParent, g_pTwiceSizer), "PropCreate");
    EXPECT_EQ(m_pSizer->GetItemCount(), Items);
}

TEST_P(KindRow, EditWritesThenTellsTheOwnerOnce) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    m_Owner.Clear();
    GetParam().m_Edit(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_After));
    ExpectToldOnce(pProp.Get());
}

TEST_P(KindRow, EditToTheDefaultDeletesTheField) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    m_Owner.Clear();
    GetParam().m_ToDefault(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm("x = { }"));
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Modif", "ModifDone"}));
}

TEST_P(KindRow, EditWithoutAnOwnerStillWrites) {
    auto pProp = Make(false);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    GetParam().m_Edit(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_After));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that with "req" an edit back to the default keeps the field, at the default.
TEST_P(KindRow, ReqKeepsTheFieldAtTheDefault) {
    auto pProp = Make(true, "req = 1");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    m_Owner.Clear();
    GetParam().m_ToDefault(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_AtDefault));
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Modif", "ModifDone"}));
}

// Checks that an edit of a document without the edited field's chunk makes the chunk too.
TEST_P(KindRow, EditMakesTheMissingChunk) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    GetParam().m_Edit(Ctl(), m_Env);
    const std::string& After =
        GetParam().m_MadeAfter.empty() ? GetParam().m_After : GetParam().m_MadeAfter;
    EXPECT_EQ(Doc(), kvx_TestNorm(After));
}

// Checks that an edit of element 2 of a one-element array grows the array with a zero value
// between, and that an edit back to the default stores it in the element rather than deleting.
TEST_P(KindElem, EditOfAnElementGrowsTheArrayAndKeepsTheDefault) {
    auto pProp = Make(true, "val_idx = 2");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_ElemDoc);
    GetParam().m_Edit(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_ElemAfter));
    GetParam().m_ToDefault(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_ElemAtDefault));
}

// Checks that a jump focuses the control only when the bound field carries the info: not without
// a chunk, not for another info (the focus then stays where it was), not once the field is gone.
TEST_P(KindRow, JumpsOnlyToItsFieldsInfo) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2")) << "no chunk bound";
    auto* pOther = new wxTextCtrl(m_pPanel, wxID_ANY, "other");
    Bind(pProp.Get(), GetParam().m_Doc);
    pOther->SetFocus();
    kvx_TestYield();
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1")) << "the chunk's info is not the field's";
    EXPECT_FALSE(pProp->DepJumpToInfo(""));
    kvx_TestYield();
    EXPECT_TRUE(kvx_TestHasFocus(pOther)) << "a jump that fails leaves the focus";
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_TRUE(kvx_TestHasFocus(Ctl()));
    Bind(pProp.Get(), "x = { }");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2")) << "no field, no jump";
}

namespace {

std::string CaseName(const ::testing::TestParamInfo<SKindCase>& Info) {
    return Info.param.m_pName;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryKind, KindLife, ::testing::ValuesIn(kKinds), CaseName);
INSTANTIATE_TEST_SUITE_P(
    EveryEditingKind, KindRow,
    ::testing::ValuesIn(KindsWhere([](const SKindCase& Case) { return bool(Case.m_Edit); })),
    CaseName);
INSTANTIATE_TEST_SUITE_P(
    EveryElementKind, KindElem,
    ::testing::ValuesIn(KindsWhere([](const SKindCase& Case) { return !Case.m_ElemDoc.empty(); })),
    CaseName);
