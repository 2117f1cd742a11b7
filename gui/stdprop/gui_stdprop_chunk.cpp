#include "gui_stdprop_chunk.h"

#include <wx/notebook.h>
#include <wx/stattext.h>

#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_env.h"
#include "gui/util/gui_util_snktextctrl.h"
#include "gui_stdprop_form.h"
#include "gui_stdprop_pattern.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

wxString EnvText(kvx_CGuiInterfEnv* pEnv, const char* pKey) {
    return kvx_GuiInterfWxStrOfEngStr(kvx_GuiUtilEnvText(pEnv, pKey));
}

// Chunk editors nested deeper than this are taken for a form that holds itself, whatever the
// kinds say: an owner that reports a new kind object on every call would otherwise nest them
// until the stack runs out.
constexpr int kMaxNestedEditors = 16;

}  // namespace

// The notebook: page 0 the form the chunk's kind builds, page 1 the chunk as text. It holds the
// bound chunk, the form's property and the kind the form was built for.
class kvx_CGuiStdPropChunkWnd : public kvx_CGuiUtilDepWnd<wxNotebook>,
                                public kvx_CGuiUtilSnkTextCtrlNotif {
public:
    // Info is where the editor is described, for messages.
    kvx_CGuiStdPropChunkWnd(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv,
                            kvx_CGuiInterfDep* pKindDep, const kvx_CUtilStr& Info);

    // Asks for the kind again (the form is rebuilt only when it changed) and reloads the text.
    void DepRefresh() override;
    // Flushes the form's property, or stores the text, whichever page shows.
    bool DepFlush() override;
    bool DepFinish() override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;

    // Typing on the text page: the document changes only when the text is stored, so the owner
    // hears only that an edit is under way.
    void SnkNotifModif() override;

private:
    enum { FormPage = 0, TextPage = 1 };

    void SetIlk(kvx_CGuiInterfIlk* pIlk);
    void ShowUnknownIlk(wxSizer* pSizer);
    void UpdateIlk();
    bool WouldHoldItself(const kvx_CGuiInterfIlk* pIlk) const;
    void RefuseIlk(kvx_CGuiInterfIlk* pIlk);
    void BindChild();
    bool FlushChild();
    bool FinishChild();
    void LoadText();
    void ShowText();
    bool StoreText();
    void ReportTextUnbound();
    bool JumpOnForm(const kvx_CUtilStr& Info);
    void OnPageChanging(wxBookCtrlEvent& Event);
    void OnPageChanged(wxBookCtrlEvent& Event);

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilEye<kvx_CGuiInterfDep> m_KindDep;
    kvx_CGuiUtilSnkTextCtrl* m_pText = nullptr;
    kvx_CGuiStdPropFormPage* m_pForm = nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pChild;
    kvx_CUtilPtr<kvx_CGuiInterfIlk> m_pIlk;
    kvx_CUtilStr m_Info;
    bool m_CycleReported = false;
    // The text page is behind the chunk: it is loaded when it is shown.
    bool m_TextStale = false;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropChunkWnd, wxNotebook)
    EVT_NOTEBOOK_PAGE_CHANGING(wxID_ANY, kvx_CGuiStdPropChunkWnd::OnPageChanging)
    EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, kvx_CGuiStdPropChunkWnd::OnPageChanged)
wxEND_EVENT_TABLE()
// clang-format on

kvx_CGuiStdPropChunkWnd::kvx_CGuiStdPropChunkWnd(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv,
                                                 kvx_CGuiInterfDep* pKindDep,
                                                 const kvx_CUtilStr& Info)
    : kvx_CGuiUtilDepWnd(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook"),
      m_Env(pEnv),
      m_KindDep(pKindDep),
      m_Info(Info) {
    m_pForm = new kvx_CGuiStdPropFormPage(this);
    AddPage(m_pForm, EnvText(pEnv, "tab_prop"), false, -1);
    m_pText = new kvx_CGuiUtilSnkTextCtrl(this, pEnv);
    AddPage(m_pText, EnvText(pEnv, "tab_snk"), false, -1);
    SetIlk(nullptr);
    m_pText->SetNotif(this);
}

void kvx_CGuiStdPropChunkWnd::DepRefresh() {
    UpdateIlk();
    LoadText();
}

bool kvx_CGuiStdPropChunkWnd::DepFlush() {
    return GetSelection() == FormPage ? FlushChild() : StoreText();
}

bool kvx_CGuiStdPropChunkWnd::DepFinish() {
    return GetSelection() == FormPage ? FinishChild() : StoreText();
}

void kvx_CGuiStdPropChunkWnd::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    UpdateIlk();
    LoadText();
}

bool kvx_CGuiStdPropChunkWnd::DepJumpToInfo(const kvx_CUtilStr& Info) {
    switch (GetSelection()) {
    case FormPage:
        return JumpOnForm(Info);
    case TextPage:
        // Shown without a page change event (ChangeSelection), the text may not be loaded yet.
        if (m_TextStale)
            ShowText();
        return m_pText && m_pText->DepJumpToInfo(m_pChunk.Get(), Info);
    default:
        return false;
    }
}

void kvx_CGuiStdPropChunkWnd::SnkNotifModif() {
    if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
        pOwn->OwnNotifModifDone(this);
}

// Rebuilds the form for pIlk: its property's rows in three columns, or the unknown-kind label when
// there is no kind or it makes no property. The property is attached to the owner but not bound.
void kvx_CGuiStdPropChunkWnd::SetIlk(kvx_CGuiInterfIlk* pIlk) {
    m_pChild = nullptr;
    kvx_CGuiStdPropFormSizer* pSizer = m_pForm->StartForm();
    m_pIlk = pIlk;
    if (m_pIlk)
        m_pChild = m_pIlk->IlkCreateProp();
    if (m_pChild) {
        m_pChild->PropCreate(kvx_GuiStdPropRowParent(m_pForm, pSizer), pSizer);
        m_pChild->DepSetOwn(m_Own.Get());
    } else {
        ShowUnknownIlk(pSizer);
    }
    m_pForm->FinishForm();
}

void kvx_CGuiStdPropChunkWnd::ShowUnknownIlk(wxSizer* pSizer) {
    auto* pLabel = new wxStaticText(m_pForm, wxID_ANY, EnvText(m_Env.Get(), "label_unknown_ilk"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxStaticTextNameStr);
    pSizer->Add(pLabel, 0, wxLEFT | wxTOP, 8);
}

// The form is rebuilt only for another kind (by identity), so a re-bind keeps the user's windows.
void kvx_CGuiStdPropChunkWnd::UpdateIlk() {
    kvx_CGuiInterfIlk* pIlk = nullptr;
    if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
        pIlk = pOwn->OwnGetDepIlk(m_KindDep.Get());
    if (pIlk && WouldHoldItself(pIlk)) {
        RefuseIlk(pIlk);
        return;
    }
    m_CycleReported = false;
    if (pIlk != m_pIlk.Get())
        SetIlk(pIlk);
    BindChild();
}

// An enclosing editor that shows the same chunk with the same kind would be shown again inside
// this one, and again inside that, without end.
bool kvx_CGuiStdPropChunkWnd::WouldHoldItself(const kvx_CGuiInterfIlk* pIlk) const {
    int Depth = 0;
    for (wxWindow* pWin = GetParent(); pWin; pWin = pWin->GetParent()) {
        auto* pOuter = dynamic_cast<const kvx_CGuiStdPropChunkWnd*>(pWin);
        if (!pOuter)
            continue;
        if (pOuter->m_pChunk.Get() == m_pChunk.Get() && pOuter->m_pIlk.Get() == pIlk)
            return true;
        if (++Depth >= kMaxNestedEditors)
            return true;
    }
    return false;
}

// The nested form is not built: the form page says the kind is not known here. Reported once for
// as long as the refusal lasts, at the place that describes this editor.
void kvx_CGuiStdPropChunkWnd::RefuseIlk(kvx_CGuiInterfIlk* pIlk) {
    if (m_pIlk || m_pChild)
        SetIlk(nullptr);
    if (m_CycleReported)
        return;
    m_CycleReported = true;
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    kvx_UtilMsgReport(
        pEnv ? pEnv->EnvGetMsgHandler() : nullptr, kvx_UtilMsgLevelError,
        "gui/stdprop.chunk_form_cycle",
        KVX_TRANSLATE("The form of the kind \"[1]\" holds a chunk editor of the chunk it shows, so "
                      "it would hold itself without end; that editor shows no form."),
        m_Info, {pIlk->IlkGetName()});
}

void kvx_CGuiStdPropChunkWnd::BindChild() {
    if (m_pChild)
        m_pChild->DepSetChunk(m_pChunk.Get());
}

bool kvx_CGuiStdPropChunkWnd::FlushChild() { return !m_pChild || m_pChild->DepFlush(); }

bool kvx_CGuiStdPropChunkWnd::FinishChild() { return !m_pChild || m_pChild->DepFinish(); }

// A hidden text page is emptied instead of loaded: the whole chunk as text costs its writing and
// the toolkit's layout of every line (for a big document, most of opening it), and nobody sees it
// until the page shows, which loads it.
void kvx_CGuiStdPropChunkWnd::LoadText() {
    if (!m_pText)
        return;
    if (GetSelection() == TextPage) {
        ShowText();
        return;
    }
    if (!m_TextStale)
        m_pText->LoadSoft(nullptr);
    m_TextStale = true;
}

void kvx_CGuiStdPropChunkWnd::ShowText() {
    if (!m_pText)
        return;
    m_pText->LoadSoft(m_pChunk.Get());
    m_TextStale = false;
}

// True when the text page holds nothing left to store; false when its text must stay where it is:
// it does not parse, or there is no chunk to store it in.
bool kvx_CGuiStdPropChunkWnd::StoreText() {
    if (!m_pText || !m_pText->IsModified())
        return true;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pNewChunk;
    if (!m_pText->StoreCheck(pNewChunk))
        return false;
    if (!pNewChunk) {
        LoadText();
        return true;
    }
    // Nothing to store into: the user's text is kept, still modified, rather than dropped.
    if (!m_pChunk) {
        ReportTextUnbound();
        return false;
    }
    // The typed text is the chunk's new layout even when only blanks or comments changed; text
    // that is the chunk's own text stores nothing.
    if (kvx_CUtilSnkWork::IsChunkEqual(m_pChunk.Get(), pNewChunk.Get()) &&
        kvx_CUtilSnkText::Write(m_pChunk.Get()) == kvx_CUtilSnkText::Write(pNewChunk.Get()))
        return true;
    // The bound chunk stays the same object, so every holder of it sees the new contents.
    kvx_CUtilSnkWork::CopyChunkRef(m_pChunk.Get(), pNewChunk.Get());
    // The new contents may be of another kind; the form's property re-reads them either way.
    UpdateIlk();
    NotifyOwner();
    return true;
}

void kvx_CGuiStdPropChunkWnd::ReportTextUnbound() {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    kvx_UtilMsgReport(
        pEnv ? pEnv->EnvGetMsgHandler() : nullptr, kvx_UtilMsgLevelError,
        "gui/stdprop.chunk_text_unbound",
        KVX_TRANSLATE("The text page cannot be stored: no document chunk is bound. The text is "
                      "kept on the text page."),
        "");
}

bool kvx_CGuiStdPropChunkWnd::JumpOnForm(const kvx_CUtilStr& Info) {
    if (!m_pChild || !m_pChild->DepJumpToInfo(Info))
        return false;
    // The jumped-to control stands in the middle of the form, back at the left edge.
    m_pForm->ScrollToMiddle(wxWindow::FindFocus());
    return true;
}

// The page being left hands its state over: the form is flushed and the text reloaded from it, or
// the text is stored. Either may refuse, and the user stays.
void kvx_CGuiStdPropChunkWnd::OnPageChanging(wxBookCtrlEvent& Event) {
    // Page changes of notebooks inside the form travel up to here too; they are not ours.
    if (Event.GetEventObject() != this) {
        Event.Skip();
        return;
    }
    switch (GetSelection()) {
    case FormPage:
        if (!FlushChild()) {
            Event.Veto();
            return;
        }
        ShowText();
        return;
    case TextPage:
        if (!StoreText())
            Event.Veto();
        return;
    default:
        return;
    }
}

// A page change that raised no changing event (ChangeSelection) still shows a current text.
void kvx_CGuiStdPropChunkWnd::OnPageChanged(wxBookCtrlEvent& Event) {
    Event.Skip();
    if (Event.GetEventObject() == this && GetSelection() == TextPage && m_TextStale)
        ShowText();
}

void kvx_CGuiStdPropChunk::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    // The description is taken for its info only: its fields are the form's kind's business.
    kvx_CUtilSnkExtract Extract;
    StartDesc(Extract, pEnv, pDesc);
    m_Wnd.EyeAttachTo(nullptr);
}

void kvx_CGuiStdPropChunk::PropCreate(wxWindow* pParent, wxSizer*) {
    wxCHECK_RET(!m_Wnd.Get(), "prop_chunk: PropCreate called while the control exists");
    m_Wnd.EyeAttachTo(new kvx_CGuiStdPropChunkWnd(pParent, m_Env.Get(), this, m_Info));
}

void kvx_CGuiStdPropChunk::DepRefresh() {
    if (kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get())
        pWnd->Refresh(true, nullptr);
}

bool kvx_CGuiStdPropChunk::DepFlush() {
    kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get();
    return !pWnd || pWnd->DepFlush();
}

bool kvx_CGuiStdPropChunk::DepFinish() {
    kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get();
    return !pWnd || pWnd->DepFinish();
}

void kvx_CGuiStdPropChunk::DepSetOwn(kvx_CGuiInterfOwn* pOwn) {
    if (kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get())
        pWnd->DepSetOwn(pOwn);
}

void kvx_CGuiStdPropChunk::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    if (kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get())
        pWnd->DepSetChunk(pChunk);
}

bool kvx_CGuiStdPropChunk::DepJumpToInfo(const kvx_CUtilStr& Info) {
    kvx_CGuiStdPropChunkWnd* pWnd = m_Wnd.Get();
    return pWnd && pWnd->DepJumpToInfo(Info);
}
