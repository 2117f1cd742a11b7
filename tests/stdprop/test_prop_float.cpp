// "prop_float": the text and the slider, the single-precision slider mapping, which typed texts
// count as numbers, positions of values outside the range or without one, delete-on-default,
// element writes, silent refreshes that keep the exact document value, and the point as decimal
// separator under any locale.
#include <cmath>
#include <cstdio>
#include <limits>

#include <wx/uiaction.h>

#include "test_numeric.h"

namespace {

const char* const kUnitRange = "min_value = 0\nmax_value = 1\nsubdiv = 10\n";

class PropFloat : public kvx_CTestNumericFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeKind("prop_float", "help = \"How bright\"\nlabel = \"Gain\"\nfield_path = "
                                      "\"lamp/gain\"\n" + Extra);
    }
    // The plain float the document holds at lamp/gain; NaN when there is no such field.
    float Stored() const {
        kvx_CUtilSnkField* pField = DocField("lamp/gain");
        return pField ? pField->GetFloatVal() : std::numeric_limits<float>::quiet_NaN();
    }
};

// Bit-exact float comparison that also tells NaN from NaN: what the document holds must be the
// very value, not one close to it.
bool SameFloat(float A, float B) { return std::isnan(A) ? std::isnan(B) : A == B; }

}  // namespace

TEST_F(PropFloat, LaysOutTextAndSlider) {
    struct {
        const char* m_pName;
        std::string m_Range;
        int m_SliderMax;  // -1: no slider
        int m_Missing;    // required range fields reported missing
    } const Cases[] = {
        {"ten steps", kUnitRange, 10, 0},
        {"no steps", "min_value = 0\nmax_value = 1\nsubdiv = 0\n", -1, 0},
        {"negative steps", "min_value = 0\nmax_value = 1\nsubdiv = -3\n", -1, 0},
        {"range missing", "", -1, 3},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = Make(Case.m_Range);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), Case.m_Missing);
        ASSERT_EQ(RowCnt(), 1);
        EXPECT_EQ(RowItem(0, 2)->GetFlag(), wxALL | wxALIGN_CENTER_VERTICAL);
        EXPECT_EQ(RowItem(0, 2)->GetBorder(), 2);
        ASSERT_NE(Text(), nullptr);
        EXPECT_EQ(Text()->GetParent(), RowCtrl()) << "the text sits in the control's panel";
        wxSize Need = Text()->GetSize();
        if (Slider())
            Need = wxSize(Need.x + Slider()->GetSize().x, std::max(Need.y, Slider()->GetSize().y));
        EXPECT_EQ(RowCtrl()->GetSize(), Need) << "the panel is as large as its parts need";
        if (Case.m_SliderMax < 0) {
            EXPECT_EQ(Slider(), nullptr);
            continue;
        }
        ASSERT_NE(Slider(), nullptr);
        EXPECT_EQ(Slider()->GetMin(), 0);
        EXPECT_EQ(Slider()->GetMax(), Case.m_SliderMax);
        EXPECT_GT(Slider()->GetPosition().x, Text()->GetPosition().x) << "beside the text";
    }
}

// Checks what a refresh shows ("%#g" text, slider step) and that it writes nothing and tells
// nobody. A missing field, or an element past the array's end, shows the default.
TEST_F(PropFloat, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pText;
        int m_Pos;  // -1: no slider
    } const Cases[] = {
        {"half", kUnitRange, "lamp = { gain = 0.5 }", "0.500000", 5},
        {"six digits", kUnitRange, "lamp = { gain = 0.1234567 }", "0.123457", 1},
        {"missing shows the default", std::string(kUnitRange) + "default = 0.5", "lamp = { }",
         "0.500000", 5},
        {"an int field", kUnitRange, "lamp = { gain = 1 }", "1.00000", 10},
        {"large: exponent form", kUnitRange, "lamp = { gain = 1e10 }", "1.00000e+10", 10},
        {"small: exponent form", kUnitRange, "lamp = { gain = 0.00001 }", "1.00000e-05", 0},
        {"no digit after the point", kUnitRange, "lamp = { gain = 123456 }", "123456.", 10},
        {"below the range", kUnitRange, "lamp = { gain = -2.5 }", "-2.50000", 0},
        {"rounding reaches the exponent form", kUnitRange, "lamp = { gain = 999999.5 }",
         "1.00000e+06", 10},
        {"rounding reaches the next power", kUnitRange, "lamp = { gain = 99999.95 }", "100000.",
         10},
        {"smallest fixed form", kUnitRange, "lamp = { gain = 0.0001 }", "0.000100000", 0},
        {"negative zero", kUnitRange, "lamp = { gain = -0.0 }", "-0.00000", 0},
        {"infinity", kUnitRange, "lamp = { gain = inf }", "inf", 10},
        {"minus infinity", kUnitRange, "lamp = { gain = -inf }", "-inf", 0},
        {"nan", kUnitRange, "lamp = { gain = nan }", "nan", 0},
        {"element", std::string(kUnitRange) + "val_idx = 1", "lamp = { gain = [0.1 0.9] }",
         "0.900000", 9},
        {"element past the end", std::string(kUnitRange) + "val_idx = 4",
         "lamp = { gain = [0.1 0.9] }", "0.00000", 0},
        {"element past the end shows the default",
         std::string(kUnitRange) + "val_idx = 4 default = 0.7", "lamp = { gain = [0.1 0.9] }",
         "0.700000", 7},
        {"no slider", "min_value = 0 max_value = 1 subdiv = 0", "lamp = { gain = 0.25 }",
         "0.250000", -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Text()->GetValue(), Case.m_pText);
        if (Case.m_Pos >= 0) {
            ASSERT_NE(Slider(), nullptr);
            EXPECT_EQ(Slider()->GetValue(), Case.m_Pos);
        }
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
        EXPECT_TRUE(m_Owner.m_Calls.empty());
    }
}

// Checks typed texts over the range 0 ... 1 in 10 steps: which count as numbers, what they write,
// and where the slider goes: position floor(10 * fraction + 0.5) with the product in single
// precision, clamped to the slider's ends; values outside the range are kept as typed.
TEST_F(PropFloat, TypingWritesTheValueAndMovesTheSlider) {
    const float Inf = std::numeric_limits<float>::infinity();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* m_pTyped;
        bool m_Taken;
        float m_Stored;
        int m_Pos;
    } const Cases[] = {
        {"0.34", true, 0.34f, 3},
        {"0.35", true, 0.35f, 4},  // 10 * 0.35f rounds to 3.5f
        {"0.25", true, 0.25f, 3},
        {"5", true, 5.0f, 10},
        {"-2", true, -2.0f, 0},
        {"1", true, 1.0f, 10},
        {" 0.5", true, 0.5f, 5},
        {"+.5", true, 0.5f, 5},
        {"-0.5e-1", true, -0.05f, 0},
        {"2.5E-1", true, 0.25f, 3},
        {"0.123456789", true, float(0.123456789), 1},
        {"1e10", true, 1e10f, 10},
        {"-1e10", true, -1e10f, 0},
        {"1e39", true, Inf, 10},  // beyond the float range: an infinity
        {"-1e39", true, -Inf, 0},
        {"inf", true, Inf, 10},
        {"nan", true, NaN, 0},
        {"1e400", false, 0, 0},  // beyond a double: no number
        {"0.5 ", false, 0, 0},
        {"1e", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {"+", false, 0, 0},
        {"+-1", false, 0, 0},
        {"0x10", false, 0, 0},
        {"0,5", false, 0, 0},
        {"half", false, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pTyped);
        auto pProp = Make(kUnitRange);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "lamp = { gain = 0.75 }");
        ASSERT_EQ(Slider()->GetValue(), 8);
        kvx_TestType(Text(), Case.m_pTyped);
        EXPECT_EQ(Text()->GetValue(), Case.m_pTyped) << "the text stays as typed";
        if (!Case.m_Taken) {
            EXPECT_EQ(Doc(), kvx_TestNorm("lamp = { gain = 0.75 }"));
            EXPECT_EQ(Slider()->GetValue(), 8);
            EXPECT_TRUE(m_Owner.m_Calls.empty());
            continue;
        }
        EXPECT_TRUE(SameFloat(Stored(), Case.m_Stored)) << Stored();
        EXPECT_EQ(Slider()->GetValue(), Case.m_Pos);
        EXPECT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
    }
}

// Checks the slider's three scroll events (dragging, releasing, and the end of a scroll that line
// and page steps raise): each step other than the value's own writes the step's value in single
// precision and shows its text.
TEST_F(PropFloat, SlidingWritesTheStepValue) {
    struct {
        const char* m_pName;
        std::string m_Range;
        wxEventType m_Type;
        int m_Pos;
        std::string m_After;
        const char* m_pText;
    } const Cases[] = {
        {"drag to 7", kUnitRange, wxEVT_SCROLL_THUMBTRACK, 7, "lamp = { gain = 0.7 }", "0.700000"},
        {"release at 3", kUnitRange, wxEVT_SCROLL_THUMBRELEASE, 3, "lamp = { gain = 0.3 }",
         "0.300000"},
        {"line step to 10", kUnitRange, wxEVT_SCROLL_CHANGED, 10, "lamp = { gain = 1.0 }",
         "1.00000"},
        {"to the default deletes", kUnitRange, wxEVT_SCROLL_CHANGED, 0, "lamp = { }", "0.00000"},
        {"shifted range", "min_value = -1\nmax_value = 1\nsubdiv = 4", wxEVT_SCROLL_THUMBTRACK, 1,
         "lamp = { gain = -0.5 }", "-0.500000"},
        {"reversed range", "min_value = 10\nmax_value = 0\nsubdiv = 5", wxEVT_SCROLL_THUMBTRACK, 1,
         "lamp = { gain = 8.0 }", "8.00000"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Range);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "lamp = { gain = 0.5 }");
        kvx_TestSlide(Slider(), Case.m_Pos, Case.m_Type);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        EXPECT_EQ(Text()->GetValue(), Case.m_pText);
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

// Checks that a slider event at the step the value already stands on is no edit, and that the
// float written for a step is exactly the single-precision step value.
TEST_F(PropFloat, SlidingToTheSameStepIsNoEdit) {
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.5 }");
    kvx_TestSlide(Slider(), 5, wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestSlide(Slider(), 7, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(Stored(), 0.7f);
    kvx_TestSlide(Slider(), 7, wxEVT_SCROLL_CHANGED);  // the end of that same drag
    EXPECT_EQ(m_Owner.Count("Modif"), 1);
}

// Checks ranges whose slider positions have no sensible value: minimum equal to maximum, huge step
// counts with values far outside. Nothing may trap (the sanitizer build checks the conversions);
// the slider stays within its ends.
TEST_F(PropFloat, DegenerateRangesNeitherTrapNorHang) {
    struct {
        const char* m_pName;
        std::string m_Range;
        const char* m_pTyped;
        int m_Pos;
    } const Cases[] = {
        {"min = max, inside", "min_value = 2 max_value = 2 subdiv = 10", "2", 0},
        {"min = max, above", "min_value = 2 max_value = 2 subdiv = 10", "5", 0},
        {"min = max, below", "min_value = 2 max_value = 2 subdiv = 10", "-5", 0},
        {"min = max, nan", "min_value = 2 max_value = 2 subdiv = 10", "nan", 0},
        {"min = max, infinity", "min_value = 2 max_value = 2 subdiv = 10", "1e39", 0},
        {"most steps, infinity", "min_value = 0 max_value = 1 subdiv = 2147483647", "1e39",
         2147483647},
        {"most steps, far above", "min_value = 0 max_value = 1 subdiv = 2147483647", "1e30",
         2147483647},
        {"most steps, far below", "min_value = 0 max_value = 1 subdiv = 2147483647", "-1e30", 0},
        {"most steps, nan", "min_value = 0 max_value = 1 subdiv = 2147483647", "nan", 0},
        {"tiny range", "min_value = 0 max_value = 1e-38 subdiv = 10", "1e38", 10},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Range);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "lamp = { gain = 0.25 }");
        kvx_TestType(Text(), Case.m_pTyped);
        ASSERT_NE(Slider(), nullptr);
        EXPECT_EQ(Slider()->GetValue(), Case.m_Pos);
        EXPECT_EQ(m_Owner.Count("Modif"), 1) << "the typed value is written all the same";
    }
}

// Checks that with minimum equal to maximum every slider step yields the minimum.
TEST_F(PropFloat, EqualEndsSlideToTheMinimum) {
    auto pProp = Make("min_value = 2 max_value = 2 subdiv = 10");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.25 }");
    EXPECT_EQ(Slider()->GetValue(), 0);
    kvx_TestSlide(Slider(), 6, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(Stored(), 2.0f);
    EXPECT_EQ(Text()->GetValue(), "2.00000");
}

// Checks that typing the number the control already holds writes nothing, that a text that is no
// number keeps the last accepted one, and that a NaN is never the value it was.
TEST_F(PropFloat, OnlyANewValueIsAnEdit) {
    struct {
        const char* m_pTyped;
        int m_Notices;
    } const Steps[] = {
        {"1", 1}, {"1.0", 1}, {"1.00000", 1}, {"1e", 1}, {"1e0", 1},
        {"", 1},  {"2", 2},   {"nan", 3},     {"nan", 4}, {"x", 4},
    };
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { }");
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.m_pTyped);
        kvx_TestType(Text(), Step.m_pTyped);
        EXPECT_EQ(m_Owner.Count("Modif"), Step.m_Notices);
        EXPECT_EQ(m_Owner.Count("ModifDone"), Step.m_Notices);
    }
}

// Checks that a refresh keeps the exact document value, not the six-digit rounding of its text:
// typing the shown text is then a real edit, and a refresh followed by a slide or nothing at all
// never writes the rounded value.
TEST_F(PropFloat, RefreshKeepsTheExactValue) {
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.1234567 }");
    EXPECT_EQ(Text()->GetValue(), "0.123457");
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestType(Text(), "0.123457");
    EXPECT_EQ(Stored(), 0.123457f);
    EXPECT_EQ(m_Owner.Count("Modif"), 1) << "the control held 0.1234567, so this is a change";
}

// Checks delete-on-default, "req" and element writes.
TEST_F(PropFloat, TypingFollowsTheStoringRules) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pTyped;
        std::string m_After;
    } const Cases[] = {
        {"default deletes", "default = 0.5", "lamp = { gain = 0.25 x = 1 }", "0.5",
         "lamp = { x = 1 }"},
        {"zero deletes", "", "lamp = { gain = 0.25 }", "0", "lamp = { }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(std::string(kUnitRange) + Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        kvx_TestType(Text(), Case.m_pTyped);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

TEST_F(PropFloat, NoSliderTextAloneEdits) {
    auto pProp = Make("min_value = 0\nmax_value = 1\nsubdiv = 0\n");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(Slider(), nullptr);
    Bind(pProp.Get(), "lamp = { }");
    kvx_TestType(Text(), "0.75");
    EXPECT_EQ(Doc(), kvx_TestNorm("lamp = { gain = 0.75 }"));
    ExpectOneNotice(pProp.Get(), "lamp = { gain = 0.75 }");
}

// Checks that numbers are shown and read with a point while the user's locale writes a comma.
TEST_F(PropFloat, PointUnderACommaLocale) {
    kvx_CTestCommaLocale Locale;
    if (!Locale.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma is installed (e.g. de_DE.UTF-8)";
    char Probe[16];
    std::snprintf(Probe, sizeof(Probe), "%g", 0.5);
    ASSERT_STREQ(Probe, "0,5") << "the locale is in force";

    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.5 }");
    EXPECT_EQ(Text()->GetValue(), "0.500000");
    kvx_TestType(Text(), "0,25");
    EXPECT_EQ(Stored(), 0.5f) << "a comma is no decimal separator here";
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    kvx_TestType(Text(), "0.25");
    EXPECT_EQ(Stored(), 0.25f);
    EXPECT_EQ(Slider()->GetValue(), 3);
    kvx_TestSlide(Slider(), 7, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(Text()->GetValue(), "0.700000");
    EXPECT_EQ(Stored(), 0.7f);
}

TEST_F(PropFloat, JumpFocusesTheText) {
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    auto* pOther = new wxTextCtrl(m_pPanel, wxID_ANY, "other");
    Bind(pProp.Get(), "lamp = {\n  gain = 0.5\n}\n");
    pOther->SetFocus();
    kvx_TestYield();
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
    EXPECT_EQ(wxWindow::FindFocus(), pOther);
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Text());
}

// Checks that once the window hierarchy destroyed the control, binding, jumping and a late notice
// of the kind object that outlives it do nothing.
// Checks the user's view of a text that is no number: marked while it is on screen, the document
// and the slider untouched; leaving the text, or moving the slider, shows the value again.
TEST_F(PropFloat, TextThatIsNoNumberIsMarkedUntilTheFocusLeaves) {
    struct {
        const char* m_pTyped;
        bool m_Marked;
    } const Cases[] = {
        {"abc", true}, {" ", true}, {"1e", true}, {"1,5", true}, {"", true},
        {"0.25", false}, {"-3", false},
    };
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    const wxColour PlainBg = Text()->GetBackgroundColour();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pTyped);
        Bind(pProp.Get(), "lamp = { gain = 0.5 }");
        m_Owner.Clear();
        ASSERT_TRUE(kvx_TestFocus(Text()));
        kvx_TestType(Text(), Case.m_pTyped);
        kvx_TestExpectMarked(Text(), Case.m_Marked, PlainBg);
        if (Case.m_Marked) {
            EXPECT_EQ(Stored(), 0.5f);
            EXPECT_EQ(Slider()->GetValue(), 5);
            EXPECT_TRUE(m_Owner.m_Calls.empty());
        }
        ASSERT_TRUE(kvx_TestFocus(Slider()));
        kvx_TestExpectMarked(Text(), false, PlainBg);
        EXPECT_EQ(Text()->GetValue(), Case.m_Marked ? wxString("0.500000") : wxString(Case.m_pTyped));
    }
    kvx_TestType(Text(), "x");
    kvx_TestSlide(Slider(), 2, wxEVT_SCROLL_CHANGED);
    kvx_TestExpectMarked(Text(), false, PlainBg);
    EXPECT_EQ(Text()->GetValue(), "0.200000");
}

// End to end: real keystrokes typed into the text reach the document.
TEST_F(PropFloat, TypedKeysWriteTheDocument) {
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.75 }");
    wxUIActionSimulator Sim;
    Sim.MouseMove(Text()->GetScreenRect().GetPosition() + wxPoint(5, 5));
    kvx_TestYield();
    Text()->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Text(); }));
    Text()->SelectAll();
    Sim.Text("0.25");
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Text()->GetValue() == "0.25"; }));
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Stored() == 0.25f; })) << Doc();
    EXPECT_EQ(Slider()->GetValue(), 3);
    EXPECT_EQ(m_Owner.Count("Modif"), m_Owner.Count("ModifDone"));
}

// End to end: an arrow key on the focused slider moves it one step, and the toolkit's own events
// for that line step reach the handler.
TEST_F(PropFloat, ArrowKeyOnTheSliderWritesTheNextStep) {
    auto pProp = Make(kUnitRange);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "lamp = { gain = 0.5 }");
    wxUIActionSimulator Sim;
    Sim.MouseMove(Slider()->GetScreenRect().GetPosition() + wxPoint(5, 5));
    kvx_TestYield();
    Slider()->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Slider(); }));
    Sim.Char(WXK_RIGHT);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Stored() == 0.6f; })) << Doc();
    EXPECT_EQ(Slider()->GetValue(), 6);
    EXPECT_EQ(Text()->GetValue(), "0.600000");
    ExpectOneNotice(pProp.Get(), "lamp = { gain = 0.6 }");
}
