// The row contract every editing kind keeps, checked once for all of them: binding shows the
// document and tells nobody, a refresh tells nobody, an edit writes the document and then tells the
// owner once, an edit back to the default deletes the field, a jump focuses the control only for
// the field's own info, the kind object outlives its control, and PropCreate makes the row once.
// Each kind's own tests keep what is particular to it.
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

struct SKindCase {
    const char* m_pName;
    const char* m_pIdent;
    std::string m_Desc;   // besides help, label and field_path "x/f"
    std::string m_Doc;    // holds x/f, on line 2
    TEdit m_Edit;         // to a value other than the default
    std::string m_After;  // the document after m_Edit
    TEdit m_ToDefault;    // back to the default: the field goes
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

const SKindCase kKinds[] = {
    {"bool", "prop_bool", "", "x = {\n f = 0\n}", Ticking(true), "x = { f = 1 }", Ticking(false)},
    {"int", "prop_int", "default = 2", "x = {\n f = 3\n}", Typing("7"), "x = { f = 7 }",
     Typing("2")},
    {"float", "prop_float", std::string(kRange) + "default = 0.5", "x = {\n f = 0.75\n}",
     Typing("0.25"), "x = { f = 0.25 }", Typing("0.5")},
    {"floatvec", "prop_floatvec",
     std::string(kRange) + "label_array = [\"a\"] help_array = [\"h\"] default_array = [0.5]",
     "x = {\n f = [0.75]\n}", Typing("0.25"), "x = { f = [0.25] }", Typing("0.5")},
    {"str", "prop_str", "default = \"d\"", "x = {\n f = \"a\"\n}", Typing("b"), "x = { f = \"b\" }",
     Typing("d")},
    {"choice", "prop_choice", "default = \"p\" elem_array = [\"p\" \"q\" \"r\"]",
     "x = {\n f = \"q\"\n}", Picking(2), "x = { f = \"r\" }", Picking(0)},
    {"color", "prop_color", "default = [0.0 0.0 1.0]", "x = {\n f = [1.0 0.0 0.0]\n}",
     ChoosingColour(wxColour(0, 255, 0)), "x = { f = [0.0 1.0 0.0] }",
     ChoosingColour(wxColour(0, 0, 255))},
    {"ref", "prop_ref", "only_before = 0 default = \"d\"", "x = {\n f = \"lamp\"\n}",
     TypingInCombo("door"), "x = { f = \"door\" }", TypingInCombo("d")},
    {"strarray", "prop_strarray", "", "x = {\n f = [\"a\"]\n}",
     ListCommand(kvx_GuiUtilCmdPasteAfter, {0}, "z"), "x = { f = [\"a\" \"z\"] }",
     ListCommand(kvx_GuiUtilCmdDelete, {0})},
    {"res", "prop_res", "bindir = 0 default = \"d\"", "x = {\n f = \"a.png\"\n}",
     Typing("b.png"), "x = { f = \"b.png\" }", Typing("d")},
};

class KindRow : public kvx_CTestPropFixture, public ::testing::WithParamInterface<SKindCase> {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(bool AttachOwner = true) {
        const SKindCase& Case = GetParam();
        const std::string Head = Case.m_Desc.find("label_array") == std::string::npos
                                     ? "help = \"h\" label = \"L\" "
                                     : "";
        return MakeProp(Case.m_pIdent, Head + "field_path = \"x/f\" " + Case.m_Desc, AttachOwner);
    }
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
    // The owner's notices, without the reference requests.
    std::vector<std::string> Notices() const {
        std::vector<std::string> Ops;
        for (const std::string& Op : m_Owner.Ops())
            if (Op != "GetRefList")
                Ops.push_back(Op);
        return Ops;
    }
};

// The property that a second PropCreate must not touch; a test body's locals cannot reach the
// statement of EXPECT_NONFATAL_FAILURE.
kvx_CGuiInterfProp* g_pTwice = nullptr;
wxWindow* g_pTwiceParent = nullptr;
wxSizer* g_pTwiceSizer = nullptr;

}  // namespace

TEST_P(KindRow, BindingShowsTheDocumentAndTellsNobody) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    Bind(pProp.Get(), GetParam().m_After);
    Bind(pProp.Get(), "");
    EXPECT_TRUE(Notices().empty()) << "a refresh notifies nobody";
    EXPECT_EQ(Doc(), kvx_TestNorm("")) << "binding writes nothing";
}

TEST_P(KindRow, EditWritesThenTellsTheOwnerOnce) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    m_Owner.Clear();
    GetParam().m_Edit(Ctl(), m_Env);
    EXPECT_EQ(Doc(), kvx_TestNorm(GetParam().m_After));
    ForgetRefRequests();
    ExpectOneNotice(pProp.Get(), GetParam().m_After);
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

TEST_P(KindRow, JumpsOnlyToItsFieldsInfo) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1")) << "the chunk's info is not the field's";
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_TRUE(kvx_TestHasFocus(Ctl()));
    Bind(pProp.Get(), "x = { }");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2")) << "no field, no jump";
}

TEST_P(KindRow, OutlivesItsControl) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), GetParam().m_Doc);
    ExpectOutlivesControl(pProp.Get(), GetParam().m_Doc);
}

// Checks that a second PropCreate while the row exists is reported as the programming error it is
// and adds no second row.
TEST_P(KindRow, SecondPropCreateIsAsserted) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    const size_t Items = m_pSizer->GetItemCount();
    g_pTwice = pProp.Get();
    g_pTwiceParent = m_pPanel;
    g_pTwiceSizer = m_pSizer;
    EXPECT_NONFATAL_FAILURE(g_pTwice->PropCreate(g_pTwiceParent, g_pTwiceSizer), "PropCreate");
    EXPECT_EQ(m_pSizer->GetItemCount(), Items);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindRow, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SKindCase>& Info) {
                             return std::string(Info.param.m_pName);
                         });
