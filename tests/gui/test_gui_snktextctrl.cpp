// Tests of the chunk text control: loading without notifying, notifying on every user edit,
// parsing with errors placed at line and column, and jumping to the line of a field.
#include <string>

#include <wx/uiaction.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_snktextctrl.h"
#include "harness.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

// Copies by the view's length, so a NUL inside the string does not cut it short.
std::string StdOf(const kvx_CUtilStr& Str) { return std::string(Str.GetView()); }

class CCountingNotif : public kvx_CGuiUtilSnkTextCtrlNotif {
public:
    void SnkNotifModif() override { ++m_Cnt; }
    int m_Cnt = 0;
};

// The line numbers matter: the jump test looks fields up as "test:1" to "test:7", so a line added
// here shifts its table.
const char* const kDoc =
    "name = \"crate\"\n"
    "size = 3\n"
    "look = {\n"
    "  colour = [1.0, 0.5, 0.25]\n"
    "  mesh = \"crate.obj\"\n"
    "}\n"
    "tags = [\"wood\", \"small\"]\n";

class GuiSnkTextCtrl : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPanel = new wxPanel(kvx_TestFrame());
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        // The toolkit deletes the control along with its parent panel. The environment and the
        // notification object are fixture members, so they are still there when TearDown destroys
        // the panel.
        m_pText = new kvx_CGuiUtilSnkTextCtrl(m_pPanel, &m_Env);
        m_pText->SetNotif(&m_Notif);
        pSizer->Add(m_pText, 1, wxEXPAND);
        pSizer->Add(new wxPanel(m_pPanel), 0);
        m_pPanel->SetSizer(pSizer);
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        kvx_TestFrame()->Layout();
        kvx_TestYield();
        m_pDoc = kvx_TestChunk(kDoc);
    }
    void TearDown() override {
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    std::string Shown() const { return StdOf(kvx_GuiInterfEngStrOfWxStr(m_pText->GetValue())); }
    // Line (0 based) and the text of the line the caret is on.
    long CaretLine() const {
        long Col = 0, Line = -1;
        m_pText->PositionToXY(m_pText->GetInsertionPoint(), &Col, &Line);
        return Line;
    }
    long CaretCol() const {
        long Col = -1, Line = 0;
        m_pText->PositionToXY(m_pText->GetInsertionPoint(), &Col, &Line);
        return Col;
    }
    std::string CaretLineText() const {
        return StdOf(kvx_GuiInterfEngStrOfWxStr(m_pText->GetLineText(CaretLine())));
    }

    kvx_CTestEnv m_Env;
    CCountingNotif m_Notif;
    wxPanel* m_pPanel = nullptr;
    kvx_CGuiUtilSnkTextCtrl* m_pText = nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDoc;
};

}  // namespace

TEST_F(GuiSnkTextCtrl, LoadShowsTheChunkWithoutNotifying) {
    m_pText->LoadSoft(m_pDoc.Get());
    kvx_TestYield();
    EXPECT_EQ(Shown(), StdOf(kvx_CUtilSnkText::Write(m_pDoc.Get())));
    EXPECT_EQ(m_Notif.m_Cnt, 0);
    EXPECT_FALSE(m_pText->IsModified());
    // A null chunk is allowed: it empties the text, again without a notification.
    m_pText->LoadSoft(nullptr);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(m_Notif.m_Cnt, 0);
}

TEST_F(GuiSnkTextCtrl, UsesAMonospaceFontAndManyLines) {
    EXPECT_TRUE(m_pText->IsMultiLine());
    EXPECT_TRUE(m_pText->GetFont().IsFixedWidth());
}

// Checks that an edit made as the toolkit makes it (the text changes and its event comes) notifies.
TEST_F(GuiSnkTextCtrl, EveryEditNotifies) {
    m_pText->LoadSoft(m_pDoc.Get());
    // SetValue and AppendText both raise the toolkit's text event, unlike ChangeValue. Loading
    // added nothing to the count, so the two edits must give exactly 1 and then 2.
    m_pText->SetValue(m_pText->GetValue() + "extra = 1\n");
    EXPECT_EQ(m_Notif.m_Cnt, 1);
    m_pText->AppendText("more = 2\n");
    EXPECT_EQ(m_Notif.m_Cnt, 2);
    EXPECT_TRUE(m_pText->IsModified());
}

TEST_F(GuiSnkTextCtrl, TypedKeysNotify) {
    m_pText->LoadSoft(m_pDoc.Get());
    wxUIActionSimulator Sim;
    Sim.MouseMove(m_pText->GetScreenRect().GetPosition() + wxPoint(10, 10));
    kvx_TestYield();
    m_pText->SetFocus();
    // Simulated keys go to whatever window has the focus, so the test stops here if the control
    // did not get it.
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == m_pText; }));
    m_pText->SetInsertionPointEnd();
    Sim.Text("z = 1");
    // "z = 1" is five characters, blanks included. The wait ends at five or more and the next line
    // then demands exactly five, so doubled notifications fail too.
    EXPECT_TRUE(kvx_TestWaitFor([&] { return m_Notif.m_Cnt >= 5; }));
    EXPECT_EQ(m_Notif.m_Cnt, 5) << "one notification per typed character";
    EXPECT_TRUE(m_pText->IsModified());
    EXPECT_NE(Shown().find("z = 1"), std::string::npos);
}

// Checks that a notification object that is gone is not called (the control watches it).
TEST_F(GuiSnkTextCtrl, GoneNotifIsNotCalled) {
    {
        CCountingNotif Short;
        // This replaces the fixture's m_Notif, which is why its count must still be 0 at the end.
        // Short is destroyed at the closing brace, before the next edit.
        m_pText->SetNotif(&Short);
    }
    m_pText->SetValue("a = 1\n");
    m_pText->SetNotif(nullptr);
    m_pText->SetValue("a = 2\n");
    EXPECT_EQ(m_Notif.m_Cnt, 0);
}

TEST_F(GuiSnkTextCtrl, UnmodifiedTextStoresNothing) {
    m_pText->LoadSoft(m_pDoc.Get());
    // The result starts out filled, so the test sees that StoreCheck clears it. True with a null
    // result means there is nothing to store.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pResult = m_pDoc;
    EXPECT_TRUE(m_pText->StoreCheck(pResult));
    EXPECT_FALSE(pResult);
    EXPECT_TRUE(m_Env.MsgIds().empty());
}

TEST_F(GuiSnkTextCtrl, ModifiedTextIsParsed) {
    m_pText->LoadSoft(m_pDoc.Get());
    m_pText->SetValue("a = 1\nb = \"two\"\n");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pResult;
    EXPECT_TRUE(m_pText->StoreCheck(pResult));
    ASSERT_TRUE(pResult);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pResult.Get(), kvx_TestChunk("a = 1\nb = \"two\"\n").Get()));
    // Messages about the parsed fields point at the text page.
    ASSERT_EQ(pResult->GetFieldCnt(), 2);
    // Index 1 is field b, which stands on the second line of the typed text.
    EXPECT_EQ(StdOf(pResult->GetFieldAt(1)->GetInfo()), "text page:2");
    EXPECT_TRUE(m_Env.MsgIds().empty());
}

// Checks that a text edited back to what was loaded still parses (it was modified) to an equal
// chunk, and that odd bytes in strings survive being shown and read back.
TEST_F(GuiSnkTextCtrl, OddBytesSurviveTheTextPage) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc(new kvx_CUtilSnkChunk);
    // The length 10 is given because of the NUL. The bytes also hold a lone FF, a valid two-byte
    // character, and F3 B0 80 80, the UTF-8 form of U+F0000, which the conversion itself uses to
    // show a NUL.
    pDoc->FetchField("odd")->SetStr(kvx_CUtilStr(std::string_view("a\0b\xff\xc3\xa9\xf3\xb0\x80\x80", 10)));
    pDoc->FetchField("plain")->SetInt(7);
    m_pText->LoadSoft(pDoc.Get());
    // Setting the same text again counts as a modification. Without it StoreCheck would return
    // true with no chunk, and nothing would be parsed.
    m_pText->SetValue(m_pText->GetValue());
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pResult;
    ASSERT_TRUE(m_pText->StoreCheck(pResult));
    ASSERT_TRUE(pResult);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pResult.Get(), pDoc.Get()))
        << kvx_TestText(pResult.Get());
}

TEST_F(GuiSnkTextCtrl, BadTextIsReportedAtItsPlace) {
    struct SCase {
        const char* m_pLabel;
        const char* m_pText;
        const char* m_pPlace;
        long m_Line;  // 0 based, as the control counts
        long m_Col;
    };
    // Places in messages count from 1, the caret from 0, but the columns do not always differ by
    // one. The reported column skips continuation bytes, while the control shows each stray one as
    // a character. In the last case the brace is reported at column 8, as the two 80 bytes count
    // for nothing, yet the caret must be at 9, after nine shown characters.
    const SCase Cases[] = {
        {"missing '=' on line 3", "a = 1\nb = 2\nx 5\n", "text page:3:3", 2, 2},
        {"unclosed chunk", "a = {\n  b = 1\n", "text page:3:1", 2, 0},
        {"error after wide characters", "s = \"\xc3\xa9\xc3\xa9\" ]\n", "text page:1:10", 0, 9},
        {"error after an odd byte", "s = \"\xff\" }\n", "text page:1:9", 0, 8},
        {"error after stray continuation bytes", "s = \"\x80\x80\" }\n", "text page:1:8", 0, 9},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        // Messages of the former case must go, since the first entry is read below as this case's
        // error.
        m_Env.m_Msgs.Clear();
        m_pText->LoadSoft(m_pDoc.Get());
        m_pText->SetValue(kvx_GuiInterfWxStrOfEngStr(Case.m_pText));
        // With the caret at the start, its later place can only come from StoreCheck.
        m_pText->SetInsertionPoint(0);
        // Filled beforehand, to show that a failed parse clears the result too.
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pResult = m_pDoc;
        EXPECT_FALSE(m_pText->StoreCheck(pResult));
        EXPECT_FALSE(pResult);
        ASSERT_GE(m_Env.m_Msgs.GetCnt(), 1);
        const kvx_CUtilMsg& First = m_Env.m_Msgs.GetEntries()[0].m_Msg;
        EXPECT_EQ(StdOf(First.GetLocation()), Case.m_pPlace) << StdOf(First.GetFormatted());
        EXPECT_EQ(CaretLine(), Case.m_Line);
        EXPECT_EQ(CaretCol(), Case.m_Col);
        EXPECT_EQ(Shown(), Case.m_pText) << "the text stays as typed";
    }
}

TEST_F(GuiSnkTextCtrl, JumpPutsTheCaretOnTheFieldsLine) {
    struct SCase {
        const char* m_pInfo;
        const char* m_pLineStart;  // what the line shows, blanks stripped
    };
    // The document's fields carry the infos of kDoc's lines.
    const SCase Cases[] = {
        {"test:2", "size"}, {"test:5", "mesh"}, {"test:4", "colour"}, {"test:7", "tags"}, {"test:1", "name"},
    };
    m_pText->LoadSoft(m_pDoc.Get());
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pInfo);
        m_pPanel->SetFocus();
        // The info is looked up among the document's fields, and the caret goes to the line that
        // shows the field found.
        EXPECT_TRUE(m_pText->DepJumpToInfo(m_pDoc.Get(), Case.m_pInfo));
        std::string Line = CaretLineText();
        // Fields inside a chunk are indented. For a line of blanks only, find_first_not_of gives
        // npos and the whole line is erased, so the comparison below fails cleanly.
        Line.erase(0, Line.find_first_not_of(' '));
        EXPECT_EQ(Line.substr(0, std::string(Case.m_pLineStart).size()), Case.m_pLineStart) << Line;
        // The caret goes to the start of the line even when the field is indented, as mesh and
        // colour are.
        EXPECT_EQ(CaretCol(), 0);
        EXPECT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == m_pText; }));
    }
}

TEST_F(GuiSnkTextCtrl, JumpToAnInfoNoFieldCarriesFails) {
    m_pText->LoadSoft(m_pDoc.Get());
    m_pText->SetInsertionPoint(0);
    // One info has a known name but a line without a field, one has another name, and one is
    // empty. None may move the caret.
    for (const char* pInfo : {"test:99", "other:2", ""}) {
        SCOPED_TRACE(pInfo);
        EXPECT_FALSE(m_pText->DepJumpToInfo(m_pDoc.Get(), pInfo));
        EXPECT_EQ(m_pText->GetInsertionPoint(), 0);
    }
    EXPECT_FALSE(m_pText->DepJumpToInfo(nullptr, "test:2"));
}

TEST_F(GuiSnkTextCtrl, LoadKeepsTheCaretsLine) {
    m_pText->LoadSoft(m_pDoc.Get());
    m_pText->SetInsertionPoint(m_pText->XYToPosition(3, 2));
    m_pText->LoadSoft(m_pDoc.Get());
    EXPECT_EQ(CaretLine(), 2);
    EXPECT_EQ(CaretCol(), 0);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pShort = kvx_TestChunk("a = 1\n");
    m_pText->LoadSoft(pShort.Get());
    EXPECT_LE(CaretLine(), 1) << "a line the new text lacks gives the start";
}
