// Tests of the theme's tuning: ticked check boxes drawn as the default theme draws them, boxes in
// between left with the theme's dash, and nothing changed on another theme.
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <cstdlib>

#include "gui/util/gui_util_theme.h"
#include "harness.h"

namespace {

// The default theme's own rules for the tick and the dash, as it writes them.
constexpr const char* kThemeOwnMarks =
    "check:checked { -gtk-icon-source: -gtk-recolor(url('resource:///org/gtk/libgtk/theme/"
    "Adwaita/assets/check-symbolic.svg')); }\n"
    "check:indeterminate { -gtk-icon-source: -gtk-recolor(url('resource:///org/gtk/libgtk/theme/"
    "Adwaita/assets/dash-symbolic.svg')); }";

// A theme is loaded and every window restyled and drawn again after the setting changed; the
// drawing takes a while on a virtual display, and a test after this one reads the screen.
void SetThemeName(const char* pName) {
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", pName, nullptr);
    kvx_TestWaitFor([] { return false; }, 500);
}

class GuiTheme : public ::testing::Test {
protected:
    void SetUp() override {
        kvx_GuiUtilTuneTheme();
        m_pPanel = new wxPanel(kvx_TestFrame());
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        kvx_TestFrame()->Layout();
    }
    void TearDown() override {
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    // A box as a form shows it; with ThemeOwn its marks are drawn by the theme's own rules,
    // above every other style sheet.
    wxCheckBox* NewBox(wxCheckBoxState State, bool ThemeOwn, int Y) {
        auto* pBox = new wxCheckBox(m_pPanel, wxID_ANY, "Visible", wxPoint(10, Y));
        pBox->SetValue(State != wxCHK_UNCHECKED);
        // In between and ticked at once, as GTK lets a box be.
        if (State == wxCHK_UNDETERMINED)
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(pBox->GetHandle()), true);
        if (ThemeOwn) {
            GtkCssProvider* pOwn = gtk_css_provider_new();
            gtk_css_provider_load_from_data(pOwn, kThemeOwnMarks, -1, nullptr);
            AddToTree(GTK_WIDGET(pBox->GetHandle()), GTK_STYLE_PROVIDER(pOwn));
            g_object_unref(pOwn);
        }
        return pBox;
    }
    // What the screen shows of the box's mark, its label left out: the toolkit is made to draw
    // what it has pending, then the screen read.
    static wxImage MarkOf(wxCheckBox* pBox) {
        const int Side = std::min(pBox->GetSize().y, 24);
        wxBitmap Bitmap(Side, Side, 24);
        {
            wxMemoryDC Memory(Bitmap);
            wxScreenDC Screen;
            const wxPoint At = pBox->ClientToScreen(wxPoint(0, 0));
            Memory.Blit(0, 0, Side, Side, &Screen, At.x, At.y);
        }
        return Bitmap.ConvertToImage();
    }
    static int DifferingPixels(const wxImage& A, const wxImage& B) {
        int Cnt = 0;
        const unsigned char* pA = A.GetData();
        const unsigned char* pB = B.GetData();
        for (int Idx = 0; Idx < A.GetWidth() * A.GetHeight(); ++Idx, pA += 3, pB += 3)
            Cnt += std::abs(pA[0] - pB[0]) + std::abs(pA[1] - pB[1]) + std::abs(pA[2] - pB[2]) > 60;
        return Cnt;
    }

    wxPanel* m_pPanel = nullptr;

private:
    // The check node belongs to the button's own widget; the provider goes on every widget of
    // the box.
    static void AddToTree(GtkWidget* pWidget, GtkStyleProvider* pProvider) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(pWidget), pProvider,
                                       GTK_STYLE_PROVIDER_PRIORITY_USER + 1);
        if (GTK_IS_CONTAINER(pWidget))
            gtk_container_forall(
                GTK_CONTAINER(pWidget),
                [](GtkWidget* pChild, gpointer pData) {
                    AddToTree(pChild, static_cast<GtkStyleProvider*>(pData));
                },
                pProvider);
    }
};

}  // namespace

// Checks the marks on the screen: a ticked box shows a tick close to the theme's own (a missing
// icon would show a picture of its own), and a box in between shows exactly the theme's dash.
TEST_F(GuiTheme, MarksLookAsTheThemeDrawsThem) {
    ASSERT_TRUE(kvx_GuiUtilIsThemeTuned());
    // The marks as they end up, not halfway through the theme's fade from one to the other.
    GtkSettings* pSettings = gtk_settings_get_default();
    g_object_set(pSettings, "gtk-enable-animations", FALSE, nullptr);
    // A changed setting restyles every window; boxes made before that is done were seen to stay
    // undrawn.
    kvx_TestWaitFor([] { return false; }, 500);
    wxCheckBox* pTicked = NewBox(wxCHK_CHECKED, false, 10);
    wxCheckBox* pTickedOwn = NewBox(wxCHK_CHECKED, true, 50);
    wxCheckBox* pEmpty = NewBox(wxCHK_UNCHECKED, false, 90);
    wxCheckBox* pBetween = NewBox(wxCHK_UNDETERMINED, false, 130);
    wxCheckBox* pBetweenOwn = NewBox(wxCHK_UNDETERMINED, true, 170);
    wxImage Ticked, TickedOwn, Empty, Between, BetweenOwn;
    kvx_TestWaitFor([&] {
        kvx_TestYield();
        Ticked = MarkOf(pTicked), TickedOwn = MarkOf(pTickedOwn), Empty = MarkOf(pEmpty);
        Between = MarkOf(pBetween), BetweenOwn = MarkOf(pBetweenOwn);
        return DifferingPixels(Ticked, Empty) > 0 && DifferingPixels(TickedOwn, Empty) > 0;
    }, 3000);
    g_object_set(pSettings, "gtk-enable-animations", TRUE, nullptr);
    kvx_TestWaitFor([] { return false; }, 500);

    const int BoxPixels = Ticked.GetWidth() * Ticked.GetHeight();
    const int TickPixels = DifferingPixels(Ticked, Empty);
    EXPECT_GT(TickPixels, BoxPixels / 10) << "a ticked box looks ticked";
    EXPECT_LT(DifferingPixels(Ticked, TickedOwn), TickPixels / 4)
        << "the tick is close to the theme's own";
    EXPECT_EQ(DifferingPixels(Between, BetweenOwn), 0) << "a box in between keeps the dash";
    EXPECT_GT(DifferingPixels(Between, Ticked), 0) << "and the dash is no tick";
}

// Checks that the tuning follows the theme in use: on the default theme only.
TEST_F(GuiTheme, FollowsTheThemeInUse) {
    EXPECT_TRUE(kvx_GuiUtilIsThemeTuned());
    SetThemeName("HighContrast");
    EXPECT_FALSE(kvx_GuiUtilIsThemeTuned()) << "another theme keeps its own tick";
    SetThemeName("Adwaita");
    EXPECT_TRUE(kvx_GuiUtilIsThemeTuned());
    kvx_GuiUtilTuneTheme();
    EXPECT_TRUE(kvx_GuiUtilIsThemeTuned()) << "a second call changes nothing";
}
