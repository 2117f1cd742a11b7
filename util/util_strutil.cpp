// Number formatting.

#include "util/str/util_strutil.h"

kvx_CUtilStr kvx_CUtilStrUtil::StrOfIntps(long long Value, int MinDigits, int Base) {
    const unsigned Radix = Base == 16 ? 16u : 10u;
    // Work on the magnitude as unsigned, so that the most negative value has one too.
    unsigned long long Mag = Value < 0 ? 0ull - static_cast<unsigned long long>(Value)
                                       : static_cast<unsigned long long>(Value);
    char Digits[64];
    int Len = 0;
    do {
        Digits[Len++] = "0123456789abcdef"[Mag % Radix];
        Mag /= Radix;
    } while (Mag != 0);

    kvx_CUtilStrBuf Buf;
    if (Value < 0)
        Buf.AppendChar('-');
    for (int Pad = Len; Pad < MinDigits; ++Pad)
        Buf.AppendChar('0');
    while (Len > 0)
        Buf.AppendChar(Digits[--Len]);
    return Buf.GetStr();
}
