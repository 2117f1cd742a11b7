#include "gui_stdprop_pattern.h"

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_env.h"
#include "util/str/util_strlit.h"
#include "util/str/util_strutil.h"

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
    kvx_UtilMsgReport(
        pMsgHandler, kvx_UtilMsgLevelError, "gui/stdprop.list_too_long",
        KVX_TRANSLATE("\"[1]\" has [2] entries, more than the [3] a row can show; the first [3] "
                      "are used."),
        Info,
        {pName, kvx_CUtilStrUtil::StrOfIntps(Cnt, 0, 0), kvx_CUtilStrUtil::StrOfIntps(Max, 0, 0)});
    return Max;
}

int kvx_GuiStdPropCheckListCnt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const char* pName, int Cnt, int Max) {
    if (Cnt == 0)
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelWarning, "gui/stdprop.list_empty",
                          KVX_TRANSLATE("\"[1]\" is empty: the row offers nothing to edit."), Info,
                          {pName});
    return kvx_GuiStdPropCapListCnt(pMsgHandler, Info, pName, Cnt, Max);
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
