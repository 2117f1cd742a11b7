// Tests of the literal notation: the written form of typical values, the reading of malformed
// text, shortening for display, and a randomised round trip over arbitrary byte strings.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "util/str/util_strlit.h"

#include "test_util_print.h"

namespace {

// Checks the expansion of byte strings into the literal notation and the parsing back, first
// against tables of fixed cases and then with random values. Bytes builds the host string from
// pointer and length, so values with NULs inside reach the library whole. The last two tests draw
// their input from RandomValue. In the round trip, IsSingleLinePrintable and Unquote examine each
// expansion before Parse has to give the original bytes back. The generators have fixed seeds, so
// a failing round can be run again with the same bytes.
kvx_CUtilStr Bytes(const std::string& Text) {
    return kvx_CUtilStr(Text.data(), int(Text.size()));
}

constexpr int kQuote = kvx_CUtilStrLit::FlagQuote;

}  // namespace

TEST(UtilStrLit, ExpandTable) {
    struct {
        const char* m_pLabel;
        // A value holding a NUL is built with an explicit length, since a plain literal would end
        // there. Literals such as "\x01" "2" are split because a C++ hex escape takes every hex
        // digit that follows: unsplit, it would be the single byte 0x12.
        std::string m_Value;
        // When false, every byte from 0x80 up is escaped, even in valid UTF-8. When true, only
        // bytes outside a well-formed sequence are, each by itself: E2 82 before an 'A' gives
        // \xe2\x82A, and the 'A' stays.
        bool m_KeepUtf8;
        int m_Flags;
        std::string m_Text;
    } const kCases[] = {
        {"empty", "", true, 0, ""},
        {"empty quoted", "", true, kQuote, "\"\""},
        {"plain text", "plain text 123 ~!@#", true, 0, "plain text 123 ~!@#"},
        {"backslash", "a\\b", true, 0, "a\\\\b"},
        {"quote left plain", "say \"hi\"", true, 0, "say \"hi\""},
        {"quote escaped inside quotes", "say \"hi\"", true, kQuote, "\"say \\\"hi\\\"\""},
        {"named escapes", std::string("\n\t\r\0\a\b\f\v", 8), true, 0,
         "\\n\\t\\r\\0\\a\\b\\f\\v"},
        {"other control bytes and DEL", "\x01\x1f\x7f", true, 0, "\\x01\\x1f\\x7f"},
        {"escape sequence of a terminal", "\x1b[0m", true, 0, "\\x1b[0m"},
        {"digit after a hex escape", "\x01" "2", true, 0, "\\x012"},
        {"digit after NUL", std::string("\0" "1", 2), true, 0, "\\01"},
        {"two-byte UTF-8 kept", "caf\xc3\xa9", true, 0, "caf\xc3\xa9"},
        {"two-byte UTF-8 escaped", "caf\xc3\xa9", false, 0, "caf\\xc3\\xa9"},
        {"three-byte UTF-8 kept", "\xe2\x82\xac", true, 0, "\xe2\x82\xac"},
        {"four-byte UTF-8 kept", "\xf0\x9f\x98\x80", true, 0, "\xf0\x9f\x98\x80"},
        {"highest code point kept", "\xf4\x8f\xbf\xbf", true, 0, "\xf4\x8f\xbf\xbf"},
        {"lone lead byte", "\xc3", true, 0, "\\xc3"},
        {"lone continuation byte", "\x80", true, 0, "\\x80"},
        {"overlong two-byte form", "\xc0\x80", true, 0, "\\xc0\\x80"},
        {"overlong three-byte form", "\xe0\x9f\x80", true, 0, "\\xe0\\x9f\\x80"},
        {"overlong four-byte form", "\xf0\x8f\x80\x80", true, 0, "\\xf0\\x8f\\x80\\x80"},
        {"surrogate", "\xed\xa0\x80", true, 0, "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", true, 0, "\\xf4\\x90\\x80\\x80"},
        {"lead byte F5", "\xf5\x80\x80\x80", true, 0, "\\xf5\\x80\\x80\\x80"},
        {"truncated sequence", "\xe2\x82", true, 0, "\\xe2\\x82"},
        {"sequence cut by ASCII", "\xe2\x82" "A", true, 0, "\\xe2\\x82A"},
        {"valid then truncated", "\xc3\xa9\xc3", true, 0, "\xc3\xa9\\xc3"},
        {"byte FF", "\xff", true, 0, "\\xff"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        EXPECT_EQ(kvx_CUtilStrLit::ExpandStr(Bytes(Case.m_Value), Case.m_KeepUtf8, 0, Case.m_Flags),
                  Bytes(Case.m_Text));
    }
}

// Two rules make expanded text unambiguous: \x takes exactly two digits, so \x4142 is 'A' followed
// by "42", and \0 takes none, so \012 is a NUL followed by "12".
TEST(UtilStrLit, ParseTable) {
    struct {
        const char* m_pLabel;
        std::string m_Text;
        std::string m_Value;
    } const kCases[] = {
        {"plain", "abc", "abc"},
        {"named escapes", "\\n\\t\\r\\0\\a\\b\\f\\v\\\\\\\"", std::string("\n\t\r\0\a\b\f\v\\\"", 10)},
        {"hex, both cases", "\\x4a\\x4A\\x00\\xff", std::string("JJ\0\xff", 4)},
        {"exactly two hex digits", "\\x4142", "A42"},
        {"NUL is not octal", "\\012", std::string("\0" "12", 3)},
        {"plain quote", "\"", "\""},
        {"raw bytes pass", "\x01\xff\xc3", "\x01\xff\xc3"},
        // Malformed escapes: the backslash stands for itself and reading goes on after it.
        {"unknown letter", "\\q", "\\q"},
        {"single quote is no escape", "\\'", "\\'"},
        {"capital X is no escape", "\\X41", "\\X41"},
        {"lone backslash at the end", "ab\\", "ab\\"},
        {"hex with one digit at the end", "\\x4", "\\x4"},
        {"hex with one digit", "\\x4g", "\\x4g"},
        {"hex without digits", "\\xg1", "\\xg1"},
        {"bare x at the end", "\\x", "\\x"},
        {"escape after a malformed one", "\\x\\n", "\\x\n"},
        {"escaped backslash before a letter", "\\\\q", "\\q"},
        {"three backslashes", "\\\\\\", "\\\\"},
        {"backslash before a real newline", "\\\n", "\\\n"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        EXPECT_EQ(kvx_CUtilStrLit::Parse(Bytes(Case.m_Text)), Bytes(Case.m_Value));
    }
}

// Checks that shortening never splits an escape or a UTF-8 sequence and keeps to MaxLen.
TEST(UtilStrLit, MaxLenShortensForDisplay) {
    struct {
        const char* m_pLabel;
        std::string m_Value;
        // Counted in characters of the result, with quotes and dots included: at 11, six letters,
        // two quotes and three dots fill the limit exactly. For "ab\ncdX" at 6, the dots leave
        // three places; "ab" takes two and the escape needs two more, so it is dropped whole. A
        // limit of 2 still gives the three dots.
        int m_MaxLen;
        int m_Flags;
        std::string m_Text;
    } const kCases[] = {
        {"fits exactly", "abcdefghij", 10, 0, "abcdefghij"},
        {"one too long", "abcdefghij", 9, 0, "abcdef..."},
        {"quoted fits", "abcdefghij", 12, kQuote, "\"abcdefghij\""},
        {"quoted one too long", "abcdefghij", 11, kQuote, "\"abcdef\"..."},
        {"escape fits whole", "ab\ncd", 6, 0, "ab\\ncd"},
        {"escape is not split", "ab\ncdX", 6, 0, "ab..."},
        {"UTF-8 counts as one character", "\xc3\xa9\xc3\xa9\xc3\xa9", 3, 0,
         "\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"too small for anything", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, 0, "..."},
        {"zero means no limit", std::string(200, 'a'), 0, 0, std::string(200, 'a')},
        {"negative means no limit", "abc", -4, 0, "abc"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        EXPECT_EQ(kvx_CUtilStrLit::ExpandStr(Bytes(Case.m_Value), true, Case.m_MaxLen, Case.m_Flags),
                  Bytes(Case.m_Text));
    }
}

namespace {

// A random byte string drawn mostly from the bytes that matter to the notation.
std::string RandomValue(std::mt19937& Rng) {
    // Backslash, 'x' and hex digits make both whole and broken escapes likely; the high bytes do
    // the same for UTF-8 sequences. The NUL is appended apart because the literal would end at it.
    static const std::string kInteresting = std::string("\\\"x0129afAF\n\r\t\x7f\x80\xbf\xc2\xc3"
                                                        "\xa9\xe2\x82\xac\xed\xa0\xf0\x9f\x90\xf4"
                                                        "\x8f\xff\x01 q'") +
                                            std::string(1, '\0');
    // Lengths run from 0 to 39, so the empty string is covered too.
    std::string Value(Rng() % 40, '\0');
    for (char& Ch : Value) {
        unsigned Pick = Rng() % 4;
        // About a quarter of the bytes come from the full range, so values missing from the list
        // turn up as well.
        Ch = Pick == 0 ? char(Rng() % 256) : kInteresting[Rng() % kInteresting.size()];
    }
    return Value;
}

// The text between the quotes of a quoted expansion; fails when the quotes are missing or a
// bare quote stands inside.
std::string Unquote(const std::string& Text) {
    // EXPECT rather than ASSERT, which works only in functions returning void.
    EXPECT_GE(Text.size(), 2u);
    EXPECT_EQ(Text.front(), '"');
    EXPECT_EQ(Text.back(), '"');
    // A failed check above does not stop the function, and the unsigned size() - 2 would wrap for
    // shorter text.
    std::string Inner = Text.size() >= 2 ? Text.substr(1, Text.size() - 2) : std::string();
    for (std::size_t Pos = 0; Pos < Inner.size(); ++Pos) {
        // Escapes are skipped as pairs. In \\" the first backslash consumes the second, so the
        // quote counts as bare; a look at just the preceding character would take it for escaped.
        if (Inner[Pos] == '\\')
            ++Pos;  // the escaped character
        else
            EXPECT_NE(Inner[Pos], '"') << "bare quote at " << Pos;
    }
    return Inner;
}

bool IsSingleLinePrintable(const std::string& Text, bool AllowHighBytes) {
    for (char Ch : Text) {
        // Where char is signed, a byte such as 0xC3 is negative and would fall below 0x20.
        auto Byte = static_cast<unsigned char>(Ch);
        if (Byte < 0x20 || Byte == 0x7f || (Byte >= 0x80 && !AllowHighBytes))
            return false;
    }
    return true;
}

}  // namespace

// Checks Parse(ExpandStr(s)) == s for many random byte strings in every mode, and that the
// expansion is one printable line (ASCII only when UTF-8 is not kept).
TEST(UtilStrLit, RandomRoundTrip) {
    std::mt19937 Rng(20240607);
    for (int Round = 0; Round < 20000; ++Round) {
        // Drawn once per round, so all four modes work on the same bytes.
        const std::string Value = RandomValue(Rng);
        for (bool KeepUtf8 : {true, false}) {
            for (int Flags : {0, kQuote}) {
                // Copied into a std::string because the view refers to a temporary that is gone
                // after this statement.
                std::string Text(
                    kvx_CUtilStrLit::ExpandStr(Bytes(Value), KeepUtf8, 0, Flags).GetView());
                ASSERT_TRUE(IsSingleLinePrintable(Text, KeepUtf8)) << Text;
                // Parse reads a plain quote as itself, so the enclosing quotes would end up in the
                // value if they stayed.
                const std::string Inner = Flags == kQuote ? Unquote(Text) : Text;
                ASSERT_EQ(kvx_CUtilStrLit::Parse(Bytes(Inner)), Bytes(Value))
                    << "round " << Round << ", KeepUtf8 " << KeepUtf8 << ", flags " << Flags;
            }
        }
    }
}

// Checks that any text without a well-formed escape reads as itself.
TEST(UtilStrLit, TextWithoutEscapesReadsAsItself) {
    std::mt19937 Rng(77);
    for (int Round = 0; Round < 5000; ++Round) {
        std::string Text = RandomValue(Rng);
        std::string Expected = Text;
        const kvx_CUtilStr Value = kvx_CUtilStrLit::Parse(Bytes(Text));
        // Only text without a backslash is compared exactly. Otherwise just the length is bounded:
        // \n turns two characters into one byte, \x4a four into one, and a malformed escape keeps
        // its length.
        if (Text.find('\\') == std::string::npos)
            ASSERT_EQ(Value, Bytes(Expected));
        else
            ASSERT_LE(Value.GetLen(), int(Text.size()));  // escapes only ever shorten
    }
}
