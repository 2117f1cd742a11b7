// What the scanner, the parser and the writer of the chunk text notation share
// (docs/chunk-notation.md): the character classes, the conversion of number tokens, and the token
// walks that the writer uses to find its way through a text that was read before (where every
// construct is known to be well formed).
//
// The scanner (util_snk_scan.h) runs its fast loops on the classes; the writer
// (util_snk_text_write.cpp) uses the walks to tell the fields and elements of a source apart from
// the blanks and comments between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/str/util_str.h"

// Character classes, one table lookup per byte in the inner loops.
enum : unsigned char {
    kvx_UtilSnkClassName = 1,        // may stand in a bare name
    kvx_UtilSnkClassStrStop = 2,     // ends the plain run of a string: '"', '\\', line break
    kvx_UtilSnkClassDelim = 4,       // may follow a number or word: blank, ',', ']', '}', '#'
    kvx_UtilSnkClassWord = 8,        // letters of value words (true, inf, int[] ...)
    kvx_UtilSnkClassTokenStop = 16,  // ends a number or word: a delimiter, or what starts a value
    kvx_UtilSnkClassFloatMark = 32,  // makes a number a float: '.', 'e', 'E'
    kvx_UtilSnkClassBlank = 64,      // starts a blank: space, tab, line break, '#'
};

struct kvx_SUtilSnkCharTable {
    unsigned char m_Class[256] = {};
    constexpr kvx_SUtilSnkCharTable() {
        for (int Ch = 'a'; Ch <= 'z'; ++Ch)
            m_Class[Ch] |= kvx_UtilSnkClassName | kvx_UtilSnkClassWord;
        for (int Ch = 'A'; Ch <= 'Z'; ++Ch)
            m_Class[Ch] |= kvx_UtilSnkClassName | kvx_UtilSnkClassWord;
        for (int Ch = '0'; Ch <= '9'; ++Ch)
            m_Class[Ch] |= kvx_UtilSnkClassName;
        for (int Ch = 0x80; Ch <= 0xFF; ++Ch)
            m_Class[Ch] |= kvx_UtilSnkClassName;
        m_Class[int('_')] |= kvx_UtilSnkClassName;
        m_Class[int('-')] |= kvx_UtilSnkClassName;
        m_Class[int('.')] |= kvx_UtilSnkClassName;
        m_Class[int('"')] |= kvx_UtilSnkClassStrStop;
        m_Class[int('\\')] |= kvx_UtilSnkClassStrStop;
        m_Class[int('\n')] |= kvx_UtilSnkClassStrStop | kvx_UtilSnkClassDelim;
        for (char Ch : {' ', '\t', '\r', ',', ']', '}', '#'})
            m_Class[static_cast<unsigned char>(Ch)] |= kvx_UtilSnkClassDelim;
        for (char Ch : {' ', '\t', '\r', '\n', ',', ']', '}', '#', '"', '[', '{'})
            m_Class[static_cast<unsigned char>(Ch)] |= kvx_UtilSnkClassTokenStop;
        for (char Ch : {'.', 'e', 'E'})
            m_Class[static_cast<unsigned char>(Ch)] |= kvx_UtilSnkClassFloatMark;
        for (char Ch : {' ', '\t', '\r', '\n', '#'})
            m_Class[static_cast<unsigned char>(Ch)] |= kvx_UtilSnkClassBlank;
    }
    constexpr bool Is(char Ch, unsigned char Class) const {
        return (m_Class[static_cast<unsigned char>(Ch)] & Class) != 0;
    }
};

inline constexpr kvx_SUtilSnkCharTable kvx_UtilSnkChars;

// Sixteen bytes at a time for the long runs: indentation, and the plain part of strings. Each
// function gives the first place at or after p, before pEnd, that may end the run (the caller's
// byte loop decides); without SSE2 that place is p itself.
#if defined(__SSE2__)
inline const char* kvx_UtilSnkSkipSpaces16(const char* p, const char* pEnd) noexcept {
    const __m128i Spaces = _mm_set1_epi8(' ');
    while (pEnd - p >= 16) {
        __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned Mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(Chunk, Spaces))) ^ 0xFFFFu;
        if (Mask != 0)
            return p + __builtin_ctz(Mask);
        p += 16;
    }
    return p;
}

inline const char* kvx_UtilSnkSkipPlainStr16(const char* p, const char* pEnd) noexcept {
    const __m128i Quote = _mm_set1_epi8('"'), Backslash = _mm_set1_epi8('\\'),
                  LineBreak = _mm_set1_epi8('\n');
    while (pEnd - p >= 16) {
        __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i Stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(Chunk, Quote), _mm_cmpeq_epi8(Chunk, Backslash)),
            _mm_cmpeq_epi8(Chunk, LineBreak));
        unsigned Mask = unsigned(_mm_movemask_epi8(Stops));
        if (Mask != 0)
            return p + __builtin_ctz(Mask);
        p += 16;
    }
    return p;
}
#else
inline const char* kvx_UtilSnkSkipSpaces16(const char* p, const char*) noexcept {
    return p;
}
inline const char* kvx_UtilSnkSkipPlainStr16(const char* p, const char*) noexcept {
    return p;
}
#endif

// The line ends ('\n') in Text, sixteen bytes at a time: the one count of lines, as the scanner
// keeps them (a '\r' alone ends no line), for the writer's lines of what it writes and the
// sources' lines of what was read (kvx_CUtilSnkSource::LineAt).
std::size_t kvx_UtilSnkCountLineEnds(std::string_view Text) noexcept;

// ----- numbers

// A number token, converted.
struct kvx_SUtilSnkNum {
    bool m_IsFloat = false;
    int m_Int = 0;
    float m_Float = 0.0f;
};

// How a number token converts.
enum class kvx_EUtilSnkConv { Ok, Malformed, IntRange, FloatRange };

// Converts a whole number token ("inf" and "nan" with an optional sign included): an int without
// '.' and exponent, a float with one of them (HasFloatMark).
kvx_EUtilSnkConv kvx_UtilSnkConvertNumber(std::string_view Token, bool HasFloatMark,
                                          kvx_SUtilSnkNum& Num);

// ----- walks over a text that was read without errors

// One field of a chunk body, or one element of an array body, as positions in the text: for a
// field Begin is its name and ValueBegin its value; for an element both are the element.
struct kvx_SUtilSnkLexItem {
    std::size_t m_Begin;
    std::size_t m_NameEnd;
    std::size_t m_ValueBegin;
    std::size_t m_End;
};

// The end of the blanks, line breaks, comments and (Commas) commas from Pos on, before End.
std::size_t kvx_UtilSnkLexSkipGap(std::string_view Text, std::size_t Pos, std::size_t End,
                                 bool Commas);

// The items of the body [Begin, End): the fields of a chunk (Fields) or the elements of an array.
void kvx_UtilSnkLexItems(std::string_view Text, std::size_t Begin, std::size_t End, bool Fields,
                         std::vector<kvx_SUtilSnkLexItem>& Items);
// The name's end and the value's start of a field item whose begin and end are known.
void kvx_UtilSnkLexFieldHead(std::string_view Text, kvx_SUtilSnkLexItem& Item);
// The end of the value that starts at Pos: a string, a number or word, a chunk or an array with
// all they hold.
std::size_t kvx_UtilSnkLexValueEnd(std::string_view Text, std::size_t Pos);
// The position of the '[' of an array value (after a type word), or of the '{' of a chunk.
std::size_t kvx_UtilSnkLexOpenOf(std::string_view Text, std::size_t ValueBegin);

// A scalar token decoded: what a field written with it holds.
struct kvx_SUtilSnkLexScalar {
    enum class EKind { None, Int, Float, Str, Other } m_Kind = EKind::Other;
    int m_Int = 0;
    float m_Float = 0.0f;
    kvx_CUtilStr m_Str;
};

// Decodes a number, word or string token; m_Kind is Other for anything else (a chunk, an array).
void kvx_UtilSnkLexDecode(std::string_view Token, kvx_SUtilSnkLexScalar& Val);
// The name that a name token (bare or quoted) stands for.
kvx_CUtilStr kvx_UtilSnkLexName(std::string_view Token);
// The text of a string between its quotes: bytes as they are, escapes through the literal notation.
kvx_CUtilStr kvx_UtilSnkLexStrOf(std::string_view Inner, bool HasEscape);
