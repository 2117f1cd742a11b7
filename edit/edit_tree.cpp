#include "edit_tree.h"

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "gui/interf/gui_interf_str.h"

namespace {

// Trees larger than this open only their first level, so that opening a big document stays quick.
constexpr int kExpandAllLimit = 2000;

class CNodeData : public wxTreeItemData {
public:
    explicit CNodeData(const kvx_CUtilStr& Path) : m_Path(Path) {}
    kvx_CUtilStr m_Path;
};

// The last component of a chunk path: the field name with its index.
wxString FieldPart(const kvx_CUtilStr& Path) {
    return kvx_GuiInterfWxStrOfEngStr(kvx_EditChunkPathLast(Path));
}

}  // namespace

kvx_CEditTree::kvx_CEditTree(wxWindow* pParent)
    : wxTreeCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_DEFAULT_STYLE | wxTR_SINGLE | wxBORDER_NONE) {
    SetName("chunk_tree");
}

wxString kvx_CEditTree::LabelOf(const kvx_CUtilSnkChunk* pChunk, const wxString& Fallback) {
    kvx_CUtilStr Name = kvx_EditChunkStr(pChunk, kvx_EditNameField);
    wxString Label = Name.IsEmpty() ? Fallback : kvx_GuiInterfWxStrOfEngStr(Name);
    kvx_CUtilStr Ilk = kvx_EditChunkStr(pChunk, kvx_EditIlkField);
    if (!Ilk.IsEmpty())
        Label += "  (" + kvx_GuiInterfWxStrOfEngStr(Ilk) + ")";
    return Label;
}

void kvx_CEditTree::Rebuild(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel) {
    Freeze();
    DeleteAllItems();
    if (pRoot) {
        wxTreeItemId Root = AddRoot(LabelOf(pRoot, RootLabel), -1, -1, new CNodeData({}));
        AddChildren(Root, pRoot, {});
        int Cnt = 0;
        kvx_EditChunkWalk(pRoot,
                          [&Cnt](const kvx_SEditChunkNode&) { return ++Cnt <= kExpandAllLimit; });
        if (Cnt <= kExpandAllLimit)
            ExpandAll();
        else
            Expand(Root);
    }
    Thaw();
}

void kvx_CEditTree::AddChildren(const wxTreeItemId& Parent, kvx_CUtilSnkChunk* pChunk,
                                const kvx_CUtilStr& Path) {
    for (int FieldIdx = 0; FieldIdx < pChunk->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(FieldIdx);
        if (!kvx_EditFieldHoldsChunks(pField))
            continue;
        bool IsArray = pField->GetType() == kvx_EUtilSnkType::ChunkArray;
        for (int Idx = 0; Idx < pField->GetChunkCnt(); ++Idx) {
            kvx_CUtilStr SubPath =
                kvx_EditChunkPathJoin(Path, pField->GetName(), IsArray ? Idx : -1);
            kvx_CUtilSnkChunk* pSub = pField->GetChunkAt(Idx);
            wxTreeItemId Item = AppendItem(Parent, LabelOf(pSub, FieldPart(SubPath)), -1, -1,
                                           new CNodeData(SubPath));
            AddChildren(Item, pSub, SubPath);
        }
    }
}

void kvx_CEditTree::RefreshLabels(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel) {
    wxTreeItemId Root = GetRootItem();
    if (!Root.IsOk() || !pRoot)
        return;
    SetItemText(Root, LabelOf(pRoot, RootLabel));
    RefreshBelow(Root, pRoot);
}

void kvx_CEditTree::RefreshBelow(const wxTreeItemId& Item, kvx_CUtilSnkChunk* pRoot) {
    wxTreeItemIdValue Cookie;
    for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk();
         Child = GetNextChild(Item, Cookie)) {
        kvx_CUtilStr Path = PathOf(Child);
        wxString Label = LabelOf(kvx_EditChunkAt(pRoot, Path), FieldPart(Path));
        if (GetItemText(Child) != Label)
            SetItemText(Child, Label);
        RefreshBelow(Child, pRoot);
    }
}

wxTreeItemId kvx_CEditTree::FindPath(const kvx_CUtilStr& Path) const {
    wxTreeItemId Root = GetRootItem();
    if (!Root.IsOk() || Path.IsEmpty())
        return Root;
    // Down the tree one component at a time: a node's path starts with its parent's.
    wxTreeItemId Item = Root;
    while (Item.IsOk()) {
        wxTreeItemIdValue Cookie;
        wxTreeItemId Next;
        for (wxTreeItemId Child = GetFirstChild(Item, Cookie); Child.IsOk();
             Child = GetNextChild(Item, Cookie)) {
            kvx_CUtilStr ChildPath = PathOf(Child);
            if (ChildPath == Path)
                return Child;
            if (Path.IsEqualAt(0, ChildPath) && Path.GetLen() > ChildPath.GetLen() &&
                Path[ChildPath.GetLen()] == '/') {
                Next = Child;
                break;
            }
        }
        Item = Next;
    }
    return wxTreeItemId();
}

kvx_CUtilStr kvx_CEditTree::PathOf(const wxTreeItemId& Item) const {
    auto* pData = Item.IsOk() ? static_cast<CNodeData*>(GetItemData(Item)) : nullptr;
    return pData ? pData->m_Path : kvx_CUtilStr();
}
