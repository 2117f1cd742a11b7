/*
 * Finds fields of a chunk tree by name or value, ignoring case, and steps through the hits in a
 * list panel. kvx_EditFind walks the tree and turns each field into one line of text, which serves
 * both for matching and for display. The panel keeps the result in m_Hits, whose order is also the
 * row order of the list, so one index addresses both. m_Current is the hit last jumped to, or -1,
 * and m_Searched tells whether the hits come from a search since the last Forget. Typed searches,
 * stepping and row activation all end in JumpTo, which hands the hit to m_OnJump.
 */
#include "edit_find.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "gui/util/gui_util_wxstr.h"

namespace {

// Long arrays are cut: a line of the list has room for little more.
constexpr std::size_t kMaxValueLen = 200;

// Joins elements with spaces until the text has reached kMaxValueLen. The length is tested before
// an element is added, so the last one is kept whole: at 199 characters, a space and "12345" still
// go in and make 205.
template <class T, class TFormat>
wxString JoinArray(const kvx_CUtilArray<T>& Arr, TFormat Format) {
    wxString Text;
    for (int Idx = 0; Idx < Arr.GetCnt() && Text.length() < kMaxValueLen; ++Idx) {
        if (Idx > 0)
            Text += ' ';
        Text += Format(Arr[Idx]);
    }
    return Text;
}

// FromCDouble writes a decimal point in every locale, so a query such as "0.5" matches whatever
// the user's language.
wxString FloatText(float Val) {
    return wxString::FromCDouble(double(Val));
}

wxString IntText(int Val) {
    return wxString::Format("%d", Val);
}

}  // namespace

wxString kvx_EditFieldValueText(const kvx_CUtilSnkField* pField) {
    if (!pField)
        return wxString();
    switch (pField->GetType()) {
        case kvx_EUtilSnkType::Int:
            return IntText(pField->GetIntVal());
        case kvx_EUtilSnkType::Float:
            return FloatText(pField->GetFloatVal());
        case kvx_EUtilSnkType::Str:
            return kvx_GuiUtilWxOf(pField->GetStrVal());
        case kvx_EUtilSnkType::IntArray:
            return JoinArray(pField->GetIntArr(), IntText);
        case kvx_EUtilSnkType::FloatArray:
            return JoinArray(pField->GetFloatArr(), FloatText);
        case kvx_EUtilSnkType::StrArray:
            return JoinArray(pField->GetStrArr(),
                             [](const kvx_CUtilStr& Val) { return kvx_GuiUtilWxOf(Val); });
        case kvx_EUtilSnkType::Chunk:
            return "{ ... }";
        case kvx_EUtilSnkType::ChunkArray:
            return wxString::Format(wxPLURAL("%d chunk", "%d chunks", pField->GetChunkCnt()),
                                    pField->GetChunkCnt());
        default:
            return wxString();
    }
}

std::vector<kvx_SEditFindHit> kvx_EditFind(kvx_CUtilSnkChunk* pRoot, const wxString& Query,
                                           bool InNames, bool InValues) {
    std::vector<kvx_SEditFindHit> Hits;
    // Both sides are lowered before comparing. An empty needle is contained in every text and
    // would list the whole document, so it gives no hits.
    wxString Needle = Query.Lower();
    if (Needle.empty())
        return Hits;
    kvx_EditChunkWalk(pRoot, [&](const kvx_SEditChunkNode& Node) {
        for (int Idx = 0; Idx < Node.m_pChunk->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = Node.m_pChunk->GetFieldAt(Idx);
            wxString Value = kvx_EditFieldValueText(pField);
            bool NameHit = InNames && kvx_GuiUtilWxOf(pField->GetName()).Lower().Contains(Needle);
            // The text of a field that holds chunks is only a placeholder such as "{ ... }" or "3
            // chunks", so it is not matched as a value; the field can still be found by its name.
            bool ValueHit =
                InValues && !kvx_EditFieldHoldsChunks(pField) && Value.Lower().Contains(Needle);
            // A field whose name and value both match gives one hit.
            if (NameHit || ValueHit)
                Hits.push_back({Node.m_Path, pField->GetName(), Value});
        }
        return true;
    });
    return Hits;
}

kvx_CEditFindPanel::kvx_CEditFindPanel(wxWindow* pParent,
                                       std::function<kvx_CUtilSnkChunk*()> GetRoot)
    : wxPanel(pParent, wxID_ANY), m_GetRoot(std::move(GetRoot)) {
    m_pQuery = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                wxSize(FromDIP(280), -1), wxTE_PROCESS_ENTER);
    m_pQuery->SetName("find_query");
    m_pQuery->SetDescriptiveText(_("Find field names and values"));
    m_pInNames = new wxCheckBox(this, wxID_ANY, _("&Names"));
    m_pInValues = new wxCheckBox(this, wxID_ANY, _("&Values"));
    m_pInNames->SetValue(true);
    m_pInValues->SetValue(true);
    m_pCount = new wxStaticText(this, wxID_ANY, wxString());
    m_pList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE);
    m_pList->SetName("find_hits");
    m_pList->AppendColumn(_("Chunk"), wxLIST_FORMAT_LEFT, FromDIP(260));
    m_pList->AppendColumn(_("Field"), wxLIST_FORMAT_LEFT, FromDIP(160));
    m_pList->AppendColumn(_("Value"), wxLIST_FORMAT_LEFT, FromDIP(600));

    auto* pBar = new wxBoxSizer(wxHORIZONTAL);
    pBar->Add(m_pQuery, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    pBar->Add(m_pInNames, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    pBar->Add(m_pInValues, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    // The count takes the spare width of the bar, so a longer label has room without a new layout.
    pBar->Add(m_pCount, 1, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pBar, 0, wxEXPAND);
    pSizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(pSizer);

    m_pQuery->Bind(wxEVT_SEARCH, &kvx_CEditFindPanel::OnSearch, this);
    m_pQuery->Bind(wxEVT_TEXT_ENTER, &kvx_CEditFindPanel::OnSearch, this);
    m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &kvx_CEditFindPanel::OnActivated, this);
}

void kvx_CEditFindPanel::FocusQuery() {
    m_pQuery->SetFocus();
    m_pQuery->SelectAll();
}

// Only fills the box: ChangeValue sends no text event, and the hits of the last search stay until
// Search or Forget.
void kvx_CEditFindPanel::SetQuery(const wxString& Query) {
    m_pQuery->ChangeValue(Query);
}

int kvx_CEditFindPanel::Search() {
    // The root is asked for on every search, and the hits hold chunk paths, not pointers into the
    // tree.
    kvx_CUtilSnkChunk* pRoot = m_GetRoot ? m_GetRoot() : nullptr;
    m_Hits =
        kvx_EditFind(pRoot, m_pQuery->GetValue(), m_pInNames->GetValue(), m_pInValues->GetValue());
    // The old position means nothing in the new hits; -1 lets JumpNext start at either end.
    m_Current = -1;
    m_Searched = true;
    m_pList->DeleteAllItems();
    for (std::size_t Idx = 0; Idx < m_Hits.size(); ++Idx) {
        const kvx_SEditFindHit& Hit = m_Hits[Idx];
        wxString Chunk =
            Hit.m_ChunkPath.IsEmpty() ? _("(document)") : kvx_GuiUtilWxOf(Hit.m_ChunkPath);
        kvx_CUtilStr Name =
            kvx_EditChunkStr(kvx_EditChunkAt(pRoot, Hit.m_ChunkPath), kvx_EditNameField);
        if (!Name.IsEmpty())
            Chunk += " (" + kvx_GuiUtilWxOf(Name) + ")";
        // Rows are added in hit order, so the row number equals the index in m_Hits; JumpTo and
        // OnActivated rely on this, and sorting the list would break it.
        long Row = m_pList->InsertItem(long(Idx), Chunk);
        m_pList->SetItem(Row, 1, kvx_GuiUtilWxOf(Hit.m_FieldName));
        m_pList->SetItem(Row, 2, Hit.m_Value);
    }
    m_pCount->SetLabel(
        wxString::Format(wxPLURAL("%d hit", "%d hits", int(m_Hits.size())), int(m_Hits.size())));
    return int(m_Hits.size());
}

bool kvx_CEditFindPanel::JumpNext(int Dir) {
    // A search that found nothing also counts as done and is not repeated here; Forget makes the
    // next step search anew.
    if (!m_Searched)
        Search();
    if (m_Hits.empty())
        return false;
    int Cnt = int(m_Hits.size());
    // Without a current hit, a positive Dir starts at the first and any other at the last.
    // Otherwise the step wraps: with 5 hits, going back from 0 gives (0 - 1 + 5) % 5 = 4. Adding
    // Cnt matters because % of a negative number is negative in C++.
    int Next = m_Current < 0 ? (Dir > 0 ? 0 : Cnt - 1) : (m_Current + Dir + Cnt) % Cnt;
    JumpTo(Next);
    return true;
}

void kvx_CEditFindPanel::Forget() {
    m_Hits.clear();
    m_Current = -1;
    m_Searched = false;
    m_pList->DeleteAllItems();
    m_pCount->SetLabel(wxString());
}

void kvx_CEditFindPanel::JumpTo(int Idx) {
    if (Idx < 0 || Idx >= int(m_Hits.size()))
        return;
    // Set before m_OnJump runs, so that a search or Forget made by the callback has the last word
    // on the position.
    m_Current = Idx;
    m_pList->SetItemState(Idx, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_pList->EnsureVisible(Idx);
    // A copy: the jump may search again or forget the hits.
    kvx_SEditFindHit Hit = m_Hits[std::size_t(Idx)];
    if (m_OnJump)
        m_OnJump(Hit);
}

// Search alone moves nowhere; a search started from the box also goes to its first hit.
void kvx_CEditFindPanel::OnSearch(wxCommandEvent&) {
    if (Search() > 0)
        JumpTo(0);
}

void kvx_CEditFindPanel::OnActivated(wxListEvent& Event) {
    JumpTo(int(Event.GetIndex()));
}
