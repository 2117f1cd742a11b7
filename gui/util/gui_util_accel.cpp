/*
 * One table ties list commands to their keys, and both methods read it: one fills the array for a
 * window's accelerator table, the other gives the key text a menu shows. A change to the table
 * thus reaches both the working keys and their display.
 */
#include "gui/util/gui_util_accel.h"

#include "gui/util/gui_util_cmd.h"

namespace {

struct SStdAccel {
    int m_Flags;
    int m_KeyCode;
    int m_Cmd;
};

constexpr SStdAccel kStdAccels[] = {
    {wxACCEL_NORMAL, WXK_F2, kvx_GuiUtilCmdEdit},
    {wxACCEL_CTRL, 'C', kvx_GuiUtilCmdCopy},
    {wxACCEL_CTRL, 'X', kvx_GuiUtilCmdCut},
    {wxACCEL_CTRL, 'V', kvx_GuiUtilCmdPaste},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'V', kvx_GuiUtilCmdPasteAfter},
    {wxACCEL_NORMAL, WXK_INSERT, kvx_GuiUtilCmdNew},
    {wxACCEL_SHIFT, WXK_INSERT, kvx_GuiUtilCmdNewAfter},
    {wxACCEL_NORMAL, WXK_DELETE, kvx_GuiUtilCmdDelete},
};

}  // namespace

wxString kvx_CGuiUtilAccel::StdAccelText(int Cmd) {
    // The first match wins, so a second row for a command would work as a key but not show. A
    // command without a row, such as kvx_GuiUtilCmdClipClear, gives an empty text.
    for (const SStdAccel& Accel : kStdAccels)
        if (Accel.m_Cmd == Cmd)
            return wxAcceleratorEntry(Accel.m_Flags, Accel.m_KeyCode, Accel.m_Cmd).ToString();
    return wxString();
}

void kvx_CGuiUtilAccel::AppendStdAccel(kvx_CUtilArray<wxAcceleratorEntry>& Array) {
    for (const SStdAccel& Accel : kStdAccels)
        Array.InsertBack(wxAcceleratorEntry(Accel.m_Flags, Accel.m_KeyCode, Accel.m_Cmd));
}
