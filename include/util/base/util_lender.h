// Storage that an allocator other than the heap lends: the data tree's reader makes its arrays and
// long strings in blocks of its own.
#pragma once

#include <cstdint>

#include "sys/sys_alloc.h"

// The lender gives the memory of a lent store back through m_pRelease, once its user lets go.
//
// Lent storage lies in pages (kvx_kSysPageSize bytes, aligned to their size) that begin with a
// pointer to their lender, and nothing lent crosses a page's end: the lender of any lent byte is
// found from the page it lies in (kvx_UtilLenderOf), so lent memory carries no pointer or distance
// of its own.
struct kvx_SUtilLender {
    void (*m_pRelease)(kvx_SUtilLender* pLender) noexcept;
};

// The start of the page that holds the lent memory at pLent, where its lender's pointer stands.
inline const void* kvx_UtilLentPageOf(const void* pLent) noexcept {
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(pLent) &
                                         ~(kvx_kSysPageSize - 1));
}

// The lender of the lent memory at pLent (see kvx_SUtilLender).
inline kvx_SUtilLender* kvx_UtilLenderOf(const void* pLent) noexcept {
    return *static_cast<kvx_SUtilLender* const*>(kvx_UtilLentPageOf(pLent));
}

// Gives the lent memory at pLent back to its lender.
inline void kvx_UtilReleaseLent(const void* pLent) noexcept {
    kvx_SUtilLender* pLender = kvx_UtilLenderOf(pLent);
    pLender->m_pRelease(pLender);
}
