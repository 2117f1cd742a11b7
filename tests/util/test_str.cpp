// Tests of the host string kvx_CUtilStr, its builder and the number formatting.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "sys/sys_alloc.h"
#include "util/str/util_str.h"
#include "util/str/util_strutil.h"

#include "test_util_print.h"

namespace {

kvx_CUtilStr Bytes(const std::string& Text) {
    return kvx_CUtilStr(Text.data(), int(Text.size()));
}

}  // namespace

TEST(UtilStr, HoldsAnyByteIncludingNul) {
    const kvx_CUtilStr Str = Bytes(std::string("a\0b\xff", 4));
    EXPECT_EQ(Str.GetLen(), 4);
    EXPECT_EQ(Str[1], '\0');
    EXPECT_EQ(Str.GetStr()[4], '\0');
    EXPECT_NE(Str, kvx_CUtilStr("a"));
    EXPECT_NE(Str, "a");  // the const char* comparison sees only "a" and compares lengths too
    EXPECT_EQ(kvx_CUtilStr(nullptr), "");
    EXPECT_EQ(kvx_CUtilStr("abc", -1), "");
}

TEST(UtilStr, OrderIsByteWiseUnsigned) {
    struct {
        std::string m_A, m_B;
        bool m_Less;
    } const kCases[] = {
        {"a", "b", true}, {"b", "a", false}, {"ab", "abc", true}, {"", "a", true},
        {"a", "a", false}, {"z", "\x80", true}, {std::string("\0", 1), "", false},
        {"", std::string("\0", 1), true},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_A + " < " + Case.m_B);
        EXPECT_EQ(Bytes(Case.m_A) < Bytes(Case.m_B), Case.m_Less);
    }
}

TEST(UtilStr, IsEqualAtTable) {
    const kvx_CUtilStr Str("prefix_value");
    struct {
        int m_Pos;
        const char* m_pOther;
        bool m_Equal;
    } const kCases[] = {
        {0, "prefix_", true}, {7, "value", true},  {7, "values", false}, {12, "", true},
        {13, "", false},      {-1, "", false},      {0, "", true},        {1, "prefix", false},
        {11, "e", true},      {12, "e", false},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(testing::Message() << Case.m_Pos << " " << Case.m_pOther);
        EXPECT_EQ(Str.IsEqualAt(Case.m_Pos, Case.m_pOther), Case.m_Equal);
    }
}

TEST(UtilStr, GetTailAndGetSubTable) {
    const kvx_CUtilStr Str("abcdef");
    struct {
        int m_N;
        const char* m_pTail;
    } const kTails[] = {{-1, "abcdef"}, {0, "abcdef"}, {2, "cdef"}, {5, "f"}, {6, ""}, {99, ""}};
    for (const auto& Case : kTails) {
        SCOPED_TRACE(Case.m_N);
        EXPECT_EQ(Str.GetTail(Case.m_N), Case.m_pTail);
    }
    struct {
        int m_Pos, m_Len;
        const char* m_pSub;
    } const kSubs[] = {{0, 3, "abc"}, {4, 9, "ef"}, {-2, 2, "ab"}, {6, 1, ""}, {2, 0, ""},
                       {2, -1, ""}};
    for (const auto& Case : kSubs) {
        SCOPED_TRACE(testing::Message() << Case.m_Pos << "," << Case.m_Len);
        EXPECT_EQ(Str.GetSub(Case.m_Pos, Case.m_Len), Case.m_pSub);
    }
    EXPECT_EQ(Str.Find('d'), 3);
    EXPECT_EQ(Str.Find('a', 1), -1);
    EXPECT_EQ(Str.Find('a', -5), 0);
}

TEST(UtilStr, ConcatenationAndBuilder) {
    kvx_CUtilStr Str = kvx_CUtilStr("ab") + "cd";
    Str += "e";
    EXPECT_EQ(Str, "abcde");
    kvx_CUtilStrBuf Buf;
    EXPECT_TRUE(Buf.IsEmpty());
    Buf.Append(Str);
    Buf.AppendChar('\0');
    Buf.Append("xyz", 2);
    Buf.Append("ignored", -1);
    EXPECT_EQ(Buf.GetStr(), Bytes(std::string("abcde\0xy", 8)));
}

TEST(UtilStrBuf, ReplaceTable) {
    struct {
        const char* m_pStart;
        const char* m_pPattern;
        const char* m_pReplacement;
        const char* m_pResult;
        int m_Cnt;
    } const kCases[] = {
        {"a.b.c", ".", "::", "a::b::c", 2},
        {"aaa", "aa", "b", "ba", 1},             // left to right, no overlaps
        {"abab", "ab", "abab", "abababab", 2},   // the replacement is not searched again
        {"abc", "", "x", "abc", 0},              // an empty pattern replaces nothing
        {"abc", "abc", "", "", 1},
        {"", "a", "b", "", 0},
        {"[1] and [1]", "[1]", "value", "value and value", 2},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pStart);
        kvx_CUtilStrBuf Buf{kvx_CUtilStr(Case.m_pStart)};
        EXPECT_EQ(Buf.Replace(Case.m_pPattern, Case.m_pReplacement), Case.m_Cnt);
        EXPECT_EQ(Buf.GetStr(), Case.m_pResult);
    }
}

TEST(UtilStr, LongStringsLiveInHookedMemory) {
    const long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CUtilStr Long("a string long enough to leave the short-string buffer behind");
        EXPECT_GT(kvx_SysLiveAllocCount(), Before);
        kvx_CUtilStr Copy = Long;
        EXPECT_EQ(Copy, Long);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

// Checks that a string of every length around the 15 bytes held inline has its bytes, its
// terminating zero and its block (one only past 15 bytes), whichever way it was made.
TEST(UtilStr, LengthsAroundTheInlineLimitTable) {
    enum EMade { Constructed, Appended, ByChar, Reserved };
    const int kLens[] = {0, 1, 14, 15, 16, 17, 31, 32, 100, 1000};
    for (EMade Made : {Constructed, Appended, ByChar, Reserved}) {
        for (int Len : kLens) {
            SCOPED_TRACE(testing::Message() << "made " << int(Made) << ", length " << Len);
            std::string Want;
            for (int Idx = 0; Idx < Len; ++Idx)
                Want.push_back(char('a' + Idx % 26));
            const long long Before = kvx_SysLiveAllocCount();
            {
                kvx_CUtilStr Str;
                if (Made == Constructed)
                    Str = Bytes(Want);
                for (int Idx = 0; Made == Appended && Idx < Len; Idx += 7)
                    Str.Append(std::string_view(Want).substr(std::size_t(Idx), 7));
                for (int Idx = 0; Made == ByChar && Idx < Len; ++Idx)
                    Str.AppendChar(Want[std::size_t(Idx)]);
                if (Made == Reserved) {
                    Str.Reserve(std::size_t(Len));
                    EXPECT_GE(Str.GetCapacity(), Len);
                    Str.Append(Want);
                }
                EXPECT_EQ(Str.GetLen(), Len);
                EXPECT_EQ(Str.GetView(), Want);
                EXPECT_EQ(Str.GetStr()[Len], '\0');
                EXPECT_GE(Str.GetCapacity(), Len);
                EXPECT_EQ(kvx_SysLiveAllocCount() - Before, Len > 15 ? 1 : 0);
            }
            EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
        }
    }
}

// Checks that appending a string to itself, and its own tail, reads the text before it moves.
TEST(UtilStr, SelfAppendTable) {
    for (int Len : {0, 1, 7, 8, 15, 16, 40}) {
        SCOPED_TRACE(Len);
        std::string Orig;
        for (int Idx = 0; Idx < Len; ++Idx)
            Orig.push_back(char('0' + Idx % 10));
        kvx_CUtilStr Str = Bytes(Orig);
        Str += Str;
        EXPECT_EQ(Str.GetView(), Orig + Orig);
        Str.Append(Str.GetView().substr(Str.GetView().size() / 2));
        EXPECT_EQ(Str.GetView(), Orig + Orig + Orig);
    }
}

TEST(UtilStr, EmbeddedNulAcrossTheInlineLimit) {
    for (std::size_t At : {0u, 14u, 15u, 16u}) {
        SCOPED_TRACE(At);
        std::string Text(20, 'n');
        Text[At] = '\0';
        kvx_CUtilStr Str = Bytes(Text.substr(0, 15));
        Str.Append(std::string_view(Text).substr(15));
        EXPECT_EQ(Str.GetLen(), 20);
        EXPECT_EQ(Str.GetView(), Text);
        EXPECT_EQ(Str.Find('\0'), int(At));
        EXPECT_NE(Str, Bytes(std::string(20, 'n')));
        EXPECT_TRUE(Str < Bytes(std::string(20, 'n')));
    }
}

// Checks that copies are independent, that a moved-from string is empty and usable, and that no
// assignment keeps or loses a block, for texts inline and in a block.
TEST(UtilStr, CopiesAndMovesTable) {
    const std::string kTexts[] = {"", "short", std::string(15, 's'), std::string(16, 'l'),
                                  std::string(100, 'L')};
    const long long Before = kvx_SysLiveAllocCount();
    for (const std::string& From : kTexts) {
        for (const std::string& Into : kTexts) {
            SCOPED_TRACE(testing::Message() << From.size() << " into " << Into.size());
            kvx_CUtilStr Orig = Bytes(From);
            kvx_CUtilStr Copy = Bytes(Into);
            Copy = Orig;
            EXPECT_EQ(Copy.GetView(), From);
            Copy.AppendChar('+');
            EXPECT_EQ(Orig.GetView(), From);
            kvx_CUtilStr Moved(std::move(Copy));
            EXPECT_EQ(Moved.GetView(), From + "+");
            EXPECT_TRUE(Copy.IsEmpty());
            Copy.Append("again");
            EXPECT_EQ(Copy, "again");
            kvx_CUtilStr Target = Bytes(Into);
            Target = std::move(Moved);
            EXPECT_EQ(Target.GetView(), From + "+");
            EXPECT_TRUE(Moved.IsEmpty());
            kvx_CUtilStr& Self = Target;
            Target = Self;
            Target = std::move(Self);
            EXPECT_EQ(Target.GetView(), From + "+");
        }
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

TEST(UtilStr, TruncateClearAndRoomKeepTheBlock) {
    kvx_CUtilStr Str(std::string_view("a text that needs a block of its own"));
    const int Cap = Str.GetCapacity();
    Str.Truncate(6);
    EXPECT_EQ(Str, "a text");
    EXPECT_EQ(Str.GetStr()[6], '\0');
    Str.Truncate(99);
    EXPECT_EQ(Str, "a text");
    Str.Clear();
    EXPECT_TRUE(Str.IsEmpty());
    EXPECT_EQ(Str.GetCapacity(), Cap);
    char* pRoom = Str.AppendRoom(4);
    EXPECT_EQ(std::string(pRoom, 4), std::string(4, '\0'));
    std::memcpy(pRoom, "room", 4);
    EXPECT_EQ(Str, "room");
    EXPECT_EQ(Str.Find("om"), 2);
    EXPECT_EQ(Str.Find("om", 3), -1);
    EXPECT_EQ(Str.Find("", 4), 4);
}

// Checks that appending byte by byte moves the text to a new block only a logarithmic number of
// times (each append is amortised constant time), and that a text the size of a big document fits.
TEST(UtilStr, GrowthIsGeometricAndBigTextsFit) {
    const long long Before = kvx_SysTotalAllocCount();
    kvx_CUtilStrBuf Buf;
    for (int Idx = 0; Idx < 1000000; ++Idx)
        Buf.AppendChar(char(Idx));
    EXPECT_EQ(Buf.GetLen(), 1000000);
    EXPECT_LE(kvx_SysTotalAllocCount() - Before, 20);

    constexpr std::size_t kBig = std::size_t(100) << 20;
    kvx_CUtilStr Big;
    Big.Reserve(kBig);
    char* pRoom = Big.AppendRoom(kBig);
    pRoom[kBig - 1] = 'z';
    Big.AppendChar('!');
    EXPECT_EQ(Big.GetLen(), int(kBig) + 1);
    EXPECT_EQ(Big[int(kBig) - 1], 'z');
    EXPECT_EQ(Big.GetStr()[kBig + 1], '\0');
    EXPECT_THROW(Big.Reserve(std::size_t(INT_MAX) + 1), std::bad_alloc);
    EXPECT_EQ(Big.GetLen(), int(kBig) + 1);
}

// Checks that a string whose block cannot be had is left as it was and leaks nothing.
TEST(UtilStr, OutOfMemoryLeavesTheStringAsItWas) {
    const kvx_CUtilStr Long = Bytes(std::string(40, 'h'));
    struct {
        const char* m_pWhat;
        std::function<void(kvx_CUtilStr&)> m_Do;
    } const kCases[] = {
        {"append past the inline bytes", [](kvx_CUtilStr& Str) { Str.Append("0123456789abcdef"); }},
        {"grow a block", [](kvx_CUtilStr& Str) { Str.Append(std::string(200, 'g')); }},
        {"copy a block", [&](kvx_CUtilStr& Str) { Str = Long; }},
        {"reserve", [](kvx_CUtilStr& Str) { Str.Reserve(1000); }},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pWhat);
        kvx_CUtilStr Str("as it was");
        const long long Before = kvx_SysLiveAllocCount();
        kvx_SysAllocFailAfter(0);
        EXPECT_THROW(Case.m_Do(Str), std::bad_alloc);
        kvx_SysAllocFailAfter(-1);
        EXPECT_EQ(Str, "as it was");
        EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
    }
}

namespace {

// A lender of one page of its own, laid out as the data tree's reader lays out its blocks: the
// page begins with the lender's address, the lender follows, then the lent bytes. Each string that
// holds the lent text holds one count of the page, which is freed when the last comes back, so
// that a use of the bytes after that is a use of freed memory, which the sanitizer build reports.
struct SPageLender {
    kvx_SUtilLender* m_pPageLender;
    kvx_SUtilLender m_Lender;
    int m_Holders;
    int* m_pReleased;
    static SPageLender* Of(kvx_SUtilLender* pLender) {
        return static_cast<SPageLender*>(static_cast<void*>(
            reinterpret_cast<char*>(pLender) - offsetof(SPageLender, m_Lender)));
    }
    static void Release(kvx_SUtilLender* pLender) noexcept {
        SPageLender* pPage = Of(pLender);
        if (--pPage->m_Holders > 0)
            return;
        ++*pPage->m_pReleased;
        ::operator delete(pPage, std::align_val_t(kvx_kSysPageSize));
    }
};

// Text in a string lent by a new page, which counts its return in Released.
kvx_CUtilStr LentStr(std::string_view Text, int& Released) {
    void* pMem = ::operator new(kvx_kSysPageSize, std::align_val_t(kvx_kSysPageSize));
    auto* pPage = new (pMem) SPageLender{nullptr, {&SPageLender::Release}, 1, &Released};
    pPage->m_pPageLender = &pPage->m_Lender;
    kvx_CUtilStr Str;
    Str.AdoptLent(pPage + 1, Text);
    return Str;
}

// A second string of Lent's lent text, holding a count of its page as the reader's shared
// strings do.
kvx_CUtilStr SharedStr(const kvx_CUtilStr& Lent) {
    ++SPageLender::Of(kvx_UtilLenderOf(Lent.GetStr()))->m_Holders;
    kvx_CUtilStr Str;
    Str.ShareLent(Lent.GetView());
    return Str;
}

}  // namespace

// Checks that a lent text is never changed where it stands: every change of one string of it
// gives that string a text of its own (inline or on the heap) and leaves the other string that
// shares the text as it was, that the lender gets its page back once, with the last string, and
// that copies are the heap's and stay valid after the lent bytes are gone.
TEST(UtilStr, LentTextChangesTable) {
    const std::string kText = "a text lent by its block";  // 24 bytes
    const std::string kLong(40, 'h');
    const kvx_CUtilStr kShorterStr = Bytes("a shorter long text");
    const kvx_CUtilStr kAsLongStr = Bytes(std::string(24, 'e'));
    const kvx_CUtilStr kLongStr = Bytes(kLong);
    const kvx_CUtilStr kShortStr = Bytes("tiny");
    struct {
        const char* m_pWhat;
        std::function<void(kvx_CUtilStr&)> m_Do;
        std::string m_Want;
        bool m_StaysLent;
    } const kCases[] = {
        {"nothing", [](kvx_CUtilStr&) {}, kText, true},
        {"truncate to a short text", [](kvx_CUtilStr& Str) { Str.Truncate(6); }, "a text", false},
        {"truncate to a long text", [](kvx_CUtilStr& Str) { Str.Truncate(20); },
         kText.substr(0, 20), false},
        {"truncate beyond its end", [](kvx_CUtilStr& Str) { Str.Truncate(30); }, kText, true},
        {"clear", [](kvx_CUtilStr& Str) { Str.Clear(); }, "", false},
        {"clear and refill",
         [](kvx_CUtilStr& Str) {
             Str.Clear();
             Str.Append("refilled, not in place");
         },
         "refilled, not in place", false},
        {"assign a shorter copy", [&](kvx_CUtilStr& Str) { Str = kShorterStr; },
         "a shorter long text", false},
        {"assign a text as long", [&](kvx_CUtilStr& Str) { Str = kAsLongStr; },
         std::string(24, 'e'), false},
        {"assign a short copy", [&](kvx_CUtilStr& Str) { Str = kShortStr; }, "tiny", false},
        {"assign a longer copy", [&](kvx_CUtilStr& Str) { Str = kLongStr; }, kLong, false},
        {"reserve within the text", [](kvx_CUtilStr& Str) { Str.Reserve(20); }, kText, true},
        {"reserve beyond it", [](kvx_CUtilStr& Str) { Str.Reserve(100); }, kText, false},
        {"append nothing", [](kvx_CUtilStr& Str) { Str.Append(""); }, kText, true},
        {"append", [](kvx_CUtilStr& Str) { Str.AppendChar('!'); }, kText + "!", false},
        {"append to itself", [](kvx_CUtilStr& Str) { Str += Str; }, kText + kText, false},
        {"room", [](kvx_CUtilStr& Str) { Str.AppendRoom(2); }, kText + std::string(2, '\0'),
         false},
        {"move-assign a heap text", [&](kvx_CUtilStr& Str) { Str = Bytes(kLong); }, kLong, false},
        {"move-assign a short text", [](kvx_CUtilStr& Str) { Str = kvx_CUtilStr("tiny"); }, "tiny",
         false},
        {"assign itself",
         [](kvx_CUtilStr& Str) {
             kvx_CUtilStr& Self = Str;
             Str = Self;
             Str = std::move(Self);
         },
         kText, true},
    };
    const long long Before = kvx_SysLiveAllocCount();
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pWhat);
        int Released = 0;
        kvx_CUtilStr Copy;
        {
            kvx_CUtilStr Str = LentStr(kText, Released);
            kvx_CUtilStr Other = SharedStr(Str);
            ASSERT_TRUE(Str.IsLent());
            Case.m_Do(Str);
            EXPECT_EQ(Str.GetView(), Case.m_Want);
            EXPECT_EQ(Str.GetStr()[Case.m_Want.size()], '\0');
            EXPECT_EQ(Str.IsLent(), Case.m_StaysLent);
            EXPECT_EQ(Other.GetView(), kText);
            EXPECT_EQ(Other.GetStr()[kText.size()], '\0');
            EXPECT_TRUE(Other.IsLent());
            Copy = Str;
            EXPECT_FALSE(Copy.IsLent());
            kvx_CUtilStr Moved(std::move(Str));
            EXPECT_TRUE(Str.IsEmpty());
            EXPECT_FALSE(Str.IsLent());
            EXPECT_EQ(Moved.IsLent(), Case.m_StaysLent);
            EXPECT_EQ(Moved.GetView(), Case.m_Want);
            Other = kvx_CUtilStr();
            EXPECT_EQ(Released, Case.m_StaysLent ? 0 : 1);
        }
        EXPECT_EQ(Released, 1);
        EXPECT_EQ(Copy.GetView(), Case.m_Want);
        Copy.Append(" and more");
        EXPECT_EQ(Copy.GetView(), Case.m_Want + " and more");
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

// Checks that a change of a lent text that cannot have a block for the string's own text leaves
// the string on the lent text, and the lender's count as it was.
TEST(UtilStr, LentTextOutOfMemoryStaysLent) {
    const kvx_CUtilStr kAsLong = Bytes(std::string(24, 'e'));
    struct {
        const char* m_pWhat;
        std::function<void(kvx_CUtilStr&)> m_Do;
    } const kCases[] = {
        {"truncate to a long text", [](kvx_CUtilStr& Str) { Str.Truncate(20); }},
        {"assign a text as long", [&](kvx_CUtilStr& Str) { Str = kAsLong; }},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pWhat);
        int Released = 0;
        {
            kvx_CUtilStr Str = LentStr("a text lent by its block", Released);
            kvx_SysAllocFailAfter(0);
            EXPECT_THROW(Case.m_Do(Str), std::bad_alloc);
            kvx_SysAllocFailAfter(-1);
            EXPECT_TRUE(Str.IsLent());
            EXPECT_EQ(Str, "a text lent by its block");
            EXPECT_EQ(Released, 0);
        }
        EXPECT_EQ(Released, 1);
    }
}

// Checks that a lent text moved onto another lent text gives the other's bytes back at once and
// its own only when it goes.
TEST(UtilStr, LentTextMovedOntoAnother) {
    int ReleasedA = 0, ReleasedB = 0;
    {
        kvx_CUtilStr A = LentStr("the first lent text", ReleasedA);
        kvx_CUtilStr B = LentStr("the second lent text", ReleasedB);
        A = std::move(B);
        EXPECT_EQ(ReleasedA, 1);
        EXPECT_EQ(ReleasedB, 0);
        EXPECT_TRUE(A.IsLent());
        EXPECT_EQ(A, "the second lent text");
        EXPECT_TRUE(B.IsEmpty());
        B = LentStr("a third one in the moved-from", ReleasedA);
        EXPECT_EQ(B, "a third one in the moved-from");
    }
    EXPECT_EQ(ReleasedA, 2);
    EXPECT_EQ(ReleasedB, 1);
}

TEST(UtilStrUtil, StrOfIntpsTable) {
    struct {
        long long m_Value;
        int m_MinDigits;
        int m_Base;
        const char* m_pText;
    } const kCases[] = {
        {0, 0, 0, "0"},
        {42, 0, 0, "42"},
        {-7, 0, 0, "-7"},
        {42, 5, 0, "00042"},
        {-42, 4, 0, "-0042"},
        {12345, 3, 0, "12345"},
        {7, -2, 0, "7"},
        {255, 0, 16, "ff"},
        {255, 4, 16, "00ff"},
        {-255, 0, 16, "-ff"},
        {100, 0, 10, "100"},
        {100, 0, 7, "100"},  // an unknown base counts as decimal
        {LLONG_MAX, 0, 0, "9223372036854775807"},
        {LLONG_MIN, 0, 0, "-9223372036854775808"},
        {LLONG_MIN, 0, 16, "-8000000000000000"},
        {INT_MIN, 0, 0, "-2147483648"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pText);
        EXPECT_EQ(kvx_CUtilStrUtil::StrOfIntps(Case.m_Value, Case.m_MinDigits, Case.m_Base),
                  Case.m_pText);
    }
}

TEST(UtilStr, CoStrViewsWithoutCopying) {
    const kvx_CUtilStr Str("field");
    kvx_CUtilCoStr View(Str);
    EXPECT_EQ(View.GetView().data(), Str.GetStr());
    EXPECT_EQ(View.GetStr(), "field");
    EXPECT_EQ(kvx_CUtilCoStr(nullptr).GetView(), "");
}
