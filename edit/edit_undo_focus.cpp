/*
 * Ends an undo step when the user leaves the control that made it, and keeps a form's scroll
 * position across a history move. Watch binds two events on the focused control, OnLeave seals the
 * history on either, and Unwatch removes both handlers. The form keeper works by scope: its
 * constructor takes the view start, its destructor compares and scrolls back.
 */
#include "edit_undo_focus.h"

#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/textentry.h>

#include "edit_undo.h"

kvx_CEditUndoFocus::~kvx_CEditUndoFocus() {
    Unwatch();
}

bool kvx_CEditUndoFocus::IsContinuing() {
    wxWindow* pFocus = wxWindow::FindFocus();
    return dynamic_cast<wxTextEntry*>(pFocus) || dynamic_cast<wxSlider*>(pFocus);
}

void kvx_CEditUndoFocus::Watch(kvx_CEditUndo& Undo) {
    wxWindow* pFocus = wxWindow::FindFocus();
    m_pUndo = &Undo;
    // Still the same control: its handlers stay as they are, since binding again would run OnLeave
    // twice per event.
    if (pFocus == m_pWin.get())
        return;
    Unwatch();
    if (!pFocus) {
        Undo.Seal();
        return;
    }
    m_pWin = pFocus;
    pFocus->Bind(wxEVT_KILL_FOCUS, &kvx_CEditUndoFocus::OnLeave, this);
    pFocus->Bind(wxEVT_LEFT_UP, &kvx_CEditUndoFocus::OnLeave, this);
}

void kvx_CEditUndoFocus::Unwatch() {
    if (wxWindow* pWin = m_pWin.get()) {
        pWin->Unbind(wxEVT_KILL_FOCUS, &kvx_CEditUndoFocus::OnLeave, this);
        pWin->Unbind(wxEVT_LEFT_UP, &kvx_CEditUndoFocus::OnLeave, this);
    }
    m_pWin = nullptr;
}

void kvx_CEditUndoFocus::OnLeave(wxEvent& Event) {
    Event.Skip();
    if (m_pUndo)
        m_pUndo->Seal();
    // A mouse release seals but keeps the watch, as the keyboard may still be in the control.
    if (Event.GetEventType() == wxEVT_KILL_FOCUS)
        Unwatch();
}

namespace {

// The rectangle of pWin in the form's whole (scrolled) area, in pixels; false when pWin is not on
// the form.
bool RectOnForm(wxWindow* pWin, wxScrolledWindow* pForm, wxRect& Rect) {
    if (!pWin || pWin == pForm)
        return false;
    Rect = pWin->GetRect();
    for (pWin = pWin->GetParent(); pWin && pWin != pForm; pWin = pWin->GetParent())
        Rect.Offset(pWin->GetPosition());
    if (!pWin)
        return false;
    // A control at y 20 in a panel at y -30 gives -10 in the window; with the form scrolled down
    // 200 pixels that becomes 190.
    Rect.SetPosition(pForm->CalcUnscrolledPosition(Rect.GetPosition()));
    return true;
}

}  // namespace

kvx_CEditKeepFormView::kvx_CEditKeepFormView(wxNotebook* pNotebook) {
    if (pNotebook && pNotebook->GetPageCount() > 0)
        m_pForm = dynamic_cast<wxScrolledWindow*>(pNotebook->GetPage(0));
    if (m_pForm)
        m_Start = m_pForm->GetViewStart();
}

kvx_CEditKeepFormView::~kvx_CEditKeepFormView() {
    wxScrolledWindow* pForm = m_pForm.get();
    wxRect Rect;
    if (!pForm || !pForm->IsShownOnScreen() || !RectOnForm(wxWindow::FindFocus(), pForm, Rect))
        return;
    int UnitX = 0, UnitY = 0;
    pForm->GetScrollPixelsPerUnit(&UnitX, &UnitY);
    // Scroll units become pixels: a start of 12 at 10 pixels a unit is 120. A control only partly
    // inside does not count as seen.
    wxRect Seen(wxPoint(m_Start.x * UnitX, m_Start.y * UnitY), pForm->GetClientSize());
    if (Seen.Contains(Rect))
        pForm->Scroll(m_Start);
}
