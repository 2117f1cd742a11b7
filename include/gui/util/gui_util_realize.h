// The native windows of hidden windows.
#pragma once

#include "sys/sys_export.h"

class wxWindow;

// Makes the hidden window pWin give back its native window until it is shown again; windows
// created in it meanwhile get none of their own either, until it is shown. On GTK every native
// window is tied to the display, and destroying one looks through the display's ties of all the
// others: a window of thousands of children that exist before they are shown (a long form) would
// otherwise cost the square of their number to tear down. Does nothing for a shown window, or on
// other toolkits.
KVX_EXPORT void kvx_GuiUtilUnrealize(wxWindow* pWin);
