// Number formatting of the host.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

class KVX_EXPORT kvx_CUtilStrUtil {
public:
    // Value as decimal text. MinDigits pads with leading zeros to at least that many digits (0 or
    // less: no padding); Base selects the radix (0 or 10: decimal, 16: lower-case hexadecimal; any
    // other value counts as decimal).
    static kvx_CUtilStr StrOfIntps(long long Value, int MinDigits, int Base);
};
