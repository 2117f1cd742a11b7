// Input and output of the toolkit that the harness proper does not cover: the mouse wheel, which
// wxUIActionSimulator lacks, turned through the same X test extension, and the messages GLib and
// GTK log. The X headers stay in the source file: their macros clash with other headers.
#pragma once

#include <string>
#include <vector>

#include <glib.h>

// Notches of the wheel (negative: up) at the pointer, each followed by a yield.
void kvx_TestTurnWheel(int Notches);

// Frame true: gives the shown frame the X input focus, as a window manager does when a window is
// raised. False: leaves the focus to follow the pointer, as it does where there is no window
// manager (the state a test program starts in); the toolkit then takes a popup's pointer grab (a
// completion list) for the frame losing the keyboard.
void kvx_TestSetFrameInputFocus(bool Frame);

// While it lives, every message GLib and the toolkit log (criticals and warnings included) is kept
// in m_Lines ("<domain>: <message>") instead of printed.
class kvx_CTestGLibLog {
public:
    kvx_CTestGLibLog();
    ~kvx_CTestGLibLog();
    kvx_CTestGLibLog(const kvx_CTestGLibLog&) = delete;
    kvx_CTestGLibLog& operator=(const kvx_CTestGLibLog&) = delete;

    std::vector<std::string> m_Lines;

private:
    static void Keep(const gchar* pDomain, GLogLevelFlags Level, const gchar* pMsg, gpointer pSelf);
    GLogFunc m_Old = nullptr;
};
