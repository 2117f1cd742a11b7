// "prop_bool" end to end, and the shared pattern through it: reading on bind, writing on edit with
// delete-on-default, element writes, the notification chain, jumps, and the guard against a
// destroyed control.
#include <wx/checkbox.h>

#include "harness.h"

namespace {

class PropBool : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeProp("prop_bool",
                        "help = \"Lit or not\"\nlabel = \"Lit\"\nfield_path = \"light/on\"\n" + Extra);
    }
    wxCheckBox* Box() { return kvx_TestFind<wxCheckBox>(m_pPanel); }
};

}  // namespace

TEST_F(PropBool, LaysOutHelpLabelAndCheckBox) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_pSizer->GetItemCount(), 3u);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(m_pSizer->GetItem(size_t(2))->GetWindow(), Box());
    EXPECT_EQ(m_pSizer->GetItem(size_t(1))->GetWindow()->GetToolTipText(), "Lit or not")
        << "the help is the label's tooltip too";
    ASSERT_EQ(m_Env.m_NotedHelp.size(), 1u);
    EXPECT_EQ(m_Env.m_NotedHelp[0].second, "Lit or not");
    EXPECT_EQ(m_Env.m_NotedHelp[0].first, "test:1");
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
    auto pNoHelp = MakeProp("prop_bool", "help = \"\" label = \"Bare\" field_path = \"on\"");
    ASSERT_TRUE(pNoHelp);
    EXPECT_EQ(m_pSizer->GetItem(size_t(4))->GetWindow()->GetToolTip(), nullptr);
}

// Checks the reading rules: any non-zero integer ticks the box, a missing field (or an element past
// the array's end) shows the default, and binding notifies nobody.
TEST_F(PropBool, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        bool m_Ticked;
    } const Cases[] = {
        {"seven ticks", "", "light = { on = 7 }", true},
        {"zero clears", "default = 1", "light = { on = 0 }", false},
        {"missing shows the default ticked", "default = 1", "light = { }", true},
        {"missing shows the default cleared", "", "light = { }", false},
        {"element 1", "val_idx = 1", "light = { on = [0 3] }", true},
        {"element past the end", "val_idx = 3", "light = { on = [1] }", false},
        {"element past the end shows the default", "val_idx = 3 default = 1",
         "light = { on = [0] }", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        wxCheckBox* pBox = kvx_TestFind<wxCheckBox>(m_pPanel, int(m_Props.size()) - 1);
        ASSERT_NE(pBox, nullptr);
        pBox->SetValue(!Case.m_Ticked);
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(pBox->GetValue(), Case.m_Ticked);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks delete-on-default, "req" and element growth for one click each.
TEST_F(PropBool, ClickWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        bool m_Click;
        std::string m_After;
    } const Cases[] = {
        {"clear to default deletes", "", "light = { on = 7 x = 1 }", false, "light = { x = 1 }"},
        {"tick stores 1", "", "light = { }", true, "light = { on = 1 }"},
        {"tick to default true deletes", "default = 1", "light = { on = 0 }", true, "light = { }"},
        {"req stores default true", "req = 1\ndefault = 1", "light = { }", true,
         "light = { on = 1 }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        kvx_TestClickCheckBox(kvx_TestFind<wxCheckBox>(m_pPanel, int(m_Props.size()) - 1),
                              Case.m_Click);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ASSERT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
        EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(Case.m_After))
            << "the document holds the value when the owner hears of it";
    }
}

// Checks the user's round trip: ticking a box whose default is ticked deletes the field, and
// binding the chunk again shows the box ticked, as the document means.
TEST_F(PropBool, DefaultStaysShownAfterARebind) {
    auto pProp = Make("default = 1");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "light = { on = 0 }");
    kvx_TestClickCheckBox(Box(), true);
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { }"));
    const std::string Stored = Doc();
    Bind(pProp.Get(), "light = { on = 0 }");
    ASSERT_FALSE(Box()->GetValue());
    Bind(pProp.Get(), Stored);
    EXPECT_TRUE(Box()->GetValue());
}

// Checks that notices name the kind object's dependant interface, never the control's, and that
// every click notifies, even one that leaves the value as it was.
TEST_F(PropBool, EachClickNotifiesOnceNamingTheProperty) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "light = { on = 1 }");
    kvx_TestClickCheckBox(Box(), false);
    kvx_TestClickCheckBox(Box(), false);
    ASSERT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone", "Modif", "ModifDone"}));
    kvx_CGuiInterfDep* pDep = pProp.Get();
    for (const kvx_STestOwnCall& Call : m_Owner.m_Calls)
        EXPECT_EQ(Call.m_pDep, pDep);
}

// Checks that description problems are reported and the property still works with what it got.
TEST_F(PropBool, DescriptionProblemsAreReported) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        const char* m_pId;
    } const Cases[] = {
        {"unknown field", "help = \"\" label = \"\" field_path = \"on\" colour = 1",
         "util/snk/extract.unknown"},
        {"missing label", "help = \"\" field_path = \"on\"", "util/snk/extract.missing"},
        {"huge val_idx", "help = \"\" label = \"\" field_path = \"on\" val_idx = 1000000000",
         "gui/stdprop.val_idx_too_large"},
        {"overflowing val_idx", "help = \"\" label = \"\" field_path = \"on\" val_idx = 2147483647",
         "gui/stdprop.val_idx_too_large"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_bool", Case.m_Desc);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.m_Msgs.CountId(Case.m_pId), 1);
        Bind(pProp.Get(), "on = 0");
        kvx_TestClickCheckBox(kvx_TestFind<wxCheckBox>(m_pPanel, int(m_Props.size()) - 1), true);
        EXPECT_EQ(Doc(), kvx_TestNorm("on = 1")) << "a bad val_idx edits the plain field";
    }
}
