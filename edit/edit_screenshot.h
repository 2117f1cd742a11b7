// Rendering a window to a PNG file (for --screenshot: the README's pictures and the tests).
#pragma once

#include <wx/string.h>

class wxWindow;

// Copies what the screen shows of pWin (it must be shown and laid out) into a PNG file at Path.
// False, with Error saying why, when nothing could be captured or the file not written.
bool kvx_EditCaptureWindow(wxWindow* pWin, const wxString& Path, wxString& Error);
