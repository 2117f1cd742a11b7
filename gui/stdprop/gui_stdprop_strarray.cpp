#include "gui_stdprop_strarray.h"

#include <wx/listctrl.h>
#include <wx/settings.h>

#include "gui/interf/gui_interf_datastr.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_accel.h"
#include "gui/util/gui_util_cmd.h"
#include "gui/util/gui_util_ctxmenu.h"
#include "gui/util/gui_util_env.h"
#include "gui/util/gui_util_stddlg.h"

namespace {

constexpr int kvx_GuiStdPropStrArrayWidth = 150;
constexpr int kvx_GuiStdPropStrArrayHeight = 100;
// A little narrower than the list, so that no horizontal scroll bar shows.
constexpr int kvx_GuiStdPropStrArrayColWidth = 145;

}  // namespace

class kvx_CGuiStdPropStrArrayWnd : public kvx_CGuiUtilRowWnd<wxListCtrl, TGuiStdPropStrArrayRows> {
public:
    kvx_CGuiStdPropStrArrayWnd(wxWindow* pParent, const kvx_CUtilStr& NewStr,
                               const kvx_CUtilStr& EmptyStr, kvx_CGuiInterfEnv* pEnv);

    void SetVal(const TGuiStdPropStrArrayRows& Entries) override;
    TGuiStdPropStrArrayRows GetVal() const override { return m_Entries; }

    // Runs a list command (ids of gui_util_cmd.h); any other id does nothing. Pos is where the
    // context menu opens.
    void ListCmd(int Cmd, const wxPoint& Pos);

protected:
    wxString OnGetItemText(long Item, long Column) const override;
    int OnGetItemImage(long) const override { return 0; }
    // A stored string without the prefix is marked; other rows have the default attributes.
    wxItemAttr* OnGetItemAttr(long Item) const override;

private:
    void OnItemRightClick(wxListEvent& Event) { ListCmd(kvx_GuiUtilCmdCtxMenu, Event.GetPoint()); }
    void OnColRightClick(wxListEvent& Event) { ListCmd(kvx_GuiUtilCmdCtxMenu, Event.GetPoint()); }
    // The one column always fills the list.
    void OnColBeginDrag(wxListEvent& Event) { Event.Veto(); }
    void OnRightDown(wxMouseEvent& Event);
    void OnMenu(wxCommandEvent& Event) { ListCmd(Event.GetId(), wxPoint(0, 0)); }
    // Shift+F10 and the Menu key open the context menu, as everywhere on the desktop.
    void OnKeyDown(wxKeyEvent& Event);
    // The toolkit's own request for the menu from the keyboard; the mouse's is OnRightDown's.
    void OnContextMenu(wxContextMenuEvent& Event);
    // Return or a double click on a row edits it.
    void OnItemActivated(wxListEvent& Event) { EditAt(int(Event.GetIndex())); }
    // Where a menu opened from the keyboard stands: below the current row.
    wxPoint KeyboardMenuPos() const;

    void ShowCtxMenu(const wxPoint& Pos);
    // Index of the one selected row; -1 unless exactly one row is selected.
    int GetSingleSel() const;
    // Where a command that acts at the selection inserts: 0 in an empty list, else the single
    // selection (-1 without one) plus After. So "after" commands insert at the top when no single
    // row is selected, and the others find no place.
    int InsertIdx(int After) const;
    // The selected rows in ascending order.
    kvx_CUtilArray<int> GetSelRows() const;

    void EditAt(int Idx);
    void NewAt(int Idx);
    void DeleteSel();
    void CopySel(bool Cut);
    void PasteAt(int Idx);
    void ClipClear();
    // Asks for a text in the standard dialog with the environment's texts for the two keys.
    bool AskText(kvx_CUtilStr& Val, const char* pCaptionKey, const char* pPromptKey);
    // After every user change: the rows follow the entries, the owner hears of it.
    void UpdateAndNotify();
    // Sets the row count to the entries' and keeps a current row.
    void ShowRowCnt();

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow> m_Entries;
    // The look of a row whose stored string lacks the prefix.
    mutable wxItemAttr m_BareAttr;
    kvx_CUtilStr m_NewStr;
    kvx_CUtilStr m_EmptyStr;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropStrArrayWnd, wxListCtrl)
    EVT_LIST_COL_RIGHT_CLICK(wxID_ANY, kvx_CGuiStdPropStrArrayWnd::OnColRightClick)
    EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, kvx_CGuiStdPropStrArrayWnd::OnItemRightClick)
    EVT_LIST_COL_BEGIN_DRAG(wxID_ANY, kvx_CGuiStdPropStrArrayWnd::OnColBeginDrag)
    EVT_RIGHT_DOWN(kvx_CGuiStdPropStrArrayWnd::OnRightDown)
    EVT_MENU(wxID_ANY, kvx_CGuiStdPropStrArrayWnd::OnMenu)
    EVT_KEY_DOWN(kvx_CGuiStdPropStrArrayWnd::OnKeyDown)
    EVT_CONTEXT_MENU(kvx_CGuiStdPropStrArrayWnd::OnContextMenu)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, kvx_CGuiStdPropStrArrayWnd::OnItemActivated)
wxEND_EVENT_TABLE()
// clang-format on

kvx_CGuiStdPropStrArrayWnd::kvx_CGuiStdPropStrArrayWnd(wxWindow* pParent,
                                                       const kvx_CUtilStr& NewStr,
                                                       const kvx_CUtilStr& EmptyStr,
                                                       kvx_CGuiInterfEnv* pEnv)
    : kvx_CGuiUtilRowWnd(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_NO_SORT_HEADER,
                         wxDefaultValidator, "wxListCtrl"),
      m_NewStr(NewStr),
      m_EmptyStr(EmptyStr) {
    m_Env.EyeAttachTo(pEnv);
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, -1);
    SetColumnWidth(0, kvx_GuiStdPropStrArrayColWidth);
    // Also the least size, so that the form's sizer keeps it.
    SetInitialSize(wxSize(kvx_GuiStdPropStrArrayWidth, kvx_GuiStdPropStrArrayHeight));

    kvx_CUtilArray<wxAcceleratorEntry> Accels;
    kvx_CGuiUtilAccel::AppendStdAccel(Accels);
    SetAcceleratorTable(wxAcceleratorTable(Accels.GetCnt(), Accels.GetData()));
}

void kvx_CGuiStdPropStrArrayWnd::SetVal(const kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow>& Entries) {
    kvx_CGuiUtilSuspendOwn Suspend(m_Own);
    m_Entries = Entries;
    ShowRowCnt();
    // The toolkit asserts on a row that is not there.
    if (!m_Entries.IsEmpty())
        EnsureVisible(0);
}

void kvx_CGuiStdPropStrArrayWnd::ShowRowCnt() {
    SetItemCount(m_Entries.GetCnt());
    // Without a current row the toolkit reports a right click on a row twice, once as a click
    // beside the rows, and the context menu would open twice.
    if (!m_Entries.IsEmpty() && GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) < 0)
        SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    Refresh();
}

wxString kvx_CGuiStdPropStrArrayWnd::OnGetItemText(long Item, long) const {
    kvx_CUtilStr Entry = m_Entries.GetAtDefault(int(Item)).m_Str;
    return kvx_GuiInterfWxStrOfEngStr(Entry.IsEmpty() ? m_EmptyStr : Entry);
}

wxItemAttr* kvx_CGuiStdPropStrArrayWnd::OnGetItemAttr(long Item) const {
    if (!m_Entries.GetAtDefault(int(Item)).m_Bare)
        return nullptr;
    m_BareAttr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    m_BareAttr.SetFont(GetFont().Italic());
    return &m_BareAttr;
}

void kvx_CGuiStdPropStrArrayWnd::OnRightDown(wxMouseEvent& Event) {
    // An empty list has no row to click, so a click asks for the first row at once.
    if (m_Entries.IsEmpty()) {
        ListCmd(kvx_GuiUtilCmdNew, wxPoint(0, 0));
        return;
    }
    // A click on a row is the toolkit's to select and report as a right click on the row. One
    // beside the rows it does not report while there is a current row, so the menu opens here.
    int Flags = 0;
    if (HitTest(Event.GetPosition(), Flags) >= 0) {
        Event.Skip(true);
        return;
    }
    ListCmd(kvx_GuiUtilCmdCtxMenu, Event.GetPosition());
}

void kvx_CGuiStdPropStrArrayWnd::OnKeyDown(wxKeyEvent& Event) {
    const int Key = Event.GetKeyCode();
    const bool MenuKey = (Key == WXK_MENU || Key == WXK_WINDOWS_MENU) && !Event.HasAnyModifiers();
    const bool ShiftF10 = Key == WXK_F10 && Event.GetModifiers() == wxMOD_SHIFT;
    if (!MenuKey && !ShiftF10) {
        Event.Skip();
        return;
    }
    ListCmd(kvx_GuiUtilCmdCtxMenu, KeyboardMenuPos());
}

void kvx_CGuiStdPropStrArrayWnd::OnContextMenu(wxContextMenuEvent& Event) {
    if (Event.GetPosition() == wxDefaultPosition)
        ListCmd(kvx_GuiUtilCmdCtxMenu, KeyboardMenuPos());
}

wxPoint kvx_CGuiStdPropStrArrayWnd::KeyboardMenuPos() const {
    long Row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    wxRect Rect;
    if (Row < 0 || !GetItemRect(Row, Rect))
        return wxPoint(0, 0);
    return wxPoint(Rect.GetLeft(), Rect.GetBottom());
}

void kvx_CGuiStdPropStrArrayWnd::ListCmd(int Cmd, const wxPoint& Pos) {
    switch (Cmd) {
    case kvx_GuiUtilCmdCtxMenu:
        ShowCtxMenu(Pos);
        break;
    case kvx_GuiUtilCmdEdit:
        if (GetSingleSel() >= 0)
            EditAt(GetSingleSel());
        break;
    case kvx_GuiUtilCmdClipClear:
        ClipClear();
        break;
    case kvx_GuiUtilCmdCopy:
        CopySel(false);
        break;
    case kvx_GuiUtilCmdCut:
        CopySel(true);
        break;
    case kvx_GuiUtilCmdPaste:
        if (InsertIdx(0) >= 0)
            PasteAt(InsertIdx(0));
        break;
    case kvx_GuiUtilCmdPasteAfter:
        PasteAt(InsertIdx(1));
        break;
    case kvx_GuiUtilCmdNew:
        if (InsertIdx(0) >= 0)
            NewAt(InsertIdx(0));
        break;
    case kvx_GuiUtilCmdNewAfter:
        NewAt(InsertIdx(1));
        break;
    case kvx_GuiUtilCmdDelete:
        DeleteSel();
        break;
    default:
        break;
    }
}

void kvx_CGuiStdPropStrArrayWnd::ShowCtxMenu(const wxPoint& Pos) {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    kvx_CGuiUtilCtxMenu Menu;
    kvx_CGuiUtilCtxMenu::AppendEdit(pEnv, Menu);
    kvx_CGuiUtilCtxMenu::AppendListBasic(pEnv, Menu);
    kvx_CGuiUtilCtxMenu::AppendListNew(pEnv, Menu);
    int Cmd = Menu.Popup(this, Pos);
    // A context menu cannot open another one.
    if (Cmd != kvx_GuiUtilCmdCtxMenu)
        ListCmd(Cmd, wxPoint(0, 0));
}

int kvx_CGuiStdPropStrArrayWnd::GetSingleSel() const {
    if (GetSelectedItemCount() != 1)
        return -1;
    return int(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

int kvx_CGuiStdPropStrArrayWnd::InsertIdx(int After) const {
    if (m_Entries.IsEmpty())
        return 0;
    return GetSingleSel() + After;
}

kvx_CUtilArray<int> kvx_CGuiStdPropStrArrayWnd::GetSelRows() const {
    kvx_CUtilArray<int> Rows;
    long Row = -1;
    for (int Left = GetSelectedItemCount(); Left > 0; --Left) {
        Row = GetNextItem(Row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (Row < 0)
            break;
        Rows.InsertBack(int(Row));
    }
    return Rows;
}

bool kvx_CGuiStdPropStrArrayWnd::AskText(kvx_CUtilStr& Val, const char* pCaptionKey,
                                         const char* pPromptKey) {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    kvx_CUtilStr Prompt = kvx_GuiUtilEnvText(pEnv, pPromptKey);
    kvx_CUtilStr Caption = kvx_GuiUtilEnvText(pEnv, pCaptionKey);
    return kvx_CGuiUtilStdDlg::DoTextDlg(this, Val, Caption, Prompt);
}

// A confirmed dialog always writes, even when the text is unchanged.
// A marked row stays marked: the user edits the whole stored string.
void kvx_CGuiStdPropStrArrayWnd::EditAt(int Idx) {
    kvx_SGuiStdPropStrArrayRow Row = m_Entries.GetAtDefault(Idx);
    if (!AskText(Row.m_Str, "dlg_edit_title", "dlg_edit_text"))
        return;
    m_Entries.SetAt(Idx, Row);
    UpdateAndNotify();
}

// A new row starts from the selected row's text, so that similar entries are quick to make.
void kvx_CGuiStdPropStrArrayWnd::NewAt(int Idx) {
    if (!m_Env.Get())
        return;
    int Sel = GetSingleSel();
    kvx_CUtilStr Name = Sel >= 0 ? m_Entries.GetAtDefault(Sel).m_Str : m_NewStr;
    if (!AskText(Name, "dlg_newname_title", "dlg_newname_text"))
        return;
    m_Entries.InsertAt(Idx, kvx_SGuiStdPropStrArrayRow{Name, false});
    UpdateAndNotify();
}

// Also with nothing selected the array is written and the owner told, as after any delete.
void kvx_CGuiStdPropStrArrayWnd::DeleteSel() {
    kvx_CUtilArray<int> Rows = GetSelRows();
    // The rows removed before have moved each later one up by one.
    for (int Removed = 0; Removed < Rows.GetCnt(); ++Removed)
        m_Entries.Remove(Rows[Removed] - Removed, 1);
    UpdateAndNotify();
}

void kvx_CGuiStdPropStrArrayWnd::CopySel(bool Cut) {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    if (!pEnv)
        return;
    pEnv->EnvClipClear();
    kvx_CUtilArray<int> Rows = GetSelRows();
    if (Rows.IsEmpty())
        return;
    for (int Idx = 0; Idx < Rows.GetCnt(); ++Idx) {
        // Held across the call: the environment takes its own reference if it keeps the string.
        kvx_CUtilPtr<kvx_CGuiInterfDataStr> pData(
            new kvx_CGuiInterfDataStr(m_Entries.GetAtDefault(Rows[Idx]).m_Str));
        pEnv->EnvClipAdd(pData.Get());
    }
    if (Cut)
        DeleteSel();
}

void kvx_CGuiStdPropStrArrayWnd::PasteAt(int Idx) {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    if (!pEnv)
        return;
    kvx_CUtilArray<kvx_CUtilStr> Clip;
    pEnv->EnvClipGetStrArray(Clip);
    if (Clip.IsEmpty())
        return;
    kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow> Pasted;
    for (int ClipIdx = 0; ClipIdx < Clip.GetCnt(); ++ClipIdx)
        Pasted.InsertBack(kvx_SGuiStdPropStrArrayRow{Clip[ClipIdx], false});
    m_Entries.InsertAtArray(Idx, Pasted);
    UpdateAndNotify();
}

void kvx_CGuiStdPropStrArrayWnd::ClipClear() {
    if (kvx_CGuiInterfEnv* pEnv = m_Env.Get())
        pEnv->EnvClipClear();
}

void kvx_CGuiStdPropStrArrayWnd::UpdateAndNotify() {
    ShowRowCnt();
    NotifyOwner();
}

void kvx_CGuiStdPropStrArray::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    m_NewStr = Extract.ExtractStr("newstr", false, "");
    m_EmptyStr = Extract.ExtractStr("emptystr", false, "");
    ReadReq(Extract);
    m_Prefix = Extract.ExtractStr("val_prefix", false, "");
    Extract.CheckForUnknown();
}

kvx_CGuiStdPropStrArray::TCtl* kvx_CGuiStdPropStrArray::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropStrArrayWnd(pParent, m_NewStr, m_EmptyStr, m_Env.Get());
}

kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow> kvx_CGuiStdPropStrArray::RowsOf(
    const kvx_CUtilArray<kvx_CUtilStr>& Stored) const {
    kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow> Rows;
    for (int Idx = 0; Idx < Stored.GetCnt(); ++Idx) {
        kvx_SGuiStdPropStrArrayRow Row;
        Row.m_Bare = !kvx_GuiStdPropStripPrefix(Stored[Idx], m_Prefix, Row.m_Str);
        if (Row.m_Bare)
            Row.m_Str = Stored[Idx];
        Rows.InsertBack(Row);
    }
    return Rows;
}

kvx_CUtilArray<kvx_CUtilStr> kvx_CGuiStdPropStrArray::StoredOf(
    const kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow>& Rows) const {
    kvx_CUtilArray<kvx_CUtilStr> Stored;
    for (int Idx = 0; Idx < Rows.GetCnt(); ++Idx)
        Stored.InsertBack(Rows[Idx].m_Bare ? Rows[Idx].m_Str : m_Prefix + Rows[Idx].m_Str);
    return Stored;
}

TGuiStdPropStrArrayRows kvx_CGuiStdPropStrArray::ShownVal() const {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(m_Required);
    kvx_CUtilArray<kvx_CUtilStr> Stored;
    kvx_CUtilSnkAccess::GetStrArray(Stored, MsgHandler(), pField.Get());
    return RowsOf(Stored);
}

void kvx_CGuiStdPropStrArray::StoreVal(const TGuiStdPropStrArrayRows& Rows) {
    if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = FieldToStore(Rows.IsEmpty()))
        kvx_CUtilSnkAccess::SetStrArray(pField.Get(), StoredOf(Rows));
}
