/*
 * Asks for a text in a modal dialog that opens with the current value. Val is overwritten only on
 * OK; any other ending returns false and leaves it unchanged.
 */
#include "gui/util/gui_util_stddlg.h"

#include <wx/textdlg.h>

#include "gui/interf/gui_interf_str.h"

bool kvx_CGuiUtilStdDlg::DoTextDlg(wxWindow* pParent, kvx_CUtilStr& Val, const kvx_CUtilStr& Caption,
                                   const kvx_CUtilStr& Prompt) {
    wxTextEntryDialog Dlg(pParent, kvx_GuiInterfWxStrOfEngStr(Prompt),
                          kvx_GuiInterfWxStrOfEngStr(Caption), kvx_GuiInterfWxStrOfEngStr(Val));
    if (Dlg.ShowModal() != wxID_OK)
        return false;
    Val = kvx_GuiInterfEngStrOfWxStr(Dlg.GetValue());
    return true;
}
