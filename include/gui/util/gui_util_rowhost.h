// The rows of a form as the window that shows the form sees them. A property kind tells of each
// row it lays out (kvx_GuiUtilNoteRow): its help button, label and control and the field it edits.
// The row goes to the nearest window above it that is a kvx_CGuiUtilRowHost, whatever panels lie
// between, so that an editor can filter the rows, mark them and offer commands on them without
// knowing how the form is laid out. Without a host the call does nothing.
#pragma once

#include <type_traits>

#include <wx/window.h>
#include <wx/weakref.h>

#include "sys/sys_export.h"
#include "util/str/util_str.h"

struct kvx_SGuiUtilRow {
    // The windows go with their form: a row whose windows are gone is left alone.
    wxWeakRef<wxWindow> m_pHelp;
    wxWeakRef<wxWindow> m_pLabel;
    wxWeakRef<wxWindow> m_pControl;
    kvx_CUtilStr m_FieldPath;  // below the chunk the form shows
    int m_ElemIdx = -1;        // the element of the field's array the row edits; -1: the field
};

class KVX_EXPORT kvx_CGuiUtilRowHost {
public:
    virtual ~kvx_CGuiUtilRowHost();
    // A row was laid out below the host.
    virtual void RowHostAdd(const kvx_SGuiUtilRow& Row) = 0;
};

// Tells the nearest row host above Row's label (its control when it has no label) of Row.
KVX_EXPORT void kvx_GuiUtilNoteRow(const kvx_SGuiUtilRow& Row);
