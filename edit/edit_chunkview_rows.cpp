// The rows of the chunk view's form: the filter box above it, the marks on the labels (bold for a
// stored field, italics where the selected chunks differ), the row commands (reset to default,
// copy and paste of the value) and the spreading of an edit to every selected chunk.
#include <algorithm>
#include <set>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "edit_chunkpath.h"
#include "edit_chunkview.h"
#include "edit_core.h"
#include "edit_doc.h"
#include "edit_struct.h"
#include "gui/interf/gui_interf_str.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_work.h"

namespace {

// The ids start above wxID_HIGHEST so that they meet no stock id. A dismissed popup answers
// wxID_NONE, which equals none of them, so ShowRowMenu then runs no command.
enum ERowMenuId : int {
    kIdReset = wxID_HIGHEST + 300,
    kIdCopyValue,
    kIdPasteValue,
};

// Climbs from pWin through its parents, so a window counts as within itself and null on either
// side gives false. A composite control needs this: the focus may sit in an inner window while the
// row knows only the outer one.
bool IsWithin(const wxWindow* pWin, const wxWindow* pOuter) {
    for (; pWin && pOuter; pWin = pWin->GetParent())
        if (pWin == pOuter)
            return true;
    return false;
}

// The field a row edits below pChunk, or null; lookups of missing fields report nothing.
kvx_CUtilPtr<kvx_CUtilSnkField> RowField(kvx_CUtilSnkChunk* pChunk, const kvx_SGuiUtilRow& Row) {
    kvx_CUtilMsgHandlerRecord Quiet;
    return kvx_CUtilSnkAccessTree::AccessFieldVal(&Quiet, kvx_CUtilStr(), pChunk, Row.m_FieldPath,
                                                  false, false);
}

// For a row that edits one element it is not enough that the field exists: the element must exist
// as well.
bool IsStored(kvx_CUtilSnkChunk* pChunk, const kvx_SGuiUtilRow& Row) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = RowField(pChunk, Row);
    if (!pField || Row.m_ElemIdx < 0)
        return bool(pField);
    // The longest of the three arrays decides, so the field's type need not be asked. With a
    // longest array of 3 elements, index 2 is stored and index 3 is not.
    int Cnt = std::max({pField->GetIntArr().GetCnt(), pField->GetFloatArr().GetCnt(),
                        pField->GetStrArr().GetCnt()});
    return Row.m_ElemIdx < Cnt;
}

// GetLabelText leaves out the mnemonic ampersands, so they disturb neither the filter nor the
// status texts. A label that is no wxStaticText gives an empty text and can be matched by its
// field path only.
wxString LabelText(const kvx_SGuiUtilRow& Row) {
    auto* pText = dynamic_cast<wxStaticText*>(Row.m_pLabel.get());
    return pText ? pText->GetLabelText() : wxString();
}

}  // namespace

// The view must have its sizer before this call, since the bar is added to it.
void kvx_CEditChunkView::CreateBar() {
    auto* pBar = new wxBoxSizer(wxHORIZONTAL);
    m_pFilter = new wxTextCtrl(this, wxID_ANY);
    m_pFilter->SetName("form_filter");
    m_pFilter->SetHint(_("Filter fields (Ctrl+E)"));
    m_pSelNote = new wxStaticText(this, wxID_ANY, wxString());
    m_pSelNote->Hide();
    pBar->Add(m_pFilter, 1, wxEXPAND | wxALL, FromDIP(2));
    pBar->Add(m_pSelNote, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(6));
    GetSizer()->Add(pBar, 0, wxEXPAND);
    m_pFilter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ApplyFilter(); });
    m_pFilter->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& Event) {
        if (Event.GetKeyCode() == WXK_ESCAPE && !m_pFilter->IsEmpty()) {
            // Clear sends wxEVT_TEXT, which runs ApplyFilter and brings all the filtered rows
            // back. When the box is already empty, Escape is passed on instead.
            m_pFilter->Clear();
            return;
        }
        Event.Skip();
    });
    // The char hook sees a key before the focused control does, so Shift+F10 works from inside a
    // row's control.
    Bind(wxEVT_CHAR_HOOK, &kvx_CEditChunkView::OnRowKey, this);
}

void kvx_CEditChunkView::FocusFilter() {
    if (m_pFilter) {
        m_pFilter->SetFocus();
        m_pFilter->SelectAll();
    }
}

wxString kvx_CEditChunkView::GetSelectionNote() const {
    int Cnt = int(m_Selection.size());
    if (Cnt <= 1)
        return wxString();
    // This count starts with the shown chunk. With 5 selected and 3 of the shown kind the last
    // text is used; with only the shown one left, the text about other kinds.
    int Edited = int(EditedChunks().size());
    if (Edited == Cnt)
        return wxString::Format(_("%d chunks selected: the form edits all of them"), Cnt);
    if (Edited == 1)
        return wxString::Format(
            _("%d chunks of other kinds selected: the form edits the first only"), Cnt);
    return wxString::Format(_("%d chunks selected, %d of this kind: the form edits those"), Cnt,
                            Edited);
}

void kvx_CEditChunkView::RowHostAdd(const kvx_SGuiUtilRow& Row) {
    // The label's own tooltip is kept apart because UpdateRowMarks builds each new tip from it;
    // appending to the current tip would pile up the notes.
    m_Rows.push_back({Row, Row.m_pLabel ? Row.m_pLabel->GetToolTipText() : wxString()});
    // A label may have no window of its own, so its parent sees the click as well.
    auto OnClick = [this](wxMouseEvent& Event) {
        auto* pWin = dynamic_cast<wxWindow*>(Event.GetEventObject());
        wxPoint Screen = pWin->ClientToScreen(Event.GetPosition());
        // The row is searched by screen position and not captured, since one parent's handler
        // serves the labels of many rows. Labels hidden by the filter are passed over.
        for (std::size_t Idx = 0; Idx < m_Rows.size(); ++Idx) {
            wxWindow* pLabel = m_Rows[Idx].m_Row.m_pLabel.get();
            if (pLabel && pLabel->IsShown() && pLabel->GetScreenRect().Contains(Screen)) {
                ShowRowMenu(int(Idx), pLabel, ScreenToClient(Screen));
                return;
            }
        }
        Event.Skip();
    };
    if (wxWindow* pLabel = Row.m_pLabel.get()) {
        pLabel->Bind(wxEVT_RIGHT_UP, OnClick);
        wxWindow* pParent = pLabel->GetParent();
        // Rows can share a parent, and it is bound once, or a click beside the labels would repeat
        // the search for each binding. The weak references turn null when a parent is destroyed,
        // so a new window at the same address is bound again.
        auto Bound = std::find_if(m_ClickParents.begin(), m_ClickParents.end(),
                                  [pParent](const wxWeakRef<wxWindow>& p) { return p == pParent; });
        if (pParent && Bound == m_ClickParents.end()) {
            m_ClickParents.emplace_back(pParent);
            pParent->Bind(wxEVT_RIGHT_UP, OnClick);
        }
    }
}

// A control matches with everything inside it, a label only as itself. The answer is -1 for null
// and for a window of no row.
int kvx_CEditChunkView::RowOf(const wxWindow* pWin) const {
    for (std::size_t Idx = 0; Idx < m_Rows.size(); ++Idx) {
        const kvx_SGuiUtilRow& Row = m_Rows[Idx].m_Row;
        if (IsWithin(pWin, Row.m_pControl.get()) || (pWin && pWin == Row.m_pLabel.get()))
            return int(Idx);
    }
    return -1;
}

// The rows of one array share its field path, so the element index must match too.
wxWindow* kvx_CEditChunkView::RowLabel(const kvx_CUtilStr& FieldPath, int ElemIdx) const {
    for (const SRow& One : m_Rows)
        if (One.m_Row.m_pLabel && One.m_Row.m_FieldPath == FieldPath &&
            One.m_Row.m_ElemIdx == ElemIdx)
            return One.m_Row.m_pLabel.get();
    return nullptr;
}

// A row stays visible when its label or its field path contains the text, whatever the case: "PRI"
// finds "items[2]/price". An empty box, or none yet, shows every labelled row; rows without a
// label are left alone.
void kvx_CEditChunkView::ApplyFilter() {
    wxString Text = m_pFilter ? m_pFilter->GetValue().Lower() : wxString();
    bool Changed = false;
    for (const SRow& One : m_Rows) {
        const kvx_SGuiUtilRow& Row = One.m_Row;
        if (!Row.m_pLabel)
            continue;
        bool Show = Text.empty() || LabelText(Row).Lower().Contains(Text) ||
                    kvx_GuiInterfWxStrOfEngStr(Row.m_FieldPath).Lower().Contains(Text);
        // Only windows whose state differs are touched, so typing that changes no row causes no
        // new layout.
        for (wxWindow* pWin : {Row.m_pHelp.get(), Row.m_pLabel.get(), Row.m_pControl.get()})
            if (pWin && pWin->IsShown() != Show) {
                pWin->Show(Show);
                Changed = true;
            }
    }
    if (Changed && m_pNotebook) {
        auto* pForm = dynamic_cast<wxScrolledWindow*>(m_pNotebook->GetPage(0));
        if (pForm) {
            // Layout closes the gaps left by hidden rows, and FitInside then adapts the scroll
            // range to the new height.
            pForm->Layout();
            pForm->FitInside();
            pForm->Refresh();
        }
    }
}

// The shown chunk comes first, and SpreadEdit and UpdateRowMarks rely on that place. It is
// followed by the selected chunks of the same kind; with no shown chunk the list is empty.
std::vector<kvx_CUtilSnkChunk*> kvx_CEditChunkView::EditedChunks() const {
    std::vector<kvx_CUtilSnkChunk*> Chunks;
    kvx_CUtilSnkChunk* pShown = GetChunk();
    if (!pShown)
        return Chunks;
    Chunks.push_back(pShown);
    kvx_CUtilStr Kind = kvx_EditChunkStr(pShown, kvx_EditIlkField);
    for (const kvx_CUtilStr& Path : m_Selection) {
        kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_Doc.GetRoot(), Path);
        // The shown chunk is in the list already, so its path is skipped. An empty kind matches
        // nothing: two chunks without a kind need have no fields in common.
        if (Path != m_Path && pChunk && !Kind.IsEmpty() &&
            kvx_EditChunkStr(pChunk, kvx_EditIlkField) == Kind)
            Chunks.push_back(pChunk);
    }
    return Chunks;
}

std::vector<kvx_CUtilStr> kvx_CEditChunkView::EditedPaths() const {
    std::vector<kvx_CUtilStr> Paths{m_Path};
    kvx_CUtilStr Kind = kvx_EditChunkStr(GetChunk(), kvx_EditIlkField);
    for (const kvx_CUtilStr& Path : m_Selection)
        if (Path != m_Path &&
            kvx_EditChunkStr(kvx_EditChunkAt(m_Doc.GetRoot(), Path), kvx_EditIlkField) == Kind)
            Paths.push_back(Path);
    return Paths;
}

// An undo step takes one path and covers what lies below it, so an edit of several chunks is
// recorded at the path they have in common.
kvx_CUtilStr kvx_CEditChunkView::EditedPath() const {
    return kvx_EditChunkPathCommon(EditedPaths());
}

// SpreadEdit later asks the undo history for the image of m_Path, so the chunks have to be watched
// before the edit changes them.
void kvx_CEditChunkView::WatchEdited() {
    std::vector<kvx_CUtilStr> Paths = EditedPaths();
    // The image shares the chunks of large arrays with the document, and a row may edit a field
    // inside an element of one ("items[2]/price"): that element is watched as well.
    const kvx_CEditIlk* pIlk = m_Core.GetIlks().OfChunk(GetChunk());
    // The count is taken before the loop because Paths grows inside it; otherwise the added
    // holders would be gone through as if they were edited chunks.
    std::size_t Edited = Paths.size();
    for (std::size_t Idx = 0; pIlk && Idx < Edited; ++Idx)
        for (const kvx_SEditIlkRow& Row : pIlk->GetRows()) {
            // The holder is the path without its last part: "items[2]/price" gives "items[2]". A
            // holder without an index lies in no array element and needs no watch of its own.
            kvx_CUtilStr Holder = kvx_EditChunkPathParent(Row.m_FieldPath);
            if (Holder.GetView().find('[') == std::string_view::npos)
                continue;
            // The root's path is empty, so there the holder stands alone, without a leading slash.
            // For a chunk at "a" the example becomes "a/items[2]".
            Paths.push_back(Paths[Idx].IsEmpty()
                                ? Holder
                                : kvx_CUtilStr(std::string(Paths[Idx].GetView()) + "/" +
                                               std::string(Holder.GetView())));
        }
    m_Doc.GetUndo().Watch(Paths);
}

// Runs once the edit is in the shown chunk and while the image still has the old state. If the
// price went from 5 to 7, the other chunks get the 7 and keep the fields in which they differed
// before.
void kvx_CEditChunkView::SpreadEdit() {
    std::vector<kvx_CUtilSnkChunk*> Chunks = EditedChunks();
    if (Chunks.size() < 2)
        return;
    // The image holds the chunk as it was before this edit: what differs is what it changed.
    const kvx_CUtilSnkChunk* pOld = m_Doc.GetUndo().GetImageOf(m_Path);
    if (!pOld)
        return;
    // Starts at 1 because the first chunk is the source of the changes.
    for (std::size_t Idx = 1; Idx < Chunks.size(); ++Idx)
        kvx_EditCopyChanges(*Chunks.front(), *pOld, *Chunks[Idx]);
}

// Bold speaks of the shown chunk alone, italics of all edited chunks together.
void kvx_CEditChunkView::UpdateRowMarks() {
    std::vector<kvx_CUtilSnkChunk*> Chunks = EditedChunks();
    if (Chunks.empty())
        return;
    bool Changed = false;
    for (const SRow& One : m_Rows) {
        const kvx_SGuiUtilRow& Row = One.m_Row;
        wxWindow* pLabel = Row.m_pLabel.get();
        if (!pLabel)
            continue;
        // Values are compared only when there is more than one chunk to compare.
        std::set<std::string> Values;
        for (std::size_t Idx = 0; Chunks.size() > 1 && Idx < Chunks.size(); ++Idx) {
            // The "=" keeps a stored empty text apart from a missing field. Two chunks that store
            // 3 and one that lacks the field give "=3" and "", two values, so the label turns
            // italic.
            kvx_CUtilPtr<kvx_CUtilSnkField> pField = RowField(Chunks[Idx], Row);
            // A missing field shows the default: one value of its own, whatever the default is.
            Values.insert(pField ? "=" + std::string(kvx_EditValueText(pField.Get(), Row.m_ElemIdx).GetView())
                                 : std::string());
        }
        bool Mixed = Values.size() > 1;
        // Starting from the parent's font drops the marks of an earlier run.
        wxFont Font = pLabel->GetParent()->GetFont();
        Font.SetWeight(IsStored(Chunks.front(), Row) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        Font.SetStyle(Mixed ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
        if (pLabel->GetFont() != Font) {
            pLabel->SetFont(Font);
            // GTK applies a new font to a label's style only on its next resize, so the best
            // size would still measure the old weight and the column would cut the bold text.
            pLabel->SetMinSize(wxSize(pLabel->GetTextExtent(pLabel->GetLabel()).x, -1));
            pLabel->InvalidateBestSize();
            Changed = true;
        }
        wxString Tip = One.m_HelpTip;
        if (Mixed)
            Tip += (Tip.empty() ? "" : "\n\n") +
                   wxString::Format(_("%d different values among the %d selected chunks"),
                                    int(Values.size()), int(Chunks.size()));
        if (pLabel->GetToolTipText() != Tip)
            pLabel->SetToolTip(Tip);
    }
    // One layout after the loop serves all rows, and it is needed only when a changed font may
    // have altered a label's width.
    if (Changed && m_pNotebook)
        m_pNotebook->GetPage(0)->Layout();
}

// Handles Shift+F10 when the focus is inside a row. Every other key must be skipped, or the char
// hook would swallow it before its control sees it.
void kvx_CEditChunkView::OnRowKey(wxKeyEvent& Event) {
    bool MenuKey = (Event.GetKeyCode() == WXK_F10 && Event.GetModifiers() == wxMOD_SHIFT);
    int Row = MenuKey ? RowOf(wxWindow::FindFocus()) : -1;
    if (Row < 0) {
        Event.Skip();
        return;
    }
    wxWindow* pCtrl = m_Rows[std::size_t(Row)].m_Row.m_pControl.get();
    ShowRowMenu(Row, pCtrl, ScreenToClient(pCtrl->GetScreenRect().GetBottomLeft()));
}

void kvx_CEditChunkView::ShowRowMenu(int Row, wxWindow* pWin, const wxPoint& Pos) {
    wxMenu Menu;
    Menu.Append(kIdReset, _("&Reset to Default\tCtrl+Shift+R"));
    Menu.Append(kIdCopyValue, _("&Copy Value\tCtrl+Shift+C"));
    Menu.Append(kIdPasteValue, _("&Paste Value\tCtrl+Shift+V"));
    int Chosen = GetPopupMenuSelectionFromUser(Menu, Pos);
    // The row's control is looked up after the popup closes, because events run while it is open.
    // RunRowCmd finds the row again from the window it gets, and pWin serves when there is no
    // control.
    wxWindow* pTarget = m_Rows[std::size_t(Row)].m_Row.m_pControl.get();
    if (Chosen == kIdReset)
        RunRowCmd(ERowCmd::Reset, pTarget ? pTarget : pWin);
    else if (Chosen == kIdCopyValue)
        RunRowCmd(ERowCmd::CopyValue, pTarget ? pTarget : pWin);
    else if (Chosen == kIdPasteValue)
        RunRowCmd(ERowCmd::PasteValue, pTarget ? pTarget : pWin);
}

// A null pWin stands for the focused window, so a command can also be started without the popup.
bool kvx_CEditChunkView::RunRowCmd(ERowCmd Cmd, wxWindow* pWin) {
    int Idx = RowOf(pWin ? pWin : wxWindow::FindFocus());
    // Flush comes before the command so that an edit still waiting in a control is not lost or
    // mixed into this step; when it fails, nothing is run.
    if (Idx < 0 || !GetChunk() || !Flush()) {
        Status(_("Put the keyboard in a field's control (or right-click its label) first."));
        return false;
    }
    // The row and its label are copied, so they stay good whatever happens to m_Rows while the
    // command runs.
    const kvx_SGuiUtilRow Row = m_Rows[std::size_t(Idx)].m_Row;
    wxString Label = LabelText(Row);
    // The row's description says what a missing field shows and of which type a value must be.
    kvx_CUtilPtr<kvx_CUtilSnkField> pDefault;
    // The first description with this path wins. Without a kind or a match pDefault stays null,
    // and a paste into a whole field then accepts any type.
    if (kvx_CEditIlk* pIlk = m_Core.GetIlks().OfChunk(GetChunk()))
        for (const kvx_SEditIlkRow& IlkRow : pIlk->GetRows())
            if (IlkRow.m_FieldPath == Row.m_FieldPath && !pDefault)
                pDefault = kvx_EditRowDefault(IlkRow);
    kvx_CUtilMsgHandlerRecord Quiet;
    switch (Cmd) {
        case ERowCmd::CopyValue: {
            kvx_CUtilPtr<kvx_CUtilSnkField> pField = RowField(GetChunk(), Row);
            // A field that is not stored copies its default, which is what the form shows for it.
            kvx_CUtilStr Text = kvx_EditValueText(pField ? pField.Get() : pDefault.Get(),
                                                  Row.m_ElemIdx);
            m_Core.GetEnv().PutText(kvx_GuiInterfWxStrOfEngStr(Text));
            Status(wxString::Format(_("Copied the value of %s."), Label));
            return true;
        }
        case ERowCmd::Reset:
            // Removing the stored field is the reset, since a missing field shows its default. The
            // field path alone decides, so a reset on an element row removes the whole array.
            for (kvx_CUtilSnkChunk* pChunk : EditedChunks())
                kvx_CUtilSnkAccessTree::DeleteField(&Quiet, kvx_CUtilStr(), pChunk,
                                                    Row.m_FieldPath);
            // TRANSLATORS: the name of an undo step; %s is the row's label.
            FinishRowEdit(wxString::Format(_("Reset %s"), Label));
            return true;
        case ERowCmd::PasteValue: {
            kvx_CUtilPtr<kvx_CUtilSnkField> pVal = kvx_EditValueOfText(
                &Quiet, kvx_GuiInterfEngStrOfWxStr(m_Core.GetEnv().GetText().Trim().Trim(false)),
                kvx_CUtilStr("v"));
            kvx_EUtilSnkType Want = pDefault ? pDefault->GetType() : kvx_EUtilSnkType::None;
            // A whole number typed for a float field parses as an int: "5" is turned into 5.0
            // here, or the type test below would refuse it.
            if (pVal && Want == kvx_EUtilSnkType::Float && pVal->GetType() == kvx_EUtilSnkType::Int)
                pVal->SetFloat(float(pVal->GetIntVal()));
            // An element takes one value; a field a value of the row's type.
            bool Scalar = pVal && (pVal->GetType() == kvx_EUtilSnkType::Int ||
                                   pVal->GetType() == kvx_EUtilSnkType::Float ||
                                   pVal->GetType() == kvx_EUtilSnkType::Str);
            bool Fits = pVal && (Row.m_ElemIdx >= 0 ? Scalar
                                                    : Want == kvx_EUtilSnkType::None ||
                                                          pVal->GetType() == Want);
            // The test comes before the loop over the chunks, so a refused value leaves all of
            // them unchanged.
            if (!Fits) {
                Status(wxString::Format(_("Nothing pasted: the clipboard holds no value for %s."),
                                        Label));
                return false;
            }
            for (kvx_CUtilSnkChunk* pChunk : EditedChunks()) {
                kvx_CUtilPtr<kvx_CUtilSnkField> pField = kvx_CUtilSnkAccessTree::AccessFieldVal(
                    &Quiet, kvx_CUtilStr(), pChunk, Row.m_FieldPath, false, true);
                if (!pField)
                    continue;
                // A whole field is replaced by a copy of the value, while an element row sets just
                // its own index. An int stays an int in an int array; pasted into a float array, 5
                // is stored as 5.0.
                if (Row.m_ElemIdx < 0)
                    kvx_CUtilSnkWork::CopyFieldRec(pField.Get(), pVal.Get());
                else if (pVal->GetType() == kvx_EUtilSnkType::Int &&
                         pField->GetType() == kvx_EUtilSnkType::IntArray)
                    pField->ModIntArr().SetAtExpand(Row.m_ElemIdx, pVal->GetIntVal());
                else if (pVal->GetType() == kvx_EUtilSnkType::Int)
                    pField->ModFloatArr().SetAtExpand(Row.m_ElemIdx, float(pVal->GetIntVal()));
                else if (pVal->GetType() == kvx_EUtilSnkType::Float)
                    pField->ModFloatArr().SetAtExpand(Row.m_ElemIdx, pVal->GetFloatVal());
                else
                    pField->ModStrArr().SetAtExpand(Row.m_ElemIdx, pVal->GetStrVal());
            }
            // TRANSLATORS: the name of an undo step; %s is the row's label.
            FinishRowEdit(wxString::Format(_("Paste %s"), Label));
            return true;
        }
    }
    return false;
}

// Expects the chunks to be changed already. The step is recorded first, then the form is reloaded
// from the document, and the listener hears of it last. A null step means that the document did
// not change, as after resetting a field that was not stored.
void kvx_CEditChunkView::FinishRowEdit(const wxString& Name) {
    m_Doc.NoteModifBegun();
    const kvx_CEditUndoStep* pStep =
        m_Doc.RecordEdit(EditedPath(), kvx_GuiInterfEngStrOfWxStr(Name));
    Reload();
    m_Listener.ChunkModifDone(pStep);
    Status(wxString::Format(pStep ? _("%s: done.") : _("%s: the value was already so."), Name));
}

void kvx_CEditChunkView::Status(const wxString& Text) {
    // A view whose top-level window is no frame, or a frame without a status bar, drops the text
    // silently.
    if (auto* pFrame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)))
        if (pFrame->GetStatusBar())
            pFrame->SetStatusText(Text, 0);
}
