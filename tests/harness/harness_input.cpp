/*
 * Feeds wheel turns and input focus changes to the X server and collects GLib log messages. The
 * two input functions send requests on GDK's own X connection and then yield, so the toolkit's
 * handlers run before they return. The log catcher swaps GLib's default handler for its lifetime
 * and puts the previous one back.
 */
#include "harness_input.h"

#include <cstdlib>

// Before the X headers, whose macros (None, Bool, ...) would break GoogleTest's.
#include "harness.h"

#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>

void kvx_TestTurnWheel(int Notches) {
    Display* pDisplay = gdk_x11_get_default_xdisplay();
    // The X server sends the wheel as buttons 4 (up) and 5 (down).
    const unsigned Button = Notches > 0 ? 5 : 4;
    // One press and release per notch: -2 clicks button 4 twice, 0 sends nothing.
    for (int Notch = 0; Notch < std::abs(Notches); ++Notch) {
        XTestFakeButtonEvent(pDisplay, Button, True, CurrentTime);
        XTestFakeButtonEvent(pDisplay, Button, False, CurrentTime);
        XFlush(pDisplay);
        kvx_TestYield();
    }
}

void kvx_TestSetFrameInputFocus(bool Frame) {
    Display* pDisplay = gdk_x11_get_default_xdisplay();
    GdkWindow* pFrame = gtk_widget_get_window(kvx_TestFrame()->GetHandle());
    if (Frame)
        XSetInputFocus(pDisplay, GDK_WINDOW_XID(pFrame), RevertToParent, CurrentTime);
    else
        XSetInputFocus(pDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
    // Waits until the server has processed the focus request, so that the yield can meet its
    // events.
    XSync(pDisplay, False);
    kvx_TestYield();
}

kvx_CTestGLibLog::kvx_CTestGLibLog() { m_Old = g_log_set_default_handler(&Keep, this); }

kvx_CTestGLibLog::~kvx_CTestGLibLog() { g_log_set_default_handler(m_Old, nullptr); }

void kvx_CTestGLibLog::Keep(const gchar* pDomain, GLogLevelFlags, const gchar* pMsg,
                            gpointer pSelf) {
    // A null domain or message becomes empty text, since std::string must not be built from null.
    static_cast<kvx_CTestGLibLog*>(pSelf)->m_Lines.push_back(std::string(pDomain ? pDomain : "") +
                                                             ": " + (pMsg ? pMsg : ""));
}
