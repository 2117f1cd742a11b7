// "prop_date": a calendar date, stored as a string "YYYY-MM-DD", edited with a date picker.
//
// Description fields: "help", "label", "field_path" (as every row), "default" (a date, by default
// "2000-01-01"; a document without the field shows it, and an edit back to it deletes the field)
// and "req" (keep the field even at the default).
#pragma once

#include <wx/datetime.h>

#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "util/base/util_eye.h"

class kvx_CGuiInterfEnv;
class kvx_CExampleDateWnd;

// The text of a date as the document stores it, and back; an invalid wxDateTime for a text that
// is no date of the form "YYYY-MM-DD".
kvx_CUtilStr kvx_ExampleDateText(const wxDateTime& Date);
wxDateTime kvx_ExampleDateOfText(const kvx_CUtilStr& Text);

// The kind object: the property, a dependant of its outer owner, and the owner of its control.
class kvx_CExampleDate : public kvx_CGuiInterfProp, public kvx_CGuiInterfOwn {
public:
    ~kvx_CExampleDate() override;

    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    // The control's date changed: written at once (deleted when it is the default and "req" is
    // not set), then passed on to the outer owner.
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;
    void OwnNotifModifDone(kvx_CGuiInterfDep* pDep) override;

private:
    kvx_CUtilMsgHandler* MsgHandler() const;
    // The date of the document, or the default where it holds none or no valid date (reported).
    wxDateTime ReadDate() const;

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilEye<kvx_CGuiInterfOwn> m_OuterOwn;
    kvx_CUtilEye<kvx_CExampleDateWnd> m_Wnd;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
    kvx_CUtilStr m_Info;
    kvx_CUtilStr m_HelpInfo;
    kvx_CUtilStr m_HelpText;
    kvx_CUtilStr m_Label;
    kvx_CUtilStr m_FieldPath;
    wxDateTime m_Default;
    bool m_Required = false;
};
