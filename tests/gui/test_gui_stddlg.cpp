// Tests of the one-line text dialog: what it shows, and what the caller gets for OK and Cancel.
#include <string>

#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_stddlg.h"
#include "harness.h"

namespace {

// What the dialog showed when it came up.
struct SShown {
    wxString m_Title;
    wxString m_Prompt;
    wxString m_Value;
};

// Every static text of the dialog, joined: the prompt is one of them.
wxString StaticTexts(wxWindow* pRoot) {
    wxString Texts;
    for (int Idx = 0; wxStaticText* pText = kvx_TestFind<wxStaticText>(pRoot, Idx); ++Idx)
        Texts += pText->GetLabel();
    return Texts;
}

// Answers the dialog as a user does: records what it shows, types NewValue, presses the button.
class CAnswerTextDlg : public wxExpectModalBase<wxTextEntryDialog, CAnswerTextDlg> {
public:
    CAnswerTextDlg(SShown& Shown, const wxString& NewValue, int Button)
        : m_Shown(Shown), m_NewValue(NewValue), m_Button(Button) {}

protected:
    int OnInvoked(wxTextEntryDialog* pDlg) const override {
        m_Shown.m_Title = pDlg->GetTitle();
        m_Shown.m_Prompt = StaticTexts(pDlg);
        m_Shown.m_Value = pDlg->GetValue();
        pDlg->SetValue(m_NewValue);
        return m_Button;
    }

private:
    SShown& m_Shown;
    wxString m_NewValue;
    int m_Button;
};

}  // namespace

TEST(GuiStdDlg, OkGivesTheTypedText) {
    kvx_CTestModalWatchdog Watchdog;
    SShown Shown;
    kvx_CUtilStr Val("old name");
    bool Confirmed = false;
    wxTEST_DIALOG(Confirmed = kvx_CGuiUtilStdDlg::DoTextDlg(kvx_TestFrame(), Val, "Edit entry",
                                                             "Text of the entry:"),
                  CAnswerTextDlg(Shown, "new name", wxID_OK));
    EXPECT_TRUE(Confirmed);
    EXPECT_EQ(std::string(Val.GetView()), "new name");
    EXPECT_EQ(Shown.m_Title, "Edit entry");
    EXPECT_EQ(Shown.m_Prompt, "Text of the entry:");
    EXPECT_EQ(Shown.m_Value, "old name");
}

// Checks that document strings that are no clean UTF-8 reach the dialog and come back unchanged.
TEST(GuiStdDlg, BytesSurviveTheDialog) {
    kvx_CTestModalWatchdog Watchdog;
    SShown Shown;
    const kvx_CUtilStr Odd(std::string_view("a\0\xff\xc3\xa9", 5));
    kvx_CUtilStr Val = Odd;
    bool Confirmed = false;
    wxTEST_DIALOG(Confirmed = kvx_CGuiUtilStdDlg::DoTextDlg(kvx_TestFrame(), Val, "t", "p"),
                  CAnswerTextDlg(Shown, kvx_GuiInterfWxStrOfEngStr(Odd + "!"), wxID_OK));
    EXPECT_TRUE(Confirmed);
    EXPECT_EQ(kvx_GuiInterfEngStrOfWxStr(Shown.m_Value), Odd);
    EXPECT_EQ(Val, Odd + "!");
}

TEST(GuiStdDlg, CancelLeavesTheValue) {
    kvx_CTestModalWatchdog Watchdog;
    SShown Shown;
    kvx_CUtilStr Val("keep me");
    bool Confirmed = true;
    wxTEST_DIALOG(Confirmed = kvx_CGuiUtilStdDlg::DoTextDlg(kvx_TestFrame(), Val, "New entry",
                                                             "Text of the new entry:"),
                  CAnswerTextDlg(Shown, "typed but cancelled", wxID_CANCEL));
    EXPECT_FALSE(Confirmed);
    EXPECT_EQ(std::string(Val.GetView()), "keep me");
    EXPECT_EQ(Shown.m_Value, "keep me");
}

TEST(GuiStdDlg, DismissedDialogIsNoConfirmation) {
    kvx_CTestModalWatchdog Watchdog;
    kvx_CUtilStr Val("v");
    bool Confirmed = true;
    wxTEST_DIALOG(Confirmed = kvx_CGuiUtilStdDlg::DoTextDlg(kvx_TestFrame(), Val, "c", "p"),
                  wxExpectDismissableModal<wxTextEntryDialog>(wxID_CANCEL));
    EXPECT_FALSE(Confirmed);
    EXPECT_EQ(std::string(Val.GetView()), "v");
}
