// Finding fields by name or value across the whole document, and the panel that lists the hits.
#pragma once

#include <functional>
#include <vector>

#include <wx/panel.h>

#include "util/snk/util_snk.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxSearchCtrl;
class wxStaticText;

struct kvx_SEditFindHit {
    kvx_CUtilStr m_ChunkPath;  // the chunk holding the field (edit_chunkpath.h)
    kvx_CUtilStr m_FieldName;
    wxString m_Value;  // the value as the list shows it
};

// The fields whose name (with InNames) or value (with InValues) contains Query, ignoring case, in
// document order. Fields that hold sub-chunks match by name only: their chunks are searched in
// their own turn. An empty query finds nothing.
std::vector<kvx_SEditFindHit> kvx_EditFind(kvx_CUtilSnkChunk* pRoot, const wxString& Query,
                                           bool InNames, bool InValues);
// A field's value as one line of text: numbers with a point as decimal separator, strings as they
// are, array elements separated by blanks, sub-chunks as their count.
wxString kvx_EditFieldValueText(const kvx_CUtilSnkField* pField);

class kvx_CEditFindPanel : public wxPanel {
public:
    // pGetRoot gives the document to search each time a search runs.
    kvx_CEditFindPanel(wxWindow* pParent, std::function<kvx_CUtilSnkChunk*()> GetRoot);

    // Called to show a hit: open its chunk and focus its field.
    void SetOnJump(std::function<void(const kvx_SEditFindHit&)> OnJump) {
        m_OnJump = std::move(OnJump);
    }
    // Puts the keyboard focus into the query, its text selected for typing over.
    void FocusQuery();
    void SetQuery(const wxString& Query);
    // Searches the document for the query and lists the hits; the number of hits.
    int Search();
    // Jumps to the next hit (Dir 1) or the previous one (Dir -1), searching first when nothing
    // was searched yet; false when there is no hit.
    bool JumpNext(int Dir);
    const std::vector<kvx_SEditFindHit>& GetHits() const noexcept { return m_Hits; }
    // The hits may name chunks that are gone: the list is emptied until the next search.
    void Forget();

private:
    void JumpTo(int Idx);
    void OnSearch(wxCommandEvent& Event);
    void OnActivated(wxListEvent& Event);

    std::function<kvx_CUtilSnkChunk*()> m_GetRoot;
    std::function<void(const kvx_SEditFindHit&)> m_OnJump;
    wxSearchCtrl* m_pQuery;
    wxCheckBox* m_pInNames;
    wxCheckBox* m_pInValues;
    wxStaticText* m_pCount;
    wxListCtrl* m_pList;
    std::vector<kvx_SEditFindHit> m_Hits;
    int m_Current = -1;
    bool m_Searched = false;
};
