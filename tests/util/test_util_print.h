// How the util tests print host strings in failure messages: in the literal notation, quoted, so
// that NULs, control bytes and invalid UTF-8 are visible.
#pragma once

#include <ostream>

#include "util/str/util_str.h"
#include "util/str/util_strlit.h"

inline void PrintTo(const kvx_CUtilStr& Str, std::ostream* pOut) {
    kvx_CUtilStr Shown = kvx_CUtilStrLit::ExpandStr(Str, true, 0, kvx_CUtilStrLit::FlagQuote);
    pOut->write(Shown.GetStr(), Shown.GetLen());
}
