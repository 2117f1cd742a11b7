// The main window's navigation: the tree and the chunk editor, the notices of the edits, undo and
// redo, jumps to a place or a field, and find.
#include <cstdio>

#include <wx/notebook.h>

#include "edit_chunkpath.h"
#include "edit_core.h"
#include "edit_find.h"
#include "edit_frame.h"
#include "edit_msg.h"
#include "edit_struct.h"
#include "edit_tree.h"
#include "edit_undo_focus.h"
#include "gui/util/gui_util_wxstr.h"
#include "util/base/util_scope.h"
#include "util/snk/util_snk_work.h"

namespace {

constexpr int kBottomFind = 1;

// The place of a message without its column ("file:12:5" → "file:12"); false when it has none.
bool StripColumn(const kvx_CUtilStr& Place, kvx_CUtilStr& Stripped) {
    std::string_view View = Place.GetView();
    std::size_t Last = View.rfind(':');
    if (Last == std::string_view::npos || Last + 1 == View.size())
        return false;
    if (View.find_first_not_of("0123456789", Last + 1) != std::string_view::npos)
        return false;
    std::size_t Before = View.rfind(':', Last - 1);
    if (Before == std::string_view::npos || Before + 1 == Last)
        return false;
    if (View.substr(Before + 1, Last - Before - 1).find_first_not_of("0123456789") !=
        std::string_view::npos)
        return false;
    Stripped = kvx_CUtilStr(View.substr(0, Last));
    return true;
}

// Line and column of a place "<source>:<line>:<column>" or "<source>:<line>" of Source.
bool ParseTextPlace(const kvx_CUtilStr& Place, const char* pSource, int& Line, int& Column) {
    std::string Prefix = std::string(pSource) + ":";
    std::string_view View = Place.GetView();
    if (View.substr(0, Prefix.size()) != Prefix)
        return false;
    Line = 0;
    Column = 1;
    std::string Numbers(View.substr(Prefix.size()));
    int Got = std::sscanf(Numbers.c_str(), "%d:%d", &Line, &Column);
    return Got >= 1 && Line > 0;
}

// The number of fields at or below pChunk that carry Info.
int CountFieldsWithInfo(const kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Info) {
    int Cnt = 0;
    for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(Idx);
        Cnt += kvx_CUtilSnkWork::FieldHasInfo(pField, Info) ? 1 : 0;
        for (int Sub = 0; Sub < pField->GetChunkCnt(); ++Sub)
            Cnt += CountFieldsWithInfo(pField->GetChunkAt(Sub), Info);
    }
    return Cnt;
}

// The chunk path of the chunk that holds pField directly.
bool FindHolder(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilSnkField* pField, kvx_CUtilStr& Path) {
    bool Found = false;
    kvx_EditChunkWalk(pRoot, [&](const kvx_SEditChunkNode& Node) {
        for (int Idx = 0; Idx < Node.m_pChunk->GetFieldCnt() && !Found; ++Idx)
            if (Node.m_pChunk->GetFieldAt(Idx) == pField) {
                Path = Node.m_Path;
                Found = true;
            }
        return !Found;
    });
    return Found;
}

}  // namespace

// Tree and editor ---------------------------------------------------------------------------------

void kvx_CEditFrame::AfterDocumentReplaced() {
    m_Core.GetMsgs().StartDocument();
    CheckDocument();
    m_pFind->Forget();
    m_TreeStale = false;
    m_pTree->Rebuild(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
    ShowSelection(kvx_CUtilStr());
    UpdateTitle();
    UpdateUndoMenu();
}

void kvx_CEditFrame::RebuildTree() {
    m_TreeStale = false;
    std::vector<kvx_CUtilStr> Paths = m_pTree->Resync(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
    if (!Paths.empty() && Paths.front() == m_pView->GetPath())
        ShowSelectedPaths(Paths);
    else
        ShowPaths(Paths);
}

void kvx_CEditFrame::ScheduleTreeRebuild() {
    if (m_TreeStale)
        return;
    m_TreeStale = true;
    // Not now: the notice may come from inside a tree event or a page change.
    CallAfter([this] {
        if (m_TreeStale)
            RebuildTree();
    });
}

void kvx_CEditFrame::ShowSelection(const kvx_CUtilStr& Path) {
    {
        kvx_CUtilScopeFlag Selecting(m_Selecting);
        m_pTree->SelectPaths({Path});
    }
    ShowPaths({Path});
}

void kvx_CEditFrame::ShowPaths(const std::vector<kvx_CUtilStr>& Paths) {
    m_pView->ShowChunk(Paths.empty() ? kvx_CUtilStr() : Paths.front());
    ShowSelectedPaths(Paths);
}

void kvx_CEditFrame::ShowSelectedPaths(const std::vector<kvx_CUtilStr>& Paths) {
    kvx_CUtilStr First = Paths.empty() ? kvx_CUtilStr() : Paths.front();
    m_pView->SetSelection(Paths.empty() ? std::vector<kvx_CUtilStr>{First} : Paths);
    wxString Where = First.IsEmpty() ? _("(document)") : kvx_GuiUtilWxOf(First);
    if (Paths.size() > 1)
        // TRANSLATORS: follows the first selected chunk's path.
        Where += wxString::Format(wxPLURAL(" and %d more", " and %d more", int(Paths.size()) - 1),
                                  int(Paths.size()) - 1);
    SetStatusText(Where, 1);
}

bool kvx_CEditFrame::SelectChunk(const kvx_CUtilStr& Path) {
    if (!m_pView->Flush())
        return false;
    if (m_TreeStale)
        RebuildTree();
    kvx_CUtilStr Existing = kvx_EditChunkPathExisting(m_Doc.GetRoot(), Path);
    // Shown and selected (perhaps among others): the selection stays as it is.
    wxTreeItemId Item = m_pTree->FindPath(Existing);
    if (Existing == m_pView->GetPath() && Item.IsOk() && m_pTree->IsSelected(Item))
        return true;
    ShowSelection(Existing);
    return true;
}

void kvx_CEditFrame::OnTreeSelChanging(wxTreeEvent& Event) {
    if (m_Selecting)
        return;
    if (!m_pView->Flush()) {
        Event.Veto();
        Status(_("The text page does not parse: mend it (see the messages) or undo."));
        return;
    }
    if (m_TreeStale) {
        // Storing the text changed the chunks: the tree is rebuilt first, then the wanted chunk
        // is opened by its path.
        Event.Veto();
        kvx_CUtilStr Wanted = m_pTree->PathOf(Event.GetItem());
        CallAfter([this, Wanted] { SelectChunk(Wanted); });
    }
}

void kvx_CEditFrame::OnTreeSelChanged(wxTreeEvent& Event) {
    if (m_Selecting || !Event.GetItem().IsOk())
        return;
    std::vector<kvx_CUtilStr> Paths = m_pTree->GetSelectedPaths();
    if (Paths.empty())
        return;
    // Another chunk added to the selection leaves the shown one bound as it is.
    if (Paths.front() == m_pView->GetPath())
        ShowSelectedPaths(Paths);
    else
        ShowPaths(Paths);
}

void kvx_CEditFrame::ReleaseModuleObjects() {
    if (m_pView)
        m_pView->Release();
}

// The chunk view's notices ------------------------------------------------------------------------

void kvx_CEditFrame::ChunkModifBegun() {
    UpdateTitle();
}

void kvx_CEditFrame::ChunkModifDone(const kvx_CEditUndoStep* pStep) {
    ScheduleCheck();
    if (pStep && pStep->ChangesChunks())
        ScheduleTreeRebuild();
    else if (pStep)
        m_pTree->RefreshLabels(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
    UpdateTitle();
    UpdateUndoMenu();
}

void kvx_CEditFrame::ChunkTextPending() {
    UpdateTitle();
}

// Undo --------------------------------------------------------------------------------------------

bool kvx_CEditFrame::DoUndo() {
    if (!m_pView->Flush()) {
        Status(_("The text page does not parse: mend it before undoing."));
        return false;
    }
    const kvx_CEditUndoStep* pStep = m_Doc.Undo();
    if (!pStep) {
        Status(_("Nothing to undo."));
        return false;
    }
    AfterHistoryMove(pStep);
    Status(_("Undone."));
    return true;
}

bool kvx_CEditFrame::DoRedo() {
    if (!m_pView->Flush()) {
        Status(_("The text page does not parse: mend it before redoing."));
        return false;
    }
    const kvx_CEditUndoStep* pStep = m_Doc.Redo();
    if (!pStep) {
        Status(_("Nothing to redo."));
        return false;
    }
    AfterHistoryMove(pStep);
    Status(_("Redone."));
    return true;
}

void kvx_CEditFrame::AfterHistoryMove(const kvx_CEditUndoStep* pStep) {
    ScheduleCheck();
    if (pStep->ChangesChunks() || m_TreeStale) {
        m_TreeStale = false;
        // The chunks selected stay selected where the step put them back; a step made in one
        // chunk shows that chunk.
        std::vector<kvx_CUtilStr> Kept =
            m_pTree->Resync(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
        if (!Kept.empty() &&
            kvx_EditChunkPathCommon({Kept.front(), pStep->GetChunkPath()}) ==
                pStep->GetChunkPath() &&
            Kept.front() != pStep->GetChunkPath()) {
            ShowPaths(Kept);
            UpdateTitle();
            UpdateUndoMenu();
            return;
        }
    } else {
        m_pTree->RefreshLabels(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
    }
    kvx_CUtilStr Path = kvx_EditChunkPathExisting(m_Doc.GetRoot(), pStep->GetChunkPath());
    // A step made in several selected chunks names the chunk that holds them: the selection stays.
    if (m_pView->GetSelection().size() > 1 &&
        kvx_EditChunkPathCommon({Path, m_pView->GetPath()}) == Path)
        Path = m_pView->GetPath();
    bool SameChunk = Path == m_pView->GetPath();
    kvx_CEditKeepFormView KeepView(SameChunk ? m_pView->GetNotebook() : nullptr);
    if (SameChunk)
        m_pView->Reload();
    else
        ShowSelection(Path);
    FocusChangedField(*pStep);
    UpdateTitle();
    UpdateUndoMenu();
}

void kvx_CEditFrame::FocusChangedField(const kvx_CEditUndoStep& Step) {
    // The keyboard goes to the field the step changed, so the user sees what came back.
    for (const kvx_SEditFieldChange& Change : Step.GetChanges()) {
        kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_Doc.GetRoot(), Change.m_ChunkPath);
        kvx_CUtilSnkField* pField = pChunk ? pChunk->FindField(Change.m_Name) : nullptr;
        if (pField && !kvx_EditFieldHoldsChunks(pField) &&
            JumpToFieldObj(pField, Change.m_ChunkPath))
            return;
    }
}

// Jumps -------------------------------------------------------------------------------------------

bool kvx_CEditFrame::JumpToField(const kvx_CUtilStr& ChunkPath, const kvx_CUtilStr& Name) {
    kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_Doc.GetRoot(), ChunkPath);
    kvx_CUtilSnkField* pField = pChunk ? pChunk->FindField(Name) : nullptr;
    if (!pField) {
        Status(_("That field is no longer in the document; search again."));
        return false;
    }
    if (kvx_EditFieldHoldsChunks(pField)) {
        bool IsArray = pField->GetType() == kvx_EUtilSnkType::ChunkArray;
        if (pField->GetChunkCnt() == 0)
            return SelectChunk(ChunkPath);
        bool Ok = SelectChunk(kvx_EditChunkPathJoin(ChunkPath, Name, IsArray ? 0 : -1));
        if (Ok)
            m_pTree->SetFocus();
        return Ok;
    }
    return JumpToFieldObj(pField, ChunkPath);
}

bool kvx_CEditFrame::JumpToFieldObj(kvx_CUtilSnkField* pField, const kvx_CUtilStr& ChunkPath) {
    if (!SelectChunk(ChunkPath))
        return false;
    kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_Doc.GetRoot(), ChunkPath);
    // A jump finds a control by the info of its field, so the field needs one that no other field
    // of the chunk has: fields made by an edit have none until the document is saved, and fields
    // written on one line share theirs.
    kvx_CUtilStr Info = pField->GetInfo();
    if (Info.IsEmpty() || CountFieldsWithInfo(pChunk, Info) != 1) {
        Info = m_Doc.GetDisplayName() + kvx_CUtilStr(":edit-") +
               kvx_CUtilStr(std::to_string(++m_MadeInfoCnt).c_str());
        pField->SetInfo(Info);
        m_pView->Reload();
    }
    if (m_pView->JumpToInfo(Info, true))
        return true;
    Status(wxString::Format(_("The field %s has no control on this form."),
                            kvx_GuiUtilWxOf(pField->GetName())));
    return false;
}

bool kvx_CEditFrame::JumpToPlace(const kvx_CUtilStr& Place) {
    int Line = 0, Column = 0;
    if (ParseTextPlace(Place, "text page", Line, Column))
        return m_pView->JumpToTextPlace(Line, Column);
    kvx_CUtilSnkField* pField =
        Place.IsEmpty() ? nullptr : kvx_CUtilSnkWork::FindFieldWithInfo(m_Doc.GetRoot(), Place);
    kvx_CUtilStr Stripped;
    if (!pField && StripColumn(Place, Stripped))
        pField = kvx_CUtilSnkWork::FindFieldWithInfo(m_Doc.GetRoot(), Stripped);
    kvx_CUtilStr ChunkPath;
    if (!pField || !FindHolder(m_Doc.GetRoot(), pField, ChunkPath)) {
        Status(Place.IsEmpty() ? _("That message names no place.")
                               : wxString::Format(_("%s is not a field of the open document."),
                                                  kvx_GuiUtilWxOf(Place)));
        return false;
    }
    return JumpToFieldObj(pField, ChunkPath);
}

// Find --------------------------------------------------------------------------------------------

void kvx_CEditFrame::ShowFind() {
    m_pBottom->SetSelection(kBottomFind);
    m_pFind->FocusQuery();
}

void kvx_CEditFrame::OnFind(wxCommandEvent&) {
    ShowFind();
}

void kvx_CEditFrame::OnFindNext(wxCommandEvent&) {
    m_pBottom->SetSelection(kBottomFind);
    if (!m_pFind->JumpNext(1))
        ShowFind();
}

void kvx_CEditFrame::OnFindPrev(wxCommandEvent&) {
    m_pBottom->SetSelection(kBottomFind);
    if (!m_pFind->JumpNext(-1))
        ShowFind();
}

