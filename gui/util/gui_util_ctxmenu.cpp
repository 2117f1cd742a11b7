/*
 * Builds context menus from fixed tables of command ids and text keys, then shows them and returns
 * the chosen id. The caller appends the groups it wants, in the order they should appear, and then
 * calls Popup, which runs no command itself. One popup hook, shared by all menus, can take the
 * place of the toolkit's own popup.
 */
#include "gui/util/gui_util_ctxmenu.h"

#include <utility>

#include <wx/window.h>

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_accel.h"
#include "gui/util/gui_util_cmd.h"
#include "gui/util/gui_util_env.h"

namespace {

struct SMenuItem {
    int m_Cmd;
    const char* m_pTextKey;
};

// Being local to the function, the hook is constructed at its first use, so it can be set even
// during static initialisation.
kvx_CGuiUtilCtxMenu::TPopupHook& PopupHook() {
    static kvx_CGuiUtilCtxMenu::TPopupHook s_Hook;
    return s_Hook;
}

// Appends one group of items, set off from what the menu already holds by a separator. Each item
// shows the keys of its standard accelerator, so the menu teaches them.
template <std::size_t N>
void AppendGroup(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu, const SMenuItem (&Items)[N]) {
    // Edit, basic and new appended in turn add groups of 1, 5, 1 and 2 items: three separators,
    // and none at the top of the menu.
    if (Menu.GetMenuItemCount() > 0)
        Menu.AppendSeparator();
    for (const SMenuItem& Item : Items) {
        wxString Label = kvx_GuiInterfWxStrOfEngStr(kvx_GuiUtilEnvText(pEnv, Item.m_pTextKey));
        const wxString Keys = kvx_CGuiUtilAccel::StdAccelText(Item.m_Cmd);
        // The toolkit reads what follows the tab as the item's accelerator, so a label without
        // keys must not get one.
        if (!Keys.empty())
            Label << '\t' << Keys;
        Menu.Append(Item.m_Cmd, Label);
    }
}

constexpr SMenuItem kEditItems[] = {{kvx_GuiUtilCmdEdit, "menu_edit"}};

constexpr SMenuItem kListBasicItems[] = {
    {kvx_GuiUtilCmdCut, "menu_cut"},
    {kvx_GuiUtilCmdCopy, "menu_copy"},
    {kvx_GuiUtilCmdPaste, "menu_paste"},
    {kvx_GuiUtilCmdPasteAfter, "menu_paste_after"},
    {kvx_GuiUtilCmdDelete, "menu_delete"},
};

constexpr SMenuItem kClipItems[] = {{kvx_GuiUtilCmdClipClear, "menu_clip_clear"}};

constexpr SMenuItem kListNewItems[] = {
    {kvx_GuiUtilCmdNew, "menu_new"},
    {kvx_GuiUtilCmdNewAfter, "menu_new_after"},
};

}  // namespace

kvx_CGuiUtilCtxMenu::kvx_CGuiUtilCtxMenu() = default;

kvx_CGuiUtilCtxMenu::~kvx_CGuiUtilCtxMenu() = default;

void kvx_CGuiUtilCtxMenu::AppendEdit(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu) {
    AppendGroup(pEnv, Menu, kEditItems);
}

void kvx_CGuiUtilCtxMenu::AppendListBasic(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu) {
    AppendGroup(pEnv, Menu, kListBasicItems);
    AppendGroup(pEnv, Menu, kClipItems);
}

void kvx_CGuiUtilCtxMenu::AppendListNew(kvx_CGuiInterfEnv* pEnv, kvx_CGuiUtilCtxMenu& Menu) {
    AppendGroup(pEnv, Menu, kListNewItems);
}

int kvx_CGuiUtilCtxMenu::Popup(wxWindow* pWindow, const wxPoint& Pos) {
    // Without a window the result is "none", and the hook is not asked either.
    if (!pWindow)
        return kvx_GuiUtilCtxMenuNone;
    int Cmd = PopupHook() ? PopupHook()(*this, pWindow, Pos)
                          : pWindow->GetPopupMenuSelectionFromUser(*this, Pos);
    // The toolkit says wxID_NONE for a dismissed menu; the list commands know -1 as "none".
    return Cmd == wxID_NONE ? kvx_GuiUtilCtxMenuNone : Cmd;
}

// The hook stays in force for every later Popup; an empty one brings back the toolkit's menu.
void kvx_CGuiUtilCtxMenu::SetPopupHook(TPopupHook Hook) { PopupHook() = std::move(Hook); }
