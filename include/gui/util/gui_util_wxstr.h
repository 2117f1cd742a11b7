// The window text of a document string or of any other byte string of the host (paths, names,
// messages): the one conversion the editor and the kinds spell out, so that every byte string is
// shown the same way, bytes that are no UTF-8 as placeholders (kvx_GuiInterfWxStrOfEngStr) rather
// than as an empty text.
#pragma once

#include <string_view>

#include <wx/string.h>

#include "gui/interf/gui_interf_str.h"
#include "util/str/util_str.h"

inline wxString kvx_GuiUtilWxOf(const kvx_CUtilStr& Str) { return kvx_GuiInterfWxStrOfEngStr(Str); }
inline wxString kvx_GuiUtilWxOf(std::string_view Str) {
    return kvx_GuiInterfWxStrOfEngStr(kvx_CUtilStr(Str));
}
