/*
 * Releases the GTK resources of a hidden window; a null or shown window is left alone, and builds
 * without GTK 3 do nothing.
 */
#include "gui/util/gui_util_realize.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

void kvx_GuiUtilUnrealize(wxWindow* pWin) {
#ifdef __WXGTK3__
    GtkWidget* pWidget = pWin ? pWin->GetHandle() : nullptr;
    if (pWidget && !pWin->IsShown())
        gtk_widget_unrealize(pWidget);
#else
    (void)pWin;
#endif
}
