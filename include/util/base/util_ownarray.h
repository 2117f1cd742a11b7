// Owner of one block of constructed elements: the storage of kvx_CUtilArray.
#pragma once

#include <cassert>
#include <utility>

#include "util/base/util_allocator.h"
#include "util/base/util_lender.h"

template <class T>
class kvx_CUtilOwnArray {
public:
    kvx_CUtilOwnArray() noexcept : m_Cnt(0), m_Lent(false) {}
    ~kvx_CUtilOwnArray() { Release(); }

    kvx_CUtilOwnArray(const kvx_CUtilOwnArray&) = delete;
    // Transfer: takes the other's block, leaving the other empty. This is the only way a block
    // changes hands.
    kvx_CUtilOwnArray& operator=(kvx_CUtilOwnArray&& Other) noexcept {
        if (this != &Other) {
            Release();
            m_pElems = std::exchange(Other.m_pElems, nullptr);
            m_Cnt = Other.m_Cnt;
            m_Lent = Other.m_Lent;
            Other.m_Cnt = 0;
            Other.m_Lent = false;
        }
        return *this;
    }
    kvx_CUtilOwnArray(kvx_CUtilOwnArray&& Other) noexcept : kvx_CUtilOwnArray() {
        *this = std::move(Other);
    }

    // Replaces the block with a new one of Cnt default elements (none for Cnt 0).
    void Alloc(int Cnt) {
        assert(Cnt >= 0 && "kvx_CUtilOwnArray::Alloc: negative element count");
        if (Cnt < 0)
            Cnt = 0;
        T* pNew = kvx_UtilNewArray<T>(static_cast<std::size_t>(Cnt), "util/base/util_allocator",
                                      __LINE__);
        Release();
        m_pElems = pNew;
        m_Cnt = unsigned(Cnt);
    }

    // Replaces the block with Cnt (at least one) constructed elements in lent storage, whose
    // lender, found from their page (kvx_UtilLenderOf), takes them back.
    void AdoptLent(T* pElems, int Cnt) noexcept {
        static_assert(alignof(T) <= alignof(void*),
                      "lent elements must not need more than a pointer's alignment");
        assert(Cnt > 0 && "kvx_CUtilOwnArray::AdoptLent: no element tells the lent page");
        Release();
        m_pElems = pElems;
        m_Cnt = unsigned(Cnt);
        m_Lent = true;
    }

    T* Get() noexcept { return m_pElems; }
    const T* Get() const noexcept { return m_pElems; }
    int GetCnt() const noexcept { return int(m_Cnt); }

private:
    void Release() noexcept {
        if (m_Lent) {
            for (int Idx = int(m_Cnt); Idx > 0; --Idx)
                m_pElems[Idx - 1].~T();
            kvx_UtilReleaseLent(m_pElems);
            m_Lent = false;
        } else {
            kvx_UtilDeleteArray(m_pElems, static_cast<std::size_t>(m_Cnt));
        }
        m_pElems = nullptr;
        m_Cnt = 0;
    }

    T* m_pElems = nullptr;
    // The count and whether the block is lent (AdoptLent), not the heap's, in one word: an owner
    // is a pointer and an int, and kvx_CUtilArray's count takes the rest of its 16 bytes.
    unsigned m_Cnt : 31;
    unsigned m_Lent : 1;
};
