/*
 * Builds rows of a help button, a label and a control, and ties each to a field of a chunk. A row
 * kind first reads its description with ReadHead, which attaches the environment and keeps the
 * info that later messages carry. StartRow then adds button and label and holds the row until
 * NoteRowControl supplies the control and passes the row on to its host. ReadField, WriteField and
 * DeleteField share the object's chunk, field path and info.
 */
#include "gui/util/gui_util_row.h"

#include <wx/stattext.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_helpbutton.h"
#include "util/snk/util_snk_access.h"
#include "util/str/util_strutil.h"

void kvx_GuiUtilRowAdd(wxSizer* pSizer, wxWindow* pWindow, int Flags) {
    pSizer->Add(pWindow, 0, Flags, kvx_GuiUtilRowBorder);
}

// Both strings are filled from the one "help" entry; the environment is told of them even when the
// text is empty.
void kvx_GuiUtilRowReadHelp(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                            kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) {
    Extract.ExtractStr(HelpInfo, HelpText, "help", true, "");
    if (pEnv)
        pEnv->EnvNoteHelp(HelpInfo, HelpText);
}

wxStaticText* kvx_GuiUtilRowAddStaticText(wxWindow* pParent, wxSizer* pSizer,
                                          const kvx_CUtilStr& Text, int Flags) {
    // A static text takes '&' as the mark of a mnemonic and hides it; descriptions mean the
    // character itself ("Width & height").
    wxString Shown = wxControl::EscapeMnemonics(kvx_GuiInterfWxStrOfEngStr(Text));
    auto* pText = new wxStaticText(pParent, wxID_ANY, Shown, wxDefaultPosition, wxDefaultSize, 0,
                                   wxStaticTextNameStr);
    kvx_GuiUtilRowAdd(pSizer, pText, Flags);
    return pText;
}

kvx_SGuiUtilRow kvx_GuiUtilRowAddHead(wxWindow* pParent, wxSizer* pSizer, kvx_CGuiInterfEnv* pEnv,
                                      const kvx_CUtilStr& HelpInfo, const kvx_CUtilStr& HelpText,
                                      const kvx_CUtilStr& Label, int Flags) {
    kvx_SGuiUtilRow Row;
    Row.m_pHelp = new kvx_CGuiUtilHelpButton(pParent, pEnv, HelpInfo, HelpText);
    // The button goes into the sizer before the label, and the caller adds the control after both,
    // so the order of these calls sets the order of the row's cells.
    kvx_GuiUtilRowAdd(pSizer, Row.m_pHelp.get(), Flags);
    wxStaticText* pLabel = kvx_GuiUtilRowAddStaticText(pParent, pSizer, Label, Flags);
    Row.m_pLabel = pLabel;
    // The label is where the eye reads the row, so its tooltip is the help as well.
    if (!HelpText.IsEmpty())
        pLabel->SetToolTip(kvx_GuiInterfWxStrOfEngStr(HelpText));
    return Row;
}

kvx_CGuiUtilRowProp::~kvx_CGuiUtilRowProp() {
    // Watchers must not reach the kind object while its members are being torn down.
    EyeNotifDisconnect();
}

// Null without an environment, so callers pass on a handler that may be null.
kvx_CUtilMsgHandler* kvx_CGuiUtilRowProp::MsgHandler() const {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    return pEnv ? pEnv->EnvGetMsgHandler() : nullptr;
}

void kvx_CGuiUtilRowProp::StartDesc(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                                    kvx_CUtilSnkChunk* pDesc) {
    // The environment must be attached first: MsgHandler() in the next line reads it from m_Env.
    m_Env.EyeAttachTo(pEnv);
    Extract.Assign(MsgHandler(), pDesc);
    m_Info = Extract.GetInfo();
}

void kvx_SGuiUtilRowHead::Read(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv) {
    kvx_GuiUtilRowReadHelp(Extract, pEnv, m_HelpInfo, m_HelpText);
    m_Label = Extract.ExtractStr("label", true, "");
}

kvx_SGuiUtilRow kvx_SGuiUtilRowHead::Add(wxWindow* pParent, wxSizer* pSizer,
                                         kvx_CGuiInterfEnv* pEnv, int Flags) const {
    return kvx_GuiUtilRowAddHead(pParent, pSizer, pEnv, m_HelpInfo, m_HelpText, m_Label, Flags);
}

void kvx_CGuiUtilRowRelay::DepSetOwn(kvx_CGuiInterfOwn* pOwn) { m_OuterOwn.EyeAttachTo(pOwn); }

// Passes the notice on with this object as the sender in place of the inner one, so the outer
// owner deals only with the part it owns. Nothing happens when no outer owner is attached.
void kvx_CGuiUtilRowRelay::OwnNotifModifDone(kvx_CGuiInterfDep*) {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModifDone(this);
}

void kvx_CGuiUtilRowRelay::NotifyOuterModif() {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModif(this);
}

void kvx_CGuiUtilRowKind::ReadHead(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                                   kvx_CUtilSnkChunk* pDesc) {
    // StartDesc must come first, as it assigns the description to Extract, from which the reads
    // below take their values.
    StartDesc(Extract, pEnv, pDesc);
    m_Head.Read(Extract, pEnv);
    m_FieldPath = Extract.ExtractStr("field_path", true, "");
}

// Returns an index from 0 to kvx_GuiUtilRowMaxElemIdx, or -1 for the plain field. A missing
// "val_idx" gives -1 silently; -3 gives -1 with a warning; the largest index itself is accepted,
// and one above it gives -1 with an error.
int kvx_CGuiUtilRowKind::ReadElemIdx(kvx_CUtilSnkExtract& Extract) {
    int ElemIdx = Extract.ExtractInt("val_idx", false, -1);
    if (ElemIdx < -1) {
        // Any negative index means the plain field; one other than the default -1 is likely a
        // slip of the description's author.
        kvx_UtilMsgReport(
            MsgHandler(), kvx_UtilMsgLevelWarning, "gui/stdprop.val_idx_negative",
            KVX_TRANSLATE("\"val_idx\" is [1]; a negative index means the plain field, which is "
                          "edited."),
            m_Info, {kvx_CUtilStrUtil::StrOfIntps(ElemIdx, 0, 0)});
        return -1;
    }
    if (ElemIdx <= kvx_GuiUtilRowMaxElemIdx)
        return ElemIdx;
    kvx_UtilMsgReport(
        MsgHandler(), kvx_UtilMsgLevelError, "gui/stdprop.val_idx_too_large",
        KVX_TRANSLATE("\"val_idx\" is [1], above the largest element index [2]; the field is "
                      "edited as a plain field."),
        m_Info,
        {kvx_CUtilStrUtil::StrOfIntps(ElemIdx, 0, 0),
         kvx_CUtilStrUtil::StrOfIntps(kvx_GuiUtilRowMaxElemIdx, 0, 0)});
    return -1;
}

void kvx_CGuiUtilRowKind::ReadReq(kvx_CUtilSnkExtract& Extract) {
    m_Required = Extract.ExtractBool("req", false, false);
}

// HelpText and Label are arguments so that a caller can show others than those read into m_Head;
// the help info still comes from m_Head.
void kvx_CGuiUtilRowKind::StartRow(wxWindow* pParent, wxSizer* pSizer,
                                   const kvx_CUtilStr& HelpText, const kvx_CUtilStr& Label,
                                   int ElemIdx, int Flags) {
    m_Row = kvx_GuiUtilRowAddHead(pParent, pSizer, m_Env.Get(), m_Head.m_HelpInfo, HelpText, Label,
                                  Flags);
    // kvx_GuiUtilRowAddHead fills in only the two windows; path and index are added here, before
    // NoteRowControl hands the row on.
    m_Row.m_FieldPath = m_FieldPath;
    m_Row.m_ElemIdx = ElemIdx;
}

void kvx_CGuiUtilRowKind::CreateHelpAndLabel(wxWindow* pParent, wxSizer* pSizer, int Flags) {
    StartRow(pParent, pSizer, m_Head.m_HelpText, m_Head.m_Label, RowElemIdx(), Flags);
}

void kvx_CGuiUtilRowKind::NoteRowControl(wxWindow* pControl) {
    // No label means no row is pending: either StartRow has not run or the row was already noted.
    if (!m_Row.m_pLabel)
        return;
    m_Row.m_pControl = pControl;
    kvx_GuiUtilNoteRow(m_Row);
    // Emptying the row makes a second call for the same row do nothing, so only the first control
    // is noted until StartRow runs again.
    m_Row = kvx_SGuiUtilRow();
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiUtilRowKind::ReadField(bool Required) const {
    return kvx_CUtilSnkAccessTree::AccessFieldVal(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath,
                                                  Required, false);
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiUtilRowKind::WriteField() const {
    return kvx_CUtilSnkAccessTree::AccessFieldVal(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath,
                                                  false, true);
}

void kvx_CGuiUtilRowKind::DeleteField() const {
    kvx_CUtilSnkAccessTree::DeleteField(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath);
}

// A default value is not stored unless the field is required: the field is deleted and null
// returned, which tells the caller there is nothing to write. Otherwise the result is that of
// WriteField, so a required field is written even at its default.
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiUtilRowKind::FieldToStore(bool IsDefault) const {
    if (IsDefault && !m_Required) {
        DeleteField();
        return nullptr;
    }
    return WriteField();
}

// Returns true only when the field can be read, its info equals Info and there is a window to
// focus; otherwise the focus stays where it is. The field is read as not required, since a missing
// one just means the place sought is not here.
bool kvx_CGuiUtilRowKind::JumpToField(const kvx_CUtilStr& Info, wxWindow* pFocus) const {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(false);
    if (!pField || pField->GetInfo() != Info || !pFocus)
        return false;
    pFocus->SetFocus();
    return true;
}
