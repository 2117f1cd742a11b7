// libFuzzer target of the literal notation. For every input it checks, in each mode, that the
// expansion parses back to the input, that a shortened expansion keeps to its length, and that
// the input itself, read as literal text, parses without fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "util/str/util_strlit.h"

namespace {

[[noreturn]] void Fail(const char* pWhat) {
    std::fprintf(stderr, "fuzz_strlit: %s\n", pWhat);
    std::abort();
}

// The value between the quotes of a quoted expansion.
kvx_CUtilStr Unquote(const kvx_CUtilStr& Text) {
    if (Text.GetLen() < 2 || Text[0] != '"' || Text[Text.GetLen() - 1] != '"')
        Fail("a quoted expansion lacks its quotes");
    return Text.GetSub(1, Text.GetLen() - 2);
}

// Characters as the display counts them: a kept UTF-8 sequence is one.
int DisplayWidth(const kvx_CUtilStr& Text) {
    int Width = 0;
    for (int Idx = 0; Idx < Text.GetLen(); ++Idx)
        if ((static_cast<unsigned char>(Text[Idx]) & 0xC0) != 0x80)
            ++Width;
    return Width;
}

void CheckRoundTrip(const kvx_CUtilStr& Value, bool KeepUtf8, int Flags) {
    kvx_CUtilStr Text = kvx_CUtilStrLit::ExpandStr(Value, KeepUtf8, 0, Flags);
    if (Flags & kvx_CUtilStrLit::FlagQuote)
        Text = Unquote(Text);
    if (kvx_CUtilStrLit::Parse(Text) != Value)
        Fail("Parse(ExpandStr(x)) differs from x");
}

void CheckShortened(const kvx_CUtilStr& Value, int MaxLen, int Flags) {
    const int Quotes = (Flags & kvx_CUtilStrLit::FlagQuote) ? 2 : 0;
    const int Limit = MaxLen > Quotes + 3 ? MaxLen : Quotes + 3;
    if (DisplayWidth(kvx_CUtilStrLit::ExpandStr(Value, true, MaxLen, Flags)) > Limit)
        Fail("a shortened expansion is longer than asked for");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t Size) {
    if (Size > 1 << 20)
        return 0;
    const kvx_CUtilStr Value(reinterpret_cast<const char*>(pData), int(Size));
    for (bool KeepUtf8 : {true, false})
        for (int Flags : {0, int(kvx_CUtilStrLit::FlagQuote)})
            CheckRoundTrip(Value, KeepUtf8, Flags);
    const int MaxLen = Size > 0 ? 1 + pData[0] % 64 : 1;
    CheckShortened(Value, MaxLen, 0);
    CheckShortened(Value, MaxLen, kvx_CUtilStrLit::FlagQuote);
    kvx_CUtilStrLit::Parse(Value);
    return 0;
}
