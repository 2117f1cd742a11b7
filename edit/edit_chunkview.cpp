#include "edit_chunkview.h"

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "comp/comp_obj.h"
#include "edit_chunkpath.h"
#include "edit_core.h"
#include "edit_doc.h"
#include "edit_tree.h"
#include "gui/interf/gui_interf_str.h"
#include "sys/sys_tags.h"
#include "gui/util/gui_util_snktextctrl.h"
#include "util/base/util_rtti.h"

namespace {

constexpr int kFormPage = 0;
constexpr int kTextPage = 1;

// The window a property made last among pParent's children: "prop_chunk" creates its notebook
// without adding it to the sizer it is given.
wxWindow* LastChild(wxWindow* pParent) {
    const wxWindowList& Children = pParent->GetChildren();
    return Children.empty() ? nullptr : Children.back();
}

}  // namespace

kvx_CEditChunkView::kvx_CEditChunkView(wxWindow* pParent, kvx_CEditCore& Core, kvx_CEditDoc& Doc,
                                       kvx_CEditChunkViewListener& Listener)
    : wxPanel(pParent, wxID_ANY), m_Core(Core), m_Doc(Doc), m_Listener(Listener) {
    SetName("chunk_view");
    SetSizer(new wxBoxSizer(wxVERTICAL));
    CreateBar();
    if (m_Core.HasForms())
        CreateChunkEditor();
    if (!m_pNotebook)
        CreateTextOnly();
}

kvx_CEditChunkView::~kvx_CEditChunkView() {
    // The properties watch this owner: they must find it gone before its parts are.
    EyeNotifDisconnect();
    Release();
}

void kvx_CEditChunkView::CreateChunkEditor() {
    kvx_CEditEnv& Env = m_Core.GetEnv();
    kvx_CUtilMsgHandler* pMsgHandler = Env.EnvGetMsgHandler();
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_CompSupplObj(pMsgHandler, "", Env.EnvGetSuppl(), "prop_chunk", kvx_SysTagSuppl);
    m_pProp = kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp);
    if (!m_pProp)
        return;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pNoDesc(new kvx_CUtilSnkChunk());
    m_pProp->PropInit(&Env, pNoDesc.Get());
    m_pProp->PropCreate(this, GetSizer());
    m_pNotebook = dynamic_cast<wxNotebook*>(LastChild(this));
    if (!m_pNotebook) {
        m_pProp = nullptr;
        m_pFilter = nullptr;
        m_pSelNote = nullptr;
        m_Rows.clear();
        DestroyChildren();
        return;
    }
    GetSizer()->Add(m_pNotebook, 1, wxEXPAND);
    m_pProp->DepSetOwn(this);
}

void kvx_CEditChunkView::CreateTextOnly() {
    // Without forms there are no rows to filter.
    if (m_pFilter)
        m_pFilter->Hide();
    // Modules may be loaded and still give no chunk editor: the note says which is the case.
    wxString Note =
        m_Core.HasForms()
            ? _("No loaded module gives a chunk editor (\"prop_chunk\"), so chunks are shown as "
                "text only; see the messages below.")
            : _("No property module is loaded (see the messages below): chunks are shown as text "
                "only.");
    auto* pNote = new wxStaticText(this, wxID_ANY, Note);
    pNote->SetName("no_forms_note");
    m_pTextOnly = new kvx_CGuiUtilSnkTextCtrl(this, &m_Core.GetEnv());
    m_pTextOnly->SetEditable(false);
    GetSizer()->Add(pNote, 0, wxALL, FromDIP(6));
    GetSizer()->Add(m_pTextOnly, 1, wxEXPAND);
}

void kvx_CEditChunkView::Release() {
    // Detached first, so that nothing the windows do while they go reaches this owner.
    if (m_pProp)
        m_pProp->DepSetOwn(nullptr);
    m_pProp = nullptr;
    m_pNotebook = nullptr;
    m_pTextOnly = nullptr;
    m_pFilter = nullptr;
    m_pSelNote = nullptr;
    m_Rows.clear();
    DestroyChildren();
}

kvx_CUtilSnkChunk* kvx_CEditChunkView::GetChunk() const {
    return kvx_EditChunkAt(m_Doc.GetRoot(), m_Path);
}

void kvx_CEditChunkView::ShowChunk(const kvx_CUtilStr& Path) {
    m_Path = Path;
    Reload();
}

void kvx_CEditChunkView::SetSelection(const std::vector<kvx_CUtilStr>& Paths) {
    m_Selection = Paths;
    if (m_pSelNote) {
        wxString Note = GetSelectionNote();
        m_pSelNote->SetLabel(Note);
        if (m_pSelNote->IsShown() != !Note.empty()) {
            m_pSelNote->Show(!Note.empty());
            Layout();
        }
    }
    WatchEdited();
    UpdateRowMarks();
}

void kvx_CEditChunkView::Reload() {
    m_ModifBegun = false;
    BindChunk(GetChunk());
    m_Doc.ClearTextPending();
}

void kvx_CEditChunkView::BindChunk(kvx_CUtilSnkChunk* pChunk) {
    WatchEdited();
    if (m_pProp) {
        m_pProp->DepSetChunk(pChunk);
        // A new kind brings new rows: the filter applies to them too.
        ApplyFilter();
        UpdateRowMarks();
        Layout();
    } else if (m_pTextOnly) {
        m_pTextOnly->LoadSoft(pChunk);
    }
}

bool kvx_CEditChunkView::Flush() {
    if (!m_pProp)
        return true;
    if (!m_pProp->DepFlush())
        return false;
    m_Doc.ClearTextPending();
    return true;
}

bool kvx_CEditChunkView::JumpToInfo(const kvx_CUtilStr& Info, bool TextFallback) {
    if (!m_pProp)
        return m_pTextOnly && m_pTextOnly->DepJumpToInfo(GetChunk(), Info);
    if (m_pProp->DepJumpToInfo(Info))
        return true;
    if (!TextFallback || GetPage() == kTextPage || !SelectPage(kTextPage))
        return false;
    return m_pProp->DepJumpToInfo(Info);
}

bool kvx_CEditChunkView::JumpToTextPlace(int Line, int Column) {
    kvx_CGuiUtilSnkTextCtrl* pText = GetTextPage();
    if (!pText || (m_pNotebook && GetPage() != kTextPage && !SelectPage(kTextPage)))
        return false;
    long Pos = pText->XYToPosition(Column > 0 ? Column - 1 : 0, Line > 0 ? Line - 1 : 0);
    if (Pos < 0)
        Pos = pText->XYToPosition(0, Line > 0 ? Line - 1 : 0);
    if (Pos < 0)
        return false;
    pText->SetFocus();
    pText->SetInsertionPoint(Pos);
    pText->ShowPosition(Pos);
    return true;
}

int kvx_CEditChunkView::GetPage() const {
    return m_pNotebook ? m_pNotebook->GetSelection() : -1;
}

bool kvx_CEditChunkView::SelectPage(int Page) {
    if (!m_pNotebook)
        return false;
    if (m_pNotebook->GetSelection() == Page)
        return true;
    // The page being left hands its state over first. The chunk editor would refuse the change
    // itself, but on GTK a refusal of a change the program asked for is not kept when the text
    // page takes the focus back to show the error.
    if (!m_pProp->DepFlush())
        return false;
    m_pNotebook->SetSelection(size_t(Page));
    return m_pNotebook->GetSelection() == Page;
}

kvx_CGuiUtilSnkTextCtrl* kvx_CEditChunkView::GetTextPage() const {
    if (m_pTextOnly)
        return m_pTextOnly;
    if (!m_pNotebook || m_pNotebook->GetPageCount() <= size_t(kTextPage))
        return nullptr;
    return dynamic_cast<kvx_CGuiUtilSnkTextCtrl*>(m_pNotebook->GetPage(kTextPage));
}

void kvx_CEditChunkView::OwnNotifModif(kvx_CGuiInterfDep*) {
    m_ModifBegun = true;
    m_Doc.NoteModifBegun();
    m_Listener.ChunkModifBegun();
}

void kvx_CEditChunkView::OwnNotifModifDone(kvx_CGuiInterfDep* pDep) {
    if (!m_ModifBegun) {
        // Alone, the notice tells of text typed on the text page: the document has not changed.
        m_Doc.NoteTextPending();
        m_Listener.ChunkTextPending();
        return;
    }
    m_ModifBegun = false;
    const kvx_CEditUndoStep* pStep = RecordModif(pDep);
    m_Doc.ClearTextPending();
    UpdateRowMarks();
    m_Listener.ChunkModifDone(pStep);
    if (IsTextPage(pDep))
        m_Listener.ChunkTextStored();
}

bool kvx_CEditChunkView::IsTextPage(kvx_CGuiInterfDep* pDep) const {
    return pDep && pDep == dynamic_cast<kvx_CGuiInterfDep*>(m_pNotebook);
}

// The text page's store is named as such; a row's edit after its row (see kvx_CEditUndo's namer)
// and goes on the last step while the user types or drags in the same control.
const kvx_CEditUndoStep* kvx_CEditChunkView::RecordModif(kvx_CGuiInterfDep* pDep) {
    if (IsTextPage(pDep))
        return m_Doc.RecordEdit(m_Path, kvx_UtilTr("Text Edit"));
    SpreadEdit();
    if (!kvx_CEditUndoFocus::IsContinuing())
        return m_Doc.RecordEdit(EditedPath(), kvx_CUtilStr());
    const kvx_CEditUndoStep* pStep =
        m_Doc.RecordEdit(EditedPath(), kvx_CUtilStr(), kvx_EEditStepJoin::Continue);
    m_UndoFocus.Watch(m_Doc.GetUndo());
    return pStep;
}

void kvx_CEditChunkView::OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                                       bool OnlyBefore) {
    m_Doc.GetRefNames(List, OnlyBefore ? &m_Path : nullptr,
                      kvx_EditRefIlksOf(m_Core.GetIlks().OfChunk(GetChunk()), pDep));
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CEditChunkView::OwnGetRefChunk(const kvx_CUtilStr& Name) {
    return m_Doc.FindNamedChunk(Name);
}

kvx_CGuiInterfIlk* kvx_CEditChunkView::OwnGetDepIlk(kvx_CGuiInterfDep*) {
    return m_Core.GetIlks().OfChunk(GetChunk());
}

kvx_CUtilStr kvx_CEditChunkView::OwnGetDepLabel(kvx_CGuiInterfDep*, bool Long, bool) {
    wxString Label = kvx_CEditTree::LabelOf(GetChunk(), _("(document)"));
    if (Long && !m_Path.IsEmpty())
        // TRANSLATORS: a chunk's label, then its path in the document.
        Label = wxString::Format(_("%s at %s"), Label, kvx_GuiInterfWxStrOfEngStr(m_Path));
    return kvx_GuiInterfEngStrOfWxStr(Label);
}

bool kvx_CEditChunkView::OwnIsDirty() {
    return m_Doc.IsDirty();
}
