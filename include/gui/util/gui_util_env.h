// The host's default environment: a complete kvx_CGuiInterfEnv that an editor configures (message
// handler, supplier, base directories) and may extend (for instance to share the clipboard with the
// system's).
#pragma once

#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_datastr.h"
#include "gui/interf/gui_interf_env.h"
#include "sys/sys_export.h"
#include "util/cont/util_ptrarray.h"

// The default English text of a key of the environment ("tab_prop", "tab_snk", "label_unknown_ilk",
// "dlg_res_title", "dlg_res_desc_templ", "dlg_newname_title", "dlg_newname_text", "dlg_edit_title",
// "dlg_edit_text", and the menu texts "menu_edit", "menu_cut", "menu_copy", "menu_paste",
// "menu_paste_after", "menu_delete", "menu_clip_clear", "menu_new", "menu_new_after"); null for a key
// it does not know.
KVX_EXPORT const char* kvx_GuiUtilDefaultText(const kvx_CUtilStr& Key) noexcept;
// The default text of Key in the user's language (kvx_GuiUtilDefaultText through the toolkit's
// translations); the key itself for a key it does not know.
KVX_EXPORT kvx_CUtilStr kvx_GuiUtilDefaultTextShown(const kvx_CUtilStr& Key);
// The text of a key as a row or a menu shows it: the environment's (EnvGetText with the editor's
// own table), or without an environment the translated default.
KVX_EXPORT kvx_CUtilStr kvx_GuiUtilEnvText(kvx_CGuiInterfEnv* pEnv, const char* pKey);

class KVX_EXPORT kvx_CGuiUtilEnv : public kvx_CGuiInterfEnv {
public:
    kvx_CGuiUtilEnv();
    ~kvx_CGuiUtilEnv() override;

    // Configuration. Without a message handler reports go to standard error.
    void SetMsgHandler(kvx_CUtilMsgHandler* pMsgHandler);
    void SetSuppl(const kvx_CUtilPtr<kvx_CCompSuppl>& pSuppl);
    // Base directories of resource names; made complete. Default: the current directory.
    void SetResDir(const kvx_CUtilStr& Dir);
    void SetBinDir(const kvx_CUtilStr& Dir);
    const kvx_CUtilStr& GetResDir() const noexcept { return m_ResDir; }
    const kvx_CUtilStr& GetBinDir() const noexcept { return m_BinDir; }

    kvx_CUtilMsgHandler* EnvGetMsgHandler() override;
    kvx_CCompSuppl* EnvGetSuppl() override;
    // kvx_GuiUtilDefaultTextShown, or the key itself for an unknown key.
    kvx_CUtilStr EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) override;
    // Nothing.
    void EnvNoteHelp(kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) override;
    // An in-memory clipboard of strings.
    void EnvClipClear() override;
    void EnvClipAdd(kvx_CGuiInterfDataStr* pData) override;
    void EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) override;
    // Dir joined with Name, normalised; "" gives Dir. Names come from documents and must stay in
    // their base: an absolute Name, or one whose ".." components lead out of Dir, gives Dir itself
    // and is reported ("gui/util/env.name_outside_base", naming the name and the directory) to the
    // environment's handler. A ".." that stays inside ("tex/../a.png") is harmless and allowed.
    kvx_CUtilStr EnvBinPathOfName(const kvx_CUtilStr& Name) override;
    kvx_CUtilStr EnvResPathOfName(const kvx_CUtilStr& Name) override;
    // The path relative to the directory, with '/' separators; "" and a report
    // ("gui/util/env.path_outside_base", naming the path and the directory) for a path outside it,
    // so that a name never climbs out of its base with "..". The directory itself names no file:
    // "" and "gui/util/env.path_is_base". Reports go to pMsgHandler, or to the environment's handler
    // when it is null. Containment is judged on the normalised text of the paths; a symbolic link
    // below the base is taken as lying below it.
    kvx_CUtilStr EnvBinNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                  const kvx_CUtilStr& Path) override;
    kvx_CUtilStr EnvResNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                  const kvx_CUtilStr& Path) override;

protected:
    kvx_CUtilPtrArray<kvx_CGuiInterfDataStr>& Clip() noexcept { return m_Clip; }

private:
    kvx_CUtilStr PathOfName(const kvx_CUtilStr& Dir, const kvx_CUtilStr& Name);
    kvx_CUtilStr NameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                            const kvx_CUtilStr& Dir, const kvx_CUtilStr& Path);

    kvx_CUtilMsgHandler* m_pMsgHandler = nullptr;
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
    kvx_CUtilStr m_ResDir;
    kvx_CUtilStr m_BinDir;
    kvx_CUtilPtrArray<kvx_CGuiInterfDataStr> m_Clip;
};
