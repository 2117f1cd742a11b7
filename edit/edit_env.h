// The environment the editor gives every property: the host's default environment, with the
// clipboard shared with the system's as text. Clearing the clipboard clears the editor's list only;
// the system's is left alone, so that another program's text is not lost.
#pragma once

#include <wx/string.h>

#include "gui/util/gui_util_env.h"

class kvx_CEditEnv : public kvx_CGuiUtilEnv {
public:
    // Whether the clipboard is shared with the system's (on by default; tests switch it off so
    // that they neither read nor overwrite the user's clipboard).
    void SetShareSystemClip(bool Share) noexcept { m_ShareSystemClip = Share; }
    bool IsShareSystemClip() const noexcept { return m_ShareSystemClip; }

    // Plain text for the editor's own commands (chunks copied from the tree, a row's value): on the
    // system clipboard when it is shared, else kept here.
    void PutText(const wxString& Text);
    wxString GetText();

    // Appends to the editor's clipboard and puts all its strings on the system clipboard, one per
    // line.
    void EnvClipAdd(kvx_CGuiInterfDataStr* pData) override;
    // The editor's strings, unless the system clipboard holds text that another program (or
    // another editor) put there since: then its lines, which also replace the editor's strings.
    void EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) override;

private:
    void PutOnSystemClip();
    // The system's text, or false when there is none or it cannot be read.
    static bool GetSystemText(wxString& Text);

    bool m_ShareSystemClip = true;
    // What the editor last put on the system clipboard.
    wxString m_PutText;
    // PutText's text while the system clipboard is not shared.
    wxString m_OwnText;
};
