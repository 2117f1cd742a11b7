// Conversion between document strings (8-bit) and window texts (wxString).
//
// Bytes that form well-formed UTF-8 become the characters they encode. Every other byte, and the NUL
// byte, becomes a character of the private-use range U+F0000 ... U+F00FF (byte b as U+F0000 + b),
// which any window text holds and shows as a placeholder glyph; the UTF-8 encoding of a character
// of that range is itself taken byte by byte. kvx_GuiInterfEngStrOfWxStr reverses it, so
// EngStrOfWxStr(WxStrOfEngStr(s)) == s for every byte string s, also after the text went through a
// native control.
#pragma once

#include <wx/string.h>

#include "sys/sys_export.h"
#include "util/str/util_str.h"

KVX_EXPORT wxString kvx_GuiInterfWxStrOfEngStr(const kvx_CUtilStr& Str);
KVX_EXPORT kvx_CUtilStr kvx_GuiInterfEngStrOfWxStr(const wxString& Str);
