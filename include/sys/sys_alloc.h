// Allocation hooks of the host. Every heap block of the host libraries and of the modules goes
// through these functions, so that the live allocations of the whole process can be counted (a test
// shows that an operation leaks nothing by comparing the count before and after it).
#pragma once

#include <cstddef>
#include <new>

#include "sys/sys_export.h"

// Plain allocation. Never returns null: an exhausted heap throws std::bad_alloc.
KVX_EXPORT void* kvx_SysNewFunc(std::size_t Size);
// Releases a block of kvx_SysNewFunc; null is ignored.
KVX_EXPORT void kvx_SysDeleteFunc(void* pMem) noexcept;
// Allocation that records where it was made (source path and line). The place is kept with the
// block for leak reports.
KVX_EXPORT void* kvx_SysNewInfoFunc(std::size_t Size, const char* pFile, int Line);
// Releases a block of kvx_SysNewInfoFunc when the object built in it failed to construct. Blocks of
// fully constructed objects go back through kvx_SysDeleteFunc.
KVX_EXPORT void kvx_SysDeleteInfoFunc(void* pMem, const char* pFile, int Line) noexcept;

// Array forms: the same contract for blocks that hold arrays of objects.
KVX_EXPORT void* kvx_SysNewArrayFunc(std::size_t Size);
KVX_EXPORT void kvx_SysDeleteArrayFunc(void* pMem) noexcept;
KVX_EXPORT void* kvx_SysNewArrayInfoFunc(std::size_t Size, const char* pFile, int Line);
KVX_EXPORT void kvx_SysDeleteArrayInfoFunc(void* pMem, const char* pFile, int Line) noexcept;

// Page-aligned form, for allocators that find a block from the 4 KB page an address lies in
// (kvx_kSysPageSize, whatever the system's own page size). A block of Pages pages starts at a page
// boundary and holds kvx_SysPagesRoom(Pages) bytes, so that blocks of whole pages follow one
// another without a page lost between them. These blocks carry no header: release them only with
// kvx_SysDeletePagesFunc (null is ignored); kvx_SysAllocGetPlace does not know them. They count,
// and fail on request, as every other form does.
constexpr std::size_t kvx_kSysPageSize = 4096;
// The heap's bookkeeping of an allocated block is one word before it, which the block before may
// not use (glibc's chunk size; the word before that is the previous block's own last word): a
// page-aligned block that leaves that word free ends exactly where the next page-aligned block can
// begin, where one of whole pages would push the next a page further.
constexpr std::size_t kvx_SysPagesRoom(std::size_t Pages) noexcept {
    return Pages * kvx_kSysPageSize - sizeof(std::size_t);
}
KVX_EXPORT void* kvx_SysNewPagesFunc(std::size_t Pages);
KVX_EXPORT void kvx_SysDeletePagesFunc(void* pMem) noexcept;

// Number of blocks handed out and not yet released, over all forms above.
KVX_EXPORT long long kvx_SysLiveAllocCount() noexcept;
// Number of blocks handed out since the process started.
KVX_EXPORT long long kvx_SysTotalAllocCount() noexcept;
// The source place recorded with a live block of any form (the plain forms record a null file and
// line 0). False, with null and 0 stored, for a null block.
KVX_EXPORT bool kvx_SysAllocGetPlace(const void* pMem, const char** ppFile, int* pLine) noexcept;

// Has the system back the whole pages of [pMem, pMem + Size) in one step when they are fresh (not
// touched since the system handed them out), for a block that is about to be filled: one call
// costs less than the page fault that each page would take on its first touch. Pages in use are
// left as they are (a block the heap hands out again costs one look at the first 64 pages after
// the first; one fresh page among them has them all backed); where the system cannot do it,
// nothing happens. True when fresh pages were found.
KVX_EXPORT bool kvx_SysPrefault(void* pMem, std::size_t Size) noexcept;

// For tests of what an exhausted heap leaves behind: after Skip more blocks of any form above, the
// next one throws std::bad_alloc, once. A negative Skip turns it off (the default). Nothing fails
// unless a test asks for it.
KVX_EXPORT void kvx_SysAllocFailAfter(long long Skip) noexcept;

// Base for classes whose objects must live in hooked memory: a plain `new T` then allocates
// through kvx_SysNewFunc, `new (file, line) T` through kvx_SysNewInfoFunc (with
// kvx_SysDeleteInfoFunc called by the language when the constructor throws), and `delete` of any
// derived object releases through kvx_SysDeleteFunc.
class KVX_EXPORT kvx_CSysHeapObj {
public:
    static void* operator new(std::size_t Size) { return kvx_SysNewFunc(Size); }
    static void* operator new(std::size_t Size, const char* pFile, int Line) {
        return kvx_SysNewInfoFunc(Size, pFile, Line);
    }
    static void operator delete(void* pMem) noexcept { kvx_SysDeleteFunc(pMem); }
    static void operator delete(void* pMem, const char* pFile, int Line) noexcept {
        kvx_SysDeleteInfoFunc(pMem, pFile, Line);
    }
    // Placement new stays available for containers that construct in place.
    static void* operator new(std::size_t, void* pWhere) noexcept { return pWhere; }
    static void operator delete(void*, void*) noexcept {}
};
