// The scanner of the chunk text notation (docs/chunk-notation.md): it walks the text and cuts it
// into blanks (comments and line breaks included), names, strings, numbers and words, and keeps
// the line it is on. It reports nothing; the parser (util_snk_text_read.cpp) decides what a token
// means where it stands and says what is wrong.
//
// Speed matters (documents of many megabytes load at start-up): the scanner works on the text in
// place and hands out views of it, and its loops run on a local pointer that they store back once
// (the compiler cannot keep a member in a register across the parser's stores into the tree).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "util_snk_lex.h"

class kvx_CUtilSnkScanner {
public:
    explicit kvx_CUtilSnkScanner(std::string_view Text)
        : m_pBegin(Text.data()),
          m_p(Text.data()),
          m_pEnd(Text.data() + Text.size()),
          m_pLineStart(Text.data()) {}

    // A place in the text, kept for messages about a construct that began earlier.
    struct SPos {
        const char* m_p;
        int m_Line;
        const char* m_pLineStart;
    };

    SPos Here() const { return {m_p, m_Line, m_pLineStart}; }
    bool AtEnd() const { return m_p == m_pEnd; }
    // The column of Pos, from 1: columns count characters, so UTF-8 continuation bytes do not
    // count, and a tab counts as one.
    static int ColumnOf(const SPos& Pos) {
        int Column = 1;
        for (const char* p = Pos.m_pLineStart; p < Pos.m_p; ++p)
            if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
                ++Column;
        return Column;
    }

    static bool IsNumberStart(char Ch) {
        return (Ch >= '0' && Ch <= '9') || Ch == '-' || Ch == '+' || Ch == '.';
    }

    // ----- blanks

    void SkipBlank() {
        const char* p = m_p;
        // Most calls find a token at once: one lookup settles that.
        while (p != m_pEnd && kvx_UtilSnkChars.Is(*p, kvx_UtilSnkClassBlank)) {
            char Ch = *p;
            if (Ch == ' ') {
                // One space between values is the common case; only a run goes to the wide loop.
                ++p;
                if (p != m_pEnd && *p == ' ')
                    p = kvx_UtilSnkSkipSpaces16(p, m_pEnd);
            } else if (Ch == '\t' || Ch == '\r') {
                ++p;
            } else if (Ch == '\n') {
                ++p;
                ++m_Line;
                m_pLineStart = p;
            } else {
                const void* pNl = std::memchr(p, '\n', std::size_t(m_pEnd - p));
                p = pNl ? static_cast<const char*>(pNl) : m_pEnd;
            }
        }
        m_p = p;
    }

    // One optional comma after a value.
    void SkipSeparator() {
        SkipBlank();
        if (m_p != m_pEnd && *m_p == ',') {
            ++m_p;
            SkipBlank();
        }
    }

    // ----- names and words

    // The bare name at m_p (empty when none stands there).
    std::string_view ScanBareName() {
        const char* pStart = m_p;
        const char* p = pStart;
        while (p != m_pEnd && kvx_UtilSnkChars.Is(*p, kvx_UtilSnkClassName))
            ++p;
        m_p = p;
        return std::string_view(pStart, std::size_t(p - pStart));
    }

    // The letters of a value word at m_p (true, inf, a type before '[' ...).
    std::string_view ScanWord() {
        const char* pStart = m_p;
        while (m_p != m_pEnd && kvx_UtilSnkChars.Is(*m_p, kvx_UtilSnkClassWord))
            ++m_p;
        return std::string_view(pStart, std::size_t(m_p - pStart));
    }

    // ----- strings

    // A string in double quotes, on one line: where its text lies (kvx_UtilSnkLexStrOf gives its
    // value).
    struct SStrScan {
        std::string_view m_Inner;
        bool m_HasEscape = false;
    };

    // A string in double quotes at m_p, on one line: where its text lies. False (m_p left at the
    // opening quote) when the line ends first.
    bool ScanQuoted(SStrScan& Scan) {
        const char* pStart = m_p + 1;
        const char* p = pStart;
        bool HasEscape = false;
        for (;;) {
            p = kvx_UtilSnkSkipPlainStr16(p, m_pEnd);
            while (p != m_pEnd && !kvx_UtilSnkChars.Is(*p, kvx_UtilSnkClassStrStop))
                ++p;
            if (p != m_pEnd && *p == '"')
                break;
            if (p != m_pEnd && *p == '\\' && p + 1 != m_pEnd && p[1] != '\n') {
                HasEscape = true;
                p += 2;
                continue;
            }
            return false;
        }
        Scan.m_Inner = std::string_view(pStart, std::size_t(p - pStart));
        Scan.m_HasEscape = HasEscape;
        m_p = p + 1;
        return true;
    }

    // ----- numbers

    // Most numbers are plain: an int in range, or a decimal without exponent of at most 18
    // digits, ten of them after the point ("2.5", "-0.125", "-734.12354"). Such numbers are read
    // here in one pass;
    // false leaves m_p alone for kvx_UtilSnkConvertNumber, which takes every other form and names what is
    // wrong.
    bool ScanPlainNumber(kvx_SUtilSnkNum& Num) {
        const char* p = m_p;
        bool Negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::uint64_t Digits = 0;
        const char* pInt = p;
        p = AddDigits(p, Digits);
        int DigitCnt = int(p - pInt);
        int Fraction = -1;  // digits after the point; -1 without a point
        if (p != m_pEnd && *p == '.') {
            const char* pFraction = ++p;
            p = AddDigits(p, Digits);
            Fraction = int(p - pFraction);
            DigitCnt += Fraction;
        }
        // Past 18 digits the sum may have wrapped: such numbers take the full conversion.
        if (DigitCnt == 0 || DigitCnt > 18 ||
            (p != m_pEnd && !kvx_UtilSnkChars.Is(*p, kvx_UtilSnkClassTokenStop)))
            return false;
        if (Fraction < 0) {
            if (Digits > (Negative ? 2147483648ull : 2147483647ull))
                return false;
            Num.m_IsFloat = false;
            Num.m_Int = Negative ? int(-(long long)Digits) : int(Digits);
        } else {
            if (Fraction > 10 || !PlainDecimalToFloat(Digits, Fraction, Num.m_Float))
                return false;
            Num.m_IsFloat = true;
            if (Negative)
                Num.m_Float = -Num.m_Float;
        }
        m_p = p;
        return true;
    }

    // The decimal digits from p on appended to Digits (wrapping past 19 of them); where they end.
    const char* AddDigits(const char* p, std::uint64_t& Digits) const {
        std::uint64_t Sum = Digits;
        for (unsigned Digit; p != m_pEnd && (Digit = unsigned(*p - '0')) <= 9; ++p)
            Sum = Sum * 10 + Digit;
        Digits = Sum;
        return p;
    }

    // Digits / 10^Fraction, correctly rounded, for Fraction <= 10; false for the rare digits that
    // need the full conversion. Up to 24 bits of digits, one float division rounds correctly.
    // Up to 53 bits, the double division does; rounding that double once more to a float gives
    // the right float too, unless the double fell exactly on the midpoint between two floats
    // (then the decimal may have been just beside it). Floats' midpoints have exactly bit 28 set
    // among a double's low 29 mantissa bits; the values here are far from float's ends, so every
    // result is a normal float and the pattern holds.
    static bool PlainDecimalToFloat(std::uint64_t Digits, int Fraction, float& Val) noexcept {
        static constexpr float kPow10F[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        static constexpr double kPow10D[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                             1e6, 1e7, 1e8, 1e9, 1e10};
        if (Digits <= (1u << 24)) {
            Val = float(Digits) / kPow10F[Fraction];
            return true;
        }
        if (Digits > (std::uint64_t(1) << 53))
            return false;
        double Wide = double(Digits) / kPow10D[Fraction];
        std::uint64_t Bits = 0;
        std::memcpy(&Bits, &Wide, sizeof Bits);
        constexpr std::uint64_t kLow29 = (std::uint64_t(1) << 29) - 1;
        if ((Bits & kLow29) == (std::uint64_t(1) << 28))
            return false;
        Val = float(Wide);
        return true;
    }

    // The end of the token at m_p: up to the next delimiter.
    const char* TokenEnd() const {
        bool HasFloatMark = false;
        return TokenEnd(HasFloatMark);
    }

    // The same, telling whether the token holds a '.' or an exponent.
    const char* TokenEnd(bool& HasFloatMark) const {
        const char* p = m_p;
        unsigned char Marks = 0;
        for (; p != m_pEnd; ++p) {
            unsigned char Class = kvx_UtilSnkChars.m_Class[static_cast<unsigned char>(*p)];
            if (Class & kvx_UtilSnkClassTokenStop)
                break;
            Marks |= Class;
        }
        HasFloatMark = (Marks & kvx_UtilSnkClassFloatMark) != 0;
        return p;
    }

protected:
    const char* m_pBegin;
    const char* m_p;
    const char* m_pEnd;
    const char* m_pLineStart;
    int m_Line = 1;
};
