// Array of owning references.
#pragma once

#include <utility>

#include "util/base/util_ptr.h"
#include "util/cont/util_array.h"

// Kept in a kvx_CUtilArray (16 bytes, where a std::vector takes 24): the data tree holds one in
// every field of chunks.
template <class T>
class kvx_CUtilPtrArray {
public:
    int GetCnt() const noexcept { return m_Elems.GetCnt(); }
    bool IsEmpty() const noexcept { return m_Elems.IsEmpty(); }
    void InsertBack(const kvx_CUtilPtr<T>& p) { m_Elems.InsertBack(p); }
    // Takes over p's reference: no count to raise here and drop in the caller.
    void InsertBack(kvx_CUtilPtr<T>&& p) {
        const int Cnt = GetCnt();
        m_Elems.SetCnt(Cnt + 1);
        m_Elems.GetData()[Cnt] = std::move(p);
    }
    void InsertAt(int Idx, const kvx_CUtilPtr<T>& p) {
        if (Idx < 0)
            Idx = 0;
        if (Idx > GetCnt())
            Idx = GetCnt();
        m_Elems.InsertAt(Idx, p);
    }
    // Element Idx, or null when Idx is out of range.
    kvx_CUtilPtr<T> FetchAt(int Idx) const { return m_Elems.GetAtDefault(Idx); }
    T* GetAt(int Idx) const noexcept {
        return (Idx >= 0 && Idx < GetCnt()) ? m_Elems.GetData()[Idx].Get() : nullptr;
    }
    void SetAt(int Idx, const kvx_CUtilPtr<T>& p) {
        if (Idx >= 0 && Idx < GetCnt())
            m_Elems.GetData()[Idx] = p;
    }
    void Remove(int Idx, int Cnt = 1) {
        if (Idx < 0 || Idx >= GetCnt() || Cnt <= 0)
            return;
        m_Elems.Remove(Idx, Cnt);
    }
    void Clear() { m_Elems.SetCnt(0); }
    void Reserve(int Cnt) { m_Elems.Reserve(Cnt); }

private:
    kvx_CUtilArray<kvx_CUtilPtr<T>> m_Elems;
};
