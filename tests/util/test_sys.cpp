// Tests of the system library: allocation hooks, C string helpers and the version check.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sys/sys_alloc.h"
#include "sys/sys_str.h"
#include "sys/sys_version.h"

namespace {

struct SAllocForm {
    const char* m_pLabel;
    void* (*m_pNew)(std::size_t);
    void (*m_pDelete)(void*);
};

void* NewInfo(std::size_t Size) { return kvx_SysNewInfoFunc(Size, "here.cpp", 7); }
void* NewArrayInfo(std::size_t Size) { return kvx_SysNewArrayInfoFunc(Size, "here.cpp", 7); }
void DeleteInfo(void* p) { kvx_SysDeleteInfoFunc(p, "here.cpp", 7); }
void DeleteArrayInfo(void* p) { kvx_SysDeleteArrayInfoFunc(p, "here.cpp", 7); }

const SAllocForm kAllocForms[] = {
    {"plain", kvx_SysNewFunc, kvx_SysDeleteFunc},
    {"info", NewInfo, DeleteInfo},
    {"array", kvx_SysNewArrayFunc, kvx_SysDeleteArrayFunc},
    {"array info", NewArrayInfo, DeleteArrayInfo},
    // A fully constructed object made with the info form goes back through the plain form.
    {"info, released plain", NewInfo, kvx_SysDeleteFunc},
    {"array info, released plain", NewArrayInfo, kvx_SysDeleteArrayFunc},
};

}  // namespace

// Checks that every form counts a block while it lives, hands out usable aligned memory, and that
// any form may release a block of another form.
TEST(SysAlloc, EveryFormCountsAndReleases) {
    for (const SAllocForm& Form : kAllocForms) {
        SCOPED_TRACE(Form.m_pLabel);
        const long long LiveBefore = kvx_SysLiveAllocCount();
        const long long TotalBefore = kvx_SysTotalAllocCount();
        void* p = Form.m_pNew(100);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, 0xAB, 100);
        EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore + 1);
        EXPECT_EQ(kvx_SysTotalAllocCount(), TotalBefore + 1);
        Form.m_pDelete(p);
        EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
        EXPECT_EQ(kvx_SysTotalAllocCount(), TotalBefore + 1);
    }
}

TEST(SysAlloc, NullReleaseIsIgnoredAndZeroSizeGivesABlock) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    kvx_SysDeleteFunc(nullptr);
    kvx_SysDeleteArrayFunc(nullptr);
    kvx_SysDeleteInfoFunc(nullptr, "x", 1);
    kvx_SysDeleteArrayInfoFunc(nullptr, "x", 1);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    void* p = kvx_SysNewFunc(0);
    EXPECT_NE(p, nullptr);
    kvx_SysDeleteFunc(p);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

TEST(SysAlloc, ImpossibleSizeThrowsBadAllocAndCountsNothing) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    EXPECT_THROW(kvx_SysNewFunc(SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(kvx_SysNewArrayInfoFunc(SIZE_MAX - 8, "x", 1), std::bad_alloc);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

TEST(SysAlloc, InfoFormsKeepThePlace) {
    static const char kFile[] = "gui/stdprop/gui_stdprop_module";
    void* pInfo = kvx_SysNewInfoFunc(8, kFile, 42);
    void* pPlain = kvx_SysNewFunc(8);
    const char* pFile = "unset";
    int Line = -1;
    EXPECT_TRUE(kvx_SysAllocGetPlace(pInfo, &pFile, &Line));
    EXPECT_EQ(pFile, kFile);
    EXPECT_EQ(Line, 42);
    EXPECT_TRUE(kvx_SysAllocGetPlace(pPlain, &pFile, &Line));
    EXPECT_EQ(pFile, nullptr);
    EXPECT_EQ(Line, 0);
    EXPECT_FALSE(kvx_SysAllocGetPlace(nullptr, &pFile, &Line));
    kvx_SysDeleteFunc(pInfo);
    kvx_SysDeleteFunc(pPlain);
}

// Checks that the counters stay exact when several threads allocate at once.
TEST(SysAlloc, CountsAreExactAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    const long long LiveBefore = kvx_SysLiveAllocCount();
    const long long TotalBefore = kvx_SysTotalAllocCount();
    std::vector<std::thread> Threads;
    for (int T = 0; T < kThreads; ++T)
        Threads.emplace_back([] {
            for (int R = 0; R < kRounds; ++R)
                kvx_SysDeleteFunc(kvx_SysNewFunc(16));
        });
    for (std::thread& Thread : Threads)
        Thread.join();
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    EXPECT_EQ(kvx_SysTotalAllocCount(), TotalBefore + kThreads * kRounds);
}

#if defined(__linux__)
namespace {

long ThreadPageFaults() {
    struct rusage Usage {};
    getrusage(RUSAGE_THREAD, &Usage);
    return Usage.ru_minflt;
}

// One byte written into each page. Not instrumented: a sanitizer's look at its shadow for each
// store (the address or the thread sanitizer's) would fault in the shadow's pages and count them.
__attribute__((no_sanitize("address", "thread"))) void TouchPages(unsigned char* pMem,
                                                                  std::size_t Size,
                                                                  std::size_t Page) {
    for (std::size_t Ofs = 0; Ofs < Size; Ofs += Page)
        static_cast<volatile unsigned char*>(pMem)[Ofs] = 1;
}

constexpr std::size_t kPrefaultPage = 4096;

// Prefaults a fresh block of Size bytes and checks that filling it then takes no page fault but
// at the partial pages at its ends (and the first, which the heap touched).
void ExpectPrefaultedBlockFillsWithoutFaults(unsigned char* pFresh, std::size_t Size) {
    EXPECT_TRUE(kvx_SysPrefault(pFresh, Size));
    const long Before = ThreadPageFaults();
    TouchPages(pFresh, Size, kPrefaultPage);
    EXPECT_LE(ThreadPageFaults() - Before, 2) << "of " << Size / kPrefaultPage << " pages";
}

}  // namespace

// Checks that a prefaulted fresh block takes no page fault when it is filled, and that a block in
// use keeps its bytes.
TEST(SysAlloc, PrefaultBacksFreshPagesAndKeepsBytesInUse) {
    constexpr std::size_t kSize = 4 << 20;  // beyond the heap's threshold: fresh pages of their own
    auto* pFresh = static_cast<unsigned char*>(kvx_SysNewFunc(kSize));
    ExpectPrefaultedBlockFillsWithoutFaults(pFresh, kSize);

    for (std::size_t Ofs = 0; Ofs < kSize; ++Ofs)
        pFresh[Ofs] = static_cast<unsigned char>(Ofs * 7);
    EXPECT_FALSE(kvx_SysPrefault(pFresh, kSize));
    std::size_t Changed = 0;
    for (std::size_t Ofs = 0; Ofs < kSize; ++Ofs)
        Changed += pFresh[Ofs] != static_cast<unsigned char>(Ofs * 7);
    EXPECT_EQ(Changed, 0u);
    kvx_SysDeleteFunc(pFresh);
}

// Checks memory the prefault cannot take as a fresh block: pages in use among fresh ones (the
// heap's bookkeeping in a block made of freed ones) keep their bytes and do not hide the fresh
// ones, and memory that cannot be written (the request fails) is left as it was
// and errno too, while the next fresh block is still backed in one step.
TEST(SysAlloc, PrefaultKeepsPagesInUseAndOutlivesAFailure) {
    constexpr std::size_t kPages = 8;
    constexpr std::size_t kSize = kPages * kPrefaultPage;
    auto* pMixed = static_cast<unsigned char*>(
        ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pMixed, MAP_FAILED);
    auto Byte = [](std::size_t Ofs) { return static_cast<unsigned char>(Ofs * 7 + 1); };
    // Pages 2 and 3 fresh, the others in use.
    auto InUse = [](std::size_t Ofs) { return Ofs / kPrefaultPage < 2 || Ofs / kPrefaultPage > 3; };
    for (std::size_t Ofs = 0; Ofs < kSize; ++Ofs)
        if (InUse(Ofs))
            pMixed[Ofs] = Byte(Ofs);
    EXPECT_TRUE(kvx_SysPrefault(pMixed, kSize));
    std::size_t Changed = 0;
    for (std::size_t Ofs = 0; Ofs < kSize; ++Ofs)
        Changed += pMixed[Ofs] != (InUse(Ofs) ? Byte(Ofs) : 0);
    EXPECT_EQ(Changed, 0u);
    ::munmap(pMixed, kSize);

    void* pReadOnly = ::mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pReadOnly, MAP_FAILED);
    errno = 0;
    kvx_SysPrefault(pReadOnly, kSize);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(static_cast<unsigned char*>(pReadOnly)[kSize - 1], 0);
    ::munmap(pReadOnly, kSize);

    constexpr std::size_t kFreshSize = 4 << 20;
    auto* pFresh = static_cast<unsigned char*>(kvx_SysNewFunc(kFreshSize));
    ExpectPrefaultedBlockFillsWithoutFaults(pFresh, kFreshSize);
    kvx_SysDeleteFunc(pFresh);
}
#endif

TEST(SysAllocDeathTest, ReleasingForeignMemoryStopsWithAMessage) {
    EXPECT_DEATH(
        {
            alignas(std::max_align_t) unsigned char Buf[128] = {};
            kvx_SysDeleteFunc(Buf + 64);
        },
        "not allocated by the host hooks");
}

namespace {

int g_HeapObjCtorCnt = 0;

struct SHeapObj : kvx_CSysHeapObj {
    explicit SHeapObj(bool Throw) {
        ++g_HeapObjCtorCnt;
        if (Throw)
            throw std::runtime_error("construction failed");
    }
    char m_Payload[24] = {};
};

}  // namespace

// Checks that hooked objects count while alive, and that a failed construction with the info form
// gives its block back.
TEST(SysHeapObj, NewAndDeleteGoThroughTheHooks) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    SHeapObj* pPlain = new SHeapObj(false);
    SHeapObj* pInfo = new ("test_sys.cpp", __LINE__) SHeapObj(false);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore + 2);
    int Line = 0;
    const char* pFile = nullptr;
    kvx_SysAllocGetPlace(pInfo, &pFile, &Line);
    EXPECT_STREQ(pFile, "test_sys.cpp");
    delete pPlain;
    delete pInfo;
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);

    EXPECT_THROW(new ("test_sys.cpp", __LINE__) SHeapObj(true), std::runtime_error);
    EXPECT_THROW(new SHeapObj(true), std::runtime_error);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

TEST(SysStr, StrlenTable) {
    struct {
        const char* m_pStr;
        int m_Len;
    } const kCases[] = {
        {nullptr, 0}, {"", 0}, {"a", 1}, {"abc\0def", 3}, {"korvex_c164x12u_fwin32vc7x1debug", 32},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pStr ? Case.m_pStr : "(null)");
        EXPECT_EQ(kvx_SysStrlen(Case.m_pStr), Case.m_Len);
    }
}

TEST(SysStr, StrncpyTable) {
    struct {
        const char* m_pLabel;
        const char* m_pSrc;
        int m_Count;
        const char* m_pExpected;  // the destination afterwards, "#" filled before
    } const kCases[] = {
        {"count 0 leaves the buffer", "abc", 0, "#######"},
        {"negative count leaves the buffer", "abc", -3, "#######"},
        {"count 1 gives the empty text", "abc", 1, ""},
        {"shorter count cuts and terminates", "abcdef", 4, "abc"},
        {"count of length + 1 copies all", "abc", 4, "abc"},
        {"larger count copies all", "abc", 7, "abc"},
        {"null source leaves the buffer", nullptr, 7, "#######"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        char Buf[8];
        std::memset(Buf, '#', 7);
        Buf[7] = '\0';
        EXPECT_EQ(kvx_SysStrncpy(Buf, Case.m_pSrc, Case.m_Count), Buf);
        EXPECT_STREQ(Buf, Case.m_pExpected);
    }
    EXPECT_EQ(kvx_SysStrncpy(nullptr, "abc", 4), nullptr);
}

// Checks the way a module's export uses the helpers: ask for the length, then copy with it.
TEST(SysStr, CompileTagCopiesWithTheLengthAskedFor) {
    const int Len = kvx_SysStrlen(kvx_SysCompileTag()) + 1;
    EXPECT_EQ(Len, 33);
    std::vector<char> Buf(std::size_t(Len), '#');
    kvx_SysStrncpy(Buf.data(), kvx_SysCompileTag(), Len);
    EXPECT_STREQ(Buf.data(), "korvex_c164x12u_fwin32vc7x1debug");
}

TEST(SysVersion, MatchingTagCountsWithoutMismatch) {
    const int Checks = kvx_SysVersionCheckCount();
    const int Mismatches = kvx_SysVersionMismatchCount();
    testing::internal::CaptureStderr();
    kvx_SysVersionCheckWith("/src/gui/stdprop/gui_stdprop_versioncheck.cpp",
                            "korvex_c164x12u_fwin32vc7x1debug");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(kvx_SysVersionCheckCount(), Checks + 1);
    EXPECT_EQ(kvx_SysVersionMismatchCount(), Mismatches);
}

// Checks that a mismatch is written and kept, and that the process goes on.
TEST(SysVersion, MismatchIsWrittenAndRecorded) {
    struct {
        const char* m_pLabel;
        const char* m_pPath;
        const char* m_pTag;
        std::string m_Text;
    } const kCases[] = {
        {"other tag", "/m/check.cpp", "korvex_c164x12u_fwin32vc7x1release",
         "/m/check.cpp: compile tag korvex_c164x12u_fwin32vc7x1release, host "
         "korvex_c164x12u_fwin32vc7x1debug"},
        {"prefix of the tag", "/m/a.cpp", "korvex_c164x12u",
         "/m/a.cpp: compile tag korvex_c164x12u, host korvex_c164x12u_fwin32vc7x1debug"},
        {"null tag and path", nullptr, nullptr,
         ": compile tag , host korvex_c164x12u_fwin32vc7x1debug"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        const int Checks = kvx_SysVersionCheckCount();
        const int Mismatches = kvx_SysVersionMismatchCount();
        testing::internal::CaptureStderr();
        kvx_SysVersionCheckWith(Case.m_pPath, Case.m_pTag);
        std::string Err = testing::internal::GetCapturedStderr();
        EXPECT_NE(Err.find(Case.m_Text), std::string::npos) << Err;
        EXPECT_EQ(kvx_SysVersionCheckCount(), Checks + 1);
        ASSERT_EQ(kvx_SysVersionMismatchCount(), Mismatches + 1);
        EXPECT_EQ(kvx_SysVersionMismatchText(Mismatches), Case.m_Text);
    }
    EXPECT_STREQ(kvx_SysVersionMismatchText(-1), "");
    EXPECT_STREQ(kvx_SysVersionMismatchText(kvx_SysVersionMismatchCount()), "");
}

// Checks that a text handed out stays valid while later mismatches are recorded.
TEST(SysVersion, MismatchTextsStayValid) {
    const int First = kvx_SysVersionMismatchCount();
    testing::internal::CaptureStderr();
    kvx_SysVersionCheckWith("p", "t");
    const char* pText = kvx_SysVersionMismatchText(First);
    for (int Idx = 0; Idx < 100; ++Idx)
        kvx_SysVersionCheckWith("q", "u");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(pText, "p: compile tag t, host korvex_c164x12u_fwin32vc7x1debug");
}

// Checks the injected failure of the allocation hooks: the blocks before it are handed out, the
// one after Skip throws, once, and the hooks then work again.
TEST(SysAlloc, FailAfterThrowsOnceAtTheBlockAsked) {
    kvx_SysAllocFailAfter(2);
    void* pFirst = kvx_SysNewFunc(8);
    void* pSecond = kvx_SysNewArrayFunc(8);
    EXPECT_THROW(kvx_SysNewInfoFunc(8, __FILE__, __LINE__), std::bad_alloc);
    void* pAfter = nullptr;
    EXPECT_NO_THROW(pAfter = kvx_SysNewFunc(8));
    kvx_SysDeleteFunc(pFirst);
    kvx_SysDeleteArrayFunc(pSecond);
    kvx_SysDeleteFunc(pAfter);

    kvx_SysAllocFailAfter(0);
    kvx_SysAllocFailAfter(-1);
    void* pOff = nullptr;
    EXPECT_NO_THROW(pOff = kvx_SysNewFunc(8)) << "turned off before it was due";
    kvx_SysDeleteFunc(pOff);
}

// Checks the page-aligned form: its blocks start at a page, hold their room whole, count as the
// other forms' do and fail on request like them.
TEST(SysAlloc, PageBlocksAreAlignedCountedAndFailOnRequest) {
    const long long Live = kvx_SysLiveAllocCount();
    const std::size_t kPages[] = {1, 2, 16, 3, 16};
    std::vector<unsigned char*> Blocks;
    for (std::size_t Pages : kPages) {
        auto* pBlock = static_cast<unsigned char*>(kvx_SysNewPagesFunc(Pages));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pBlock) % kvx_kSysPageSize, 0u);
        std::memset(pBlock, int(Pages), kvx_SysPagesRoom(Pages));
        Blocks.push_back(pBlock);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Live + 5);
    for (std::size_t Idx = 0; Idx < Blocks.size(); ++Idx)
        EXPECT_TRUE(Blocks[Idx][0] == kPages[Idx] &&
                    Blocks[Idx][kvx_SysPagesRoom(kPages[Idx]) - 1] == kPages[Idx])
            << "block " << Idx << " overlaps another";
    kvx_SysAllocFailAfter(1);
    void* pFirst = kvx_SysNewPagesFunc(1);
    EXPECT_THROW(kvx_SysNewPagesFunc(1), std::bad_alloc);
    kvx_SysDeletePagesFunc(pFirst);
    for (unsigned char* pBlock : Blocks)
        kvx_SysDeletePagesFunc(pBlock);
    kvx_SysDeletePagesFunc(nullptr);
    EXPECT_EQ(kvx_SysLiveAllocCount(), Live);
}
