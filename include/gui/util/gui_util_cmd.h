// Command ids of the list commands, shared by the context menu, the accelerators and the list
// editors.
#pragma once

enum kvx_EGuiUtilCmd : int {
    kvx_GuiUtilCmdCtxMenu = 1,
    kvx_GuiUtilCmdEdit = 9,
    kvx_GuiUtilCmdClipClear = 11,
    kvx_GuiUtilCmdCopy = 12,
    kvx_GuiUtilCmdCut = 14,
    kvx_GuiUtilCmdPaste = 17,
    kvx_GuiUtilCmdPasteAfter = 18,
    kvx_GuiUtilCmdNew = 20,
    kvx_GuiUtilCmdNewAfter = 21,
    kvx_GuiUtilCmdDelete = 22,
};
