// Tests of the checked array kvx_CUtilArray: growth rules, index errors and their messages, lent
// storage, and that no operation leaks hooked memory; and of the array of references
// kvx_CUtilPtrArray kept in it.

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "sys/sys_alloc.h"
#include "util/cont/util_array.h"
#include "util/cont/util_ptrarray.h"
#include "util/str/util_str.h"

#include "test_util_print.h"

namespace {

using TIntArray = kvx_CUtilArray<int>;
using TStrArray = kvx_CUtilArray<kvx_CUtilStr>;

// Inserting one element at a time lets the capacity double on the way: three elements end with a
// count of 3 and a capacity of 4. Arrays built here can therefore have spare slots, which the
// tests of shrinking and removing depend on.
template <class T>
kvx_CUtilArray<T> MakeArray(std::initializer_list<T> Elems) {
    kvx_CUtilArray<T> Array;
    for (const T& Elem : Elems)
        Array.InsertBack(Elem);
    return Array;
}

// Takes C strings because MakeArray would deduce const char* from literals and build an array of
// pointers. Growth is the same as there, so MakeStrs of three strings also leaves one spare slot.
TStrArray MakeStrs(std::initializer_list<const char*> Elems) {
    TStrArray Array;
    for (const char* pElem : Elems)
        Array.InsertBack(pElem);
    return Array;
}

template <class T>
std::vector<T> ToVector(const kvx_CUtilArray<T>& Array) {
    // Relies on the elements lying in one block. For an empty array both pointers are equal, so
    // the result is empty.
    return std::vector<T>(Array.GetData(), Array.GetData() + Array.GetCnt());
}

// Copies the text out, so the result stays the same when the array is changed later in the test.
std::vector<std::string> ToStrings(const TStrArray& Array) {
    std::vector<std::string> Out;
    for (int Idx = 0; Idx < Array.GetCnt(); ++Idx)
        Out.emplace_back(Array[Idx].GetView());
    return Out;
}

// The elements from the count up to the capacity must hold the default: growing exposes them.
template <class T>
void ExpectDefaultTail(kvx_CUtilArray<T> Array) {
    // The count is kept before SetCnt overwrites it. Growing only up to the capacity exposes slots
    // that exist already, and since the parameter is a copy, the caller's array keeps its count.
    const int Cnt = Array.GetCnt();
    Array.SetCnt(Array.GetCapacity());
    for (int Idx = Cnt; Idx < Array.GetCnt(); ++Idx)
        EXPECT_EQ(Array[Idx], T()) << "element " << Idx << " beyond the count is not the default";
}

// Every test of this file must give back every hooked block it took.
class UtilArray : public testing::Test {
protected:
    // Takes a baseline instead of expecting zero, since blocks taken before the test may still be
    // live.
    void SetUp() override { m_LiveBefore = kvx_SysLiveAllocCount(); }
    // Runs after the test body has returned and its local arrays are gone, so whatever is still
    // counted above the baseline was not given back.
    void TearDown() override {
        EXPECT_EQ(kvx_SysLiveAllocCount(), m_LiveBefore) << "hooked blocks leaked";
    }

private:
    long long m_LiveBefore = 0;
};

// Entry n is what the message text calls [n]: 1 is the element type, 2 the function, 3 the count
// and 4 the index. Entry 0 is empty in the messages checked here. The self-parameter error has no
// index and so ends at entry 3.
std::vector<std::string> InfosOf(const kvx_CUtilMsg& Msg) {
    std::vector<std::string> Infos;
    for (int Idx = 0; Idx < Msg.GetInfoCnt(); ++Idx)
        Infos.emplace_back(Msg.GetInfo(Idx).GetView());
    return Infos;
}

// Runs Op, which must throw kvx_CUtilArrayOutOfRange; returns the message's entries.
template <class TOp>
std::vector<std::string> OutOfRangeInfos(TOp Op) {
    // Only the index error is caught. Another exception passes through to the test framework and
    // fails the test there.
    try {
        Op();
    } catch (const kvx_CUtilArrayOutOfRange& Err) {
        EXPECT_EQ(Err.GetId(), "util/cont/util_array.idx_out_of_range");
        return InfosOf(Err);
    }
    // ADD_FAILURE records the failure and goes on; FAIL would not compile here, as it returns
    // without a value. The empty list returned next then also differs from the entries the caller
    // expects.
    ADD_FAILURE() << "no kvx_CUtilArrayOutOfRange thrown";
    return {};
}

}  // namespace

TEST_F(UtilArray, GetAtDefaultOutsideGivesTheDefault) {
    const TIntArray Ints = MakeArray({5, 6, 7});
    const TStrArray Strs = MakeStrs({"a", "b", "c"});
    // Each row gives one index and the result for both arrays. Valid indexes are 0 to 2, so -1 and
    // 3 lie just outside, INT_MIN and INT_MAX are the ends of the int range, and 0 and 2 are the
    // first and last elements.
    struct {
        int m_Idx;
        int m_Int;
        const char* m_pStr;
    } const kCases[] = {
        {-1, 0, ""}, {3, 0, ""}, {INT_MIN, 0, ""}, {INT_MAX, 0, ""}, {0, 5, "a"}, {2, 7, "c"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_Idx);
        EXPECT_EQ(Ints.GetAtDefault(Case.m_Idx), Case.m_Int);
        EXPECT_EQ(Strs.GetAtDefault(Case.m_Idx), Case.m_pStr);
    }
    // In an empty array even index 0 is outside, and there is no element storage to read from.
    EXPECT_EQ(TIntArray().GetAtDefault(0), 0);
    EXPECT_EQ(kvx_CUtilArray<float>().GetAtDefault(0), 0.0f);
}

TEST_F(UtilArray, SetAtExpandOnEmptyFillsWithDefaults) {
    TIntArray Ints;
    // Index 3 needs a count of 4. Twice the empty capacity is 0, so the count asked for wins and
    // the capacity becomes exactly 4.
    Ints.SetAtExpand(3, 9);
    EXPECT_EQ(ToVector(Ints), (std::vector<int>{0, 0, 0, 9}));
    EXPECT_EQ(Ints.GetCapacity(), 4);

    TStrArray Strs;
    Strs.SetAtExpand(2, "z");
    EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"", "", "z"}));
    Strs.SetAtExpand(0, "a");  // inside: no growth
    EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"a", "", "z"}));
}

// Checks the growth rule: the larger of twice the capacity and the count asked for.
TEST_F(UtilArray, GrowthTable) {
    // Worked through the rule: 4 to 5 gives max(8, 5) = 8, while 4 to 9 gives max(8, 9) = 9. A new
    // count within the capacity, such as 4 to 2, leaves the capacity at 4.
    struct {
        int m_StartCnt;  // count set first, from empty; gives an equal capacity
        int m_NewCnt;
        int m_Cap;
    } const kCases[] = {
        {4, 5, 8}, {4, 9, 9}, {4, 8, 8}, {4, 4, 4}, {4, 2, 4}, {0, 1, 1}, {1, 2, 2}, {3, 7, 7},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(testing::Message() << Case.m_StartCnt << " -> " << Case.m_NewCnt);
        TIntArray Ints;
        Ints.SetCnt(Case.m_StartCnt);
        // Fatal on purpose: the expected capacity in the row is worked out from this starting
        // capacity and means nothing without it.
        ASSERT_EQ(Ints.GetCapacity(), Case.m_StartCnt);
        Ints.SetCnt(Case.m_NewCnt);
        EXPECT_EQ(Ints.GetCapacity(), Case.m_Cap);
        EXPECT_EQ(Ints.GetCnt(), Case.m_NewCnt);
        ExpectDefaultTail(Ints);
    }
}

TEST_F(UtilArray, InsertBackDoublesTheCapacity) {
    TStrArray Strs;
    std::vector<int> Caps;
    // The capacity is noted after each insertion. It changes only when the count passes it, at the
    // 1st, 2nd, 3rd, 5th and 9th element.
    for (int Idx = 0; Idx < 9; ++Idx) {
        Strs.InsertBack(kvx_CUtilStr(std::to_string(Idx).c_str()));
        Caps.push_back(Strs.GetCapacity());
    }
    EXPECT_EQ(Caps, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Strs[8], "8");
}

TEST_F(UtilArray, SetCntShrinkingResetsTheDroppedElements) {
    TStrArray Strs = MakeStrs({"p", "q", "r"});
    // The block keeps its capacity of 4, so the later SetCnt(3) exposes the same slots again. If
    // shrinking only lowered the count, "q" and "r" would come back there.
    Strs.SetCnt(1);
    EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"p"}));
    Strs.SetCnt(3);
    EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"p", "", ""}));

    TIntArray Ints = MakeArray({1, 2, 3});
    // A negative count is taken as 0. All three old values then lie beyond the count and must have
    // been reset.
    Ints.SetCnt(-5);
    EXPECT_EQ(Ints.GetCnt(), 0);
    ExpectDefaultTail(Ints);
}

TEST_F(UtilArray, InsertAtCountAppendsAndBeyondThrows) {
    TIntArray Ints = MakeArray({1, 2, 3});
    // Index 3 equals the count, so this appends and gives {1, 2, 3, 4}. Inserting 0 at the front
    // gives {0, 1, 2, 3, 4}, and 9 at index 2 then pushes 2, 3 and 4 one place back.
    Ints.InsertAt(3, 4);
    Ints.InsertAt(0, 0);
    Ints.InsertAt(2, 9);
    EXPECT_EQ(ToVector(Ints), (std::vector<int>{0, 1, 9, 2, 3, 4}));

    // The count is now 6, so the first bad index is 7; these are the last two entries of the
    // message. The copy shows that the failed insertion moved nothing.
    const TIntArray Before = Ints;
    EXPECT_EQ(OutOfRangeInfos([&] { Ints.InsertAt(Ints.GetCnt() + 1, 5); }),
              (std::vector<std::string>{"", "?", "InsertAt", "6", "7"}));
    EXPECT_EQ(Ints, Before);
}

// Checks the message of an index error as a user of the host reads it.
TEST_F(UtilArray, OutOfRangeMessageText) {
    TStrArray Strs = MakeStrs({"a", "b"});
    try {
        Strs.GetAt(5);
        FAIL() << "no exception";
    } catch (const kvx_CUtilArrayOutOfRange& Err) {
        // GetText gives the text with its numbered placeholders, GetFormatted the same text with
        // the entries put in. Keeping both expectations here catches a change of the wording as
        // well as entries in the wrong order.
        EXPECT_EQ(Err.GetText(), "Array of element type \"[1]\". Function \"[2]\". Containing [3] "
                                 "elements. Index [4] is out of range.");
        EXPECT_EQ(Err.GetFormatted(), "Array of element type \"?\". Function \"GetAt\". "
                                      "Containing 2 elements. Index 5 is out of range.");
        EXPECT_EQ(Err.GetLocation(), "");
    }
}

TEST_F(UtilArray, IndexErrorTable) {
    // Each row carries its operation as a lambda without captures, which converts to the plain
    // function pointer m_pOp. SetAtExpand reports itself as "SetAt" in the message. It accepts
    // indexes beyond the count, but INT_MAX must fail, since the count it needs, INT_MAX + 1, does
    // not fit an int.
    struct {
        const char* m_pLabel;
        void (*m_pOp)(TStrArray&);
        std::vector<std::string> m_Infos;
    } const kCases[] = {
        {"operator[] at count", [](TStrArray& A) { A[3]; }, {"", "?", "operator[]", "3", "3"}},
        {"const operator[] below 0",
         [](TStrArray& A) { static_cast<const TStrArray&>(A)[-1]; },
         {"", "?", "operator[]", "3", "-1"}},
        {"GetAt at count", [](TStrArray& A) { A.GetAt(3); }, {"", "?", "GetAt", "3", "3"}},
        {"SetAt below 0", [](TStrArray& A) { A.SetAt(-1, "x"); }, {"", "?", "SetAt", "3", "-1"}},
        {"SetAtExpand below 0", [](TStrArray& A) { A.SetAtExpand(-2, "x"); },
         {"", "?", "SetAt", "3", "-2"}},
        {"SetAtExpand at INT_MAX", [](TStrArray& A) { A.SetAtExpand(INT_MAX, "x"); },
         {"", "?", "SetAt", "3", "2147483647"}},
        {"InsertAt below 0", [](TStrArray& A) { A.InsertAt(-1, "x"); },
         {"", "?", "InsertAt", "3", "-1"}},
        {"InsertAtArray beyond count",
         [](TStrArray& A) { A.InsertAtArray(4, MakeStrs({"y"})); },
         {"", "?", "InsertAtArray", "3", "4"}},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        // A fresh array for each row, so that one operation cannot affect the next. Its count of 3
        // is the fourth entry in the expected lists.
        TStrArray Strs = MakeStrs({"a", "b", "c"});
        EXPECT_EQ(OutOfRangeInfos([&] { Case.m_pOp(Strs); }), Case.m_Infos);
        EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST_F(UtilArray, InsertAtArraySelfThrowsBeforeAnyChange) {
    TStrArray Strs = MakeStrs({"a", "b", "c"});
    // Noted so that the end of the test also notices a block that was enlarged before the error
    // was thrown.
    const int Cap = Strs.GetCapacity();
    try {
        Strs.InsertAtArray(1, Strs);
        FAIL() << "no exception";
    } catch (const kvx_CUtilArrayParamIsSelf& Err) {
        EXPECT_EQ(Err.GetId(), "util/cont/util_array.param_is_self");
        EXPECT_EQ(InfosOf(Err), (std::vector<std::string>{"", "?", "InsertAtArray", "3"}));
        EXPECT_EQ(Err.GetFormatted(), "Array of element type \"?\". Function \"InsertAtArray\". "
                                      "Containing 3 elements. Parameter is the array itself.");
    }
    // The self check comes first, even when the index is bad too.
    EXPECT_THROW(Strs.InsertAtArray(99, Strs), kvx_CUtilArrayParamIsSelf);
    EXPECT_EQ(ToStrings(Strs), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Strs.GetCapacity(), Cap);
}

TEST_F(UtilArray, InsertAtArrayTable) {
    // The other array goes in before the element at m_Idx. In the "middle" row {3, 4} lands before
    // the 5 at index 2; in the "back" row index 3 equals the count, which makes it an append.
    struct {
        const char* m_pLabel;
        int m_Idx;
        std::vector<int> m_Other;
        std::vector<int> m_Result;
    } const kCases[] = {
        {"middle", 2, {3, 4}, {1, 2, 3, 4, 5}},
        {"front", 0, {7}, {7, 1, 2, 5}},
        {"back", 3, {8, 9}, {1, 2, 5, 8, 9}},
        {"empty other", 1, {}, {1, 2, 5}},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        TIntArray Ints = MakeArray({1, 2, 5});
        TIntArray Other;
        for (int Val : Case.m_Other)
            Other.InsertBack(Val);
        Ints.InsertAtArray(Case.m_Idx, Other);
        EXPECT_EQ(ToVector(Ints), Case.m_Result);
        // Growing can leave spare slots, and moving the elements back must not leave old values in
        // them.
        ExpectDefaultTail(Ints);
    }
}

// Checks the clamping of Remove and that freed elements go back to the default.
TEST_F(UtilArray, RemoveTable) {
    // A negative index becomes 0 and the number to remove stays as given: (-3, 2) drops "a" and
    // "b". A number too large ends at the last element, so (4, 10) drops only "e". An index at or
    // beyond the count, or a number of 0 or less, removes nothing.
    struct {
        int m_Idx;
        int m_Cnt;
        std::vector<std::string> m_Result;
    } const kCases[] = {
        {1, 2, {"a", "d", "e"}}, {-3, 2, {"c", "d", "e"}}, {4, 10, {"a", "b", "c", "d"}},
        {0, 5, {}},              {5, 1, {"a", "b", "c", "d", "e"}},
        {9, 1, {"a", "b", "c", "d", "e"}}, {2, 0, {"a", "b", "c", "d", "e"}},
        {2, -1, {"a", "b", "c", "d", "e"}}, {0, INT_MAX, {}},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(testing::Message() << "Remove(" << Case.m_Idx << ", " << Case.m_Cnt << ")");
        TStrArray Strs = MakeStrs({"a", "b", "c", "d", "e"});
        Strs.Remove(Case.m_Idx, Case.m_Cnt);
        EXPECT_EQ(ToStrings(Strs), Case.m_Result);
        ExpectDefaultTail(Strs);
    }
}

TEST_F(UtilArray, CopyAndAssignmentCopyElementwise) {
    TStrArray Source = MakeStrs({"x", "y"});
    TStrArray Copy(Source);
    // Changing the source after the copy shows that the two arrays do not share elements.
    Source.SetAt(0, "changed");
    EXPECT_EQ(ToStrings(Copy), (std::vector<std::string>{"x", "y"}));

    TStrArray Longer = MakeStrs({"1", "2", "3", "4"});
    Longer = Copy;
    EXPECT_EQ(ToStrings(Longer), (std::vector<std::string>{"x", "y"}));
    ExpectDefaultTail(Longer);  // the surplus "3", "4" must be gone, not hidden

    // Self-assignment through a reference: an assignment that emptied its target before copying
    // would lose both strings here.
    const TStrArray& Alias = Longer;
    Longer = Alias;
    EXPECT_EQ(ToStrings(Longer), (std::vector<std::string>{"x", "y"}));

    // The language only asks that a moved-from object stays usable. The checks below ask for more:
    // the source must be empty and have no capacity left, so its storage went over to the new
    // array.
    TStrArray Moved(std::move(Longer));
    EXPECT_EQ(ToStrings(Moved), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(Longer.IsEmpty());
    EXPECT_EQ(Longer.GetCapacity(), 0);
}

// Checks that an element of the array itself may be passed as the value, also when the call
// grows the array (the value would otherwise be read from released storage).
TEST_F(UtilArray, ValueFromTheSameArraySurvivesGrowth) {
    // A text this long lies in a block of its own, so reading it after the old elements are
    // destroyed would be noticed, where a short text might seem intact.
    TStrArray Strs = MakeStrs({"a long string that does not fit the short buffer", "b"});
    // With a capacity of 2 and a count of 2 the next insertion has to grow. Without this the test
    // could pass and never reach the case it is for.
    ASSERT_EQ(Strs.GetCapacity(), Strs.GetCnt());
    Strs.InsertBack(Strs[0]);
    EXPECT_EQ(Strs[2], Strs[0]);

    // The capacity is 4 after the growth and the count 3; filling it up forces the InsertAt below
    // to grow as well. That call must cope with both a new block and the shift of the very element
    // it is given.
    Strs.SetCnt(Strs.GetCapacity());
    Strs.InsertAt(0, Strs[0]);
    EXPECT_EQ(Strs[0], "a long string that does not fit the short buffer");
    EXPECT_EQ(Strs[1], "a long string that does not fit the short buffer");
    EXPECT_EQ(Strs[2], "b");

    // The count becomes 41, which is more than twice the capacity of 8, so the array moves to a
    // new block while the value "b" is still referred to in the old one.
    Strs.SetAtExpand(40, Strs[2]);
    EXPECT_EQ(Strs[40], "b");
    EXPECT_EQ(Strs.GetCnt(), 41);
}

TEST_F(UtilArray, FloatElementsDefaultToZero) {
    kvx_CUtilArray<float> Floats;
    // The two slots skipped before index 2 must read as zero, not as whatever the block held.
    // Comparing exactly is fine, as 0 and 1.5 have exact float values.
    Floats.SetAtExpand(2, 1.5f);
    EXPECT_EQ(ToVector(Floats), (std::vector<float>{0.0f, 0.0f, 1.5f}));
}

TEST_F(UtilArray, StringStorageIsHookedAndReleased) {
    const long long Before = kvx_SysLiveAllocCount();
    {
        // The inner scope ends the array before the second count is taken. The check inside it
        // matters for the whole fixture: if the storage did not go through the hooks, the leak
        // check in TearDown would see nothing.
        TStrArray Strs;
        Strs.SetCnt(10);
        EXPECT_GT(kvx_SysLiveAllocCount(), Before);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

TEST_F(UtilArray, ErrorIsReportedAtLevel3WhenAHandlerIsGiven) {
    kvx_CUtilMsgHandlerRecord Record;
    // The throwing function is called directly, as that is where a handler can be given. The error
    // must be both recorded and thrown; 2 is the count and 5 the index.
    EXPECT_THROW(kvx_UtilArrayThrowOutOfRange(&Record, "GetAt", 2, 5), kvx_CUtilArrayOutOfRange);
    ASSERT_EQ(Record.GetCnt(), 1);
    EXPECT_EQ(Record.GetEntries()[0].m_Level, 3);
    EXPECT_EQ(Record.GetEntries()[0].m_Msg.GetId(), "util/cont/util_array.idx_out_of_range");
    EXPECT_EQ(InfosOf(Record.GetEntries()[0].m_Msg),
              (std::vector<std::string>{"", "?", "GetAt", "2", "5"}));

    EXPECT_THROW(kvx_UtilArrayThrowParamIsSelf(&Record, "InsertAtArray", 4),
                 kvx_CUtilArrayParamIsSelf);
    // The record keeps the first error, so the second one is found at index 1.
    ASSERT_EQ(Record.GetCnt(), 2);
    EXPECT_EQ(Record.GetEntries()[1].m_Level, 3);
    EXPECT_EQ(Record.GetEntries()[1].m_Msg.GetId(), "util/cont/util_array.param_is_self");
}

namespace {

// An element whose construction fails after a set number of constructions.
struct SFragile {
    // Static because the array constructs its elements without arguments, so the budget cannot be
    // passed to them.
    static int s_ConstructionsLeft;
    SFragile() {
        // The old value is tested before it is lowered: with a budget of 2, two constructions see
        // 2 and 1 and succeed, and the third sees 0 and throws.
        if (s_ConstructionsLeft-- <= 0)
            throw std::runtime_error("no more elements");
    }
    bool operator==(const SFragile&) const { return true; }
};
int SFragile::s_ConstructionsLeft = 0;

}  // namespace

// Checks that a failed growth leaves the array as it was and gives the new block back.
TEST_F(UtilArray, FailedGrowthChangesNothing) {
    // Just enough for a first block of 2. The budget is then used up, so it has to be set again
    // before the next growth.
    SFragile::s_ConstructionsLeft = 2;
    kvx_CUtilArray<SFragile> Fragiles;
    Fragiles.SetCnt(2);
    ASSERT_EQ(Fragiles.GetCapacity(), 2);
    SFragile::s_ConstructionsLeft = 3;  // the new block of 4 fails at its fourth element
    // The element's own exception must reach the caller unchanged. The partly built block is
    // checked by the fixture, which would count it as leaked.
    EXPECT_THROW(Fragiles.SetCnt(3), std::runtime_error);
    EXPECT_EQ(Fragiles.GetCnt(), 2);
    EXPECT_EQ(Fragiles.GetCapacity(), 2);
}

namespace {

// A lender of storage on the stack that counts the times its storage came back.
struct SCountingLender {
    // Must stay the first member: Release gets only the address of this member and casts it to the
    // whole struct, which holds only while both start at the same address.
    kvx_SUtilLender m_Lender{&Release};
    int m_Released = 0;
    static void Release(kvx_SUtilLender* pLender) noexcept {
        ++reinterpret_cast<SCountingLender*>(pLender)->m_Released;
    }
};

}  // namespace

// Lent storage stays lent through moves and goes back to its lender once, when the array grows
// onto the heap or ends.
TEST_F(UtilArray, LentStorageGoesBackOnceThroughMovesAndGrowth) {
    // Declared before the storage and the arrays, so it outlives them; they may still call it when
    // they end.
    SCountingLender Lender;
    // A page of lent storage, as lenders lay it out: it begins with its lender's address.
    struct alignas(kvx_kSysPageSize) {
        // AdoptLent is given the elements and a count but no lender. The alignment of the struct
        // puts this pointer at the very start of a page, with the elements behind it on the same
        // page.
        kvx_SUtilLender* m_pLender;
        int m_Elems[3];
    } Store{&Lender.m_Lender, {4, 5, 6}};
    {
        TIntArray Lent;
        Lent.AdoptLent(Store.m_Elems, 3);
        TIntArray Moved(std::move(Lent));
        EXPECT_EQ(Lent.GetCnt(), 0);
        EXPECT_EQ(ToVector(Moved), (std::vector<int>{4, 5, 6}));
        TIntArray Assigned;
        Assigned = std::move(Moved);
        // By now the storage has passed through three arrays. A move only hands it on, so nothing
        // may have been released yet.
        EXPECT_EQ(Lender.m_Released, 0);
        Assigned.InsertBack(7);  // onto the heap: the lent storage goes back
        EXPECT_EQ(Lender.m_Released, 1);
        EXPECT_EQ(ToVector(Assigned), (std::vector<int>{4, 5, 6, 7}));
    }
    // All three arrays have ended. The two moved-from ones hold nothing, and the last one was on
    // the heap, so the lender must not have been called again.
    EXPECT_EQ(Lender.m_Released, 1);
    TIntArray Ended;
    Ended.AdoptLent(Store.m_Elems, 2);
    // Assigning over an array ends its loan too: the same storage, lent a second time, comes back
    // and raises the count from 1 to 2.
    Ended = TIntArray();
    EXPECT_EQ(Lender.m_Released, 2);
}

namespace {

// Counts its living objects in s_Live, which shows both a reference never released, when the
// number stays too high, and an object deleted too early, when it is too low.
class CRefCounted : public kvx_CUtilPtrBase {
public:
    static int s_Live;
    explicit CRefCounted(int Val) : m_Val(Val) { ++s_Live; }
    ~CRefCounted() override { --s_Live; }
    int m_Val;
};
int CRefCounted::s_Live = 0;

// Reads through GetAt without a null check, so the array must not hold null references.
std::vector<int> ValsOf(const kvx_CUtilPtrArray<CRefCounted>& Array) {
    std::vector<int> Vals;
    for (int Idx = 0; Idx < Array.GetCnt(); ++Idx)
        Vals.push_back(Array.GetAt(Idx)->m_Val);
    return Vals;
}

}  // namespace

// Out-of-range indexes are clamped or ignored, never errors, and every reference is released.
TEST_F(UtilArray, PtrArrayClampsIndexesAndReleasesItsReferences) {
    {
        kvx_CUtilPtrArray<CRefCounted> Array;
        kvx_CUtilPtr<CRefCounted> pMoved(new CRefCounted(2));
        Array.InsertBack(kvx_CUtilPtr<CRefCounted>(new CRefCounted(1)));
        Array.InsertBack(std::move(pMoved));
        // Moving hands the reference over instead of adding one. That is why the count read in the
        // next check is 1 and not 2.
        EXPECT_TRUE(pMoved.IsNull());
        EXPECT_EQ(Array.GetAt(1)->RefGetCnt(), 1);
        // The array holds {1, 2} here. Index -5 is taken as 0 and 99 as the count, which gives {0,
        // 1, 2, 3}.
        Array.InsertAt(-5, new CRefCounted(0));
        Array.InsertAt(99, new CRefCounted(3));
        EXPECT_EQ(ValsOf(Array), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(Array.FetchAt(4).IsNull());
        EXPECT_EQ(Array.GetAt(-1), nullptr);
        Array.SetAt(4, new CRefCounted(9));  // ignored, and released
        // Unlike kvx_CUtilArray::Remove, which takes a negative index as 0, this one ignores it.
        // Four objects must still be alive after both calls.
        Array.Remove(-1);
        Array.Remove(4);
        EXPECT_EQ(CRefCounted::s_Live, 4);
        Array.Remove(1, 10);  // to the end
        EXPECT_EQ(ValsOf(Array), (std::vector<int>{0}));
        EXPECT_EQ(CRefCounted::s_Live, 1);
        // The copy holds a reference of its own to the remaining object, so clearing the first
        // array must not delete it.
        kvx_CUtilPtrArray<CRefCounted> Copy = Array;
        Array.Clear();
        EXPECT_TRUE(Array.IsEmpty());
        EXPECT_EQ(ValsOf(Copy), (std::vector<int>{0}));
    }
    EXPECT_EQ(CRefCounted::s_Live, 0);
}
