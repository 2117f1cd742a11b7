// "prop_floatvec": one row per label, the rows' layout, defaults shown for missing elements, the
// whole vector written on any edit, elements past the rows kept (deleting the field would lose
// them), and rows that keep the exact document values so that an edit of one component never
// rounds the others.
#include <cmath>
#include <limits>

#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "gui/util/gui_util_helpbutton.h"
#include "test_numeric.h"

namespace {

const char* const kThreeRows =
    "help_array = [\"Along x\" \"Along y\" \"Along z\"]\n"
    "label_array = [\"x\" \"y\" \"z\"]\n"
    "field_path = \"body/pos\"\n"
    "default_array = [1.0 2.0 3.0]\n"
    "min_value = 0.0\nmax_value = 10.0\nsubdiv = 10\n";

class PropFloatVec : public kvx_CTestNumericFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Desc = kThreeRows) {
        return MakeKind("prop_floatvec", Desc);
    }
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> Texts;
        for (int Row = 0; Row < RowCnt(); ++Row)
            Texts.push_back(Text(Row)->GetValue().ToStdString());
        return Texts;
    }
    kvx_CGuiUtilHelpButton* Help(int Row) const {
        return dynamic_cast<kvx_CGuiUtilHelpButton*>(RowItem(Row, 0)->GetWindow());
    }
};

using Texts = std::vector<std::string>;

}  // namespace

// Checks the rows: help button, label, control each, the help texts and labels of the arrays,
// sliders only with subdivisions, and that no help text is told to the environment.
TEST_F(PropFloatVec, LaysOutOneRowPerLabel) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    ASSERT_EQ(RowCnt(), 3);
    const char* const Labels[] = {"x", "y", "z"};
    const char* const Helps[] = {"Along x", "Along y", "Along z"};
    for (int Row = 0; Row < 3; ++Row) {
        SCOPED_TRACE(Row);
        ASSERT_NE(Help(Row), nullptr);
        EXPECT_EQ(std::string(Help(Row)->GetHelpText().GetView()), Helps[Row]);
        EXPECT_EQ(std::string(Help(Row)->GetHelpInfo().GetView()), "test:1")
            << "the rows share the info of \"help_array\"";
        auto* pLabel = dynamic_cast<wxStaticText*>(RowItem(Row, 1)->GetWindow());
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->GetLabel(), Labels[Row]);
        ASSERT_NE(Text(Row), nullptr);
        ASSERT_NE(Slider(Row), nullptr);
        EXPECT_EQ(Slider(Row)->GetMax(), 10);
    }
    EXPECT_TRUE(m_Env.m_NotedHelp.empty());
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks that the rows of the group sit close together: a border of 2 at the group's outer edges
// and between the columns only.
TEST_F(PropFloatVec, RowFlagsCloseTheGroup) {
    const int Sides = wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL;
    struct {
        const char* m_pName;
        const char* m_pLabels;
        std::vector<int> m_RowFlags;
    } const Cases[] = {
        {"three rows", "[\"x\" \"y\" \"z\"]",
         {Sides | wxTOP, Sides, Sides | wxBOTTOM}},
        {"two rows", "[\"u\" \"v\"]", {Sides | wxTOP, Sides | wxBOTTOM}},
        {"one row", "[\"w\"]", {Sides | wxTOP | wxBOTTOM}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(std::string("help_array = str[] label_array = ") + Case.m_pLabels +
                          " field_path = \"v\" min_value = 0.0 max_value = 1.0 subdiv = 0");
        ASSERT_TRUE(pProp);
        ASSERT_EQ(RowCnt(), int(Case.m_RowFlags.size()));
        for (int Row = 0; Row < RowCnt(); ++Row)
            for (int Column = 0; Column < 3; ++Column) {
                SCOPED_TRACE(testing::Message() << "row " << Row << " column " << Column);
                EXPECT_EQ(RowItem(Row, Column)->GetFlag(), Case.m_RowFlags[size_t(Row)]);
                EXPECT_EQ(RowItem(Row, Column)->GetBorder(), 2);
                EXPECT_EQ(RowItem(Row, Column)->GetProportion(), 0);
            }
    }
}

// Checks the arrays of unequal length: a row past "help_array" has an empty help text, a row past
// "default_array" the default 0; extra entries are not used; "subdiv" 0 rows are text only.
TEST_F(PropFloatVec, ShortArraysGiveEmptyHelpAndZeroDefaults) {
    auto pProp = Make(
        "help_array = [\"first\"]\nlabel_array = [\"a\" \"b\" \"c\"]\nfield_path = \"v\"\n"
        "default_array = [4.5]\nmin_value = 0.0\nmax_value = 1.0\nsubdiv = 0\n");
    ASSERT_TRUE(pProp);
    ASSERT_EQ(RowCnt(), 3);
    EXPECT_EQ(std::string(Help(0)->GetHelpText().GetView()), "first");
    EXPECT_TRUE(Help(1)->GetHelpText().IsEmpty());
    EXPECT_TRUE(Help(2)->GetHelpText().IsEmpty());
    for (int Row = 0; Row < 3; ++Row)
        EXPECT_EQ(Slider(Row), nullptr) << "row " << Row;
    Bind(pProp.Get(), "");
    EXPECT_EQ(ShownTexts(), (Texts{"4.50000", "0.00000", "0.00000"}));
    kvx_TestType(Text(1), "0.25");
    EXPECT_EQ(Doc(), kvx_TestNorm("v = [4.5 0.25 0.0]"));
}

// Checks what a refresh shows: the stored elements, the defaults where the field has none (also
// for a missing field), ints read as numbers, and no writes and no notices.
TEST_F(PropFloatVec, ShowsElementsAndDefaults) {
    struct {
        const char* m_pName;
        std::string m_Doc;
        Texts m_Shown;
        std::vector<int> m_Pos;
    } const Cases[] = {
        {"no field: the defaults", "", {"1.00000", "2.00000", "3.00000"}, {1, 2, 3}},
        {"short field", "body = { pos = [7.0 8.0] }", {"7.00000", "8.00000", "3.00000"}, {7, 8, 3}},
        {"long field", "body = { pos = [0.5 0.25 9.5 40.0 50.0] }",
         {"0.500000", "0.250000", "9.50000"}, {1, 0, 10}},
        {"an int array", "body = { pos = [7 8 9 10] }", {"7.00000", "8.00000", "9.00000"},
         {7, 8, 9}},
        {"a single float", "body = { pos = 6.5 }", {"6.50000", "2.00000", "3.00000"}, {7, 2, 3}},
        {"exact value shown rounded", "body = { pos = [0.1234567 2.0 3.0] }",
         {"0.123457", "2.00000", "3.00000"}, {0, 2, 3}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make();
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(ShownTexts(), Case.m_Shown);
        for (int Row = 0; Row < 3; ++Row)
            EXPECT_EQ(Slider(Row)->GetValue(), Case.m_Pos[size_t(Row)]) << "row " << Row;
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
        EXPECT_TRUE(m_Owner.m_Calls.empty());
    }
}

// Checks that an edit in any row writes every row's value as the field's leading elements, leaves
// elements past the rows as they are, and deletes the field only when it would hold nothing but
// the defaults (with "req" it stays).
TEST_F(PropFloatVec, AnEditWritesTheWholeVector) {
    struct {
        const char* m_pName;
        std::string m_Extra;
        std::string m_Doc;
        int m_Row;
        const char* m_pTyped;
        std::string m_After;
    } const Cases[] = {
        {"no field: created with all rows", "", "", 1, "5", "body = { pos = [1.0 5.0 3.0] }"},
        {"back to the defaults deletes", "", "body = { pos = [1.0 5.0 3.0] q = 1 }", 1, "2",
         "body = { q = 1 }"},
        {"short field grows", "", "body = { pos = [7.0 8.0] }", 0, "9",
         "body = { pos = [9.0 8.0 3.0] }"},
        {"elements past the rows kept", "", "body = { pos = [1.0 5.0 3.0 40.0 50.0] }", 0, "9",
         "body = { pos = [9.0 5.0 3.0 40.0 50.0] }"},
        {"defaults with elements past the rows: written, not deleted", "",
         "body = { pos = [1.0 5.0 3.0 40.0 50.0] }", 1, "2",
         "body = { pos = [1.0 2.0 3.0 40.0 50.0] }"},
        {"an int array becomes floats, nothing lost", "", "body = { pos = [7 8 9 10] }", 2, "4",
         "body = { pos = [7.0 8.0 4.0 10.0] }"},
        {"other rows keep their exact values", "",
         "body = { pos = [0.1234567 2.7182818 3.0] }", 2, "4",
         "body = { pos = [0.1234567 2.7182818 4.0] }"},
        {"outside the slider's range", "", "", 0, "-1e10",
         "body = { pos = [-1e10 2.0 3.0] }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(std::string(kThreeRows) + Case.m_Extra);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        kvx_TestType(Text(Case.m_Row), Case.m_pTyped);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

// Checks that a NaN in a row is never a default: the vector is written.
TEST_F(PropFloatVec, NaNIsNoDefault) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    kvx_TestType(Text(0), "nan");
    kvx_CUtilSnkField* pField = DocField("body/pos");
    ASSERT_NE(pField, nullptr);
    ASSERT_EQ(pField->GetFloatArr().GetCnt(), 3);
    EXPECT_TRUE(std::isnan(pField->GetFloatArr()[0]));
    EXPECT_EQ(Slider(0)->GetValue(), 0);
    kvx_TestType(Text(0), "nan");
    EXPECT_EQ(m_Owner.Count("Modif"), 2) << "a NaN is never the value it was";
}

// Checks that a row's slider edits the vector like its text, through each scroll event.
TEST_F(PropFloatVec, SlidingARowWritesTheVector) {
    struct {
        wxEventType m_Type;
        int m_Pos;
        std::string m_After;
        const char* m_pText;
    } const Cases[] = {
        {wxEVT_SCROLL_THUMBTRACK, 7, "body = { pos = [1.0 2.0 7.0] }", "7.00000"},
        {wxEVT_SCROLL_THUMBRELEASE, 5, "body = { pos = [1.0 2.0 5.0] }", "5.00000"},
        {wxEVT_SCROLL_CHANGED, 4, "body = { pos = [1.0 2.0 4.0] }", "4.00000"},
        {wxEVT_SCROLL_CHANGED, 3, "body = { pos = [1.0 2.0 3.0 9.0] }", "3.00000"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pText);
        auto pProp = Make();
        ASSERT_TRUE(pProp);
        // The last case holds an element past the rows, so returning to the default writes.
        Bind(pProp.Get(), Case.m_After.find("9.0") != std::string::npos
                              ? "body = { pos = [1.0 2.0 6.0 9.0] }"
                              : "body = { pos = [1.0 2.0 6.0] }");
        kvx_TestSlide(Slider(2), Case.m_Pos, Case.m_Type);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        EXPECT_EQ(Text(2)->GetValue(), Case.m_pText);
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

// Checks that a refresh notifies nobody and that, after it, an edit of one row writes the others
// exactly as the document held them, not as their six-digit texts.
TEST_F(PropFloatVec, RefreshKeepsExactValuesForLaterWrites) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "body = { pos = [1.0 2.0 3.0] }");
    Bind(pProp.Get(), "body = { pos = [0.1234567 1234567.8 3.3333333] }");
    EXPECT_EQ(ShownTexts(), (Texts{"0.123457", "1.23457e+06", "3.33333"}));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestSlide(Slider(2), 9, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(Doc(), kvx_TestNorm("body = { pos = [0.1234567 1234567.8 9.0] }"));
}

TEST_F(PropFloatVec, JumpFocusesTheFirstRow) {
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    auto* pOther = new wxTextCtrl(m_pPanel, wxID_ANY, "other");
    Bind(pProp.Get(), "body = {\n  pos = [1.0 2.0 3.0]\n}\n");
    pOther->SetFocus();
    kvx_TestYield();
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Text(0));
    Bind(pProp.Get(), "body = { }");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2")) << "no field, no jump";
}

// End to end: Tab goes from a row's text to the next row's text; the panels holding them are no
// tab stops of their own.
TEST_F(PropFloatVec, TabGoesFromRowToRow) {
    auto pProp = Make(
        "help_array = str[] label_array = [\"x\" \"y\" \"z\"] field_path = \"v\" "
        "min_value = 0.0 max_value = 1.0 subdiv = 0");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    wxUIActionSimulator Sim;
    Sim.MouseMove(Text(0)->GetScreenRect().GetPosition() + wxPoint(5, 5));
    kvx_TestYield();
    Text(0)->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Text(0); }));
    Sim.Char(WXK_TAB);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Text(1); }));
    Sim.Char(WXK_TAB);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Text(2); }));
}

// Checks that the single-value fields are not this kind's (reported as unknown), and that without
// "label_array" the kind is reported, has no rows, and neither jumps nor edits.
TEST_F(PropFloatVec, DescriptionProblemsAreReported) {
    m_Env.m_Msgs.Clear();
    auto pProp =
        Make(std::string(kThreeRows) + "label = \"v\" help = \"\" default = 1.0 val_idx = 1");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.unknown"), 4);
    EXPECT_EQ(RowCnt(), 3);

    m_Env.m_Msgs.Clear();
    auto pEmpty = Make("help_array = str[] field_path = \"v\" min_value = 0.0 max_value = 1.0 "
                       "subdiv = 10");
    ASSERT_TRUE(pEmpty);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), 1);
    EXPECT_EQ(RowCnt(), 0);
    Bind(pEmpty.Get(), "v = [1.0]");
    EXPECT_FALSE(pEmpty->DepJumpToInfo("test:1"));
    auto* pOwn = dynamic_cast<kvx_CGuiInterfOwn*>(pEmpty.Get());
    ASSERT_NE(pOwn, nullptr);
    pOwn->OwnNotifModif(nullptr);
    EXPECT_EQ(Doc(), kvx_TestNorm("v = [1.0]")) << "no rows, nothing to write or delete";
}

// Checks that rows show and read numbers with a point while the user's locale writes a comma.
TEST_F(PropFloatVec, PointUnderACommaLocale) {
    kvx_CTestCommaLocale Locale;
    if (!Locale.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma is installed (e.g. de_DE.UTF-8)";
    auto pProp = Make();
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "body = { pos = [1.5 2.25 3.0] }");
    EXPECT_EQ(ShownTexts(), (Texts{"1.50000", "2.25000", "3.00000"}));
    kvx_TestType(Text(1), "4,5");
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestType(Text(1), "4.5");
    kvx_CUtilSnkField* pField = DocField("body/pos");
    ASSERT_NE(pField, nullptr);
    ASSERT_EQ(pField->GetFloatArr().GetCnt(), 3);
    EXPECT_EQ(pField->GetFloatArr()[0], 1.5f);
    EXPECT_EQ(pField->GetFloatArr()[1], 4.5f);
}
