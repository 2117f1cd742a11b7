// "prop_statictext": a row of fixed text in a form (help button, label and the text of "text").
// It edits nothing and reads no document, so it is a property and a dependant but owns no
// control: binding, jumping and owners leave it as it was built.
#pragma once

#include <wx/stattext.h>
#include <wx/weakref.h>

#include "gui/util/gui_util_row.h"

class kvx_CGuiStdPropStaticText : public kvx_CGuiUtilRowProp {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    // It never notifies, so it keeps no owner.
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    // It shows nothing of the document, so it keeps no chunk.
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    // No field is shown here: always false, and the focus stays where it is.
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;

private:
    kvx_SGuiUtilRowHead m_Head;
    kvx_CUtilStr m_Text;
    // The row's text while it exists: a second row of one property is a programming error.
    wxWeakRef<wxStaticText> m_pText;
};
