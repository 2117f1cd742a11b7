// What the program adds to the toolkit's theme.
#pragma once

#include "sys/sys_export.h"

// Makes ticked check boxes cheap to style on GTK's default theme, which forms of thousands of
// check boxes need: the theme draws the tick from an SVG file that the toolkit parses anew every
// time it styles a ticked box (shown or about to be shown), where the same tick from the icon
// theme is parsed once and kept. Only the default theme (Adwaita, light or dark) is changed, only
// while it is in use, and the user's own style sheet still wins. Call once, after the toolkit
// started; further calls change nothing. Does nothing on other toolkits.
KVX_EXPORT void kvx_GuiUtilTuneTheme();
// True while the change of kvx_GuiUtilTuneTheme is in effect (the default theme is in use and
// the icon theme has the tick).
KVX_EXPORT bool kvx_GuiUtilIsThemeTuned() noexcept;
