// "prop_int": the row, reading on bind, which typed texts count as numbers, 32-bit clamping,
// delete-on-default, element writes and the silence of refreshes and unchanged numbers.
#include "test_numeric.h"

namespace {

class PropInt : public kvx_CTestNumericFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeKind("prop_int", "help = \"How many\"\nlabel = \"Count\"\nfield_path = "
                                    "\"box/n\"\n" + Extra);
    }
};

}  // namespace

TEST_F(PropInt, LaysOutHelpLabelAndText) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    ASSERT_EQ(RowCnt(), 1);
    EXPECT_EQ(Text(), RowCtrl()) << "the control is the text itself";
    for (int Column = 0; Column < 3; ++Column) {
        SCOPED_TRACE(Column);
        EXPECT_EQ(RowItem(0, Column)->GetFlag(), wxALL | wxALIGN_CENTER_VERTICAL);
        EXPECT_EQ(RowItem(0, Column)->GetBorder(), 2);
    }
    ASSERT_EQ(m_Env.m_NotedHelp.size(), 1u);
    EXPECT_EQ(m_Env.m_NotedHelp[0].second, "How many");
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks the reading rules: a missing field, or an element past the array's end, shows the
// default, and binding writes nothing and notifies nobody.
TEST_F(PropInt, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pShown;
    } const Cases[] = {
        {"plain", "", "box = { n = 42 }", "42"},
        {"negative", "default = 3", "box = { n = -17 }", "-17"},
        {"missing shows the default", "default = 5", "box = { }", "5"},
        {"missing chunk shows the default", "default = -2", "", "-2"},
        {"element 1", "val_idx = 1", "box = { n = [4 9] }", "9"},
        {"element past the end", "val_idx = 2", "box = { n = [4] }", "0"},
        {"element past the end shows the default", "val_idx = 2 default = 8", "box = { n = [4] }",
         "8"},
        {"largest", "", "box = { n = 2147483647 }", "2147483647"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Text()->ChangeValue("junk");
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Text()->GetValue(), Case.m_pShown);
        Bind(pProp.Get(), Case.m_Doc);  // a second refresh of the same value
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
        EXPECT_TRUE(m_Owner.m_Calls.empty());
    }
}

// Checks which texts count as a number (whole text, decimal, leading white space and a sign) and
// what an accepted number writes: clamped to 32 bits, deleted when it equals the default without
// "req", always stored as an element.
TEST_F(PropInt, TypingWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pTyped;
        std::string m_After;  // empty: the text is ignored and nothing changes
    } const Cases[] = {
        {"a number", "", "box = { n = 3 }", "12", "box = { n = 12 }"},
        {"negative", "", "box = { n = 3 }", "-3", "box = { n = -3 }"},
        {"plus sign", "", "box = { n = 3 }", "+8", "box = { n = 8 }"},
        {"leading space", "", "box = { n = 3 }", " 12", "box = { n = 12 }"},
        {"leading tab", "", "box = { n = 3 }", "\t12", "box = { n = 12 }"},
        {"creates the field", "", "", "4", "box = { n = 4 }"},
        {"trailing space", "", "box = { n = 3 }", "12 ", ""},
        {"trailing letters", "", "box = { n = 3 }", "12a", ""},
        {"hex", "", "box = { n = 3 }", "0x10", ""},
        {"exponent", "", "box = { n = 3 }", "1e3", ""},
        {"decimal point", "", "box = { n = 3 }", "1.5", ""},
        {"empty", "", "box = { n = 3 }", "", ""},
        {"only space", "", "box = { n = 3 }", "  ", ""},
        {"lone minus", "", "box = { n = 3 }", "-", ""},
        {"lone plus", "", "box = { n = 3 }", "+", ""},
        {"two signs", "", "box = { n = 3 }", "--4", ""},
        {"space after the sign", "", "box = { n = 3 }", "- 4", ""},
        {"largest", "", "box = { n = 3 }", "2147483647", "box = { n = 2147483647 }"},
        {"smallest", "", "box = { n = 3 }", "-2147483648", "box = { n = -2147483648 }"},
        {"above the range", "", "box = { n = 3 }", "2147483648", "box = { n = 2147483647 }"},
        {"far above", "", "box = { n = 3 }", "99999999999999999999999",
         "box = { n = 2147483647 }"},
        {"below the range", "", "box = { n = 3 }", "-2147483649", "box = { n = -2147483648 }"},
        {"far below", "", "box = { n = 3 }", "-99999999999999999999999",
         "box = { n = -2147483648 }"},
        {"zero is the default: deleted", "", "box = { n = 3 m = 1 }", "0", "box = { m = 1 }"},
        {"typed default deleted", "default = 5", "box = { n = 3 }", "5", "box = { }"},
        {"element of a missing field", "val_idx = 1", "", "9", "box = { n = [0 9] }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        kvx_TestType(Text(), Case.m_pTyped);
        if (Case.m_After.empty()) {
            EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc));
            EXPECT_TRUE(m_Owner.m_Calls.empty());
            continue;
        }
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ExpectOneNotice(pProp.Get(), Case.m_After);
        EXPECT_EQ(Text()->GetValue(), Case.m_pTyped) << "the text stays as typed";
    }
}

// Checks keystroke by keystroke that only a change of the number is an edit: a leading zero, or
// text that is no number, leaves the last accepted number in place and notifies nobody.
TEST_F(PropInt, OnlyANewNumberIsAnEdit) {
    struct {
        const char* m_pTyped;
        const char* m_pDoc;
        int m_Notices;  // OwnNotifModif calls so far
    } const Steps[] = {
        {"7", "box = { n = 7 }", 1},   {"07", "box = { n = 7 }", 1},
        {"007", "box = { n = 7 }", 1}, {"7", "box = { n = 7 }", 1},
        {"7x", "box = { n = 7 }", 1},  {"", "box = { n = 7 }", 1},
        {"-", "box = { n = 7 }", 1},   {"-7", "box = { n = -7 }", 2},
        {"+7", "box = { n = 7 }", 3},  {"0", "box = { }", 4},
    };
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "box = { }");
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.m_pTyped);
        kvx_TestType(Text(), Step.m_pTyped);
        EXPECT_EQ(Doc(), kvx_TestNorm(Step.m_pDoc));
        EXPECT_EQ(m_Owner.Count("Modif"), Step.m_Notices);
        EXPECT_EQ(m_Owner.Count("ModifDone"), Step.m_Notices);
    }
}

// Checks the user's view of a text that is no number: marked while it is on screen, the document
// untouched, and when the keyboard leaves the text it shows the number the document holds again.
TEST_F(PropInt, TextThatIsNoNumberIsMarkedUntilTheFocusLeaves) {
    struct {
        const char* m_pTyped;
        bool m_Marked;
    } const Cases[] = {
        {"12a", true}, {"12.5", true}, {" ", true}, {"", true}, {"-", true}, {"0x1", true},
        {"12", false}, {" 7", false},
    };
    auto pProp = Make("default = 3");
    ASSERT_TRUE(pProp);
    auto* pOther = new wxTextCtrl(m_pPanel, wxID_ANY, "other");
    m_pSizer->Add(pOther);
    Layout();
    const wxColour PlainBg = Text()->GetBackgroundColour();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pTyped);
        Bind(pProp.Get(), "box = { n = 5 }");
        m_Owner.Clear();
        ASSERT_TRUE(kvx_TestFocus(Text()));
        kvx_TestType(Text(), Case.m_pTyped);
        kvx_TestExpectMarked(Text(), Case.m_Marked, PlainBg);
        if (Case.m_Marked) {
            EXPECT_EQ(Doc(), kvx_TestNorm("box = { n = 5 }"));
            EXPECT_TRUE(m_Owner.m_Calls.empty());
        }
        const std::string DocBefore = Doc();
        ASSERT_TRUE(kvx_TestFocus(pOther));
        kvx_TestExpectMarked(Text(), false, PlainBg);
        EXPECT_EQ(Text()->GetValue(), Case.m_Marked ? wxString("5") : wxString(Case.m_pTyped))
            << "a number stays as typed";
        EXPECT_EQ(Doc(), DocBefore) << "leaving writes nothing";
    }
}

// Checks that a refresh to a new document shows its number without telling anybody, and that the
// number then counts as the current one.
TEST_F(PropInt, RefreshIsSilentAndSetsTheCurrentNumber) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "box = { n = 1 }");
    kvx_TestType(Text(), "2");
    m_Owner.Clear();
    Bind(pProp.Get(), "box = { n = 5 }");
    EXPECT_EQ(Text()->GetValue(), "5");
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestType(Text(), "05");
    EXPECT_TRUE(m_Owner.m_Calls.empty()) << "5 is the number the refresh showed";
    EXPECT_EQ(Doc(), kvx_TestNorm("box = { n = 5 }"));
}

TEST_F(PropInt, DescriptionProblemsAreReported) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        const char* m_pId;
    } const Cases[] = {
        {"unknown field", "help = \"\" label = \"\" field_path = \"n\" min_value = 1",
         "util/snk/extract.unknown"},
        {"missing field_path", "help = \"\" label = \"\"", "util/snk/extract.missing"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeKind("prop_int", Case.m_Desc);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.m_Msgs.CountId(Case.m_pId), 1);
        ASSERT_NE(Text(), nullptr) << "the row is made all the same";
    }
}
