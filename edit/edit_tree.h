// The tree of the document's chunks: the root, then every sub-chunk (of a Chunk field, or each
// element of a chunk array) as a node of its own, in document order.
#pragma once

#include <wx/treectrl.h>

#include "util/snk/util_snk.h"

class kvx_CEditTree : public wxTreeCtrl {
public:
    explicit kvx_CEditTree(wxWindow* pParent);

    // Shows the chunks of pRoot (nothing for null); the root node reads RootLabel. Nothing is
    // selected afterwards, and no selection event is sent.
    void Rebuild(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel);
    // Brings every label up to date (names and kinds may have changed).
    void RefreshLabels(kvx_CUtilSnkChunk* pRoot, const wxString& RootLabel);
    // The node of a chunk path, or an invalid id.
    wxTreeItemId FindPath(const kvx_CUtilStr& Path) const;
    // The chunk path of a node ("" for the root or an invalid id).
    kvx_CUtilStr PathOf(const wxTreeItemId& Item) const;

    // A chunk's label: its "name", else the field that holds it (with the element index), and
    // its kind in parentheses.
    static wxString LabelOf(const kvx_CUtilSnkChunk* pChunk, const wxString& Fallback);

private:
    void AddChildren(const wxTreeItemId& Parent, kvx_CUtilSnkChunk* pChunk,
                     const kvx_CUtilStr& Path);
    void RefreshBelow(const wxTreeItemId& Item, kvx_CUtilSnkChunk* pRoot);
};
