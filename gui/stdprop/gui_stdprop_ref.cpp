#include "gui_stdprop_ref.h"

#include <algorithm>
#include <vector>

#include <wx/combobox.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_invalidmark.h"

class kvx_CGuiStdPropRefWnd : public kvx_CGuiUtilRowValWnd<wxComboBox, kvx_CUtilStr> {
public:
    kvx_CGuiStdPropRefWnd(wxWindow* pParent, bool OnlyBefore)
        : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxArrayString(), 0, wxDefaultValidator, wxComboBoxNameStr),
          m_OnlyBefore(OnlyBefore) {}

    // Also fills the list: a click on the arrow opens it without focusing the box, and an empty
    // list does not open at all.
    void SetVal(const kvx_CUtilStr& Val) override {
        kvx_CGuiUtilRowValWnd::SetVal(Val);
        RefreshList();
    }

    // A focus must never edit the document. Replacing the entries can make the toolkit change the
    // text (a picked entry that changes or goes), so nobody hears of what happens meanwhile, and
    // the value shown before is put back silently.
    void RefreshList() {
        kvx_CUtilArray<kvx_CUtilStr> RefList = AskRefList();
        kvx_CUtilStr Val = m_Val;
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        if (ReplaceEntries(RefList))
            OfferCompletions();
        m_Val = Val;
        MarkUnknown();
        wxString Shown = kvx_GuiInterfWxStrOfEngStr(Val);
        if (GetValue() != Shown)
            ChangeValue(Shown);
    }

private:
    // Every text event is an edit, also one that leaves the text as it was. The names offered are
    // those the box was filled with on bind or focus: asking the owner again on every keystroke
    // would walk the whole document each time.
    void OnText(wxCommandEvent&) {
        TakeEveryEdit(kvx_GuiInterfEngStrOfWxStr(GetValue()));
        MarkUnknown();
    }

    void ShowVal(const kvx_CUtilStr& Val) override { SetValue(kvx_GuiInterfWxStrOfEngStr(Val)); }

    // A reference that names nothing the owner offers is kept as typed (it may be defined later)
    // but marked, so the user sees it.
    void MarkUnknown() {
        bool Known = m_Val.IsEmpty() ||
                     std::binary_search(m_Entries.begin(), m_Entries.end(), m_Val);
        m_Mark.Show(!Known, m_OnlyBefore
                                ? _("This names nothing defined before this chunk.")
                                : _("This names nothing in the document."));
    }

    void OnSetFocus(wxFocusEvent& Event) {
        RefreshList();
        Event.Skip(true);
    }

    // The references the owner offers now, sorted.
    kvx_CUtilArray<kvx_CUtilStr> AskRefList() {
        kvx_CUtilArray<kvx_CUtilStr> RefList;
        if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
            pOwn->OwnGetRefList(RefList, nullptr, m_OnlyBefore);
        std::sort(RefList.GetData(), RefList.GetData() + RefList.GetCnt());
        return RefList;
    }

    // Brings the entries to the sorted RefList with the fewest changes: a rebind to a neighbouring
    // chunk adds or removes a few names, and each entry the toolkit inserts or rewrites costs it a
    // walk of its own list. Entries that stay are left alone, so an unchanged list does not disturb
    // the one the user may have picked. True when an entry came or went.
    bool ReplaceEntries(const kvx_CUtilArray<kvx_CUtilStr>& RefList) {
        if (m_Entries.empty())
            return AppendAll(RefList);
        bool Changed = false;
        std::size_t Pos = 0;
        int New = 0;
        while (Pos < m_Entries.size() || New < RefList.GetCnt()) {
            if (New == RefList.GetCnt() ||
                (Pos < m_Entries.size() && m_Entries[Pos] < RefList[New])) {
                Delete(unsigned(Pos));
                m_Entries.erase(m_Entries.begin() + std::ptrdiff_t(Pos));
                Changed = true;
            } else if (Pos == m_Entries.size() || RefList[New] < m_Entries[Pos]) {
                Insert(kvx_GuiInterfWxStrOfEngStr(RefList[New]), unsigned(Pos));
                m_Entries.insert(m_Entries.begin() + std::ptrdiff_t(Pos), RefList[New]);
                ++Pos, ++New;
                Changed = true;
            } else {
                ++Pos, ++New;
            }
        }
        return Changed;
    }

    // The first fill in one call, so the toolkit takes the whole list at once.
    bool AppendAll(const kvx_CUtilArray<kvx_CUtilStr>& RefList) {
        if (RefList.GetCnt() == 0)
            return false;
        m_Entries.assign(RefList.GetData(), RefList.GetData() + RefList.GetCnt());
        Append(EntryTexts());
        return true;
    }

    // Typing offers the entries that begin with the text typed so far (the toolkit's completion
    // popup). The completion gets the entries only when they changed: handing it a list makes the
    // toolkit refilter and resize an open popup, and on a display without a window manager the
    // toolkit takes the popup's grab for a focus change, so the box loses the keyboard focus and
    // gets it back. Were every focus to hand the list over again, the popup and the focus would
    // chase each other without end.
    void OfferCompletions() { AutoComplete(EntryTexts()); }

    wxArrayString EntryTexts() const {
        wxArrayString Texts;
        Texts.reserve(m_Entries.size());
        for (const kvx_CUtilStr& Entry : m_Entries)
            Texts.push_back(kvx_GuiInterfWxStrOfEngStr(Entry));
        return Texts;
    }

    bool m_OnlyBefore;
    std::vector<kvx_CUtilStr> m_Entries;  // the box's entries, in their order (sorted)
    kvx_CGuiUtilInvalidMark m_Mark{this};

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropRefWnd, wxComboBox)
    EVT_SET_FOCUS(kvx_CGuiStdPropRefWnd::OnSetFocus)
    EVT_TEXT(wxID_ANY, kvx_CGuiStdPropRefWnd::OnText)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropRef::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadReq(Extract);
    ReadDefaultAndPrefix(Extract);
    m_OnlyBefore = Extract.ExtractBool("only_before", true, false);
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropRef::TCtl* kvx_CGuiStdPropRef::MakeCtl(wxWindow* pParent) {
    auto* pWnd = new kvx_CGuiStdPropRefWnd(pParent, m_OnlyBefore);
    // References are names, longer than numbers: the box gets twice its natural width.
    kvx_GuiStdPropDoubleWidth(pWnd);
    return pWnd;
}

kvx_CUtilStr kvx_CGuiStdPropRef::FieldDepGetPath() const {
    return m_FieldPath;
}

void kvx_CGuiStdPropRef::OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep*,
                                       bool OnlyBefore) {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnGetRefList(List, this, OnlyBefore);
}
