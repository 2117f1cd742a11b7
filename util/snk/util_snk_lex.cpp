// The shared pieces of the chunk text notation: number conversion and the walks of util_snk_lex.h.

#include "util_snk_lex.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "util/str/util_strlit.h"

// ---------------------------------------------------------------------------------------------
// Lines

std::size_t kvx_UtilSnkCountLineEnds(std::string_view Text) noexcept {
    const char* p = Text.data();
    const char* const pEnd = p + Text.size();
    std::size_t Cnt = 0;
#if defined(__SSE2__)
    // Each byte lane counts down by one per line end (a match is -1) for at most 255 rounds,
    // then the lanes are summed.
    const __m128i Nl = _mm_set1_epi8('\n');
    // Whole blocks of 16 bytes are counted here. The up to 15 bytes left over fall to the plain
    // loop below, which does all the work where SSE2 is not available.
    while (pEnd - p >= 16) {
        __m128i Lanes = _mm_setzero_si128();
        // A 256th match would wrap a byte lane back to 0. With 4096 line ends in a row, the first
        // pass takes 255 * 16 = 4080 bytes and a second pass the last 16.
        for (int Round = 0; Round < 255 && pEnd - p >= 16; ++Round, p += 16) {
            __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            Lanes = _mm_sub_epi8(Lanes, _mm_cmpeq_epi8(Chunk, Nl));
        }
        // The sum of differences against zero adds up the eight lanes of each half. The two sums
        // stand in the 16-bit words 0 and 4 and are at most 8 * 255 = 2040, so neither is cut off.
        __m128i Sums = _mm_sad_epu8(Lanes, _mm_setzero_si128());
        Cnt += std::size_t(_mm_cvtsi128_si32(Sums)) + std::size_t(_mm_extract_epi16(Sums, 4));
    }
#endif
    for (; p < pEnd; ++p)
        Cnt += *p == '\n';
    return Cnt;
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

// Decimal digits to an int, telling a malformed token from one out of range.
kvx_EUtilSnkConv ConvertInt(std::string_view Digits, bool Negative, int& Val) {
    // The negative side reaches one further: -2147483648 fits an int, 2147483648 does not.
    const unsigned long long Limit = Negative ? 2147483648ull : 2147483647ull;
    unsigned long long Mag = 0;
    bool TooLarge = false;
    for (char Ch : Digits) {
        // A character below '0' wraps to a huge unsigned value, so the one comparison rejects
        // characters on both sides of the digits.
        unsigned Digit = unsigned(Ch - '0');
        if (Digit > 9)
            return kvx_EUtilSnkConv::Malformed;
        Mag = Mag * 10 + Digit;
        if (Mag > Limit) {
            // The scan goes on after the limit is passed, so that 99999999999x is still told as
            // malformed and not as out of range. Holding Mag at the limit keeps the next
            // multiplication far from overflow, however many digits follow.
            TooLarge = true;
            Mag = Limit;
        }
    }
    if (TooLarge)
        return kvx_EUtilSnkConv::IntRange;
    // The negation is done in long long because the magnitude 2147483648 has no positive int.
    Val = Negative ? int(-(long long)Mag) : int(Mag);
    return kvx_EUtilSnkConv::Ok;
}

bool HasNegativeExponent(std::string_view Text) {
    std::size_t Exp = Text.find_first_of("eE");
    return Exp != std::string_view::npos && Exp + 1 < Text.size() && Text[Exp + 1] == '-';
}

// A float beyond single precision: too small rounds to zero, as IEEE arithmetic would; too
// large is an error. Text has the form from_chars accepted.
bool IsTiny(std::string_view Text, kvx_SUtilSnkNum& Num, bool Negative) {
    double Wide = 0.0;
    const char* pEnd = Text.data() + Text.size();
    std::from_chars_result Res =
        std::from_chars(Text.data(), pEnd, Wide, std::chars_format::general);
    // A double settles most cases: 1e-50 is below 1 and becomes zero, 1e50 is not and stays an
    // error. A value that even a double cannot hold, such as 1e-400, is judged by the sign of its
    // exponent.
    bool Tiny = Res.ec == std::errc() ? std::fabs(Wide) < 1.0 : HasNegativeExponent(Text);
    if (Tiny)
        Num.m_Float = Negative ? -0.0f : 0.0f;
    return Tiny;
}

}  // namespace

kvx_EUtilSnkConv kvx_UtilSnkConvertNumber(std::string_view Token, bool HasFloatMark,
                                          kvx_SUtilSnkNum& Num) {
    std::string_view Body = Token;
    bool Negative = false;
    if (!Body.empty() && (Body[0] == '+' || Body[0] == '-')) {
        Negative = Body[0] == '-';
        // Body remains a view into Token, so the byte before it is the sign; pBegin below steps
        // back to it for a '-'.
        Body.remove_prefix(1);
    }
    if (Body == "inf" || Body == "nan") {
        Num.m_IsFloat = true;
        float Val = Body == "inf" ? std::numeric_limits<float>::infinity()
                                  : std::numeric_limits<float>::quiet_NaN();
        Num.m_Float = Negative ? -Val : Val;
        return kvx_EUtilSnkConv::Ok;
    }
    // This stops a lone sign, a second sign as in +-5, and words such as infinity that from_chars
    // would accept.
    if (Body.empty() || !((Body[0] >= '0' && Body[0] <= '9') || Body[0] == '.'))
        return kvx_EUtilSnkConv::Malformed;
    Num.m_IsFloat = HasFloatMark;
    // from_chars takes a '-' but no '+'.
    const char* pBegin = Negative ? Body.data() - 1 : Body.data();
    const char* pEnd = Body.data() + Body.size();
    if (!Num.m_IsFloat)
        return ConvertInt(Body, Negative, Num.m_Int);
    std::from_chars_result Res =
        std::from_chars(pBegin, pEnd, Num.m_Float, std::chars_format::general);
    // Characters left over, as in 1.5x, make the token malformed. A lone '.' ends here too,
    // because from_chars then returns its start. The only error that can remain below is a value
    // out of range.
    if (Res.ptr != pEnd)
        return kvx_EUtilSnkConv::Malformed;
    if (Res.ec == std::errc())
        return kvx_EUtilSnkConv::Ok;
    return IsTiny(std::string_view(pBegin, std::size_t(pEnd - pBegin)), Num, Negative)
               ? kvx_EUtilSnkConv::Ok
               : kvx_EUtilSnkConv::FloatRange;
}
// ---------------------------------------------------------------------------------------------
// Walks. The text was read without errors, so every string, chunk and array here is closed; the
// walks stay inside the text all the same.

namespace {

bool IsBlank(char Ch) {
    return Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n';
}

}  // namespace

std::size_t kvx_UtilSnkLexSkipGap(std::string_view Text, std::size_t Pos, std::size_t End,
                                 bool Commas) {
    while (Pos < End) {
        char Ch = Text[Pos];
        if (IsBlank(Ch) || (Commas && Ch == ',')) {
            ++Pos;
        } else if (Ch == '#') {
            // The comment ends at its line end, which the next round skips as a blank. A line end
            // beyond End is cut to End, so the walk does not leave the range it was given.
            std::size_t Nl = Text.find('\n', Pos);
            Pos = Nl == std::string_view::npos || Nl > End ? End : Nl;
        } else {
            break;
        }
    }
    return Pos;
}

namespace {

// The position after the closing quote of the string that opens at Pos.
std::size_t StrEnd(std::string_view Text, std::size_t Pos) {
    for (++Pos; Pos < Text.size(); ++Pos) {
        if (Text[Pos] == '"')
            return Pos + 1;
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string. A line end is not taken along: it stops the string even after a backslash, and
        // the result is then the position of the line end itself.
        if (Text[Pos] == '\\' && Pos + 1 < Text.size() && Text[Pos + 1] != '\n')
            ++Pos;
        else if (Text[Pos] == '\n')
            return Pos;
    }
    return Text.size();
}

// The position after the bracket that closes the one at Pos, strings and comments skipped. A
// counter, not a recursion: the walk holds no state per level.
std::size_t GroupEnd(std::string_view Text, std::size_t Pos) {
    int Depth = 0;
    while (Pos < Text.size()) {
        char Ch = Text[Pos];
        if (Ch == '"') {
            // Brackets inside strings and comments must not count, so both are passed over whole.
            // Each of these jumps moves Pos forward, which keeps the loop finite.
            Pos = StrEnd(Text, Pos);
            continue;
        }
        if (Ch == '#') {
            Pos = kvx_UtilSnkLexSkipGap(Text, Pos, Text.size(), false);
            continue;
        }
        ++Pos;
        // Both kinds of bracket share one count: [{}] goes 1, 2, 1, 0 and ends after the last
        // bracket.
        if (Ch == '{' || Ch == '[')
            ++Depth;
        else if ((Ch == '}' || Ch == ']') && --Depth == 0)
            return Pos;
    }
    return Pos;
}

std::size_t WordEnd(std::string_view Text, std::size_t Pos) {
    while (Pos < Text.size() && !kvx_UtilSnkChars.Is(Text[Pos], kvx_UtilSnkClassTokenStop))
        ++Pos;
    return Pos;
}

std::size_t NameEnd(std::string_view Text, std::size_t Pos) {
    if (Pos < Text.size() && Text[Pos] == '"')
        return StrEnd(Text, Pos);
    while (Pos < Text.size() && kvx_UtilSnkChars.Is(Text[Pos], kvx_UtilSnkClassName))
        ++Pos;
    return Pos;
}

}  // namespace

std::size_t kvx_UtilSnkLexOpenOf(std::string_view Text, std::size_t ValueBegin) {
    std::size_t Pos = ValueBegin;
    // A word may stand before the opening bracket. The result is where that word stops, which for
    // a plain scalar is already the end of the value.
    if (Pos < Text.size() && Text[Pos] != '[' && Text[Pos] != '{')
        Pos = WordEnd(Text, Pos);
    return Pos;
}

std::size_t kvx_UtilSnkLexValueEnd(std::string_view Text, std::size_t Pos) {
    if (Pos >= Text.size())
        return Pos;
    if (Text[Pos] == '"')
        return StrEnd(Text, Pos);
    std::size_t Open = kvx_UtilSnkLexOpenOf(Text, Pos);
    if (Open < Text.size() && (Text[Open] == '[' || Text[Open] == '{'))
        return GroupEnd(Text, Open);
    return Open;
}

void kvx_UtilSnkLexItems(std::string_view Text, std::size_t Begin, std::size_t End, bool Fields,
                         std::vector<kvx_SUtilSnkLexItem>& Items) {
    Items.clear();
    std::size_t Pos = Begin;
    // A byte order mark opens a document only; it stands before the first field.
    if (Pos == 0 && Text.substr(0, 3) == "\xEF\xBB\xBF")
        Pos = 3;
    for (;;) {
        Pos = kvx_UtilSnkLexSkipGap(Text, Pos, End, true);
        if (Pos >= End)
            return;
        // An array element has no name, so its name stays empty and its value begins where the
        // item does. All positions count from the start of Text, not from Begin.
        kvx_SUtilSnkLexItem Item{Pos, Pos, Pos, Pos};
        if (Fields) {
            Item.m_NameEnd = NameEnd(Text, Pos);
            // Blanks and comments may stand on both sides of the separator at Eq. For a = 5 at
            // position 0 the name ends at 1, Eq is 2, the value begins at 4 and the item ends at
            // 5.
            std::size_t Eq = kvx_UtilSnkLexSkipGap(Text, Item.m_NameEnd, End, false);
            Item.m_ValueBegin = kvx_UtilSnkLexSkipGap(Text, Eq + 1, End, false);
        }
        Item.m_End = kvx_UtilSnkLexValueEnd(Text, Item.m_ValueBegin);
        if (Item.m_End <= Pos || Item.m_End > End)
            return;  // not a text the reader took; nothing more to find
        Items.push_back(Item);
        // A nested chunk or array is passed over as one value, so Items holds a single level.
        Pos = Item.m_End;
    }
}

void kvx_UtilSnkLexFieldHead(std::string_view Text, kvx_SUtilSnkLexItem& Item) {
    // Only m_Begin and m_End need to be set on entry; the name's end and the value's begin are
    // found again by the same steps as in kvx_UtilSnkLexItems.
    Item.m_NameEnd = NameEnd(Text, Item.m_Begin);
    std::size_t Eq = kvx_UtilSnkLexSkipGap(Text, Item.m_NameEnd, Item.m_End, false);
    Item.m_ValueBegin = kvx_UtilSnkLexSkipGap(Text, Eq + 1, Item.m_End, false);
}

kvx_CUtilStr kvx_UtilSnkLexStrOf(std::string_view Inner, bool HasEscape) {
    return HasEscape ? kvx_CUtilStrLit::Parse(kvx_CUtilStr(Inner)) : kvx_CUtilStr(Inner);
}

namespace {

kvx_CUtilStr StrOfQuoted(std::string_view Token) {
    // A token of one quote gives an empty string; without the size test the subtraction would
    // wrap. The token must not be empty, which both callers check by looking at its first
    // character.
    std::string_view Inner = Token.substr(1, Token.size() >= 2 ? Token.size() - 2 : 0);
    return kvx_UtilSnkLexStrOf(Inner, Inner.find('\\') != std::string_view::npos);
}

}  // namespace

kvx_CUtilStr kvx_UtilSnkLexName(std::string_view Token) {
    return !Token.empty() && Token[0] == '"' ? StrOfQuoted(Token) : kvx_CUtilStr(Token);
}

void kvx_UtilSnkLexDecode(std::string_view Token, kvx_SUtilSnkLexScalar& Val) {
    using EKind = kvx_SUtilSnkLexScalar::EKind;
    // Other stands until a case below fits, so a malformed or out-of-range number leaves with this
    // kind and no exception or report.
    Val.m_Kind = EKind::Other;
    if (Token.empty())
        return;
    if (Token[0] == '"') {
        Val.m_Kind = EKind::Str;
        Val.m_Str = StrOfQuoted(Token);
        return;
    }
    if (Token == "true" || Token == "false") {
        Val.m_Kind = EKind::Int;
        Val.m_Int = Token == "true";
        return;
    }
    if (Token == "none") {
        Val.m_Kind = EKind::None;
        return;
    }
    bool HasFloatMark = false;
    // The marks choose between int and float before any conversion. The words inf and nan become
    // floats with or without a mark.
    for (char Ch : Token)
        HasFloatMark |= kvx_UtilSnkChars.Is(Ch, kvx_UtilSnkClassFloatMark);
    kvx_SUtilSnkNum Num;
    if (kvx_UtilSnkConvertNumber(Token, HasFloatMark, Num) != kvx_EUtilSnkConv::Ok)
        return;
    Val.m_Kind = Num.m_IsFloat ? EKind::Float : EKind::Int;
    Val.m_Int = Num.m_Int;
    Val.m_Float = Num.m_Float;
}
