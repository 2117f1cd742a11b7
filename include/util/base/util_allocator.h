// Allocators over the host's allocation hooks.
#pragma once

#include <cstddef>
#include <new>

#include "sys/sys_alloc.h"

// Standard-library allocator that takes its memory from kvx_SysNewFunc, so that strings and
// containers of the host count in kvx_SysLiveAllocCount.
template <class T>
class kvx_CUtilAllocator {
public:
    using value_type = T;

    kvx_CUtilAllocator() noexcept = default;
    template <class U>
    kvx_CUtilAllocator(const kvx_CUtilAllocator<U>&) noexcept {}

    T* allocate(std::size_t Count) { return static_cast<T*>(kvx_SysNewFunc(Count * sizeof(T))); }
    void deallocate(T* pMem, std::size_t) noexcept { kvx_SysDeleteFunc(pMem); }

    template <class U>
    bool operator==(const kvx_CUtilAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const kvx_CUtilAllocator<U>&) const noexcept { return false; }
};

// Makes an array of Count default-constructed elements in hooked array memory, recording the
// source place. When an element's constructor throws, the elements made so far are destroyed, the
// block goes back through kvx_SysDeleteArrayInfoFunc and the exception propagates.
template <class T>
T* kvx_UtilNewArray(std::size_t Count, const char* pFile, int Line) {
    if (Count == 0)
        return nullptr;
    void* pMem = kvx_SysNewArrayInfoFunc(Count * sizeof(T), pFile, Line);
    T* pElems = static_cast<T*>(pMem);
    std::size_t Made = 0;
    try {
        for (; Made < Count; ++Made)
            new (pElems + Made) T();
    } catch (...) {
        while (Made > 0)
            pElems[--Made].~T();
        kvx_SysDeleteArrayInfoFunc(pMem, pFile, Line);
        throw;
    }
    return pElems;
}

// Destroys the Count elements of an array made by kvx_UtilNewArray and releases its block.
template <class T>
void kvx_UtilDeleteArray(T* pElems, std::size_t Count) noexcept {
    if (!pElems)
        return;
    for (std::size_t Idx = Count; Idx > 0; --Idx)
        pElems[Idx - 1].~T();
    kvx_SysDeleteArrayFunc(pElems);
}
