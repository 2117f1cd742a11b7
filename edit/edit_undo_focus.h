// Where a form edit ends: a person types into a field, or drags a slider, and thinks of it as one
// edit until the keyboard leaves that control (or the mouse lets go of it). The watcher tells the
// undo history so.
#pragma once

#include <type_traits>

#include <wx/window.h>
#include <wx/weakref.h>

class kvx_CEditUndo;

class kvx_CEditUndoFocus {
public:
    ~kvx_CEditUndoFocus();

    // How the form edit just made joins the history: Continue while the keyboard is in a text
    // entry or a slider (typing, dragging), Separate for everything else (a box ticked, a choice,
    // a dialog's result).
    static bool IsContinuing();
    // The history's last step was recorded from the control that has the keyboard now: it is
    // closed (kvx_CEditUndo::Seal) when that control loses the keyboard or the mouse is released
    // on it.
    void Watch(kvx_CEditUndo& Undo);

private:
    void Unwatch();
    void OnLeave(wxEvent& Event);

    kvx_CEditUndo* m_pUndo = nullptr;
    wxWeakRef<wxWindow> m_pWin;
};

class wxNotebook;
class wxScrolledWindow;

// Keeps a chunk editor's form scrolled where it is across an undo or redo: while it lives the
// history move may focus the changed field's control (which centres it); when it goes, the form
// is scrolled back to where it was if that control was in view there already.
class kvx_CEditKeepFormView {
public:
    // pNotebook: the chunk editor (its first page is the form); null keeps nothing.
    explicit kvx_CEditKeepFormView(wxNotebook* pNotebook);
    ~kvx_CEditKeepFormView();
    kvx_CEditKeepFormView(const kvx_CEditKeepFormView&) = delete;
    kvx_CEditKeepFormView& operator=(const kvx_CEditKeepFormView&) = delete;

private:
    wxWeakRef<wxScrolledWindow> m_pForm;
    wxPoint m_Start;
};
