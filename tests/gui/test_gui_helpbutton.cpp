// Tests of the help button: a small window outside the Tab order that offers its row's help text
// as a tooltip and, on a click, in a popup.
#include <wx/textctrl.h>
#include <wx/tipwin.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_helpbutton.h"
#include "harness.h"

namespace {

// The help popups open anywhere in the program (they are not children of the frame's panels).
wxTipWindow* FindTipWindow(wxWindow* pButton) {
    for (wxWindow* pChild : pButton->GetChildren())
        if (auto* pTip = dynamic_cast<wxTipWindow*>(pChild))
            return pTip;
    return nullptr;
}

// A row as a form lays it out: a text control, the next row's help button, a text control.
class GuiHelpButton : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPanel = new wxPanel(kvx_TestFrame());
        auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
        m_pBefore = new wxTextCtrl(m_pPanel, wxID_ANY, "before");
        m_pButton = new kvx_CGuiUtilHelpButton(m_pPanel, &m_Env, "desc.kvx:3", "How far to go, in m.");
        m_pAfter = new wxTextCtrl(m_pPanel, wxID_ANY, "after");
        pSizer->Add(m_pBefore, 0, wxALL, 2);
        pSizer->Add(m_pButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
        pSizer->Add(m_pAfter, 0, wxALL, 2);
        m_pPanel->SetSizer(pSizer);
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        kvx_TestFrame()->Layout();
        kvx_TestYield();
    }
    void TearDown() override {
        if (wxTipWindow* pTip = FindTipWindow(m_pButton))
            pTip->Close();
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    // Clicks the centre of pWin with the real pointer.
    void ClickAt(wxWindow* pWin) {
        wxUIActionSimulator Sim;
        Sim.MouseMove(pWin->GetScreenRect().GetPosition() + pWin->GetSize() / 2);
        kvx_TestYield();
        Sim.MouseClick();
        kvx_TestYield();
    }

    kvx_CTestEnv m_Env;
    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pBefore = nullptr;
    kvx_CGuiUtilHelpButton* m_pButton = nullptr;
    wxTextCtrl* m_pAfter = nullptr;
};

}  // namespace

TEST_F(GuiHelpButton, IsASmallPlainWindowThatKeepsItsTexts) {
    EXPECT_EQ(m_pButton->GetSize(), wxSize(16, 16));
    EXPECT_EQ(dynamic_cast<wxControl*>(static_cast<wxWindow*>(m_pButton)), nullptr)
        << "a native control costs many times a plain window to create";
    EXPECT_EQ(m_pButton->GetHelpText(), "How far to go, in m.");
    EXPECT_EQ(m_pButton->GetHelpInfo(), "desc.kvx:3");
}

TEST_F(GuiHelpButton, ShowsTheHelpTextAsItsTooltip) {
    ASSERT_NE(m_pButton->GetToolTip(), nullptr);
    EXPECT_EQ(m_pButton->GetToolTipText(), "How far to go, in m.");
}

// Checks that help texts that are no clean UTF-8 still reach the tooltip as the document has them.
TEST_F(GuiHelpButton, TooltipTextIsConvertedLikeEveryWindowText) {
    kvx_CUtilStr Help("Gr\xc3\xb6\xc3\x9f" "e \xff");
    auto* pButton = new kvx_CGuiUtilHelpButton(m_pPanel, &m_Env, "", Help);
    EXPECT_EQ(kvx_GuiInterfEngStrOfWxStr(pButton->GetToolTipText()), Help);
    pButton->Destroy();
}

// Checks that Tab from the control before the button lands on the control after it.
TEST_F(GuiHelpButton, TabSkipsTheButton) {
    EXPECT_FALSE(m_pButton->AcceptsFocusFromKeyboard());
    m_pBefore->SetFocus();
    kvx_TestYield();
    ASSERT_EQ(wxWindow::FindFocus(), m_pBefore);
    // The panel's own navigation, as the toolkit runs it for a Tab.
    m_pBefore->Navigate(wxNavigationKeyEvent::IsForward);
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), m_pAfter);
}

TEST_F(GuiHelpButton, RealTabKeySkipsTheButton) {
    wxUIActionSimulator Sim;
    Sim.MouseMove(m_pBefore->GetScreenRect().GetPosition() + wxPoint(5, 5));
    kvx_TestYield();
    m_pBefore->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == m_pBefore; }));
    Sim.Char(WXK_TAB);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == m_pAfter; }))
        << "focus is on " << (wxWindow::FindFocus() == m_pButton ? "the help button" : "another window");
}

TEST_F(GuiHelpButton, ClickOpensThePopup) {
    EXPECT_EQ(FindTipWindow(m_pButton), nullptr);
    ClickAt(m_pButton);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return FindTipWindow(m_pButton) != nullptr; }));
    wxTipWindow* pTip = FindTipWindow(m_pButton);
    ASSERT_NE(pTip, nullptr);
    EXPECT_TRUE(pTip->IsShown());
    // A click does not move the focus to the button.
    EXPECT_NE(wxWindow::FindFocus(), m_pButton);
}

TEST_F(GuiHelpButton, EmptyHelpShowsNothing) {
    auto* pButton = new kvx_CGuiUtilHelpButton(m_pPanel, &m_Env, "", "");
    m_pPanel->GetSizer()->Add(pButton);
    m_pPanel->Layout();
    kvx_TestYield();
    EXPECT_EQ(pButton->GetToolTip(), nullptr);
    EXPECT_EQ(pButton->GetSize(), wxSize(16, 16)) << "the row keeps its column";
    EXPECT_FALSE(pButton->IsEnabled()) << "no live \"?\" without help";
    EXPECT_TRUE(m_pButton->IsEnabled());
    ClickAt(pButton);
    EXPECT_EQ(FindTipWindow(pButton), nullptr);
    pButton->ShowHelp();
    kvx_TestYield();
    EXPECT_EQ(FindTipWindow(pButton), nullptr);
}
