/*
 * Climbs from a row's label, or its control if it has no label, to the nearest row host and hands
 * it the row; without a host the row is dropped.
 */
#include "gui/util/gui_util_rowhost.h"

kvx_CGuiUtilRowHost::~kvx_CGuiUtilRowHost() = default;

void kvx_GuiUtilNoteRow(const kvx_SGuiUtilRow& Row) {
    wxWindow* pStart = Row.m_pLabel ? Row.m_pLabel.get() : Row.m_pControl.get();
    for (wxWindow* pWin = pStart; pWin; pWin = pWin->GetParent())
        if (auto* pHost = dynamic_cast<kvx_CGuiUtilRowHost*>(pWin)) {
            pHost->RowHostAdd(Row);
            return;
        }
}
