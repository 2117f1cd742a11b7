// Translation of the host's texts. The host libraries do not link the toolkit, so their texts are
// marked for extraction here and translated through a hook that a GUI host sets (the editor sets
// it to wxGetTranslation); without one every text stays in English. See docs/translations.md.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

// Marks a text for the translation template without translating it: for message texts that are
// translated later, when the message is formatted, and for tables of texts. The string extractor
// knows it as a keyword.
#define KVX_TRANSLATE(Text) Text

// Turns an English UTF-8 text into the user's language; returns the text itself when it has no
// translation.
using kvx_FUtilTranslate = kvx_CUtilStr (*)(const char* pText);

// Sets the hook used by kvx_UtilTr; null restores the default, which keeps every text as it is.
// Set it once at start-up, before the first message is formatted; it is not guarded for threads.
KVX_EXPORT void kvx_UtilSetTranslate(kvx_FUtilTranslate pTranslate) noexcept;

// The translation of pText through the hook. A text given to it directly is marked by its name
// too; texts of a message are given to it by kvx_CUtilMsg::GetFormatted, before the placeholders
// are filled, so that a translation can move them.
KVX_EXPORT kvx_CUtilStr kvx_UtilTr(const char* pText);
