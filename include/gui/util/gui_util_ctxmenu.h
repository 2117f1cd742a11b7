// Context menus of the list commands (ids in gui_util_cmd.h), with texts from the environment.
#pragma once

#include <functional>

#include <wx/menu.h>

#include "sys/sys_export.h"

class kvx_CGuiInterfEnv;

class KVX_EXPORT kvx_CGuiUtilCtxMenu : public wxMenu {
public:
    kvx_CGuiUtilCtxMenu();
    ~kvx_CGuiUtilCtxMenu() override;

    // Edit (9).
    static void AppendEdit(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu);
    // Cut (14), Copy (12), Paste (17), Paste after (18), Delete (22), then Clear clipboard (11).
    static void AppendListBasic(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu);
    // New (20), New after (21).
    static void AppendListNew(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu);

    // Shows the menu at Pos (in pWindow's coordinates) and returns the chosen id; a dismissed menu
    // returns kvx_GuiUtilCtxMenuNone, which is no list command.
    int Popup(wxWindow* pWindow, const wxPoint& Pos);

    // Tests replace the native popup (a modal loop) with a function that picks an id.
    using TPopupHook = std::function<int(kvx_CGuiUtilCtxMenu& Menu, wxWindow* pWindow, const wxPoint& Pos)>;
    static void SetPopupHook(TPopupHook Hook);
};

constexpr int kvx_GuiUtilCtxMenuNone = -1;
