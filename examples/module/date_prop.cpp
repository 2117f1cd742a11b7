#include "date_prop.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_helpbutton.h"
#include "gui/util/gui_util_suspendown.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_extract.h"

namespace {

constexpr const char* kDateFormat = "%Y-%m-%d";
constexpr int kRowFlags = wxALL | wxALIGN_CENTER_VERTICAL;
constexpr int kRowBorder = 2;

}  // namespace

kvx_CUtilStr kvx_ExampleDateText(const wxDateTime& Date) {
    return kvx_GuiInterfEngStrOfWxStr(Date.Format(kDateFormat));
}

wxDateTime kvx_ExampleDateOfText(const kvx_CUtilStr& Text) {
    wxDateTime Date;
    wxString::const_iterator End;
    wxString Wx = kvx_GuiInterfWxStrOfEngStr(Text);
    if (!Date.ParseFormat(Wx, kDateFormat, &End) || End != Wx.end())
        return wxDateTime();
    return Date;
}

// The control: a date picker that tells its owner of each date the user picks. It watches its
// owner through an eye, since the kind object may go first; a date set by the kind object (SetVal)
// tells nobody.
class kvx_CExampleDateWnd : public wxDatePickerCtrl, public kvx_CGuiInterfDep {
public:
    explicit kvx_CExampleDateWnd(wxWindow* pParent) : wxDatePickerCtrl(pParent, wxID_ANY) {
        Bind(wxEVT_DATE_CHANGED, &kvx_CExampleDateWnd::OnDateChanged, this);
    }
    ~kvx_CExampleDateWnd() override { EyeNotifDisconnect(); }

    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override { m_Own.EyeAttachTo(pOwn); }
    void SetVal(const wxDateTime& Date) {
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        SetValue(Date);
    }

private:
    void OnDateChanged(wxDateEvent&) {
        if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
            pOwn->OwnNotifModif(this);
        if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
            pOwn->OwnNotifModifDone(this);
    }

    kvx_CUtilEye<kvx_CGuiInterfOwn> m_Own;
};

kvx_CExampleDate::~kvx_CExampleDate() {
    // Watchers must not reach the kind object while its members are being torn down.
    EyeNotifDisconnect();
}

void kvx_CExampleDate::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    m_Env.EyeAttachTo(pEnv);
    kvx_CUtilSnkExtract Extract;
    Extract.Assign(MsgHandler(), pDesc);
    m_Info = Extract.GetInfo();
    Extract.ExtractStr(m_HelpInfo, m_HelpText, "help", false, "");
    if (pEnv)
        pEnv->EnvNoteHelp(m_HelpInfo, m_HelpText);
    m_Label = Extract.ExtractStr("label", true, "");
    m_FieldPath = Extract.ExtractStr("field_path", true, "");
    m_Required = Extract.ExtractBool("req", false, false);
    kvx_CUtilStr Default = Extract.ExtractStr("default", false, "2000-01-01");
    m_Default = kvx_ExampleDateOfText(Default);
    if (!m_Default.IsValid()) {
        kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "example/date.bad_default",
                          "\"default\" is \"[1]\", which is no date of the form YYYY-MM-DD; "
                          "2000-01-01 is used.",
                          m_Info, {Default});
        m_Default = kvx_ExampleDateOfText("2000-01-01");
    }
    Extract.CheckForUnknown();
}

void kvx_CExampleDate::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    pSizer->Add(new kvx_CGuiUtilHelpButton(pParent, m_Env.Get(), m_HelpInfo, m_HelpText), 0,
                kRowFlags, kRowBorder);
    pSizer->Add(new wxStaticText(pParent, wxID_ANY, kvx_GuiInterfWxStrOfEngStr(m_Label)), 0,
                kRowFlags, kRowBorder);
    auto* pWnd = new kvx_CExampleDateWnd(pParent);
    m_Wnd.EyeAttachTo(pWnd);
    pWnd->DepSetOwn(this);
    pSizer->Add(pWnd, 0, kRowFlags, kRowBorder);
}

void kvx_CExampleDate::DepSetOwn(kvx_CGuiInterfOwn* pOwn) {
    m_OuterOwn.EyeAttachTo(pOwn);
}

void kvx_CExampleDate::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    if (kvx_CExampleDateWnd* pWnd = m_Wnd.Get())
        pWnd->SetVal(ReadDate());
}

bool kvx_CExampleDate::DepJumpToInfo(const kvx_CUtilStr& Info) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = kvx_CUtilSnkAccessTree::AccessFieldVal(
        MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath, false, false);
    kvx_CExampleDateWnd* pWnd = m_Wnd.Get();
    if (!pField || pField->GetInfo() != Info || !pWnd)
        return false;
    pWnd->SetFocus();
    return true;
}

void kvx_CExampleDate::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CExampleDateWnd* pWnd = m_Wnd.Get();
    if (!pWnd || !m_pChunk)
        return;
    wxDateTime Date = pWnd->GetValue();
    if (Date.IsSameDate(m_Default) && !m_Required) {
        kvx_CUtilSnkAccessTree::DeleteField(MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath);
    } else if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = kvx_CUtilSnkAccessTree::AccessFieldVal(
                   MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath, false, true)) {
        kvx_CUtilSnkAccess::SetStr(pField.Get(), kvx_ExampleDateText(Date));
    }
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModif(this);
}

void kvx_CExampleDate::OwnNotifModifDone(kvx_CGuiInterfDep*) {
    if (kvx_CGuiInterfOwn* pOwn = m_OuterOwn.Get())
        pOwn->OwnNotifModifDone(this);
}

kvx_CUtilMsgHandler* kvx_CExampleDate::MsgHandler() const {
    kvx_CGuiInterfEnv* pEnv = m_Env.Get();
    return pEnv ? pEnv->EnvGetMsgHandler() : nullptr;
}

wxDateTime kvx_CExampleDate::ReadDate() const {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = kvx_CUtilSnkAccessTree::AccessFieldVal(
        MsgHandler(), m_Info, m_pChunk.Get(), m_FieldPath, m_Required, false);
    if (!pField)
        return m_Default;
    kvx_CUtilStr Text = kvx_CUtilSnkAccess::GetStr(MsgHandler(), pField.Get(), "");
    wxDateTime Date = kvx_ExampleDateOfText(Text);
    if (Date.IsValid())
        return Date;
    kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "example/date.bad_value",
                      "\"[1]\" is no date of the form YYYY-MM-DD; the default [2] is shown.",
                      pField->GetInfo(), {Text, kvx_ExampleDateText(m_Default)});
    return m_Default;
}
