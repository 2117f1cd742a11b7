// The right side of the window: the selected chunk in a "prop_chunk" editor (form page and text
// page) made by the module's supplier, and the owner that its properties report to. Without a
// module the chunk is shown as read-only text.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "edit_undo_focus.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/util/gui_util_rowhost.h"

class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class kvx_CEditCore;
class kvx_CEditDoc;
class kvx_CEditUndoStep;
class kvx_CGuiUtilSnkTextCtrl;

// Told of the edits made in the view.
class kvx_CEditChunkViewListener {
public:
    virtual ~kvx_CEditChunkViewListener() = default;
    // A change has begun: the document counts as changed.
    virtual void ChunkModifBegun() = 0;
    // A change is complete; pStep is the undo step it made, or null when it changed nothing.
    virtual void ChunkModifDone(const kvx_CEditUndoStep* pStep) = 0;
    // Text was typed on the text page and is not in the document yet.
    virtual void ChunkTextPending() = 0;
    // The text page's text was stored into the document (after ChunkModifDone).
    virtual void ChunkTextStored() {}
};

// The view is the host of the form's rows (gui_util_rowhost.h): it filters them, marks stored and
// mixed values and offers the row commands.
class kvx_CEditChunkView : public wxPanel, public kvx_CGuiInterfOwn, public kvx_CGuiUtilRowHost {
public:
    kvx_CEditChunkView(wxWindow* pParent, kvx_CEditCore& Core, kvx_CEditDoc& Doc,
                       kvx_CEditChunkViewListener& Listener);
    ~kvx_CEditChunkView() override;

    // Shows the chunk at Path of the document (nothing when no chunk is there).
    void ShowChunk(const kvx_CUtilStr& Path);
    // Shows the same place again after the document changed under the view (undo, redo, a save):
    // the form and the text read it anew.
    void Reload();
    // Stores what the view holds that is not yet in the document (the text page's text). False
    // when that cannot be done (the text does not parse: reported, the caret on the error); the
    // view then stays as it is.
    bool Flush();
    // Focuses the control of the field that carries Info. When the form has none and
    // TextFallback is set, the text page is shown and the field's line selected there.
    bool JumpToInfo(const kvx_CUtilStr& Info, bool TextFallback);
    // Shows line Line, column Column (1 based) of the text page.
    bool JumpToTextPlace(int Line, int Column);
    // Releases the property and destroys its windows: the module may go after this.
    void Release();
    // The chunks the form edits (the shown one and the selected ones of its kind) are the ones the
    // next edit is made in: the history takes their image (kvx_CEditUndo::Watch). Binding a chunk
    // and selecting do this; a command that watched other chunks gives the watch back with it.
    void WatchEdited();

    const kvx_CUtilStr& GetPath() const noexcept { return m_Path; }
    // The chunks selected in the tree, the shown one first. When they share the shown chunk's kind,
    // every edit of the form is made in each of them, as one undo step.
    void SetSelection(const std::vector<kvx_CUtilStr>& Paths);
    const std::vector<kvx_CUtilStr>& GetSelection() const noexcept { return m_Selection; }
    kvx_CUtilSnkChunk* GetChunk() const;
    // The page shown: 0 the form, 1 the text; -1 without a chunk editor.
    int GetPage() const;
    // Shows a page as the user does (the page change may be refused: see Flush).
    bool SelectPage(int Page);
    wxNotebook* GetNotebook() const noexcept { return m_pNotebook; }
    kvx_CGuiUtilSnkTextCtrl* GetTextPage() const;

    // Owner of the properties of the form.
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;
    void OwnNotifModifDone(kvx_CGuiInterfDep* pDep) override;
    // The names of the document's chunks; with OnlyBefore those before the shown chunk.
    void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                       bool OnlyBefore) override;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> OwnGetRefChunk(const kvx_CUtilStr& Name) override;
    // The kind of the shown chunk (its field "ilk").
    kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep* pDep) override;
    kvx_CUtilStr OwnGetDepLabel(kvx_CGuiInterfDep* pDep, bool Long, bool Plain) override;
    bool OwnIsDirty() override;

    // The rows of the form (edit_chunkview_rows.cpp).
    void RowHostAdd(const kvx_SGuiUtilRow& Row) override;
    // Puts the keyboard in the filter box above the form.
    void FocusFilter();
    wxTextCtrl* GetFilter() const noexcept { return m_pFilter; }
    // What the selection note above the form says ("" when one chunk is selected).
    wxString GetSelectionNote() const;
    // The row commands on the row whose label or control is or holds pWin (the keyboard's window
    // when null), for the shown chunk and the others of the selection it edits; one undo step
    // each. False (the status says why) when pWin is in no row or nothing changed.
    enum class ERowCmd { Reset, CopyValue, PasteValue };
    bool RunRowCmd(ERowCmd Cmd, wxWindow* pWin = nullptr);
    // The label of the row that edits FieldPath (element ElemIdx), or null.
    wxWindow* RowLabel(const kvx_CUtilStr& FieldPath, int ElemIdx = -1) const;

private:
    struct SRow {
        kvx_SGuiUtilRow m_Row;
        wxString m_HelpTip;  // the label's own tooltip, before the marks add to it
    };
    void CreateBar();
    void ApplyFilter();
    // Bold labels for the fields the shown chunk stores, italics for those the selection's chunks
    // hold differently.
    void UpdateRowMarks();
    int RowOf(const wxWindow* pWin) const;
    void ShowRowMenu(int Row, wxWindow* pWin, const wxPoint& Pos);
    void OnRowKey(wxKeyEvent& Event);
    // The shown chunk and, when they share its kind, the other selected chunks.
    std::vector<kvx_CUtilSnkChunk*> EditedChunks() const;
    // The paths of EditedChunks, and the one that holds them all, which a step names.
    std::vector<kvx_CUtilStr> EditedPaths() const;
    kvx_CUtilStr EditedPath() const;

    // Makes the shown chunk's new edit in the other edited chunks as well.
    void SpreadEdit();
    void FinishRowEdit(const wxString& Name);
    void Status(const wxString& Text);

private:
    void CreateChunkEditor();
    void CreateTextOnly();
    void BindChunk(kvx_CUtilSnkChunk* pChunk);
    const kvx_CEditUndoStep* RecordModif(kvx_CGuiInterfDep* pDep);
    // True when the notice came from the text page (a store), not from a row of the form.
    bool IsTextPage(kvx_CGuiInterfDep* pDep) const;

    kvx_CEditCore& m_Core;
    kvx_CEditDoc& m_Doc;
    kvx_CEditChunkViewListener& m_Listener;
    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pProp;
    wxNotebook* m_pNotebook = nullptr;
    kvx_CGuiUtilSnkTextCtrl* m_pTextOnly = nullptr;
    kvx_CUtilStr m_Path;
    std::vector<kvx_CUtilStr> m_Selection;
    std::vector<SRow> m_Rows;
    // The windows whose clicks reach the labels they hold (each bound once).
    std::vector<wxWeakRef<wxWindow>> m_ClickParents;
    wxTextCtrl* m_pFilter = nullptr;
    wxStaticText* m_pSelNote = nullptr;
    bool m_ModifBegun = false;
    // Ends a form edit's undo step when the keyboard leaves its control.
    kvx_CEditUndoFocus m_UndoFocus;
};
