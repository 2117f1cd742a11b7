#include "gui_stdprop_res.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_env.h"
#include "util/fs/util_filesystem.h"

namespace {

// Dir, or its nearest existing ancestor; the top when none exists.
kvx_CUtilStr kvx_GuiStdPropExistingDir(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilStr Dir) {
    while (!kvx_CUtilFilesystem::IsDirExisting(pMsgHandler, kvx_CUtilStr(), Dir)) {
        kvx_CUtilStr Parent = kvx_CUtilFilesystem::GetParentDir(Dir);
        if (Parent == Dir)
            break;
        Dir = Parent;
    }
    return Dir;
}

}  // namespace

class kvx_CGuiStdPropResWnd : public kvx_CGuiUtilRowValWnd<wxWindow, kvx_CUtilStr> {
public:
    kvx_CGuiStdPropResWnd(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Info,
                          bool BinDir, const kvx_CUtilStr& FilePrefix,
                          const kvx_CUtilStr& Wildcard);

    // A jump puts the keyboard in the name.
    wxWindow* GetFocusWindow() override { return m_pText; }

private:
    // Sets the text to Val in literal notation; its text event takes the value over, unless a
    // refresh (SetVal) holds the owner silent.
    void ShowVal(const kvx_CUtilStr& Val) override {
        m_pText->SetValue(kvx_GuiStdPropLiteralOf(Val));
    }

    // Only a change of the value the text stands for is an edit.
    void OnText(wxCommandEvent&);
    void OnButton(wxCommandEvent&) { ChooseFile(); }

    void ChooseFile();
    // The full path of the shown name without the file prefix (of the empty name when the value
    // lacks the prefix).
    kvx_CUtilStr StartPath(kvx_CGuiInterfEnv* pEnv) const;
    // The path the user chose in the file dialog, "" when cancelled.
    kvx_CUtilStr AskPath(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& StartPath);
    // The resource name of a chosen path; "" (reported by the environment) when it has none.
    kvx_CUtilStr NameOfPath(kvx_CGuiInterfEnv* pEnv, const kvx_CUtilStr& Path) const;

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilStr m_Info;
    bool m_BinDir;
    kvx_CUtilStr m_FilePrefix;
    kvx_CUtilStr m_Wildcard;
    wxTextCtrl* m_pText = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropResWnd, wxWindow)
    EVT_TEXT(wxID_ANY, kvx_CGuiStdPropResWnd::OnText)
    EVT_BUTTON(wxID_ANY, kvx_CGuiStdPropResWnd::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

kvx_CGuiStdPropResWnd::kvx_CGuiStdPropResWnd(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv,
                                             const kvx_CUtilStr& Info, bool BinDir,
                                             const kvx_CUtilStr& FilePrefix,
                                             const kvx_CUtilStr& Wildcard)
    : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY, wxPoint(0, 0), wxSize(1000, 50), 0, wxPanelNameStr),
      m_Info(Info),
      m_BinDir(BinDir),
      m_FilePrefix(FilePrefix),
      m_Wildcard(Wildcard) {
    m_Env.EyeAttachTo(pEnv);
    auto* pSizer = new wxFlexGridSizer(1, 2, 0, 0);
    // The button only opens the dialog; the name needs the room.
    auto* pButton = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, 0);
    kvx_GuiStdPropScaleWidth(pButton, 1, 2);
    pSizer->Add(pButton, 0, wxALIGN_CENTER_VERTICAL, 0);
    m_pText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, wxTextCtrlNameStr);
    kvx_GuiStdPropScaleWidth(m_pText, 3, 1);
    pSizer->Add(m_pText, 0, wxALIGN_CENTER_VERTICAL, 0);
    kvx_GuiStdPropFinishPanel(this, pSizer);
}

void kvx_CGuiStdPropResWnd::OnText(wxCommandEvent&) {
    TakeEdit(kvx_GuiStdPropParseLiteral(m_pText->GetValue()));
}

void kvx_CGuiStdPropResWnd::ChooseFile() {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    if (!pEnv)
        return;
    kvx_CUtilStr Path = AskPath(pEnv, StartPath(pEnv));
    if (Path.IsEmpty())
        return;
    kvx_CUtilStr ResName = NameOfPath(pEnv, kvx_CUtilFilesystem::GetCompletePath(Path));
    if (ResName.IsEmpty())
        return;
    // Shown in literal notation and without the guard: the text event reads back exactly this
    // name (a plain text would lose what the notation escapes, a backslash say) and tells the
    // owner once.
    ShowVal(m_FilePrefix + ResName);
}

kvx_CUtilStr kvx_CGuiStdPropResWnd::StartPath(kvx_CGuiInterfEnv* pEnv) const {
    // A value without the file prefix names no file: the dialog starts at the base.
    kvx_CUtilStr ResName;
    kvx_GuiStdPropStripPrefix(m_Val, m_FilePrefix, ResName);
    return m_BinDir ? pEnv->EnvBinPathOfName(ResName) : pEnv->EnvResPathOfName(ResName);
}

kvx_CUtilStr kvx_CGuiStdPropResWnd::AskPath(kvx_CGuiInterfEnv* pEnv,
                                            const kvx_CUtilStr& StartPath) {
    // A name whose directory is gone still opens the dialog as near to it as can be.
    kvx_CUtilStr Dir =
        kvx_GuiStdPropExistingDir(pEnv->EnvGetMsgHandler(), kvx_CUtilFilesystem::GetDir(StartPath));
    wxFileDialog Dlg(this, kvx_GuiInterfWxStrOfEngStr(kvx_GuiUtilEnvText(pEnv, "dlg_res_title")),
                     kvx_GuiInterfWxStrOfEngStr(Dir),
                     kvx_GuiInterfWxStrOfEngStr(kvx_CUtilFilesystem::GetName(StartPath)),
                     kvx_GuiInterfWxStrOfEngStr(m_Wildcard), wxFD_OPEN, wxDefaultPosition);
    if (Dlg.ShowModal() != wxID_OK)
        return kvx_CUtilStr();
    return kvx_GuiInterfEngStrOfWxStr(Dlg.GetPath());
}

kvx_CUtilStr kvx_CGuiStdPropResWnd::NameOfPath(kvx_CGuiInterfEnv* pEnv,
                                               const kvx_CUtilStr& Path) const {
    kvx_CUtilMsgHandler* pMsgHandler = pEnv->EnvGetMsgHandler();
    return m_BinDir ? pEnv->EnvBinNameOfPath(pMsgHandler, m_Info, Path)
                    : pEnv->EnvResNameOfPath(pMsgHandler, m_Info, Path);
}

void kvx_CGuiStdPropRes::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    m_BinDir = Extract.ExtractBool("bindir", true, false);
    ReadReq(Extract);
    ReadDefaultAndPrefix(Extract);
    m_FilePrefix = Extract.ExtractStr("file_prefix", false, "");
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Types;
    Extract.ExtractChunkArray(Types, "type_array", false);
    const int TypeCnt =
        kvx_GuiStdPropCapListCnt(MsgHandler(), m_Info, "type_array", Types.GetCnt());
    Types.Remove(TypeCnt, Types.GetCnt() - TypeCnt);
    Extract.CheckForUnknown();
    m_Wildcard = BuildWildcard(Extract, Types);
}

kvx_CUtilStr kvx_CGuiStdPropRes::BuildWildcard(kvx_CUtilSnkExtract& Extract,
                                               const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Types) {
    kvx_CUtilStr DescTempl = kvx_GuiUtilEnvText(m_Env.Get(), "dlg_res_desc_templ");
    kvx_CUtilStrBuf Wildcard;
    for (int Idx = 0; Idx < Types.GetCnt(); ++Idx) {
        Extract.Assign(MsgHandler(), Types.GetAt(Idx));
        kvx_CUtilStr Desc = Extract.ExtractStr("desc", false, "");
        kvx_CUtilStr Pat = Extract.ExtractStr("pat", false, "");
        Extract.CheckForUnknown();
        kvx_CUtilStrBuf Entry(DescTempl);
        Entry.Replace("[desc]", Desc);
        Entry.Replace("[pat]", Pat);
        if (!IsFilterPair(Entry, Pat, Extract.GetInfo()))
            continue;
        if (!Wildcard.IsEmpty())
            Wildcard.AppendChar('|');
        Wildcard.Append(Entry);
        Wildcard.AppendChar('|');
        Wildcard.Append(Pat);
    }
    return Wildcard.IsEmpty() ? kvx_CUtilStr("*.*|*.*") : Wildcard.GetStr();
}

bool kvx_CGuiStdPropRes::IsFilterPair(const kvx_CUtilStr& Entry, const kvx_CUtilStr& Pat,
                                      const kvx_CUtilStr& TypeInfo) const {
    // The filter alternates entries and patterns between '|', so a '|' of their own would shift
    // every later pair, and the toolkit fails on an empty pattern.
    if (!Pat.IsEmpty() && Entry.Find('|') < 0 && Pat.Find('|') < 0)
        return true;
    kvx_UtilMsgReport(
        MsgHandler(), kvx_UtilMsgLevelError, "gui/stdprop.res_type_bad",
        KVX_TRANSLATE("The file type \"[1]\" with the pattern \"[2]\" has no pattern or holds a "
                      "'|', which the file dialog's filter cannot show; the type is left out."),
        TypeInfo, {Entry, Pat});
    return false;
}

kvx_CGuiStdPropRes::TCtl* kvx_CGuiStdPropRes::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropResWnd(pParent, m_Env.Get(), m_Info, m_BinDir, m_FilePrefix,
                                     m_Wildcard);
}
