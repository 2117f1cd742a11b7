#include "edit_screenshot.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/window.h>

bool kvx_EditCaptureWindow(wxWindow* pWin, const wxString& Path, wxString& Error) {
    if (!pWin || !pWin->IsShownOnScreen()) {
        Error = "the window is not shown";
        return false;
    }
    pWin->Update();
    // The screen, not the window's own drawing: a window DC on GTK 3 cannot be read back, and the
    // screen also holds what native child windows drew.
    wxRect Rect = pWin->GetScreenRect();
    if (Rect.IsEmpty()) {
        Error = "the window has no size";
        return false;
    }
    wxBitmap Bitmap(Rect.GetSize(), 24);
    {
        wxScreenDC Screen;
        wxMemoryDC Memory(Bitmap);
        if (!Memory.Blit(0, 0, Rect.width, Rect.height, &Screen, Rect.x, Rect.y)) {
            Error = "the screen could not be read";
            return false;
        }
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    if (!Bitmap.ConvertToImage().SaveFile(Path, wxBITMAP_TYPE_PNG)) {
        Error = "the file could not be written";
        return false;
    }
    return true;
}
