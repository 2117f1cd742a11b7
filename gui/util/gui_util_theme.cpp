#include "gui/util/gui_util_theme.h"

#include <wx/defs.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>

#include <cstring>
#endif

namespace {

#ifdef __WXGTK3__

// The default theme's tick is "-gtk-recolor(url(check-symbolic.svg))": the toolkit makes a new
// icon of the file each time it styles a ticked box and parses the SVG again. The icon theme's
// tick of the same shape is looked up through the icon theme's cache, which keeps the parsed icon
// and its colouring. A box in between (its state "indeterminate", ticked or not) keeps the theme's
// dash.
constexpr const char* kTickCss =
    "check:checked:not(:indeterminate) { -gtk-icon-source: -gtk-icontheme('object-select-symbolic'); }";
constexpr const char* kTickIcon = "object-select-symbolic";

bool IsDefaultTheme(GtkSettings* pSettings) {
    gchar* pName = nullptr;
    g_object_get(pSettings, "gtk-theme-name", &pName, nullptr);
    const bool Default =
        pName && (std::strcmp(pName, "Adwaita") == 0 || std::strcmp(pName, "Adwaita-dark") == 0);
    g_free(pName);
    return Default;
}

struct STuning {
    GtkCssProvider* m_pProvider = nullptr;
    bool m_Applied = false;

    // Adds or removes the style sheet after the theme in use: another theme's tick is its own.
    void Follow(GtkSettings* pSettings) {
        GdkScreen* pScreen = gdk_screen_get_default();
        const bool Want = pScreen && IsDefaultTheme(pSettings) &&
                          gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kTickIcon);
        if (Want == m_Applied)
            return;
        if (Want)
            gtk_style_context_add_provider_for_screen(pScreen, GTK_STYLE_PROVIDER(m_pProvider),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        else
            gtk_style_context_remove_provider_for_screen(pScreen, GTK_STYLE_PROVIDER(m_pProvider));
        m_Applied = Want;
    }
};

STuning g_Tuning;

void OnThemeChanged(GtkSettings* pSettings, GParamSpec*, gpointer) {
    g_Tuning.Follow(pSettings);
}

#endif

}  // namespace

void kvx_GuiUtilTuneTheme() {
#ifdef __WXGTK3__
    GtkSettings* pSettings = gtk_settings_get_default();
    if (g_Tuning.m_pProvider || !pSettings)
        return;
    g_Tuning.m_pProvider = gtk_css_provider_new();
    if (!gtk_css_provider_load_from_data(g_Tuning.m_pProvider, kTickCss, -1, nullptr)) {
        g_object_unref(g_Tuning.m_pProvider);
        g_Tuning.m_pProvider = nullptr;
        return;
    }
    g_signal_connect(pSettings, "notify::gtk-theme-name", G_CALLBACK(OnThemeChanged), nullptr);
    g_Tuning.Follow(pSettings);
#endif
}

bool kvx_GuiUtilIsThemeTuned() noexcept {
#ifdef __WXGTK3__
    return g_Tuning.m_Applied;
#else
    return false;
#endif
}
