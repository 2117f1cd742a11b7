// The tree of the document's chunks: the root, then every sub-chunk (of a Chunk field, or each
// element of a chunk array) as a node of its own, in document order.
//
// Nodes are made when their parent is first expanded, so a document of a million chunks costs
// only the nodes that were ever shown. An array of more than kvx_EditTreeGroup chunks shows ranges
// ("items [0 - 99]", ranges of ranges for larger arrays) that open like nodes, so no node holds
// more than that many children and reaching any chunk makes a few hundred nodes at most.
//
// Several chunks can be selected (Ctrl and Shift, with the mouse and the keys). Each node holds
// its chunk, so that after the document changed the tree finds the expanded and selected chunks
// again where they went (Resync).
#pragma once

#include <functional>
#include <vector>

#include <wx/treectrl.h>

#include "util/snk/util_snk.h"

// The most children a node shows before it groups them into ranges.
inline constexpr int kvx_EditTreeGroup = 100;

class kvx_CEditTree : public wxTreeCtrl {
public:
    explicit kvx_CEditTree(wxWindow* pParent);

    // Shows the chunks of pRoot (nothing for null); the root node reads RootLabel. Nothing is
    // selected afterwards, and no selection event is sent.
    void Rebuild(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel);
    // Shows pRoot again after its chunks changed: nodes that were expanded stay expanded and the
    // selected chunks stay selected, found by what they are (the same chunk, else an equal one near
    // its old place) rather than by where they were. pSelect, when given, is the selection to
    // show instead. No selection event is sent. The paths selected afterwards.
    std::vector<kvx_CUtilStr> Resync(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel,
                                     const std::vector<kvx_CUtilStr>* pSelect = nullptr);
    // Brings every label of the nodes made so far up to date (names and kinds may have changed).
    void RefreshLabels(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel);
    // The node of a chunk path, made (with the nodes on the way) when it was not yet; an invalid id
    // when the path names no chunk.
    wxTreeItemId FindPath(const kvx_CUtilStr& Path);
    // The chunk path of a node ("" for the root, a range or an invalid id).
    kvx_CUtilStr PathOf(const wxTreeItemId& Item) const;
    // True for a node that stands for a chunk (not a range).
    bool IsChunkNode(const wxTreeItemId& Item) const;

    // The selected chunks' paths in document order (ranges left out).
    std::vector<kvx_CUtilStr> GetSelectedPaths() const;
    // Selects exactly the chunks at Paths (those that exist), the first one current and shown.
    // No selection event is sent.
    void SelectPaths(const std::vector<kvx_CUtilStr>& Paths);
    // The current selected node: the focused one when it is selected, else the first selected.
    wxTreeItemId GetSelection() const override;

    // What dragging chunks does: Fits tells whether the chunks at Paths may be dropped on the
    // chunk at Target (After: on the lower half of its row), Drop moves them there. While the
    // pointer is over a place that does not fit it shows the no-entry sign.
    using TDropFn = std::function<bool(const std::vector<kvx_CUtilStr>& Paths,
                                       const kvx_CUtilStr& Target, bool After)>;
    void SetDrop(TDropFn Fits, TDropFn Drop);
    bool IsDragging() const noexcept { return !m_DragPaths.empty(); }

    // A chunk's label: its "name", else the field that holds it (with the element index), and
    // its kind in parentheses.
    static wxString LabelOf(const kvx_CUtilSnkChunk* pChunk, const wxString& Fallback);

private:
    class CNode;
    CNode* NodeOf(const wxTreeItemId& Item) const;
    wxTreeItemId AddChunkNode(const wxTreeItemId& Parent, kvx_CUtilSnkChunk* pChunk,
                              const kvx_CUtilStr& Path);
    void Fill(const wxTreeItemId& Item);
    void FillRange(const wxTreeItemId& Item, const kvx_CUtilSnkField* pField, int Begin, int End);
    void ExpandAllBelow(const wxTreeItemId& Item);
    void RefreshBelow(const wxTreeItemId& Item);
    void OnExpanding(wxTreeEvent& Event);
    void OnBeginDrag(wxTreeEvent& Event);
    void OnDragMotion(wxMouseEvent& Event);
    void OnDragUp(wxMouseEvent& Event);
    void EndDrag();
    // The chunk under a point of the window and whether the point is on the lower half of its row.
    bool DropTargetAt(const wxPoint& Point, kvx_CUtilStr& Target, bool& After);

    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pRoot;
    wxString m_RootLabel;
    TDropFn m_DropFits;
    TDropFn m_Drop;
    std::vector<kvx_CUtilStr> m_DragPaths;
};
