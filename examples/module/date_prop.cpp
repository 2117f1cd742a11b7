/*
 * Converts between the document's date text and wxDateTime, and connects a date picker to the
 * field. PropInit settles a valid default first; ShownVal then turns the stored text into the date
 * to show, falling back to that default, and StoreVal turns a picked date back into text. Both
 * directions use one format, so a written date reads back as the same day.
 */
#include "date_prop.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>

#include "gui/interf/gui_interf_str.h"

namespace {

constexpr const char* kDateFormat = "%Y-%m-%d";
constexpr const char* kFirstDefault = "2000-01-01";

}  // namespace

kvx_CUtilStr kvx_ExampleDateText(const wxDateTime& Date) {
    return kvx_GuiInterfEngStrOfWxStr(Date.Format(kDateFormat));
}

wxDateTime kvx_ExampleDateOfText(const kvx_CUtilStr& Text) {
    wxDateTime Date;
    wxString::const_iterator End;
    wxString Wx = kvx_GuiInterfWxStrOfEngStr(Text);
    // The whole text must be used up: "2026-12-24x" parses up to the x, so End stops short and the
    // result is invalid.
    if (!Date.ParseFormat(Wx, kDateFormat, &End) || End != Wx.end())
        return wxDateTime();
    return Date;
}

// The control: a date picker that tells its owner of each date the user picks. The row base keeps
// the date, watches the owner through an eye and empties the eyes on the control when it goes; a
// date set by the kind object (SetVal) tells nobody.
class kvx_CExampleDateWnd : public kvx_CGuiUtilRowValWnd<wxDatePickerCtrl, wxDateTime> {
public:
    explicit kvx_CExampleDateWnd(wxWindow* pParent) : kvx_CGuiUtilRowValWnd(pParent, wxID_ANY) {
        Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& Event) { TakeEveryEdit(Event.GetDate()); });
    }

private:
    // SetValue raises no wxEVT_DATE_CHANGED, so showing a date does not come back as an edit.
    void ShowVal(const wxDateTime& Date) override { SetValue(Date); }
};

void kvx_CExampleDate::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadElemIdxAndReq(Extract);
    kvx_CUtilStr Default = Extract.ExtractStr("default", false, kFirstDefault);
    m_Default = kvx_ExampleDateOfText(Default);
    if (!m_Default.IsValid()) {
        kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "example/date.bad_default",
                          "\"default\" is \"[1]\", which is no date of the form YYYY-MM-DD; "
                          "2000-01-01 is used.",
                          m_Info, {Default});
        m_Default = kvx_ExampleDateOfText(kFirstDefault);
    }
    Extract.CheckForUnknown();
}

kvx_CExampleDate::TCtl* kvx_CExampleDate::MakeCtl(wxWindow* pParent) {
    return new kvx_CExampleDateWnd(pParent);
}

wxDateTime kvx_CExampleDate::ShownVal() const {
    // Found tells a missing field, which shows the default silently, from a text that is no date,
    // which is reported.
    bool Found = false;
    const kvx_CUtilStr Text = ReadDocVal("", &Found);
    if (!Found)
        return m_Default;
    wxDateTime Date = kvx_ExampleDateOfText(Text);
    if (Date.IsValid())
        return Date;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(false);
    kvx_UtilMsgReport(MsgHandler(), kvx_UtilMsgLevelError, "example/date.bad_value",
                      "\"[1]\" is no date of the form YYYY-MM-DD; the default [2] is shown.",
                      pField ? pField->GetInfo() : m_Info, {Text, kvx_ExampleDateText(m_Default)});
    return m_Default;
}

void kvx_CExampleDate::StoreVal(const wxDateTime& Date) {
    // Only the day is compared, as the text holds no time of day: picking 2000-01-01 when that is
    // the default passes true.
    WriteDocVal(kvx_ExampleDateText(Date), Date.IsSameDate(m_Default));
}
