// "prop_date": a calendar date, stored as a string "YYYY-MM-DD", edited with a date picker.
//
// Description fields: "help", "label", "field_path" (as every row), "val_idx" (an element of a
// string array instead of the plain field), "req" (keep the field even at the default) and
// "default" (a date, by default "2000-01-01"; a document without the field shows it, and an edit
// back to it deletes the field).
//
// The kind is a row of the host's template (gui/util/gui_util_row.h): the help button, the label,
// the description head, reading on bind, writing and notices on edit, the jump and the lifetime
// rules are the host's. The kind gives only its control, its value type and how a value is shown
// and stored.
#pragma once

#include <wx/datetime.h>

#include "gui/util/gui_util_row.h"

// The text of a date as the document stores it, and back; an invalid wxDateTime for a text that
// is no date of the form "YYYY-MM-DD".
kvx_CUtilStr kvx_ExampleDateText(const wxDateTime& Date);
wxDateTime kvx_ExampleDateOfText(const kvx_CUtilStr& Text);

// The control holds a wxDateTime; the document a string (kvx_CGuiUtilRowValue<kvx_CUtilStr>).
class kvx_CExampleDate
    : public kvx_CGuiUtilRow<wxDateTime, kvx_CGuiUtilRowValue<kvx_CUtilStr>> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    // The date of the document, or the default where it holds none or no valid date (reported).
    wxDateTime ShownVal() const override;
    // Writes the date, or deletes the field at the default unless "req".
    void StoreVal(const wxDateTime& Date) override;

private:
    wxDateTime m_Default;
};
