// Allocation hooks.
//
// Every block of the plain, info and array forms starts with the same header: a check word, the
// source place (file and line; null and 0 for the plain forms) and the size asked for. Because the
// layout never differs, any of their release functions can release any of their blocks, which the
// contract needs (an object made by kvx_SysNewInfoFunc goes back through kvx_SysDeleteFunc). The
// place stays readable in a debugger or a heap dump next to every leaked block, at the cost of one
// header per block and no global list or lock. The page-aligned form alone has no header (it would
// cost the alignment a page per block); its blocks go back only through their own release function.
//
// The counters are relaxed atomics: they count, they do not order other memory.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "sys/sys_alloc.h"

namespace {

// A block in use carries kLiveCheck; a released block gets kDeadCheck before it goes back to the
// heap, so a second release of the same block is caught while the memory is still unreused.
constexpr std::uint32_t kLiveCheck = 0x4B56584Cu;  // "KVXL"
constexpr std::uint32_t kDeadCheck = 0x4B565844u;  // "KVXD"

struct alignas(std::max_align_t) SBlockHeader {
    std::uint32_t m_Check;
    int m_Line;
    const char* m_pFile;
    std::size_t m_Size;
};

std::atomic<long long> g_LiveCnt{0};
std::atomic<long long> g_TotalCnt{0};
// Blocks still to hand out before the one that fails; negative: none fails.
std::atomic<long long> g_FailAfter{-1};

bool FailureDue() noexcept {
    long long Left = g_FailAfter.load(std::memory_order_relaxed);
    while (Left >= 0)
        if (g_FailAfter.compare_exchange_weak(Left, Left - 1, std::memory_order_relaxed))
            return Left == 0;
    return false;
}

void CountNew() noexcept {
    g_LiveCnt.fetch_add(1, std::memory_order_relaxed);
    g_TotalCnt.fetch_add(1, std::memory_order_relaxed);
}

void* AllocBlock(std::size_t Size, const char* pFile, int Line) {
    if (Size > SIZE_MAX - sizeof(SBlockHeader) || FailureDue())
        throw std::bad_alloc();
    void* pRaw = std::malloc(sizeof(SBlockHeader) + Size);
    if (!pRaw)
        throw std::bad_alloc();
    auto* pHeader = static_cast<SBlockHeader*>(pRaw);
    pHeader->m_Check = kLiveCheck;
    pHeader->m_Line = Line;
    pHeader->m_pFile = pFile;
    pHeader->m_Size = Size;
    CountNew();
    return pHeader + 1;
}

// A release of memory the hooks did not hand out (or handed out and took back already) would
// corrupt the heap; stopping here names the caller's mistake instead.
[[noreturn]] void AbortForeignBlock(const char* pFunc, const void* pMem) noexcept {
    std::fprintf(stderr,
                 "korvex: %s(%p): the block was not allocated by the host hooks or was released "
                 "already\n",
                 pFunc, pMem);
    std::abort();
}

void ReleaseBlock(const char* pFunc, void* pMem) noexcept {
    if (!pMem)
        return;
    SBlockHeader* pHeader = static_cast<SBlockHeader*>(pMem) - 1;
    if (pHeader->m_Check != kLiveCheck)
        AbortForeignBlock(pFunc, pMem);
    pHeader->m_Check = kDeadCheck;
    g_LiveCnt.fetch_sub(1, std::memory_order_relaxed);
    std::free(pHeader);
}

}  // namespace

void* kvx_SysNewFunc(std::size_t Size) {
    return AllocBlock(Size, nullptr, 0);
}

void kvx_SysDeleteFunc(void* pMem) noexcept {
    ReleaseBlock("kvx_SysDeleteFunc", pMem);
}

void* kvx_SysNewInfoFunc(std::size_t Size, const char* pFile, int Line) {
    return AllocBlock(Size, pFile, Line);
}

void kvx_SysDeleteInfoFunc(void* pMem, const char*, int) noexcept {
    ReleaseBlock("kvx_SysDeleteInfoFunc", pMem);
}

void* kvx_SysNewArrayFunc(std::size_t Size) {
    return AllocBlock(Size, nullptr, 0);
}

void kvx_SysDeleteArrayFunc(void* pMem) noexcept {
    ReleaseBlock("kvx_SysDeleteArrayFunc", pMem);
}

void* kvx_SysNewArrayInfoFunc(std::size_t Size, const char* pFile, int Line) {
    return AllocBlock(Size, pFile, Line);
}

void kvx_SysDeleteArrayInfoFunc(void* pMem, const char*, int) noexcept {
    ReleaseBlock("kvx_SysDeleteArrayInfoFunc", pMem);
}

void* kvx_SysNewPagesFunc(std::size_t Pages) {
    if (Pages == 0 || Pages > SIZE_MAX / kvx_kSysPageSize || FailureDue())
        throw std::bad_alloc();
    void* pMem = nullptr;
    if (::posix_memalign(&pMem, kvx_kSysPageSize, kvx_SysPagesRoom(Pages)) != 0)
        throw std::bad_alloc();
    CountNew();
    return pMem;
}

void kvx_SysDeletePagesFunc(void* pMem) noexcept {
    if (!pMem)
        return;
    g_LiveCnt.fetch_sub(1, std::memory_order_relaxed);
    std::free(pMem);
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
namespace {

// Cleared when the kernel does not know the request (before Linux 5.14).
std::atomic<bool> g_CanPopulate{true};

// True when the kernel does not know MADV_POPULATE_WRITE. A request of no bytes tells: the kernel
// refuses an unknown one before it looks at the range, and answers a known one at once. A failure
// of the request with its bytes (EINVAL too for memory that cannot be written, such as a
// read-only mapping) tells nothing of the next.
bool IsPopulateUnknown(std::uintptr_t PageAt) noexcept {
    return ::madvise(reinterpret_cast<void*>(PageAt), 0, MADV_POPULATE_WRITE) != 0 &&
           errno == EINVAL;
}

}  // namespace

bool kvx_SysPrefault(void* pMem, std::size_t Size) noexcept {
    static const std::uintptr_t s_Page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t At = reinterpret_cast<std::uintptr_t>(pMem);
    const std::uintptr_t Begin = (At + s_Page - 1) & ~(s_Page - 1);
    const std::uintptr_t End = (At + Size) & ~(s_Page - 1);
    if (End <= Begin + s_Page || !g_CanPopulate.load(std::memory_order_relaxed))
        return false;
    // A hint: the caller's errno stays as it was.
    const int Errno = errno;
    // A heap block handed out again is mostly in use already. Its first page may hold the heap's
    // own bookkeeping, and so may a few others in a block that freed blocks made up (the heads
    // of the free blocks, which the heap keeps when it gives their pages back): any fresh page
    // among the next ones tells.
    constexpr std::uintptr_t kLookMax = 64;
    unsigned char Resident[kLookMax];
    const std::uintptr_t Look = std::min((End - Begin) / s_Page - 1, kLookMax);
    bool Fresh = false;
    if (::mincore(reinterpret_cast<void*>(Begin + s_Page), Look * s_Page, Resident) == 0)
        for (std::uintptr_t Page = 0; Page < Look && !Fresh; ++Page)
            Fresh = !(Resident[Page] & 1);
    if (Fresh &&
        ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_POPULATE_WRITE) != 0 &&
        errno == EINVAL && IsPopulateUnknown(Begin))
        g_CanPopulate.store(false, std::memory_order_relaxed);
    errno = Errno;
    return Fresh;
}
#else
bool kvx_SysPrefault(void*, std::size_t) noexcept {
    return false;
}
#endif

void kvx_SysAllocFailAfter(long long Skip) noexcept {
    g_FailAfter.store(Skip < 0 ? -1 : Skip, std::memory_order_relaxed);
}

long long kvx_SysLiveAllocCount() noexcept {
    return g_LiveCnt.load(std::memory_order_relaxed);
}

long long kvx_SysTotalAllocCount() noexcept {
    return g_TotalCnt.load(std::memory_order_relaxed);
}

bool kvx_SysAllocGetPlace(const void* pMem, const char** ppFile, int* pLine) noexcept {
    const SBlockHeader* pHeader = pMem ? static_cast<const SBlockHeader*>(pMem) - 1 : nullptr;
    if (pHeader && pHeader->m_Check != kLiveCheck)
        AbortForeignBlock("kvx_SysAllocGetPlace", pMem);
    if (ppFile)
        *ppFile = pHeader ? pHeader->m_pFile : nullptr;
    if (pLine)
        *pLine = pHeader ? pHeader->m_Line : 0;
    return pHeader != nullptr;
}
