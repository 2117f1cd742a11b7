#include "gui/util/gui_util_env.h"

#include <cstring>

#include <wx/translation.h>

#include "gui/interf/gui_interf_str.h"
#include "util/fs/util_filesystem.h"

namespace {

struct SDefaultText {
    const char* m_pKey;
    const char* m_pText;
};

constexpr SDefaultText kDefaultTexts[] = {
    {"tab_prop", wxTRANSLATE("Properties")},
    {"tab_snk", wxTRANSLATE("Text")},
    {"label_unknown_ilk", wxTRANSLATE("This chunk is of no known kind; edit it on the text page.")},
    {"dlg_res_title", wxTRANSLATE("Choose a resource file")},
    {"dlg_res_desc_templ", wxTRANSLATE("[desc] ([pat])")},
    {"dlg_newname_title", wxTRANSLATE("New entry")},
    {"dlg_newname_text", wxTRANSLATE("Text of the new entry:")},
    {"dlg_edit_title", wxTRANSLATE("Edit entry")},
    {"dlg_edit_text", wxTRANSLATE("Text of the entry:")},
    {"menu_edit", wxTRANSLATE("Edit")},
    {"menu_cut", wxTRANSLATE("Cut")},
    {"menu_copy", wxTRANSLATE("Copy")},
    {"menu_paste", wxTRANSLATE("Paste")},
    {"menu_paste_after", wxTRANSLATE("Paste after")},
    {"menu_delete", wxTRANSLATE("Delete")},
    {"menu_clip_clear", wxTRANSLATE("Clear clipboard")},
    {"menu_new", wxTRANSLATE("New")},
    {"menu_new_after", wxTRANSLATE("New after")},
};

// Where reports go when the editor set no handler: a default environment must never lose one.
kvx_CUtilMsgHandler& StdErrHandler() {
    static kvx_CUtilMsgHandlerPrint s_Handler(stderr);
    return s_Handler;
}

// A base directory as given, complete; the current directory for an empty one.
kvx_CUtilStr CompleteDir(const kvx_CUtilStr& Dir) {
    return kvx_CUtilFilesystem::GetCompletePath(Dir.IsEmpty() ? kvx_CUtilStr(".") : Dir);
}

}  // namespace

const char* kvx_GuiUtilDefaultText(const kvx_CUtilStr& Key) noexcept {
    for (const SDefaultText& Text : kDefaultTexts)
        if (Key == Text.m_pKey)
            return Text.m_pText;
    return nullptr;
}

kvx_CGuiUtilEnv::kvx_CGuiUtilEnv() : m_ResDir(CompleteDir({})), m_BinDir(m_ResDir) {}

kvx_CGuiUtilEnv::~kvx_CGuiUtilEnv() {
    // Properties watch the environment through eyes: they must find it gone before its members go.
    EyeNotifDisconnect();
}

void kvx_CGuiUtilEnv::SetMsgHandler(kvx_CUtilMsgHandler* pMsgHandler) { m_pMsgHandler = pMsgHandler; }

void kvx_CGuiUtilEnv::SetSuppl(const kvx_CUtilPtr<kvx_CCompSuppl>& pSuppl) { m_pSuppl = pSuppl; }

void kvx_CGuiUtilEnv::SetResDir(const kvx_CUtilStr& Dir) { m_ResDir = CompleteDir(Dir); }

void kvx_CGuiUtilEnv::SetBinDir(const kvx_CUtilStr& Dir) { m_BinDir = CompleteDir(Dir); }

kvx_CUtilStr kvx_GuiUtilDefaultTextShown(const kvx_CUtilStr& Key) {
    const char* pText = kvx_GuiUtilDefaultText(Key);
    return pText ? kvx_GuiInterfEngStrOfWxStr(wxGetTranslation(wxString::FromUTF8(pText))) : Key;
}

kvx_CUtilStr kvx_GuiUtilEnvText(kvx_CGuiInterfEnv* pEnv, const char* pKey) {
    return pEnv ? pEnv->EnvGetText(kvx_CUtilStr(), pKey) : kvx_GuiUtilDefaultTextShown(pKey);
}

kvx_CUtilMsgHandler* kvx_CGuiUtilEnv::EnvGetMsgHandler() {
    return m_pMsgHandler ? m_pMsgHandler : &StdErrHandler();
}

kvx_CCompSuppl* kvx_CGuiUtilEnv::EnvGetSuppl() { return m_pSuppl.Get(); }

kvx_CUtilStr kvx_CGuiUtilEnv::EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) {
    // The default environment has only the editor's own table; a key of another table, like an
    // unknown key, shows as itself, which at least tells a translator what is missing.
    return First.IsEmpty() ? kvx_GuiUtilDefaultTextShown(Key) : Key;
}

void kvx_CGuiUtilEnv::EnvNoteHelp(kvx_CUtilStr&, kvx_CUtilStr&) {}

void kvx_CGuiUtilEnv::EnvClipClear() { m_Clip.Clear(); }

void kvx_CGuiUtilEnv::EnvClipAdd(kvx_CGuiInterfDataStr* pData) {
    if (pData)
        m_Clip.InsertBack(kvx_CUtilPtr<kvx_CGuiInterfDataStr>(pData));
}

void kvx_CGuiUtilEnv::EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) {
    Array.SetCnt(0);
    for (int Idx = 0; Idx < m_Clip.GetCnt(); ++Idx)
        Array.InsertBack(m_Clip.GetAt(Idx)->GetStr());
}

kvx_CUtilStr kvx_CGuiUtilEnv::EnvBinPathOfName(const kvx_CUtilStr& Name) {
    return PathOfName(m_BinDir, Name);
}

kvx_CUtilStr kvx_CGuiUtilEnv::EnvResPathOfName(const kvx_CUtilStr& Name) {
    return PathOfName(m_ResDir, Name);
}

kvx_CUtilStr kvx_CGuiUtilEnv::EnvBinNameOfPath(kvx_CUtilMsgHandler* pMsgHandler,
                                               const kvx_CUtilStr& Info, const kvx_CUtilStr& Path) {
    return NameOfPath(pMsgHandler, Info, m_BinDir, Path);
}

kvx_CUtilStr kvx_CGuiUtilEnv::EnvResNameOfPath(kvx_CUtilMsgHandler* pMsgHandler,
                                               const kvx_CUtilStr& Info, const kvx_CUtilStr& Path) {
    return NameOfPath(pMsgHandler, Info, m_ResDir, Path);
}

kvx_CUtilStr kvx_CGuiUtilEnv::PathOfName(const kvx_CUtilStr& Dir, const kvx_CUtilStr& Name) {
    // A name comes from a document, so it must not reach beyond its base: an absolute name, or one
    // whose ".." components climb out, would let a document point the editor anywhere. Such a name
    // gives the base directory itself, the same start a file dialog gets for an empty name.
    bool IsAbsolute = !Name.IsEmpty() && Name[0] == '/';
    kvx_CUtilStr Path = kvx_CUtilFilesystem::GetCompletePath(kvx_CUtilFilesystem::Join(Dir, Name));
    kvx_CUtilStr Relative;
    if (!IsAbsolute && kvx_CUtilFilesystem::GetRelativePath(Dir, Path, Relative))
        return Path;
    kvx_UtilMsgReport(
        EnvGetMsgHandler(), kvx_UtilMsgLevelWarning, "gui/util/env.name_outside_base",
        KVX_TRANSLATE("The resource name \"[1]\" is absolute or leads out of its base directory "
                      "\"[2]\"; the base directory is used instead."),
        kvx_CUtilStr(), {Name, Dir});
    return Dir;
}

kvx_CUtilStr kvx_CGuiUtilEnv::NameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                         const kvx_CUtilStr& Dir, const kvx_CUtilStr& Path) {
    if (!pMsgHandler)
        pMsgHandler = EnvGetMsgHandler();
    kvx_CUtilStr Relative;
    if (!kvx_CUtilFilesystem::GetRelativePath(Dir, Path, Relative)) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelError, "gui/util/env.path_outside_base",
            KVX_TRANSLATE("The file \"[1]\" lies outside the base directory \"[2]\", so it has no "
                          "resource name; none is given."),
            Info, {Path, Dir});
        return {};
    }
    if (Relative.IsEmpty()) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelError, "gui/util/env.path_is_base",
            KVX_TRANSLATE("\"[1]\" is the base directory itself, not a file in it, so it has no "
                          "resource name; none is given."),
            Info, {Path});
    }
    return Relative;
}
