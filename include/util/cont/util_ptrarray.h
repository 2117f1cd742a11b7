// Array of owning references.
#pragma once

#include <vector>

#include "util/base/util_allocator.h"
#include "util/base/util_ptr.h"

template <class T>
class kvx_CUtilPtrArray {
public:
    int GetCnt() const noexcept { return int(m_Elems.size()); }
    bool IsEmpty() const noexcept { return m_Elems.empty(); }
    void InsertBack(const kvx_CUtilPtr<T>& p) { m_Elems.push_back(p); }
    // Takes over p's reference: no count to raise here and drop in the caller.
    void InsertBack(kvx_CUtilPtr<T>&& p) { m_Elems.push_back(std::move(p)); }
    void InsertAt(int Idx, const kvx_CUtilPtr<T>& p) {
        if (Idx < 0)
            Idx = 0;
        if (Idx > GetCnt())
            Idx = GetCnt();
        m_Elems.insert(m_Elems.begin() + Idx, p);
    }
    // Element Idx, or null when Idx is out of range.
    kvx_CUtilPtr<T> FetchAt(int Idx) const {
        return (Idx >= 0 && Idx < GetCnt()) ? m_Elems[std::size_t(Idx)] : kvx_CUtilPtr<T>();
    }
    T* GetAt(int Idx) const noexcept {
        return (Idx >= 0 && Idx < GetCnt()) ? m_Elems[std::size_t(Idx)].Get() : nullptr;
    }
    void SetAt(int Idx, const kvx_CUtilPtr<T>& p) {
        if (Idx >= 0 && Idx < GetCnt())
            m_Elems[std::size_t(Idx)] = p;
    }
    void Remove(int Idx, int Cnt = 1) {
        if (Idx < 0 || Idx >= GetCnt() || Cnt <= 0)
            return;
        int End = Idx + Cnt > GetCnt() ? GetCnt() : Idx + Cnt;
        m_Elems.erase(m_Elems.begin() + Idx, m_Elems.begin() + End);
    }
    void Clear() { m_Elems.clear(); }
    void Reserve(int Cnt) { m_Elems.reserve(std::size_t(Cnt > 0 ? Cnt : 0)); }

private:
    std::vector<kvx_CUtilPtr<T>, kvx_CUtilAllocator<kvx_CUtilPtr<T>>> m_Elems;
};
