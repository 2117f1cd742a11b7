// Owner of one block of constructed elements: the storage of kvx_CUtilArray.
#pragma once

#include <cassert>
#include <utility>

#include "util/base/util_allocator.h"

template <class T>
class kvx_CUtilOwnArray {
public:
    kvx_CUtilOwnArray() noexcept = default;
    ~kvx_CUtilOwnArray() { Release(); }

    kvx_CUtilOwnArray(const kvx_CUtilOwnArray&) = delete;
    // Transfer: takes the other's block, leaving the other empty. This is the only way a block
    // changes hands.
    kvx_CUtilOwnArray& operator=(kvx_CUtilOwnArray&& Other) noexcept {
        if (this != &Other) {
            Release();
            m_pElems = std::exchange(Other.m_pElems, nullptr);
            m_Cnt = std::exchange(Other.m_Cnt, 0);
        }
        return *this;
    }
    kvx_CUtilOwnArray(kvx_CUtilOwnArray&& Other) noexcept { *this = std::move(Other); }

    // Replaces the block with a new one of Cnt default elements (none for Cnt 0).
    void Alloc(int Cnt) {
        assert(Cnt >= 0 && "kvx_CUtilOwnArray::Alloc: negative element count");
        if (Cnt < 0)
            Cnt = 0;
        T* pNew = kvx_UtilNewArray<T>(static_cast<std::size_t>(Cnt), "util/base/util_allocator",
                                      __LINE__);
        Release();
        m_pElems = pNew;
        m_Cnt = Cnt;
    }

    T* Get() noexcept { return m_pElems; }
    const T* Get() const noexcept { return m_pElems; }
    int GetCnt() const noexcept { return m_Cnt; }

private:
    void Release() noexcept {
        kvx_UtilDeleteArray(m_pElems, static_cast<std::size_t>(m_Cnt));
        m_pElems = nullptr;
        m_Cnt = 0;
    }

    T* m_pElems = nullptr;
    int m_Cnt = 0;
};
