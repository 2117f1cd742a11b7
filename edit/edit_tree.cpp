/*
 * Presents a document's chunks as a tree whose nodes are made on demand. Fill makes the children
 * of one node from the chunk's fields, putting range nodes between when an array is large;
 * expanding, path lookup and rebuilding go through it. Nodes are addressed by chunk path, and
 * FindPath turns a path back into a node, which selection and Resync rely on. Nodes keep the paths
 * and chunks they were made with, so after chunks are added, removed or moved the tree has to be
 * given the root again through Resync or Rebuild. A drag collects paths and leaves the moving to
 * the callbacks from SetDrop.
 */
#include "edit_tree.h"

#include <algorithm>
#include <map>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_struct.h"
#include "gui/interf/gui_interf_str.h"
#include "util/snk/util_snk_work.h"

namespace {

// Trees larger than this open only their first level, so that opening a big document stays quick.
constexpr int kExpandAllLimit = 2000;
// How far from its old place an equal chunk is looked for when the chunk itself is gone (undo
// and redo put copies back).
constexpr int kEqualReach = 64;

// The last component of a chunk path: the field name with its index.
wxString FieldPart(const kvx_CUtilStr& Path) {
    return kvx_GuiInterfWxStrOfEngStr(kvx_EditChunkPathLast(Path));
}

bool HasSubChunks(const kvx_CUtilSnkChunk* pChunk) {
    // An array without elements does not count, so a chunk whose arrays are empty gets no
    // expander.
    for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx)
        if (pChunk->GetFieldAt(Idx)->GetChunkCnt() > 0)
            return true;
    return false;
}

// The size of the ranges that split Cnt elements into at most kvx_EditTreeGroup parts.
int RangeSize(int Cnt) {
    // The size grows by whole powers of the group: 250 elements give ranges of 100, 10000 still
    // give 100 ranges of 100, and 10001 give two ranges of up to 10000. The sum is done in long
    // long because it could overflow an int for a count near the int limit; the result itself fits
    // an int.
    long long Size = kvx_EditTreeGroup;
    while ((Cnt + Size - 1) / Size > kvx_EditTreeGroup)
        Size *= kvx_EditTreeGroup;
    return int(Size);
}

// The position of a node among the nodes of the tree, as the child indices from the root.
std::vector<int> PositionOf(const wxTreeCtrl& Tree, wxTreeItemId Item) {
    // The root has no parent and so gets an empty position.
    std::vector<int> Pos;
    for (wxTreeItemId Parent = Tree.GetItemParent(Item); Parent.IsOk();
         Item = Parent, Parent = Tree.GetItemParent(Item)) {
        int Idx = 0;
        for (wxTreeItemId Prev = Tree.GetPrevSibling(Item); Prev.IsOk();
             Prev = Tree.GetPrevSibling(Prev))
            ++Idx;
        Pos.push_back(Idx);
    }
    // Indices were gathered from the node upwards. Root first, comparing the vectors gives
    // document order with a parent before its children: {0, 2}, then {0, 2, 1}, then {0, 10}.
    std::reverse(Pos.begin(), Pos.end());
    return Pos;
}

}  // namespace

// A chunk's node holds the chunk; a range's node the holder's path, the field and the elements.
class kvx_CEditTree::CNode : public wxTreeItemData {
public:
    CNode(const kvx_CUtilStr& Path, kvx_CUtilSnkChunk* pChunk) : m_Path(Path), m_pChunk(pChunk) {}
    CNode(const kvx_CUtilStr& Holder, const kvx_CUtilStr& Field, int Begin, int End)
        : m_Path(Holder), m_Field(Field), m_Begin(Begin), m_End(End) {}

    // A null chunk is the mark of a range, so a chunk's node must be made with a chunk that is not
    // null.
    bool IsRange() const noexcept { return !m_pChunk; }

    kvx_CUtilStr m_Path;
    // A counted reference: the chunk outlives its removal from the document, so Resync can still
    // compare it.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
    kvx_CUtilStr m_Field;
    int m_Begin = 0;
    // One past the last element of the range; m_Begin is the first.
    int m_End = 0;
    // Set once Fill has run, even when it made no children.
    bool m_Filled = false;
};

kvx_CEditTree::kvx_CEditTree(wxWindow* pParent)
    : wxTreeCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_DEFAULT_STYLE | wxTR_MULTIPLE | wxBORDER_NONE) {
    SetName("chunk_tree");
    Bind(wxEVT_TREE_ITEM_EXPANDING, &kvx_CEditTree::OnExpanding, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &kvx_CEditTree::OnBeginDrag, this);
    Bind(wxEVT_MOTION, &kvx_CEditTree::OnDragMotion, this);
    Bind(wxEVT_LEFT_UP, &kvx_CEditTree::OnDragUp, this);
    // wxWidgets requires a window that captures the mouse to handle losing it. The drag ends here
    // without a drop.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { EndDrag(); });
}

// Without Drop no drag starts; without Fits a drag starts but no place accepts it.
void kvx_CEditTree::SetDrop(TDropFn Fits, TDropFn Drop) {
    m_DropFits = std::move(Fits);
    m_Drop = std::move(Drop);
}

void kvx_CEditTree::OnBeginDrag(wxTreeEvent& Event) {
    wxTreeItemId Item = Event.GetItem();
    // The root's path is empty, so this keeps the root from starting a drag, as it does ranges and
    // empty space.
    if (!m_Drop || !IsChunkNode(Item) || PathOf(Item).IsEmpty())
        return;
    // The selection moves when the drag starts on it, else the chunk under the pointer alone.
    m_DragPaths = IsSelected(Item) ? GetSelectedPaths() : std::vector<kvx_CUtilStr>{PathOf(Item)};
    // The drag is this window's own (the event is not allowed), so the pointer is ours to set.
    CaptureMouse();
    SetCursor(wxCursor(wxCURSOR_HAND));
}

bool kvx_CEditTree::DropTargetAt(const wxPoint& Point, kvx_CUtilStr& Target, bool& After) {
    int Flags = 0;
    wxTreeItemId Item = HitTest(Point, Flags);
    wxRect Rect;
    // Over empty space HitTest gives an invalid item, which IsChunkNode refuses along with ranges.
    if (!IsChunkNode(Item) || !GetBoundingRect(Item, Rect))
        return false;
    Target = PathOf(Item);
    // A row at y 40 with height 20 splits at 50: a point at 49 means before, one at 50 means
    // after.
    After = Point.y >= Rect.y + Rect.height / 2;
    return true;
}

void kvx_CEditTree::OnDragMotion(wxMouseEvent& Event) {
    if (!IsDragging()) {
        // Outside a drag the tree's own handling must see the motion; during one it is held back.
        Event.Skip();
        return;
    }
    kvx_CUtilStr Target;
    bool After = false;
    // The callback is asked on each motion over a chunk during a drag, so it should be quick.
    bool Fits = DropTargetAt(Event.GetPosition(), Target, After) && m_DropFits &&
                m_DropFits(m_DragPaths, Target, After);
    SetCursor(wxCursor(Fits ? wxCURSOR_HAND : wxCURSOR_NO_ENTRY));
}

void kvx_CEditTree::OnDragUp(wxMouseEvent& Event) {
    // The tree sees the release too, so that it ends its own tracking of the button.
    Event.Skip();
    if (!IsDragging())
        return;
    // Copied first, because EndDrag clears the member.
    std::vector<kvx_CUtilStr> Paths = m_DragPaths;
    EndDrag();
    kvx_CUtilStr Target;
    bool After = false;
    // Asked again for the release point, which need not be that of the last motion. The drop
    // itself waits in CallAfter until this event is done, so that a callback that rebuilds the
    // tree does not delete nodes while the tree is still handling the mouse.
    if (DropTargetAt(Event.GetPosition(), Target, After) && m_DropFits &&
        m_DropFits(Paths, Target, After))
        CallAfter([this, Paths, Target, After] { m_Drop(Paths, Target, After); });
}

void kvx_CEditTree::EndDrag() {
    m_DragPaths.clear();
    // When the capture was lost there is nothing left to release, and wxWidgets does not allow
    // releasing a mouse that is not captured.
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxNullCursor);
}

wxString kvx_CEditTree::LabelOf(const kvx_CUtilSnkChunk* pChunk, const wxString& Fallback) {
    kvx_CUtilStr Name = kvx_EditChunkStr(pChunk, kvx_EditNameField);
    wxString Label = Name.IsEmpty() ? Fallback : kvx_GuiInterfWxStrOfEngStr(Name);
    kvx_CUtilStr Ilk = kvx_EditChunkStr(pChunk, kvx_EditIlkField);
    if (!Ilk.IsEmpty())
        Label += "  (" + kvx_GuiInterfWxStrOfEngStr(Ilk) + ")";
    return Label;
}

kvx_CEditTree::CNode* kvx_CEditTree::NodeOf(const wxTreeItemId& Item) const {
    // The cast relies on the items of this tree being created with a CNode as their data.
    return Item.IsOk() ? static_cast<CNode*>(GetItemData(Item)) : nullptr;
}

void kvx_CEditTree::Rebuild(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel) {
    Freeze();
    // Deleting the items also deletes their CNodes, so node pointers and item ids from before are
    // dead after this.
    DeleteAllItems();
    m_pRoot = pRoot;
    m_RootLabel = RootLabel;
    if (pRoot) {
        wxTreeItemId Root = AddRoot(LabelOf(pRoot, RootLabel), -1, -1, new CNode({}, pRoot));
        Fill(Root);
        int Cnt = 0;
        kvx_EditChunkWalk(pRoot,
                          [&Cnt](const kvx_SEditChunkNode&) { return ++Cnt <= kExpandAllLimit; });
        // A count of 2000 still opens the whole tree; 2001 opens the root alone.
        if (Cnt <= kExpandAllLimit)
            ExpandAllBelow(Root);
        else
            Expand(Root);
    }
    Thaw();
}

wxTreeItemId kvx_CEditTree::AddChunkNode(const wxTreeItemId& Parent, kvx_CUtilSnkChunk* pChunk,
                                         const kvx_CUtilStr& Path) {
    wxTreeItemId Item =
        AppendItem(Parent, LabelOf(pChunk, FieldPart(Path)), -1, -1, new CNode(Path, pChunk));
    // Shows the expander without making children; Fill makes them when the node is opened or a
    // path leads through it.
    if (HasSubChunks(pChunk))
        SetItemHasChildren(Item, true);
    return Item;
}

void kvx_CEditTree::Fill(const wxTreeItemId& Item) {
    CNode* pNode = NodeOf(Item);
    if (!pNode || pNode->m_Filled)
        return;
    // Marked before the work, so a range whose holder is not found stays empty and is not tried
    // again.
    pNode->m_Filled = true;
    if (pNode->IsRange()) {
        // A range keeps no chunk of its own and finds its holder by path from m_pRoot, so m_pRoot
        // must be set before any range is filled.
        kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(m_pRoot.Get(), pNode->m_Path);
        const kvx_CUtilSnkField* pField = pHolder ? pHolder->FindField(pNode->m_Field) : nullptr;
        // An array that became shorter cuts the range: elements 100 to 199 of an array now holding
        // 150 show 100 to 149.
        if (pField)
            FillRange(Item, pField, pNode->m_Begin, std::min(pNode->m_End, pField->GetChunkCnt()));
        return;
    }
    kvx_CUtilSnkChunk* pChunk = pNode->m_pChunk.Get();
    for (int FieldIdx = 0; FieldIdx < pChunk->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(FieldIdx);
        // Fields of other types hold no chunks and get no node. The index -1 stands for a single
        // chunk, which has no element number in its path.
        if (pField->GetType() == kvx_EUtilSnkType::Chunk)
            AddChunkNode(Item, pField->GetChunk(),
                         kvx_EditChunkPathJoin(pNode->m_Path, pField->GetName(), -1));
        else if (pField->GetType() == kvx_EUtilSnkType::ChunkArray)
            FillRange(Item, pField, 0, pField->GetChunkCnt());
    }
}

void kvx_CEditTree::FillRange(const wxTreeItemId& Item, const kvx_CUtilSnkField* pField, int Begin,
                              int End) {
    // A range node's path is its holder's; a chunk node's is the chunk's own.
    CNode* pNode = NodeOf(Item);
    const kvx_CUtilStr& Holder = pNode->m_Path;
    if (End - Begin <= kvx_EditTreeGroup) {
        for (int Idx = Begin; Idx < End; ++Idx)
            AddChunkNode(Item, pField->GetChunkAt(Idx),
                         kvx_EditChunkPathJoin(Holder, pField->GetName(), Idx));
        return;
    }
    // For 25000 elements the size is 10000, giving three ranges; opening the first calls this
    // again with 10000 elements and gives 100 ranges of 100, which then hold the chunks.
    int Size = RangeSize(End - Begin);
    wxString Name = kvx_GuiInterfWxStrOfEngStr(pField->GetName());
    for (int First = Begin; First < End; First += Size) {
        // The node stores the end as one past the last element, while the label shows the last
        // one.
        int Last = std::min(End, First + Size);
        wxTreeItemId Range =
            AppendItem(Item, wxString::Format("%s [%d - %d]", Name, First, Last - 1), -1, -1,
                       new CNode(Holder, pField->GetName(), First, Last));
        SetItemHasChildren(Range, true);
    }
}

void kvx_CEditTree::OnExpanding(wxTreeEvent& Event) {
    Fill(Event.GetItem());
    Event.Skip();
}

void kvx_CEditTree::ExpandAllBelow(const wxTreeItemId& Item) {
    Fill(Item);
    // Fill has to come first, since expanding needs the children in place. This makes every node
    // below Item, which is why Rebuild calls it for small documents only.
    if (ItemHasChildren(Item))
        Expand(Item);
    wxTreeItemIdValue Cookie;
    for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk();
         Child = GetNextChild(Item, Cookie))
        ExpandAllBelow(Child);
}

// Nodes below the root read their labels from the chunks they already hold, so this serves edits
// inside those chunks; added, removed or replaced ones need Resync.
void kvx_CEditTree::RefreshLabels(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel) {
    wxTreeItemId Root = GetRootItem();
    if (!Root.IsOk() || !pRoot)
        return;
    m_RootLabel = RootLabel;
    SetItemText(Root, LabelOf(pRoot, RootLabel));
    RefreshBelow(Root);
}

void kvx_CEditTree::RefreshBelow(const wxTreeItemId& Item) {
    wxTreeItemIdValue Cookie;
    for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk();
         Child = GetNextChild(Item, Cookie)) {
        CNode* pNode = NodeOf(Child);
        // A range's label depends on its indices alone, but the chunks below it still need the
        // visit.
        if (!pNode->IsRange()) {
            wxString Label = LabelOf(pNode->m_pChunk.Get(), FieldPart(pNode->m_Path));
            if (GetItemText(Child) != Label)
                SetItemText(Child, Label);
        }
        RefreshBelow(Child);
    }
}

wxTreeItemId kvx_CEditTree::FindPath(const kvx_CUtilStr& Path) {
    wxTreeItemId Item = GetRootItem();
    if (!Item.IsOk() || Path.IsEmpty())
        return Item;
    // Checked before the descent, so a path that names nothing makes no nodes.
    if (!kvx_EditChunkAt(m_pRoot.Get(), Path))
        return wxTreeItemId();
    // Down the tree one component at a time: a node's path starts with its parent's. A range on
    // the way is entered when it holds the wanted element.
    while (Item.IsOk()) {
        // Makes the children without opening the node on screen.
        Fill(Item);
        wxTreeItemIdValue Cookie;
        wxTreeItemId Next;
        for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk() && !Next.IsOk();
             Child = GetNextChild(Item, Cookie)) {
            CNode* pNode = NodeOf(Child);
            if (pNode->IsRange()) {
                kvx_CUtilStr Holder, Field;
                int Idx = -1;
                // The path's component right below the range's holder.
                kvx_CUtilStr Rest = Path;
                // Cuts Rest from its end until its parent is the holder: for a/b/c/d and a range
                // held by a/b it stops at a/b/c.
                while (!Rest.IsEmpty() && kvx_EditChunkPathParent(Rest) != pNode->m_Path)
                    Rest = kvx_EditChunkPathParent(Rest);
                // Nested ranges share holder and field, so the same test narrows the search level
                // by level: element 12345 of 25000 goes through 10000 to 19999, then 12300 to
                // 12399.
                if (kvx_EditChunkPathSplit(Rest, Holder, Field, Idx) && Holder == pNode->m_Path &&
                    Field == pNode->m_Field && Idx >= pNode->m_Begin && Idx < pNode->m_End)
                    Next = Child;
                continue;
            }
            const kvx_CUtilStr& ChildPath = pNode->m_Path;
            if (ChildPath == Path)
                return Child;
            // The slash test keeps a/b from passing for a holder of a/bc/d.
            if (Path.IsEqualAt(0, ChildPath) && Path.GetLen() > ChildPath.GetLen() &&
                Path[ChildPath.GetLen()] == '/')
                Next = Child;
        }
        Item = Next;
    }
    return wxTreeItemId();
}

kvx_CUtilStr kvx_CEditTree::PathOf(const wxTreeItemId& Item) const {
    CNode* pNode = NodeOf(Item);
    // The empty result is also the root's real path; a caller that must tell them apart asks
    // IsChunkNode.
    return pNode && !pNode->IsRange() ? pNode->m_Path : kvx_CUtilStr();
}

bool kvx_CEditTree::IsChunkNode(const wxTreeItemId& Item) const {
    CNode* pNode = NodeOf(Item);
    return pNode && !pNode->IsRange();
}

std::vector<kvx_CUtilStr> kvx_CEditTree::GetSelectedPaths() const {
    wxArrayTreeItemIds Items;
    GetSelections(Items);
    std::vector<std::pair<std::vector<int>, kvx_CUtilStr>> Ordered;
    for (wxTreeItemId Item : Items)
        if (IsChunkNode(Item))
            Ordered.emplace_back(PositionOf(*this, Item), PathOf(Item));
    // No two nodes share a position, so comparing positions alone settles the order.
    std::sort(Ordered.begin(), Ordered.end(),
              [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<kvx_CUtilStr> Paths;
    for (auto& One : Ordered)
        Paths.push_back(One.second);
    return Paths;
}

void kvx_CEditTree::SelectPaths(const std::vector<kvx_CUtilStr>& Paths) {
    UnselectAll();
    wxTreeItemId First;
    for (const kvx_CUtilStr& Path : Paths) {
        wxTreeItemId Item = FindPath(Path);
        if (!Item.IsOk())
            continue;
        if (!First.IsOk())
            First = Item;
        SelectItem(Item, true);
    }
    if (First.IsOk()) {
        // The current node moves without changing the selection.
        SetFocusedItem(First);
        // FindPath may have made the node below closed ones; this opens them and scrolls to it.
        EnsureVisible(First);
    }
}

// The base class's version is not meant for a tree with wxTR_MULTIPLE, hence the override. The id
// is invalid when nothing is selected.
wxTreeItemId kvx_CEditTree::GetSelection() const {
    wxTreeItemId Focused = GetFocusedItem();
    if (Focused.IsOk() && IsSelected(Focused))
        return Focused;
    wxArrayTreeItemIds Items;
    GetSelections(Items);
    return Items.empty() ? wxTreeItemId() : wxTreeItemId(Items.front());
}

std::vector<kvx_CUtilStr> kvx_CEditTree::Resync(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel,
                                                const std::vector<kvx_CUtilStr>* pSelect) {
    // Holds its own reference to the chunk, because the nodes it was read from are deleted before
    // it is looked up.
    struct SKept {
        kvx_CUtilStr m_Path;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
    };
    std::vector<SKept> Expanded, Selected;
    std::vector<wxTreeItemId> Todo;
    if (GetRootItem().IsOk())
        Todo.push_back(GetRootItem());
    while (!Todo.empty()) {
        wxTreeItemId Item = Todo.back();
        Todo.pop_back();
        CNode* pNode = NodeOf(Item);
        // What was open below a closed node is not remembered. The root is walked in any case.
        if (!IsExpanded(Item) && Item != GetRootItem())
            continue;
        if (!pNode->IsRange())
            Expanded.push_back({pNode->m_Path, pNode->m_pChunk});
        wxTreeItemIdValue Cookie;
        for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk();
             Child = GetNextChild(Item, Cookie))
            Todo.push_back(Child);
    }
    wxArrayTreeItemIds Items;
    GetSelections(Items);
    for (wxTreeItemId Item : Items)
        if (CNode* pNode = NodeOf(Item); pNode && !pNode->IsRange())
            Selected.push_back({pNode->m_Path, pNode->m_pChunk});

    Freeze();
    DeleteAllItems();
    m_pRoot = pRoot;
    m_RootLabel = RootLabel;
    std::vector<kvx_CUtilStr> Shown;
    if (pRoot) {
        wxTreeItemId Root = AddRoot(LabelOf(pRoot, RootLabel), -1, -1, new CNode({}, pRoot));
        Fill(Root);
        Expand(Root);
        // Old path to new path of the chunks found again; holders come before what they hold.
        std::map<std::string, kvx_CUtilStr> Moved;
        // Finds where a kept chunk lies now: first its holder's new path, then the same field
        // there, then the element. Returns false when the chunk is not found; for the root it
        // returns true with Path left empty.
        auto Relocate = [&](const SKept& Kept, kvx_CUtilStr& Path) {
            kvx_CUtilStr Holder, Field;
            int Idx = -1;
            if (!kvx_EditChunkPathSplit(Kept.m_Path, Holder, Field, Idx))
                return Kept.m_Path.IsEmpty();
            // A holder that was not recorded as moved is looked for at its old path.
            auto Found = Moved.find(std::string(Holder.GetView()));
            if (Found != Moved.end())
                Holder = Found->second;
            kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(pRoot, Holder);
            const kvx_CUtilSnkField* pField = pHolder ? pHolder->FindField(Field) : nullptr;
            if (!pField || pField->GetChunkCnt() == 0)
                return false;
            auto At = [&](int Elem) {
                Path = kvx_EditChunkPathJoin(Holder, Field, Elem);
                return true;
            };
            // A single-chunk field is matched by its place, whatever chunk it holds now.
            if (Idx < 0)
                return At(-1);
            // Identity is searched through the whole array, so a chunk moved far is still found.
            for (int Elem = 0; Elem < pField->GetChunkCnt(); ++Elem)
                if (pField->GetChunkAt(Elem) == Kept.m_pChunk.Get())
                    return At(Elem);
            // Searches outwards from the old index, the lower side first: from 10 it tries 10, 9,
            // 11, 8, 12, up to 64 away. The limit bounds the number of deep comparisons.
            for (int Dist = 0; Dist <= kEqualReach; ++Dist)
                for (int Elem : {Idx - Dist, Idx + Dist})
                    if (Elem >= 0 && Elem < pField->GetChunkCnt() &&
                        kvx_CUtilSnkWork::IsChunkEqual(pField->GetChunkAt(Elem),
                                                       Kept.m_pChunk.Get()))
                        return At(Elem);
            return false;
        };
        // A holder's path is shorter than the paths below it, so sorting by length puts its entry
        // into Moved before those are relocated.
        std::sort(Expanded.begin(), Expanded.end(), [](const SKept& A, const SKept& B) {
            return A.m_Path.GetLen() < B.m_Path.GetLen();
        });
        for (const SKept& Kept : Expanded) {
            if (Kept.m_Path.IsEmpty())
                continue;
            kvx_CUtilStr Path;
            if (!Relocate(Kept, Path))
                continue;
            Moved[std::string(Kept.m_Path.GetView())] = Path;
            wxTreeItemId Item = FindPath(Path);
            if (Item.IsOk()) {
                Fill(Item);
                Expand(Item);
            }
        }
        // Given paths are taken as they are, so they must already be valid for the changed
        // document.
        if (pSelect) {
            Shown = *pSelect;
        } else {
            for (const SKept& Kept : Selected) {
                kvx_CUtilStr Path;
                if (!Relocate(Kept, Path))
                    Path = kvx_EditChunkPathExisting(pRoot, Kept.m_Path);
                // Several lost chunks can fall back to the same existing path, which is listed
                // once.
                if (std::find(Shown.begin(), Shown.end(), Path) == Shown.end())
                    Shown.push_back(Path);
            }
        }
        SelectPaths(Shown);
    }
    Thaw();
    // Read back from the tree rather than returning Shown, so the result is in document order and
    // leaves out paths that had no node.
    return GetSelectedPaths();
}
