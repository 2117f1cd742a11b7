// "prop_color" end to end: the colour a float array shows, the swatch kept when the field is
// missing, and the colour dialog opened by a button release on the swatch, answered through the
// modal hook of wx/testing.h with delete-on-default, "req" and the tail of longer arrays.
#include <functional>

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/testing.h>

#include "harness.h"
#include "test_prop_text.h"
#include "util/snk/util_snk_access.h"

namespace {

using ExpectColourCancel = wxExpectDismissableModal<wxColourDialog>;

std::string Rgb(const wxColour& Colour) {
    return Colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

// The float array of the field at Path, or {-1} when there is no such field.
std::vector<float> FloatsAt(kvx_CUtilSnkChunk* pDoc, const char* pPath) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField =
        kvx_CUtilSnkAccessTree::AccessFieldVal(&Msgs, "test", pDoc, pPath, false, false);
    if (!pField)
        return {-1.0f};
    const kvx_CUtilArray<float>& Floats = pField->GetFloatArr();
    return std::vector<float>(Floats.GetData(), Floats.GetData() + Floats.GetCnt());
}

// What a colour's components are stored as.
float Stored(int Byte) { return float(Byte) * (1.0f / 255.0f); }

class PropColor : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeProp("prop_color",
                        "help = \"Its colour\"\nlabel = \"Colour\"\nfield_path = \"item/rgb\"\n" +
                            Extra);
    }
    // The colour control of the property made last (third window of its row) and its swatch.
    wxWindow* Control() {
        size_t Item = m_pSizer->GetItemCount() - 1;
        return m_pSizer->GetItem(Item)->GetWindow();
    }
    wxWindow* Swatch() {
        wxWindow* pControl = Control();
        return pControl && !pControl->GetChildren().empty() ? pControl->GetChildren().front()
                                                            : nullptr;
    }
    std::string Shown() { return Rgb(Swatch()->GetBackgroundColour()); }
    // Releases the left button over the swatch, as a click does.
    void ClickSwatch() {
        wxWindow* pSwatch = Swatch();
        wxMouseEvent Event(wxEVT_LEFT_UP);
        Event.SetEventObject(pSwatch);
        Event.SetId(pSwatch->GetId());
        Event.SetPosition(wxPoint(5, 5));
        pSwatch->HandleWindowEvent(Event);
    }
    // A click on the swatch whose dialog chooses Colour.
    void Choose(const wxColour& Colour, wxColour* pOpened = nullptr) {
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(ClickSwatch(), wxExpectModal<wxColourDialog>(Colour, pOpened));
        EXPECT_FALSE(Watchdog.Fired());
    }
    kvx_CUtilSnkChunk* DocChunk() { return m_pDoc.Get(); }
};

}  // namespace

// Checks that every field of a full description is read and the row holds help, label and a
// control whose one child is the swatch, black before any document.
TEST_F(PropColor, LaysOutTheRowWithABlackSwatch) {
    auto pProp = Make("req = 1 default = [0.0 0.0 1.0]");
    ASSERT_TRUE(pProp);
    EXPECT_TRUE(m_Env.MsgIds().empty());
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    ASSERT_NE(Swatch(), nullptr);
    EXPECT_EQ(Control()->GetChildren().size(), 1u);
    EXPECT_EQ(Shown(), "rgb(0, 0, 0)");
    EXPECT_EQ(Swatch()->GetSize(), wxSize(40, 30));
    ASSERT_EQ(m_Env.m_NotedHelp.size(), 1u);
    EXPECT_EQ(m_Env.m_NotedHelp[0].second, "Its colour");
}

// Checks the reading rule: the first three components clamped to 0 ... 1, rounded to the nearest
// byte; fewer than three, black; ints count as floats. Binding writes nothing and notifies nobody.
TEST_F(PropColor, ShowsTheDocumentColour) {
    struct {
        const char* m_pName;
        std::string m_Doc;
        const char* m_pShown;
    } const Cases[] = {
        {"orange", "item = { rgb = [1.0 0.5 0.0] }", "rgb(255, 128, 0)"},
        {"clamped", "item = { rgb = [2.0 -1.0 0.5] }", "rgb(255, 0, 128)"},
        {"rounded to nearest", "item = { rgb = [0.001 0.003 0.998] }", "rgb(0, 1, 254)"},
        {"ints", "item = { rgb = [0 1 0] }", "rgb(0, 255, 0)"},
        {"not a number is 0", "item = { rgb = [nan 1.0 inf] }", "rgb(0, 255, 255)"},
        {"four components: the first three", "item = { rgb = [1.0 0.5 0.0 0.25] }",
         "rgb(255, 128, 0)"},
        {"five components", "item = { rgb = [0.0 0.0 1.0 1.0 7.0] }", "rgb(0, 0, 255)"},
        {"two components", "item = { rgb = [1.0 1.0] }", "rgb(0, 0, 0)"},
        {"empty", "item = { rgb = float[] }", "rgb(0, 0, 0)"},
        {"one float", "item = { rgb = 1.0 }", "rgb(0, 0, 0)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make("default = [0.0 0.0 1.0]");
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "item = { rgb = [0.2 0.4 0.6] }");
        ASSERT_EQ(Shown(), "rgb(51, 102, 153)");
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Shown(), Case.m_pShown);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that a document without the field shows the default, also after a red document, and
// black without a default; the dialog then opens on the default, and choosing it stores nothing.
TEST_F(PropColor, MissingFieldShowsTheDefault) {
    auto pProp = Make("default = [0.0 0.0 1.0]");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { }");
    EXPECT_EQ(Shown(), "rgb(0, 0, 255)");
    Bind(pProp.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    Bind(pProp.Get(), "item = { }");
    EXPECT_EQ(Shown(), "rgb(0, 0, 255)");
    Bind(pProp.Get(), "");
    EXPECT_EQ(Shown(), "rgb(0, 0, 255)");
    wxColour Opened;
    Choose(wxColour(0, 0, 255), &Opened);
    EXPECT_EQ(Rgb(Opened), "rgb(0, 0, 255)");
    EXPECT_EQ(Doc(), kvx_TestNorm("")) << "the default chosen again stores nothing";
    EXPECT_TRUE(m_Owner.m_Calls.empty());

    auto pBlack = Make("");
    ASSERT_TRUE(pBlack);
    Bind(pBlack.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    Bind(pBlack.Get(), "item = { }");
    EXPECT_EQ(Shown(), "rgb(0, 0, 0)");
}

// Checks what choosing a colour other than the shown one stores: each byte times the
// single-precision 1/255 in elements 0 ... 2, later elements kept; a colour equal to the default
// deletes the field unless "req"; with no default the default is black.
TEST_F(PropColor, ChoosingWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        wxColour m_Chosen;
        std::vector<float> m_After;  // {-1}: no field
    } const Cases[] = {
        {"orange", "", "item = { rgb = [0.0 0.0 1.0] }", wxColour(255, 128, 0),
         {1.0f, Stored(128), 0.0f}},
        {"near black and blue", "", "item = { rgb = [1.0 1.0 1.0] }", wxColour(1, 2, 254),
         {Stored(1), Stored(2), Stored(254)}},
        {"default deletes", "default = [0.0 0.0 1.0]", "item = { rgb = [1.0 0.0 0.0] }",
         wxColour(0, 0, 255), {-1.0f}},
        {"int default deletes", "default = [0 0 1]", "item = { rgb = [1.0 0.0 0.0] }",
         wxColour(0, 0, 255), {-1.0f}},
        {"black deletes without default", "", "item = { rgb = [1.0 0.0 0.0] }",
         wxColour(0, 0, 0), {-1.0f}},
        {"black kept with req", "req = 1", "item = { rgb = [1.0 0.0 0.0] }", wxColour(0, 0, 0),
         {0.0f, 0.0f, 0.0f}},
        {"a longer default is its first three", "default = [0.0 0.0 1.0 1.0]",
         "item = { rgb = [1.0 0.0 0.0] }", wxColour(0, 0, 255), {-1.0f}},
        {"a shorter default is black", "default = [1.0 1.0]", "item = { rgb = [1.0 0.0 0.0] }",
         wxColour(0, 0, 0), {-1.0f}},
        {"longer array keeps its tail", "", "item = { rgb = [0.1 0.1 0.1 0.7 0.8] }",
         wxColour(255, 0, 0), {1.0f, 0.0f, 0.0f, 0.7f, 0.8f}},
        {"shorter array grows", "", "item = { rgb = [0.5] }", wxColour(0, 255, 0),
         {0.0f, 1.0f, 0.0f}},
        {"int array becomes floats", "", "item = { rgb = [1 0 1 7] }", wxColour(0, 255, 0),
         {0.0f, 1.0f, 0.0f, 7.0f}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        Choose(Case.m_Chosen);
        EXPECT_EQ(FloatsAt(DocChunk(), "item/rgb"), Case.m_After);
        EXPECT_EQ(Shown(), Rgb(Case.m_Chosen));
        ExpectOneNotice(pProp.Get(), Doc());
    }
}

// Checks that a missing field is made, path included, and that what is written reads back as
// the chosen colour.
TEST_F(PropColor, ChoosingMakesTheField) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    Choose(wxColour(10, 128, 250));
    EXPECT_EQ(FloatsAt(DocChunk(), "item/rgb"),
              (std::vector<float>{Stored(10), Stored(128), Stored(250)}));
    auto pOther = Make("");
    ASSERT_TRUE(pOther);
    Bind(pOther.Get(), Doc());
    EXPECT_EQ(Shown(), "rgb(10, 128, 250)");
}

// Checks that the dialog opens with the shown colour, and that choosing that colour again
// repaints the swatch but writes nothing and notifies nobody.
TEST_F(PropColor, ChoosingTheShownColourChangesNothing) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { rgb = [1.0 0.5 0.0] }");
    wxColour Opened;
    Choose(wxColour(255, 128, 0), &Opened);
    EXPECT_EQ(Rgb(Opened), "rgb(255, 128, 0)");
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { rgb = [1.0 0.5 0.0] }"));
    EXPECT_EQ(Shown(), "rgb(255, 128, 0)");
    EXPECT_TRUE(m_Owner.m_Calls.empty());

    Choose(wxColour(0, 0, 255), &Opened);
    EXPECT_EQ(Rgb(Opened), "rgb(255, 128, 0)");
    Choose(wxColour(0, 255, 0), &Opened);
    EXPECT_EQ(Rgb(Opened), "rgb(0, 0, 255)") << "the dialog opens with the last chosen colour";
    EXPECT_EQ(m_Owner.Count("Modif"), 2);
}

// Checks that a dialog opened while a chosen colour is being passed on (here by the owner, as it
// hears of the first) paints the swatch but passes nothing on: the owner hears of one edit, and
// the document and the value keep the first colour.
TEST_F(PropColor, ColourChosenWhilePassingOnIsNotPassedOn) {
    class ReenteringOwner : public kvx_CTestOwner {
    public:
        void OwnNotifModif(kvx_CGuiInterfDep* pDep) override {
            kvx_CTestOwner::OwnNotifModif(pDep);
            if (m_Reenter)
                m_Reenter();
        }
        std::function<void()> m_Reenter;
    };
    ReenteringOwner Owner;
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    pProp->DepSetOwn(&Owner);
    Bind(pProp.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    Owner.m_pWatchedDoc = DocChunk();
    Owner.m_Reenter = [&] {
        Owner.m_Reenter = nullptr;
        ClickSwatch();
    };
    {
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(ClickSwatch(), wxExpectModal<wxColourDialog>(wxColour(0, 255, 0)),
                      wxExpectModal<wxColourDialog>(wxColour(0, 0, 255)));
        EXPECT_FALSE(Watchdog.Fired());
    }
    EXPECT_EQ(Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
    EXPECT_EQ(FloatsAt(DocChunk(), "item/rgb"), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Shown(), "rgb(0, 0, 255)");

    // The busy flag is down again: the next choice is passed on.
    Choose(wxColour(255, 255, 255));
    EXPECT_EQ(Owner.Count("Modif"), 2);
    EXPECT_EQ(FloatsAt(DocChunk(), "item/rgb"), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

// Checks that a cancelled dialog changes neither the document nor the swatch.
TEST_F(PropColor, CancelChangesNothing) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    {
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(ClickSwatch(), ExpectColourCancel(wxID_CANCEL));
        EXPECT_FALSE(Watchdog.Fired());
    }
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { rgb = [1.0 0.0 0.0] }"));
    EXPECT_EQ(Shown(), "rgb(255, 0, 0)");
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that other mouse events on the swatch open no dialog (an unexpected dialog would fail
// the hook) and reach the swatch's own handlers.
TEST_F(PropColor, OnlyTheLeftButtonReleaseOpensTheDialog) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    int Seen = 0;
    Swatch()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++Seen; });
    Swatch()->Bind(wxEVT_RIGHT_UP, [&](wxMouseEvent&) { ++Seen; });
    {
        // Any dialog shown while the hook lives fails the test; the watchdog ends it.
        kvx_CTestModalWatchdog Watchdog;
        wxTestingModalHook Hook(__FILE__, __LINE__, "OnlyTheLeftButtonReleaseOpensTheDialog");
        for (wxEventType Type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_UP}) {
            wxMouseEvent Event(Type);
            Event.SetEventObject(Swatch());
            Swatch()->HandleWindowEvent(Event);
        }
        EXPECT_FALSE(Watchdog.Fired());
    }
    EXPECT_EQ(Seen, 2);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// End to end: Tab from the text before the row puts the focus on the swatch, and Space or Return
// there opens the dialog on the colour shown; what it chooses is written.
TEST_F(PropColor, SwatchTakesTheFocusAndOpensWithSpaceOrReturn) {
    auto* pBefore = new wxTextCtrl(m_pPanel, wxID_ANY, "before");
    m_pSizer->Add(pBefore);
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Layout();
    Bind(pProp.Get(), "item = { rgb = [1.0 0.0 0.0] }");
    ASSERT_TRUE(kvx_TestFocus(pBefore));
    wxUIActionSimulator Sim;
    Sim.Char(WXK_TAB);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Swatch(); }))
        << "the swatch is the next tab stop";
    struct {
        int m_Key;
        wxColour m_Chosen;
    } const Keys[] = {{WXK_SPACE, wxColour(0, 255, 0)}, {WXK_RETURN, wxColour(0, 0, 255)}};
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.m_Key);
        const std::string Before = Shown();
        wxColour Opened;
        kvx_CTestModalWatchdog Watchdog;
        wxTEST_DIALOG(
            {
                Sim.Char(Key.m_Key);
                kvx_TestWaitFor([&] { return Shown() != Before; });
            },
            wxExpectModal<wxColourDialog>(Key.m_Chosen, &Opened));
        EXPECT_FALSE(Watchdog.Fired());
        EXPECT_EQ(Rgb(Opened), Before);
        EXPECT_EQ(Shown(), Rgb(Key.m_Chosen));
    }
    EXPECT_EQ(FloatsAt(DocChunk(), "item/rgb"), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(m_Owner.Count("Modif"), 2);
}

// Checks that the focused swatch shows the focus mark: on screen it differs from a swatch of the
// same colour without the focus.
TEST_F(PropColor, FocusedSwatchShowsTheFocusMark) {
    auto pPlain = Make("");
    ASSERT_TRUE(pPlain);
    wxWindow* pPlainSwatch = Swatch();
    auto pFocused = Make("");
    ASSERT_TRUE(pFocused);
    Layout();
    Bind(pPlain.Get(), "item = { rgb = [0.0 0.0 1.0] }");
    Bind(pFocused.Get(), "item = { rgb = [0.0 0.0 1.0] }");
    ASSERT_TRUE(kvx_TestFocus(Swatch()));
    // What is on screen: the toolkit is made to draw what it has pending, then the screen read.
    auto Capture = [](wxWindow* pWin) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_all_updates();
        G_GNUC_END_IGNORE_DEPRECATIONS
        gdk_display_sync(gdk_display_get_default());
        wxBitmap Shot(pWin->GetClientSize());
        wxMemoryDC Mem(Shot);
        wxScreenDC Screen;
        const wxPoint At = pWin->ClientToScreen(wxPoint(0, 0));
        Mem.Blit(0, 0, Shot.GetWidth(), Shot.GetHeight(), &Screen, At.x, At.y);
        Mem.SelectObject(wxNullBitmap);
        return Shot.ConvertToImage();
    };
    int Changed = 0;
    wxImage Plain;
    kvx_TestWaitFor([&] {
        Plain = Capture(pPlainSwatch);
        wxImage Focused = Capture(Swatch());
        Changed = 0;
        for (int Y = 0; Y < Plain.GetHeight() && Focused.GetSize() == Plain.GetSize(); ++Y)
            for (int X = 0; X < Plain.GetWidth(); ++X)
                Changed += Plain.GetRed(X, Y) != Focused.GetRed(X, Y) ||
                           Plain.GetGreen(X, Y) != Focused.GetGreen(X, Y) ||
                           Plain.GetBlue(X, Y) != Focused.GetBlue(X, Y);
        return Changed > 20;
    }, 2000);
    const wxPoint Mid(Plain.GetWidth() / 2, Plain.GetHeight() / 2);
    EXPECT_EQ(wxColour(Plain.GetRed(Mid.x, Mid.y), Plain.GetGreen(Mid.x, Mid.y),
                       Plain.GetBlue(Mid.x, Mid.y)),
              wxColour(0, 0, 255))
        << "the capture shows the swatch";
    EXPECT_GT(Changed, 20) << "the focus mark shows";
}

// Checks that "val_idx" is no field of this kind.
TEST_F(PropColor, ElementIndexIsReportedAsUnknown) {
    auto pProp = Make("val_idx = 1");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.unknown"), 1);
}
