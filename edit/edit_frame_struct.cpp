// The main window's structural commands: chunks inserted, duplicated, deleted, moved, copied, cut
// and pasted from the Chunk menu, the tree's context menu, its keys and drag and drop.
#include <wx/choicdlg.h>
#include <wx/menu.h>

#include "edit_chunkpath.h"
#include "edit_core.h"
#include "edit_frame.h"
#include "edit_struct.h"
#include "edit_tree.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_wxstr.h"
#include "util/base/util_scope.h"

namespace {

// Turns a menu choice, a key pressed in the tree or a drop into a change of the document's chunks.
// An editing command first calls CanLeaveChunk, so that pending text is stored and the tree's
// paths match the document, and then works out the chunks or the slot. It starts the history's
// watch with WatchTouched, has kvx_CEditStruct make the change, and ends in FinishStruct, which
// records the step and selects the result. The watch must precede the change and the record must
// follow it. A command that gives up returns false and records no step.
enum EChunkId : int {
    kIdInsert = wxID_HIGHEST + 200,
    kIdDuplicate,
    kIdDelete,
    kIdMoveUp,
    kIdMoveDown,
    kIdCopy,
    kIdCut,
    kIdPaste,
    // Shares the value of kIdPaste and ends the id range bound to OnChunkCmd, so the chunk
    // commands must stay contiguous from kIdInsert on. Counting goes on from it: kIdPaste is
    // wxID_HIGHEST + 207 and kIdFilter + 208.
    kIdLastChunkCmd = kIdPaste,
    kIdFilter,
    // This id and the next two are bound as one range to the row handler; an id added between them
    // would reach it too and run as PasteValue.
    kIdResetField,
    kIdCopyValue,
    kIdPasteValue,
};

// A row serves both the menu and the tree's key handler: the part of the label after the tab is
// the shortcut. The texts are only marked for translation here and are translated when a menu is
// built.
struct SChunkCmd {
    int m_Id;
    const char* m_pLabel;
    const char* m_pHelp;
};

// The commands in menu order (0: a separator).
constexpr SChunkCmd kChunkCmds[] = {
    {kIdInsert, wxTRANSLATE("&Insert...\tInsert"),
     wxTRANSLATE("Add a new chunk after the selected one")},
    {kIdDuplicate, wxTRANSLATE("&Duplicate\tCtrl+D"),
     wxTRANSLATE("Copy the selected chunks right after themselves")},
    {kIdDelete, wxTRANSLATE("De&lete\tDelete"), wxTRANSLATE("Remove the selected chunks")},
    {0, nullptr, nullptr},
    {kIdMoveUp, wxTRANSLATE("Move &Up\tAlt+Up"),
     wxTRANSLATE("Move the selected chunks one place up in their array")},
    {kIdMoveDown, wxTRANSLATE("Move Do&wn\tAlt+Down"),
     wxTRANSLATE("Move the selected chunks one place down")},
    {0, nullptr, nullptr},
    {kIdCopy, wxTRANSLATE("&Copy\tCtrl+C"), wxTRANSLATE("Copy the selected chunks as text")},
    {kIdCut, wxTRANSLATE("Cu&t\tCtrl+X"),
     wxTRANSLATE("Copy the selected chunks as text and remove them")},
    {kIdPaste, wxTRANSLATE("&Paste\tCtrl+V"),
     wxTRANSLATE("Add the chunks of the clipboard after the selected one")},
};

// The holders of the chunks: what a step over them compares.
std::vector<kvx_CUtilStr> HoldersOf(const std::vector<kvx_CUtilStr>& Paths) {
    // One entry per path, with repeats: two chunks of the same holder give that holder twice.
    std::vector<kvx_CUtilStr> Holders;
    for (const kvx_CUtilStr& Path : Paths)
        Holders.push_back(kvx_EditChunkPathParent(Path));
    return Holders;
}

// A command's edit is made in the chunks it touches, so the history watches them from before it;
// at the scope's end the view's own chunks are watched again, whether the command made its edit
// or gave up.
auto WatchTouched(kvx_CEditDoc& Doc, kvx_CEditChunkView& View,
                  const std::vector<kvx_CUtilStr>& Touched) {
    Doc.GetUndo().Watch(Touched);
    // The caller must keep the result in a named local. A discarded result would run at once and
    // end the watch before the edit; a local runs when the command returns, after FinishStruct has
    // recorded the step.
    return kvx_UtilScopeExit([&View] { View.WatchEdited(); });
}

}  // namespace

// Builds the menu and also binds its handlers to the frame, so it is meant to be called once; a
// second call would bind them again. The caller takes over the menu.
wxMenu* kvx_CEditFrame::CreateFieldMenu() {
    auto* pMenu = new wxMenu;
    pMenu->Append(kIdFilter, _("&Filter Fields...\tCtrl+E"),
                  _("Show only the rows whose label or field name holds a text"));
    pMenu->AppendSeparator();
    pMenu->Append(kIdResetField, _("&Reset to Default\tCtrl+Shift+R"),
                  _("Remove the focused row's field, so that it shows its default"));
    pMenu->Append(kIdCopyValue, _("&Copy Value\tCtrl+Shift+C"),
                  _("Copy the focused row's value as text"));
    pMenu->Append(kIdPasteValue, _("&Paste Value\tCtrl+Shift+V"),
                  _("Set the focused row's value from the clipboard's text"));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_pView->FocusFilter(); }, kIdFilter);
    Bind(wxEVT_MENU, [this](wxCommandEvent& Event) {
        using ECmd = kvx_CEditChunkView::ERowCmd;
        ECmd Cmd = Event.GetId() == kIdResetField ? ECmd::Reset
                   : Event.GetId() == kIdCopyValue ? ECmd::CopyValue
                                                   : ECmd::PasteValue;
        m_pView->RunRowCmd(Cmd);
    }, kIdResetField, kIdPasteValue);
    return pMenu;
}

// Only builds a menu and binds nothing, so it can be called for each context menu as well. The
// caller owns the result.
wxMenu* kvx_CEditFrame::CreateChunkMenu() {
    auto* pMenu = new wxMenu;
    for (const SChunkCmd& Cmd : kChunkCmds)
        if (Cmd.m_Id == 0)
            pMenu->AppendSeparator();
        else
            pMenu->Append(Cmd.m_Id, wxGetTranslation(Cmd.m_pLabel), wxGetTranslation(Cmd.m_pHelp));
    return pMenu;
}

// Needs the tree and a menu bar that already holds the chunk commands, because the UpdateChunkMenu
// call below looks them up there.
void kvx_CEditFrame::BindChunkCommands() {
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnChunkCmd, this, kIdInsert, kIdLastChunkCmd);
    m_pTree->Bind(wxEVT_TREE_ITEM_MENU, &kvx_CEditFrame::OnTreeMenu, this);
    // The keys reach the commands through the tree as well: the toolkit does not hand every
    // combination (Alt with an arrow) to the menu.
    m_pTree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& Event) {
        for (const SChunkCmd& Cmd : kChunkCmds) {
            wxAcceleratorEntry Accel;
            // Key and modifiers must both match exactly: "Move &Up\tAlt+Up" parses to the Up key
            // with Alt, so Up alone or Ctrl+Alt+Up goes on to the tree. The comparison works
            // because the accelerator flags and the modifier flags for Alt, Ctrl and Shift have
            // the same values.
            if (Cmd.m_Id != 0 && Accel.FromString(Cmd.m_pLabel) &&
                Accel.GetKeyCode() == Event.GetKeyCode() &&
                Accel.GetFlags() == Event.GetModifiers()) {
                wxCommandEvent Menu(wxEVT_MENU, Cmd.m_Id);
                OnChunkCmd(Menu);
                // Returning without Skip uses up the key, so the tree does not act on it as well.
                return;
            }
        }
        Event.Skip();
    });
    // The first function only answers whether a drop is possible and throws its slot away. The
    // second makes the move, and DropChunks works out the slot afresh, since storing pending text
    // may have changed the chunks.
    m_pTree->SetDrop(
        [this](const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target, bool After) {
            kvx_SEditSlot Slot;
            return kvx_CEditStruct(m_Doc.GetRoot(), m_Core.GetIlks())
                .DropSlot(Paths, Target, After, Slot);
        },
        [this](const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target, bool After) {
            return DropChunks(Paths, Target, After);
        });
    UpdateChunkMenu();
    // The keys of the chunk commands are the keys of text editing too: they act only while the
    // tree has the keyboard, and elsewhere the focused control keeps them.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& Event) {
        UpdateChunkMenu();
        Event.Skip();
    });
}

void kvx_CEditFrame::UpdateChunkMenu() {
    wxMenuBar* pBar = GetMenuBar();
    bool InTree = m_pTree && wxWindow::FindFocus() == m_pTree;
    // Enable is called only where the state differs, so a focus change within the same side leaves
    // the menu bar untouched.
    for (const SChunkCmd& Cmd : kChunkCmds)
        if (Cmd.m_Id != 0 && pBar->IsEnabled(Cmd.m_Id) != InTree)
            pBar->Enable(Cmd.m_Id, InTree);
}

// A click on a chunk that is already selected keeps the whole selection, so the menu's commands
// act on all of it.
void kvx_CEditFrame::OnTreeMenu(wxTreeEvent& Event) {
    wxTreeItemId Item = Event.GetItem();
    // A click outside the selection makes that chunk the selection, as file managers do.
    if (Item.IsOk() && m_pTree->IsChunkNode(Item) && !m_pTree->IsSelected(Item))
        SelectChunk(m_pTree->PathOf(Item));
    std::unique_ptr<wxMenu> pMenu(CreateChunkMenu());
    // PopupMenu returns once the menu is closed, so the local owner outlives its use. The chosen
    // command's event travels from the tree up to the frame, where OnChunkCmd is bound.
    m_pTree->PopupMenu(pMenu.get(), Event.GetPoint());
}

void kvx_CEditFrame::OnChunkCmd(wxCommandEvent& Event) {
    switch (Event.GetId()) {
        case kIdInsert: InsertChunk(); break;
        case kIdDuplicate: DuplicateChunks(); break;
        case kIdDelete: DeleteChunks(); break;
        case kIdMoveUp: MoveChunks(-1); break;
        case kIdMoveDown: MoveChunks(1); break;
        case kIdCopy: CopyChunks(); break;
        case kIdCut: CutChunks(); break;
        case kIdPaste: PasteChunks(); break;
        default: break;
    }
}

// Storing the text comes first because it can change the chunks and mark the tree stale. The
// rebuild is then done at once rather than left to the queued call, as the commands read the
// selected paths from the tree right after this. The queued call finds the flag cleared and does
// nothing.
bool kvx_CEditFrame::CanLeaveChunk() {
    if (!m_pView->Flush()) {
        Status(_("The text page does not parse: mend it (see the messages) or undo."));
        return false;
    }
    if (m_TreeStale)
        RebuildTree();
    return true;
}

// Expects the edit to be made already and the watch on Touched to be still in force. Select holds
// paths as they are after the edit.
void kvx_CEditFrame::FinishStruct(const std::vector<kvx_CUtilStr>& Touched, const char* pName,
                                  const std::vector<kvx_CUtilStr>& Select) {
    // The step's name shows in the undo menu, so it is the user's language too.
    wxString Name = wxGetTranslation(pName);
    // The step is filed under the chunk common to all the touched holders. AfterHistoryMove
    // compares that path with the selection to decide whether an undo keeps several chunks
    // selected.
    m_Doc.RecordEdit(kvx_EditChunkPathCommon(Touched), kvx_GuiInterfEngStrOfWxStr(Name));
    // The Resync below brings the tree up to date, so a rebuild still queued has nothing left to
    // do.
    m_TreeStale = false;
    ShowPaths(m_pTree->Resync(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()), &Select));
    UpdateTitle();
    UpdateUndoMenu();
    Status(wxString::Format(_("%s: done (Ctrl+Z takes it back)."), Name));
}

bool kvx_CEditFrame::InsertChunk() {
    if (!CanLeaveChunk())
        return false;
    std::vector<kvx_CUtilStr> Sel = m_pTree->GetSelectedPaths();
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    kvx_SEditSlot Slot;
    kvx_CUtilStr Why;
    // The last selected chunk decides the place; with nothing selected it is the chunk shown in
    // the view.
    if (!Struct.InsertSlot(Sel.empty() ? m_pView->GetPath() : Sel.back(), Slot, Why)) {
        Status(wxString::Format(_("Nothing inserted: %s."), kvx_GuiUtilWxOf(Why)));
        return false;
    }
    std::vector<kvx_CUtilStr> Kinds = Struct.KindsForNew(Slot);
    // No known kind gives an empty one, a single kind is taken without asking, and two or more
    // open the dialog.
    kvx_CUtilStr Kind = Kinds.empty() ? kvx_CUtilStr() : Kinds.front();
    if (Kinds.size() > 1) {
        wxArrayString Choices;
        for (const kvx_CUtilStr& One : Kinds)
            Choices.Add(kvx_GuiUtilWxOf(One));
        int Chosen = wxGetSingleChoiceIndex(
            wxString::Format(_("The kind of the new chunk in %s:"), kvx_GuiUtilWxOf(Slot.m_Field)),
            _("Insert Chunk"), Choices, 0, this);
        // The index is -1 when the dialog is cancelled. Nothing has been created or watched by
        // then, so leaving needs no clean-up.
        if (Chosen < 0) {
            Status(_("Nothing inserted."));
            return false;
        }
        Kind = Kinds[std::size_t(Chosen)];
    }
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pNew = Struct.NewChunk(Kind);
    auto Watched = WatchTouched(m_Doc, *m_pView, {Slot.m_Holder});
    std::vector<kvx_CUtilStr> Paths = Struct.Put(Slot, {pNew});
    // An empty result means that nothing was put in, so no step is recorded; leaving the scope
    // gives the watch back to the view.
    if (Paths.empty()) {
        Status(wxString::Format(_("Nothing inserted: the field %s holds no chunks."),
                                kvx_GuiUtilWxOf(Slot.m_Field)));
        return false;
    }
    FinishStruct({Slot.m_Holder}, wxTRANSLATE("Insert"), Paths);
    return true;
}

bool kvx_CEditFrame::DuplicateChunks() {
    if (!CanLeaveChunk())
        return false;
    std::vector<kvx_CUtilStr> Sel = m_pTree->GetSelectedPaths();
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    auto Watched = WatchTouched(m_Doc, *m_pView, HoldersOf(Sel));
    std::vector<kvx_CUtilStr> Copies = Struct.Duplicate(Sel);
    if (Copies.empty()) {
        Status(_("Nothing duplicated: only chunks of a chunk array can be duplicated."));
        return false;
    }
    FinishStruct(HoldersOf(Sel), wxTRANSLATE("Duplicate"), Copies);
    return true;
}

bool kvx_CEditFrame::DeleteChunks() {
    if (!CanLeaveChunk())
        return false;
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    // The watch, the deletion and the step all use this normalised list, so they cover the same
    // chunks. It is empty when nothing in the selection can be deleted.
    std::vector<kvx_CUtilStr> Sel = Struct.Normalise(m_pTree->GetSelectedPaths());
    if (Sel.empty()) {
        Status(_("Nothing deleted: the document's root stays."));
        return false;
    }
    auto Watched = WatchTouched(m_Doc, *m_pView, HoldersOf(Sel));
    // Delete returns the path to select afterwards, since the selected chunks are gone.
    kvx_CUtilStr Next = Struct.Delete(Sel);
    FinishStruct(HoldersOf(Sel), wxTRANSLATE("Delete"), {Next});
    return true;
}

// Step is -1 for up and 1 for down; it also picks the message and the name shown in the undo menu.
bool kvx_CEditFrame::MoveChunks(int Step) {
    if (!CanLeaveChunk())
        return false;
    std::vector<kvx_CUtilStr> Sel = m_pTree->GetSelectedPaths();
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    auto Watched = WatchTouched(m_Doc, *m_pView, HoldersOf(Sel));
    std::vector<kvx_CUtilStr> Moved = Struct.Move(Sel, Step);
    if (Moved.empty()) {
        Status(Step < 0 ? _("Not moved: a selected chunk is first in its array, or in none.")
                        : _("Not moved: a selected chunk is last in its array, or in none."));
        return false;
    }
    FinishStruct(HoldersOf(Sel), Step < 0 ? wxTRANSLATE("Move Up") : wxTRANSLATE("Move Down"),
                 Moved);
    return true;
}

bool kvx_CEditFrame::CopyChunks() {
    // Copying changes no chunks, yet pending text must be stored first, or the clipboard would get
    // the chunks as they were before the typing.
    if (!CanLeaveChunk())
        return false;
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    kvx_CUtilStr Text = Struct.ClipText(m_pTree->GetSelectedPaths());
    if (Text.IsEmpty()) {
        Status(_("Nothing copied: select the chunks to copy (the root is copied with Save As)."));
        return false;
    }
    m_Core.GetEnv().PutText(kvx_GuiUtilWxOf(Text));
    Status(_("Copied."));
    return true;
}

bool kvx_CEditFrame::CutChunks() {
    // The copy comes first, so a failure leaves the chunks in place. It has also run CanLeaveChunk
    // and refused a selection that gives no text, so neither is repeated here.
    if (!CopyChunks())
        return false;
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    std::vector<kvx_CUtilStr> Sel = Struct.Normalise(m_pTree->GetSelectedPaths());
    auto Watched = WatchTouched(m_Doc, *m_pView, HoldersOf(Sel));
    kvx_CUtilStr Next = Struct.Delete(Sel);
    FinishStruct(HoldersOf(Sel), wxTRANSLATE("Cut"), {Next});
    return true;
}

bool kvx_CEditFrame::PasteChunks() {
    if (!CanLeaveChunk())
        return false;
    // Messages from reading the clipboard go into this local record, so foreign text there yields
    // just the status line below.
    kvx_CUtilMsgHandlerRecord Problems;
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>> Chunks = kvx_CEditStruct::ChunksOfClipText(
        &Problems, kvx_GuiInterfEngStrOfWxStr(m_Core.GetEnv().GetText()));
    if (Chunks.empty()) {
        Status(_("Nothing pasted: the clipboard holds no chunks in the text notation."));
        return false;
    }
    return PutChunks(Chunks, wxTRANSLATE("Paste"));
}

// The caller must have run CanLeaveChunk. pName is the untranslated command name, translated here
// for the messages and in FinishStruct for the step.
bool kvx_CEditFrame::PutChunks(const std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>>& Chunks,
                               const char* pName) {
    std::vector<kvx_CUtilStr> Sel = m_pTree->GetSelectedPaths();
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    kvx_SEditSlot Slot;
    kvx_CUtilStr Why;
    if (!Struct.InsertSlot(Sel.empty() ? m_pView->GetPath() : Sel.back(), Slot, Why)) {
        Status(wxString::Format(_("%s: nothing added, %s."), wxGetTranslation(pName),
                                kvx_GuiUtilWxOf(Why)));
        return false;
    }
    kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(m_Doc.GetRoot(), Slot.m_Holder);
    // All chunks are checked before the first is put in: if the third of three does not fit, none
    // is added and the document stays as it was.
    for (const auto& pChunk : Chunks)
        if (!Struct.Fits(pHolder, Slot.m_Field, pChunk.Get())) {
            Status(wxString::Format(
                _("%s: nothing added, %s holds no chunks of the kind %s."), wxGetTranslation(pName),
                kvx_GuiUtilWxOf(Slot.m_Field),
                kvx_GuiUtilWxOf(kvx_EditChunkStr(pChunk.Get(), kvx_EditIlkField))));
            return false;
        }
    auto Watched = WatchTouched(m_Doc, *m_pView, {Slot.m_Holder});
    std::vector<kvx_CUtilStr> Paths = Struct.Put(Slot, Chunks);
    if (Paths.empty()) {
        Status(wxString::Format(_("%s: nothing added, the field %s holds no chunks."),
                                wxGetTranslation(pName), kvx_GuiUtilWxOf(Slot.m_Field)));
        return false;
    }
    FinishStruct({Slot.m_Holder}, pName, Paths);
    return true;
}

bool kvx_CEditFrame::DropChunks(const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target,
                                bool After) {
    if (!CanLeaveChunk())
        return false;
    kvx_CEditStruct Struct(m_Doc.GetRoot(), m_Core.GetIlks());
    kvx_SEditSlot Slot;
    if (!Struct.DropSlot(Paths, Target, After, Slot)) {
        Status(_("Not moved: the chunks do not fit there."));
        return false;
    }
    std::vector<kvx_CUtilStr> Touched = HoldersOf(Paths);
    // A move changes both ends, so the target's holder is watched along with the old ones: two
    // chunks dragged from one holder to another give the old holder twice and the new one once.
    // Without the target, the step would miss the chunks' arrival.
    Touched.push_back(Slot.m_Holder);
    auto Watched = WatchTouched(m_Doc, *m_pView, Touched);
    std::vector<kvx_CUtilStr> Moved = Struct.MoveTo(Paths, Slot);
    if (Moved.empty())
        return false;
    FinishStruct(Touched, wxTRANSLATE("Move"), Moved);
    return true;
}
