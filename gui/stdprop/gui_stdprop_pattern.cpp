#include "gui_stdprop_pattern.h"

#include <wx/stattext.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_env.h"
#include "gui/util/gui_util_helpbutton.h"
#include "util/snk/util_snk_access.h"
#include "util/str/util_strlit.h"
#include "util/str/util_strutil.h"

void kvx_GuiStdPropAddToRow(wxSizer* pSizer, wxWindow* pWindow, int Flags) {
    pSizer->Add(pWindow, 0, Flags, kvx_GuiStdPropRowBorder);
}

void kvx_GuiStdPropDoubleWidth(wxWindow* pWindow) { kvx_GuiStdPropScaleWidth(pWindow, 2, 1); }

void kvx_GuiStdPropScaleWidth(wxWindow* pWindow, int Num, int Den) {
    // The best size, not the present one: a list's entries are appended after the window was
    // made at the size of an empty list.
    wxSize Size = pWindow->GetBestSize();
    Size.SetWidth(Size.GetWidth() * Num / Den);
    // A sizer lays a window out at its minimum size, falling back to the best size; a size set
    // by SetSize alone would not outlast the form's first layout.
    pWindow->SetMinSize(Size);
    pWindow->SetSize(Size);
}

void kvx_GuiStdPropFinishPanel(wxWindow* pPanel, wxSizer* pSizer) {
    // The panel's native widget would otherwise be a tab stop between the parts, which Tab then
    // never reaches. Only the native focus is switched off: the toolkit's navigation must still
    // reach the children.
    pPanel->SetCanFocus(false);
    pPanel->SetSizer(pSizer, true);
    pPanel->Layout();
    // A size set by SetSize alone would not outlast the form's first layout, which asks for the
    // least size: the one the panel was made with.
    pPanel->SetInitialSize(pSizer->GetMinSize());
}

wxString kvx_GuiStdPropLiteralOf(const kvx_CUtilStr& Val) {
    return kvx_GuiInterfWxStrOfEngStr(kvx_CUtilStrLit::ExpandStr(Val, true, 0, 0));
}

kvx_CUtilStr kvx_GuiStdPropParseLiteral(const wxString& Text) {
    return kvx_CUtilStrLit::Parse(kvx_GuiInterfEngStrOfWxStr(Text));
}

bool kvx_GuiStdPropStripPrefix(const kvx_CUtilStr& Val, const kvx_CUtilStr& Prefix,
                               kvx_CUtilStr& Shown) {
    if (!Val.IsEqualAt(0, Prefix))
        return false;
    Shown = Val.GetTail(Prefix.GetLen());
    return true;
}

int kvx_GuiStdPropCapListCnt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                             const char* pName, int Cnt, int Max) {
    if (Cnt <= Max)
        return Cnt;
    kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "gui/stdprop.list_too_long",
                      "\"[1]\" has [2] entries, more than the [3] a row can show; the first [3] "
                      "are used.",
                      Info,
                      {pName, kvx_CUtilStrUtil::StrOfIntps(Cnt, 0, 0),
                       kvx_CUtilStrUtil::StrOfIntps(Max, 0, 0)});
    return Max;
}

int kvx_GuiStdPropCheckListCnt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const char* pName, int Cnt, int Max) {
    if (Cnt == 0)
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelWarning, "gui/stdprop.list_empty",
                          "\"[1]\" is empty: the row offers nothing to edit.", Info, {pName});
    return kvx_GuiStdPropCapListCnt(pMsgHandler, Info, pName, Cnt, Max);
}

void kvx_GuiStdPropReadHelp(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                            kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) {
    Extract.ExtractStr(HelpInfo, HelpText, "help", true, "");
    if (pEnv)
        pEnv->EnvNoteHelp(HelpInfo, HelpText);
}

wxStaticText* kvx_GuiStdPropAddStaticText(wxWindow* pParent, wxSizer* pSizer,
                                          const kvx_CUtilStr& Text, int Flags) {
    // A static text takes '&' as the mark of a mnemonic and hides it; descriptions mean the
    // character itself ("Width & height").
    wxString Shown = wxControl::EscapeMnemonics(kvx_GuiInterfWxStrOfEngStr(Text));
    auto* pText = new wxStaticText(pParent, wxID_ANY, Shown, wxDefaultPosition, wxDefaultSize, 0,
                                   wxStaticTextNameStr);
    kvx_GuiStdPropAddToRow(pSizer, pText, Flags);
    return pText;
}

kvx_SGuiUtilRow kvx_GuiStdPropAddHelpAndLabel(wxWindow* pParent, wxSizer* pSizer,
                                              kvx_CGuiInterfEnv* pEnv,
                                              const kvx_CUtilStr& HelpInfo,
                                              const kvx_CUtilStr& HelpText,
                                              const kvx_CUtilStr& Label, int Flags) {
    kvx_SGuiUtilRow Row;
    Row.m_pHelp = new kvx_CGuiUtilHelpButton(pParent, pEnv, HelpInfo, HelpText);
    kvx_GuiStdPropAddToRow(pSizer, Row.m_pHelp.get(), Flags);
    wxStaticText* pLabel = kvx_GuiStdPropAddStaticText(pParent, pSizer, Label, Flags);
    Row.m_pLabel = pLabel;
    // The label is where the eye reads the row, so its tooltip is the help as well.
    if (!HelpText.IsEmpty())
        pLabel->SetToolTip(kvx_GuiInterfWxStrOfEngStr(HelpText));
    return Row;
}

kvx_CGuiStdPropBase::~kvx_CGuiStdPropBase() {
    // Watchers must not reach the kind object while its members are being torn down.
    EyeNotifDisconnect();
}

void kvx_CGuiStdPropBase::DepSetOwn(kvx_CGuiInterfOwn* pOwn) { m_OuterOwn.EyeAttachTo(pOwn); }

void kvx_CGuiStdPropBase::OwnNotifModifDone(kvx_CGuiInterfDep*) {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModifDone(this);
}

kvx_CUtilMsgHandler* kvx_CGuiStdPropBase::MsgHandler() const {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    return pEnv ? pEnv->EnvGetMsgHandler() : nullptr;
}

void kvx_CGuiStdPropBase::StartDesc(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                                    kvx_CUtilSnkChunk* pDesc) {
    m_Env.EyeAttachTo(pEnv);
    Extract.Assign(MsgHandler(), pDesc);
    m_Info = Extract.GetInfo();
}

void kvx_CGuiStdPropBase::ReadHelp(kvx_CUtilSnkExtract& Extract) {
    kvx_GuiStdPropReadHelp(Extract, m_Env.Get(), m_HelpInfo, m_HelpText);
}

void kvx_CGuiStdPropBase::ReadHead(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                                   kvx_CUtilSnkChunk* pDesc) {
    StartDesc(Extract, pEnv, pDesc);
    ReadHelp(Extract);
    m_Label = Extract.ExtractStr("label", true, "");
    m_FieldPath = Extract.ExtractStr("field_path", true, "");
}

int kvx_CGuiStdPropBase::ReadElemIdx(kvx_CUtilSnkExtract& Extract) {
    int ElemIdx = Extract.ExtractInt("val_idx", false, -1);
    if (ElemIdx < -1) {
        // Any negative index means the plain field; one other than the default -1 is likely a
        // slip of the description's author.
        kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelWarning, "gui/stdprop.val_idx_negative",
                          "\"val_idx\" is [1]; a negative index means the plain field, which is "
                          "edited.",
                          m_Info, {kvx_CUtilStrUtil::StrOfIntps(ElemIdx, 0, 0)});
        return -1;
    }
    if (ElemIdx <= kvx_GuiStdPropMaxElemIdx)
        return ElemIdx;
    kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "gui/stdprop.val_idx_too_large",
                      "\"val_idx\" is [1], above the largest element index [2]; the field is "
                      "edited as a plain field.",
                      m_Info,
                      {kvx_CUtilStrUtil::StrOfIntps(ElemIdx, 0, 0),
                       kvx_CUtilStrUtil::StrOfIntps(kvx_GuiStdPropMaxElemIdx, 0, 0)});
    return -1;
}

void kvx_CGuiStdPropBase::CreateHelpAndLabel(wxWindow* pParent, wxSizer* pSizer, int Flags) {
    m_Row = kvx_GuiStdPropAddHelpAndLabel(pParent, pSizer, m_Env.Get(), m_HelpInfo, m_HelpText,
                                          m_Label, Flags);
    m_Row.m_FieldPath = m_FieldPath;
    m_Row.m_ElemIdx = RowElemIdx();
}

void kvx_CGuiStdPropBase::NoteRowControl(wxWindow* pControl) {
    if (!m_Row.m_pLabel)
        return;
    m_Row.m_pControl = pControl;
    kvx_GuiUtilNoteRow(m_Row);
    m_Row = kvx_SGuiUtilRow();
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiStdPropBase::ReadField(bool Required) const {
    return kvx_CUtilSnkAccessTree::AccessFieldVal(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath,
                                                  Required, false);
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CGuiStdPropBase::WriteField() const {
    return kvx_CUtilSnkAccessTree::AccessFieldVal(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath,
                                                  false, true);
}

void kvx_CGuiStdPropBase::DeleteField() const {
    kvx_CUtilSnkAccessTree::DeleteField(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath);
}

void kvx_CGuiStdPropBase::NotifyOuterModif() {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModif(this);
}

bool kvx_CGuiStdPropBase::JumpToField(const kvx_CUtilStr& Info, wxWindow* pFocus) const {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(false);
    if (!pField || pField->GetInfo() != Info || !pFocus)
        return false;
    pFocus->SetFocus();
    return true;
}

kvx_CUtilStr kvx_GuiStdPropEnvText(kvx_CGuiInterfEnv* pEnv, const char* pKey) {
    if (pEnv)
        return pEnv->EnvGetText(kvx_CUtilStr(), pKey);
    const char* pDefault = kvx_GuiUtilDefaultText(pKey);
    return pDefault ? pDefault : pKey;
}

void kvx_CGuiStdPropPrefixedStr::ReadDefaultAndPrefix(kvx_CUtilSnkExtract& Extract) {
    m_Default = Extract.ExtractStr("default", false, "");
    m_Prefix = Extract.ExtractStr("val_prefix", false, "");
}

kvx_CUtilStr kvx_CGuiStdPropPrefixedStr::ReadShownStr() const {
    bool Found = false;
    // The default stands for the shown text, so it is applied after the prefix test; as the
    // getter's fallback it would lose its first characters to the prefix.
    kvx_CUtilStr Val = ReadDocVal("", &Found);
    kvx_CUtilStr Shown;
    if (Found && kvx_GuiStdPropStripPrefix(Val, m_Prefix, Shown))
        return Shown;
    return m_Default;
}

void kvx_CGuiStdPropPrefixedStr::WriteShownStr(const kvx_CUtilStr& Shown) {
    // The default is what the user sees, so it is compared without the prefix.
    WriteDocVal(m_Prefix + Shown, Shown == m_Default);
}
