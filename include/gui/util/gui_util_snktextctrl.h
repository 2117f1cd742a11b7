// A multi-line text control that shows a chunk in the chunk text notation and reads it back.
#pragma once

#include <vector>

#include <wx/textctrl.h>

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/snk/util_snk.h"

class kvx_CGuiInterfEnv;

// Told of every edit the user makes in a kvx_CGuiUtilSnkTextCtrl.
class KVX_EXPORT kvx_CGuiUtilSnkTextCtrlNotif : public virtual kvx_CUtilEyeBase {
public:
    ~kvx_CGuiUtilSnkTextCtrlNotif() override;
    virtual void SnkNotifModif() = 0;
};

class KVX_EXPORT kvx_CGuiUtilSnkTextCtrl : public wxTextCtrl {
public:
    kvx_CGuiUtilSnkTextCtrl(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv);
    ~kvx_CGuiUtilSnkTextCtrl() override;

    // Whom to tell of edits (watched by an eye; null: nobody). Every change of the text but
    // LoadSoft's, typed or set by a program, notifies and marks the text modified.
    void SetNotif(kvx_CGuiUtilSnkTextCtrlNotif* pNotif);
    // Shows pChunk as text (empty for null) without raising a notification, and marks the text as
    // unmodified. The caret keeps its line where it can.
    void LoadSoft(kvx_CUtilSnkChunk* pChunk);
    // Parses the text. False when it does not parse: the errors are reported through the
    // environment's message handler with "<text page>:<line>:<column>" and the caret is put at the
    // first error. True otherwise, with the parsed chunk in Result (null when the text is unmodified
    // since LoadSoft, so there is nothing to store).
    bool StoreCheck(kvx_CUtilPtr<kvx_CUtilSnkChunk>& Result);
    // Puts the caret on the line of the field below pChunk that carries Info, focuses the control
    // and shows the line; false when no field of pChunk carries it.
    bool DepJumpToInfo(kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Info);

private:
    void OnText(wxCommandEvent& Event);

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilEye<kvx_CGuiUtilSnkTextCtrlNotif> m_Notif;
    // Line of each field as last loaded, by the field's info text.
    std::vector<std::pair<kvx_CUtilStr, int>> m_InfoLines;
    bool m_Loading = false;
};
