// Tests of the invalid mark: a red tint and a tooltip that says what is expected, and the control's
// own look given back when the mark is cleared.
#include <wx/textctrl.h>

#include "gui/util/gui_util_invalidmark.h"
#include "harness.h"

namespace {

class GuiInvalidMark : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPanel = new wxPanel(kvx_TestFrame());
        m_pText = new wxTextCtrl(m_pPanel, wxID_ANY, "12a");
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        kvx_TestFrame()->Layout();
    }
    void TearDown() override {
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pText = nullptr;
};

}  // namespace

// Checks that the tint is reddish on light and dark backgrounds: more red than green or blue.
TEST_F(GuiInvalidMark, TintReadsAsRed) {
    for (const wxColour& Base : {*wxWHITE, *wxBLACK, wxColour(40, 44, 52), wxColour(240, 240, 240)}) {
        SCOPED_TRACE(Base.GetAsString().utf8_string());
        wxColour Tint = kvx_CGuiUtilInvalidMark::TintOf(Base);
        EXPECT_GT(Tint.Red(), Tint.Green());
        EXPECT_GT(Tint.Red(), Tint.Blue());
        EXPECT_NE(Tint, Base);
    }
}

// Checks that a window with its own tooltip and none of its own background gets both back.
TEST_F(GuiInvalidMark, ClearGivesTheWindowItsOwnLookBack) {
    m_pText->SetToolTip("Count of items");
    const wxColour Before = m_pText->GetBackgroundColour();
    kvx_CGuiUtilInvalidMark Mark(m_pText);
    EXPECT_FALSE(Mark.IsMarked());

    Mark.Mark("Expected a whole number.");
    EXPECT_TRUE(Mark.IsMarked());
    EXPECT_EQ(m_pText->GetToolTipText(), "Expected a whole number.");
    EXPECT_EQ(m_pText->GetBackgroundColour(), kvx_CGuiUtilInvalidMark::TintOf(Before));
    Mark.Mark("Expected a number.");
    EXPECT_EQ(m_pText->GetToolTipText(), "Expected a number.");
    EXPECT_EQ(m_pText->GetBackgroundColour(), kvx_CGuiUtilInvalidMark::TintOf(Before))
        << "marking twice tints once";

    Mark.Clear();
    EXPECT_FALSE(Mark.IsMarked());
    EXPECT_EQ(m_pText->GetToolTipText(), "Count of items");
    EXPECT_EQ(m_pText->GetBackgroundColour(), Before);
    EXPECT_FALSE(m_pText->UseBgCol()) << "the theme's colour again, not a copy of it";
    Mark.Clear();
    EXPECT_EQ(m_pText->GetToolTipText(), "Count of items") << "clearing twice changes nothing";
}

// Checks that a background and a missing tooltip of the window's own come back as they were.
TEST_F(GuiInvalidMark, KeepsAnOwnBackgroundAndNoTooltip) {
    m_pText->SetBackgroundColour(wxColour(200, 220, 255));
    kvx_CGuiUtilInvalidMark Mark(m_pText);
    Mark.Show(true, "Expected a number.");
    EXPECT_EQ(m_pText->GetBackgroundColour(),
              kvx_CGuiUtilInvalidMark::TintOf(wxColour(200, 220, 255)));
    Mark.Show(false, "Expected a number.");
    EXPECT_EQ(m_pText->GetBackgroundColour(), wxColour(200, 220, 255));
    EXPECT_TRUE(m_pText->GetToolTipText().empty());
    EXPECT_EQ(m_pText->GetToolTip(), nullptr);
}
