// "prop_multi": children made by ident in order, left out when they cannot be made, sharing the
// sizer, the chunk and the owner; flush, finish and jump stopping where the Dep contract says.
#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include "test_composite_probe.h"

namespace {

using TStrs = std::vector<std::string>;

std::string BoolEntry(const std::string& Label, const std::string& Path) {
    return "{ ident = \"prop_bool\" param = { help = \"\" label = \"" + Label +
           "\" field_path = \"" + Path + "\" } }\n";
}

std::string ProbeEntry(const std::string& Name, const std::string& Extra = "") {
    return "{ ident = \"test_probe\" param = { name = \"" + Name + "\" " + Extra + " } }\n";
}

std::string MultiEntry(const std::string& Entries) {
    return "{ ident = \"prop_multi\" param = { child_array = [\n" + Entries + "] } }\n";
}

// A description whose "child_array" holds Entries; the first entry stands on line 2.
std::string Multi(const std::string& Entries) { return "child_array = [\n" + Entries + "]\n"; }

class PropMulti : public kvx_CTestCompositeFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Entries) {
        return MakeProp("prop_multi", Multi(Entries));
    }
};

}  // namespace

// Checks that the rows of the children, a nested "prop_multi" among them, follow one another in
// the caller's sizer, and that each row edits the shared chunk and reports itself to the owner.
TEST_F(PropMulti, LaysOutTheChildrenInOrderNestedOnesInPlace) {
    auto pProp = Make(BoolEntry("A", "a") +
                      MultiEntry(BoolEntry("B1", "b/one") + BoolEntry("B2", "b/two")) +
                      BoolEntry("C", "c"));
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_pSizer->GetItemCount(), 12u);
    EXPECT_EQ(SizerLabels(), (TStrs{"A", "B1", "B2", "C"}));
    for (wxSizerItem* pItem : m_pSizer->GetChildren())
        EXPECT_EQ(pItem->GetWindow()->GetParent(), m_pPanel);
    Bind(pProp.Get(), "b = { two = 1 }");
    auto* pBox = dynamic_cast<wxCheckBox*>(m_pSizer->GetItem(size_t(8))->GetWindow());
    ASSERT_NE(pBox, nullptr);
    EXPECT_TRUE(pBox->GetValue()) << "B2 shows its field";
    EXPECT_TRUE(m_Owner.m_Calls.empty());

    auto* pB1 = dynamic_cast<wxCheckBox*>(m_pSizer->GetItem(size_t(5))->GetWindow());
    ASSERT_NE(pB1, nullptr);
    kvx_TestClickCheckBox(pB1, true);
    EXPECT_EQ(Doc(), kvx_TestNorm("b = { two = 1 one = 1 }"));
    ASSERT_EQ(m_Owner.Ops(), (TStrs{"Modif", "ModifDone"}));
    for (const kvx_STestOwnCall& Call : m_Owner.m_Calls) {
        EXPECT_NE(Call.m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()))
            << "the row reports itself, not the multi";
        EXPECT_NE(dynamic_cast<kvx_CGuiInterfProp*>(Call.m_pDep), nullptr);
    }
}

// Checks that every child, nested ones included, gets the same environment calls in order and the
// same chunk object and owner pointer.
TEST_F(PropMulti, HandsOwnerAndChunkToEveryChild) {
    auto pProp = Make(ProbeEntry("p1") + MultiEntry(ProbeEntry("p2")) + ProbeEntry("p3"));
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "x = 1");
    EXPECT_EQ(kvx_TestProbeLog(),
              (TStrs{"p1:Init", "p2:Init", "p3:Init", "p1:Create", "p2:Create", "p3:Create",
                     "p1:SetOwn", "p2:SetOwn", "p3:SetOwn", "p1:SetChunk", "p2:SetChunk",
                     "p3:SetChunk"}));
    for (const char* pName : {"p1", "p2", "p3"}) {
        SCOPED_TRACE(pName);
        kvx_CTestProbe* pProbe = kvx_TestFindProbe(pName);
        ASSERT_NE(pProbe, nullptr);
        EXPECT_EQ(pProbe->m_pOwn, &m_Owner);
        EXPECT_EQ(pProbe->m_pChunk, m_pDoc.Get());
    }
    pProp->DepSetChunk(nullptr);
    EXPECT_EQ(kvx_TestFindProbe("p2")->m_pChunk, nullptr);
}

// Checks that an entry whose child cannot be made is left out, reported at its "ident", and that
// the other children keep their order.
TEST_F(PropMulti, LeavesOutAChildThatCannotBeMade) {
    struct {
        const char* m_pName;
        std::string m_Entry;
        const char* m_pId;
    } const Cases[] = {
        {"unknown ident", "{ ident = \"prop_nope\" param = { } }\n", "comp/suppl.unknown_ident"},
        {"no property", "{ ident = \"test_not_a_prop\" param = { } }\n",
         "util/base/rtti.wrong_type"},
        {"no ident", "{ param = { } }\n", "util/snk/extract.missing"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        std::size_t Before = m_pSizer->GetItemCount();
        auto pProp = Make(BoolEntry("A", "a") + Case.m_Entry + BoolEntry("C", "c"));
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_pSizer->GetItemCount() - Before, 6u);
        TStrs Labels = SizerLabels();
        ASSERT_GE(Labels.size(), 2u);
        EXPECT_EQ(TStrs(Labels.end() - 2, Labels.end()), (TStrs{"A", "C"}));
        EXPECT_EQ(MsgPlaces(Case.m_pId), TStrs{"test:3"}) << "the report points at the entry";
    }
}

// Checks that a missing "param" is reported and the child still made, and that unknown fields of
// the description and of an entry are reported.
TEST_F(PropMulti, ReportsDescriptionProblems) {
    std::string Entries = ProbeEntry("p1") + "{ ident = \"test_probe\" }\n" +
                          "{ ident = \"test_probe\" size = 2 param = { name = \"p3\" } }\n";
    auto pProp = MakeProp("prop_multi", "colour = 1\n" + Multi(Entries));
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), 1);
    EXPECT_EQ(MsgPlaces("util/snk/extract.unknown"), (TStrs{"test:1", "test:5"}));
    EXPECT_EQ(kvx_TestProbeLog(), (TStrs{"p1:Init", ":Init", "p3:Init", "p1:Create", ":Create",
                                         "p3:Create", "p1:SetOwn", ":SetOwn", "p3:SetOwn"}));
}

TEST_F(PropMulti, WithoutChildrenItIsEmpty) {
    for (const char* pDesc : {"child_array = chunk[]", ""}) {
        SCOPED_TRACE(pDesc);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_multi", pDesc);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_pSizer->GetItemCount(), 0u);
        Bind(pProp.Get(), "a = 1");
        EXPECT_TRUE(pProp->DepFlush());
        EXPECT_TRUE(pProp->DepFinish());
        EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
        EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), *pDesc ? 0 : 1);
    }
}

// Checks that a flush or finish stops at the first child that refuses, and answers false.
TEST_F(PropMulti, FlushAndFinishStopAtTheFirstRefusal) {
    struct {
        const char* m_pName;
        const char* m_pRefuse;  // the second child's answer
        bool (kvx_CGuiInterfDep::*m_pOp)();
        const char* m_pOpName;
        bool m_Result;
        TStrs m_Log;
    } const Cases[] = {
        {"flush refused", "flush = 0", &kvx_CGuiInterfDep::DepFlush, "Flush", false,
         {"p1:Flush", "p2:Flush"}},
        {"finish refused", "finish = 0", &kvx_CGuiInterfDep::DepFinish, "Finish", false,
         {"p1:Finish", "p2:Finish"}},
        {"flush agreed", "finish = 0", &kvx_CGuiInterfDep::DepFlush, "Flush", true,
         {"p1:Flush", "p2:Flush", "p3:Flush"}},
        {"finish agreed", "flush = 0", &kvx_CGuiInterfDep::DepFinish, "Finish", true,
         {"p1:Finish", "p2:Finish", "p3:Finish"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(ProbeEntry("p1") + ProbeEntry("p2", Case.m_pRefuse) + ProbeEntry("p3"));
        ASSERT_TRUE(pProp);
        kvx_TestProbeLog().clear();
        kvx_CGuiInterfDep* pDep = pProp.Get();
        EXPECT_EQ((pDep->*Case.m_pOp)(), Case.m_Result);
        EXPECT_EQ(kvx_TestProbeLog(), Case.m_Log);
    }
}

// Checks that a jump stops at the first child that takes the info.
TEST_F(PropMulti, AJumpStopsAtTheFirstTaker) {
    auto pProp = Make(ProbeEntry("p1", "jump_info = \"test:7\"") +
                      ProbeEntry("p2", "jump_info = \"test:9\"") +
                      ProbeEntry("p3", "jump_info = \"test:9\""));
    ASSERT_TRUE(pProp);
    kvx_TestProbeLog().clear();
    EXPECT_TRUE(pProp->DepJumpToInfo("test:9"));
    EXPECT_EQ(kvx_TestProbeLog(), (TStrs{"p1:Jump:test:9", "p2:Jump:test:9"}));
    kvx_TestProbeLog().clear();
    EXPECT_FALSE(pProp->DepJumpToInfo("test:8"));
    EXPECT_EQ(kvx_TestProbeLog(), (TStrs{"p1:Jump:test:8", "p2:Jump:test:8", "p3:Jump:test:8"}));
}

// Checks the jump end to end: the row whose field carries the info takes the focus.
TEST_F(PropMulti, AJumpFocusesTheRowOfTheField) {
    auto pProp = Make(BoolEntry("A", "a") + BoolEntry("B", "b"));
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "a = 1\nb = 0\n");
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), kvx_TestFind<wxCheckBox>(m_pPanel, 1));
}

TEST_F(PropMulti, SelfTestReachesEveryChild) {
    auto pProp = Make(ProbeEntry("p1") + MultiEntry(ProbeEntry("p2")) + ProbeEntry("p3"));
    ASSERT_TRUE(pProp);
    kvx_TestProbeLog().clear();
    kvx_CUtilSet<kvx_CUtilStr> Failed;
    pProp->DepSelfTest(Failed);
    EXPECT_EQ(kvx_TestProbeLog(), (TStrs{"p1:SelfTest", "p2:SelfTest", "p3:SelfTest"}));
    EXPECT_EQ(Failed.GetCnt(), 3);
}

// End to end: in a form of every kind with parts, Tab goes through every part that takes keys, in
// row order, and skips none (a panel holding parts is no tab stop of its own).
TEST_F(PropMulti, TabVisitsEveryPartOfEveryRow) {
    auto Entry = [](const char* pIdent, const std::string& Param) {
        return std::string("{ ident = \"") + pIdent + "\" param = { help = \"\" label = \"L\" " +
               Param + " } }\n";
    };
    auto pProp = Make(Entry("prop_str", "field_path = \"name\"") +
                      Entry("prop_float", "field_path = \"w\" min_value = 0.0 max_value = 20.0 "
                                          "subdiv = 80") +
                      Entry("prop_res", "field_path = \"icon\" bindir = 0") +
                      Entry("prop_color", "field_path = \"tint\"") +
                      Entry("prop_int", "field_path = \"n\""));
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "name = \"a\" w = 1.0 icon = \"b\" n = 4");
    auto Nth = [&](int Row, int Part) -> wxWindow* {
        wxWindow* pCtrl = m_pSizer->GetItem(size_t(3 * Row + 2))->GetWindow();
        return pCtrl->GetChildren().empty() ? pCtrl : pCtrl->GetChildren()[Part];
    };
    // Row, part: the text; the float's text and slider; the file button and the name; the swatch;
    // the number.
    const std::vector<wxWindow*> Stops = {Nth(0, 0), Nth(1, 0), Nth(1, 1), Nth(2, 0),
                                          Nth(2, 1), Nth(3, 0), Nth(4, 0)};
    ASSERT_TRUE(kvx_TestFocus(Stops[0]));
    wxUIActionSimulator Sim;
    for (std::size_t Idx = 1; Idx < Stops.size(); ++Idx) {
        SCOPED_TRACE(Idx);
        Sim.Char(WXK_TAB);
        EXPECT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Stops[Idx]; }))
            << "focus is on a " << wxWindow::FindFocus()->GetClassInfo()->GetClassName();
    }
}
