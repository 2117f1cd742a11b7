// Tests of the host string kvx_CUtilStr, its builder and the number formatting.

#include <gtest/gtest.h>

#include <climits>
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
