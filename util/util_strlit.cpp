// The literal notation (docs/literal-notation.md).
//
// ExpandStr writes a backslash only as the start of a complete escape, and everything else it
// writes stands for itself; Parse reads exactly those escapes and takes every other byte as it is.
// That is the whole round-trip argument, so both directions share the escape table below.

#include "util/str/util_strlit.h"

#include <climits>

namespace {

struct SNamedEscape {
    char m_Byte;    // the byte of the value
    char m_Letter;  // the character after the backslash
};

// '"' is written escaped only inside quotes (FlagQuote), but always read.
constexpr SNamedEscape kNamedEscapes[] = {
    {'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'},
    {'\0', '0'},  {'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\v', 'v'},
};

const SNamedEscape* FindByByte(char Byte) {
    for (const SNamedEscape& Esc : kNamedEscapes)
        if (Esc.m_Byte == Byte)
            return &Esc;
    return nullptr;
}

const SNamedEscape* FindByLetter(char Letter) {
    for (const SNamedEscape& Esc : kNamedEscapes)
        if (Esc.m_Letter == Letter)
            return &Esc;
    return nullptr;
}

// Well-formed UTF-8 sequences of two or more bytes (the Unicode standard's table of well-formed
// byte sequences): the lead byte range, the allowed range of the second byte, and the length.
// Third and fourth bytes are always 0x80 ... 0xBF. The narrowed second-byte ranges exclude
// overlong forms, surrogates and code points above U+10FFFF.
struct SUtf8Form {
    unsigned char m_LeadLo, m_LeadHi, m_SecondLo, m_SecondHi;
    int m_Len;
};

constexpr SUtf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

bool IsInRange(unsigned char Byte, unsigned char Lo, unsigned char Hi) {
    return Byte >= Lo && Byte <= Hi;
}

// Length of the well-formed multi-byte UTF-8 sequence at Pos, or 0 when none starts there.
int Utf8SeqLen(std::string_view Text, std::size_t Pos) {
    auto ByteAt = [&](std::size_t Off) { return static_cast<unsigned char>(Text[Pos + Off]); };
    for (const SUtf8Form& Form : kUtf8Forms) {
        if (!IsInRange(ByteAt(0), Form.m_LeadLo, Form.m_LeadHi))
            continue;
        if (Text.size() - Pos < std::size_t(Form.m_Len))
            return 0;
        if (!IsInRange(ByteAt(1), Form.m_SecondLo, Form.m_SecondHi))
            return 0;
        for (int Off = 2; Off < Form.m_Len; ++Off)
            if (!IsInRange(ByteAt(std::size_t(Off)), 0x80, 0xBF))
                return 0;
        return Form.m_Len;
    }
    return 0;
}

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char Ch) {
    if (Ch >= '0' && Ch <= '9')
        return Ch - '0';
    if (Ch >= 'a' && Ch <= 'f')
        return Ch - 'a' + 10;
    if (Ch >= 'A' && Ch <= 'F')
        return Ch - 'A' + 10;
    return -1;
}

// One piece of the expansion: the text that stands for one byte, or for one UTF-8 sequence.
struct SUnit {
    char m_Text[4];
    int m_Len;       // bytes of m_Text
    int m_Width;     // characters it shows as
    int m_Consumed;  // bytes of the value it stands for
};

SUnit UnitOfHex(unsigned char Byte) {
    return {{'\\', 'x', kHexDigits[Byte >> 4], kHexDigits[Byte & 0xF]}, 4, 4, 1};
}

SUnit NextUnit(std::string_view Value, std::size_t Pos, bool KeepUtf8, bool Quote) {
    const char Ch = Value[Pos];
    const auto Byte = static_cast<unsigned char>(Ch);
    if (Ch == '"' && !Quote)
        return {{Ch}, 1, 1, 1};
    if (const SNamedEscape* pEsc = FindByByte(Ch))
        return {{'\\', pEsc->m_Letter}, 2, 2, 1};
    if (Byte < 0x20 || Byte == 0x7F)
        return UnitOfHex(Byte);
    if (Byte < 0x80)
        return {{Ch}, 1, 1, 1};
    int SeqLen = KeepUtf8 ? Utf8SeqLen(Value, Pos) : 0;
    if (SeqLen == 0)
        return UnitOfHex(Byte);
    SUnit Unit{{}, SeqLen, 1, SeqLen};
    for (int Off = 0; Off < SeqLen; ++Off)
        Unit.m_Text[Off] = Value[Pos + std::size_t(Off)];
    return Unit;
}

// Length of the escape at Pos (which holds a backslash) with the byte it stands for, or 0 when
// no well-formed escape stands there.
int ReadEscape(std::string_view Text, std::size_t Pos, char& Byte) {
    if (Pos + 1 >= Text.size())
        return 0;
    const char Letter = Text[Pos + 1];
    if (const SNamedEscape* pEsc = FindByLetter(Letter)) {
        Byte = pEsc->m_Byte;
        return 2;
    }
    if (Letter != 'x' || Pos + 3 >= Text.size())
        return 0;
    int High = HexValue(Text[Pos + 2]);
    int Low = HexValue(Text[Pos + 3]);
    if (High < 0 || Low < 0)
        return 0;
    Byte = static_cast<char>(High * 16 + Low);
    return 4;
}

constexpr std::string_view kEllipsis = "...";

}  // namespace

kvx_CUtilStr kvx_CUtilStrLit::ExpandStr(const kvx_CUtilStr& Value, bool KeepUtf8, int MaxLen,
                                        int Flags) {
    const bool Quote = (Flags & FlagQuote) != 0;
    const std::string_view In = Value.GetView();
    // Characters left for the value's own text: MaxLen counts the quotes and "..." too.
    const long long Budget = MaxLen > 0 ? (long long)MaxLen - (Quote ? 2 : 0) : LLONG_MAX;

    kvx_CUtilStr Out;
    Out.Reserve(In.size() + (Quote ? 2 : 0));
    if (Quote)
        Out.AppendChar('"');
    long long Width = 0;
    int CutLen = Out.GetLen();  // where to cut if the rest does not fit
    bool Cut = false;
    for (std::size_t Pos = 0; Pos < In.size();) {
        SUnit Unit = NextUnit(In, Pos, KeepUtf8, Quote);
        if (Width + Unit.m_Width > Budget) {
            Out.Truncate(CutLen);
            Cut = true;
            break;
        }
        Out.Append(std::string_view(Unit.m_Text, std::size_t(Unit.m_Len)));
        Width += Unit.m_Width;
        Pos += std::size_t(Unit.m_Consumed);
        if (Width + (long long)kEllipsis.size() <= Budget)
            CutLen = Out.GetLen();
    }
    if (Quote)
        Out.AppendChar('"');
    if (Cut)
        Out.Append(kEllipsis);
    return Out;
}

kvx_CUtilStr kvx_CUtilStrLit::Parse(const kvx_CUtilStr& Text) {
    const std::string_view In = Text.GetView();
    kvx_CUtilStr Out;
    Out.Reserve(In.size());
    for (std::size_t Pos = 0; Pos < In.size();) {
        char Byte = In[Pos];
        int Len = Byte == '\\' ? ReadEscape(In, Pos, Byte) : 1;
        // A backslash that starts no escape stands for itself; reading goes on right after it.
        Out.AppendChar(Byte);
        Pos += std::size_t(Len > 0 ? Len : 1);
    }
    return Out;
}
