// Ordered set of values.
#pragma once

#include <set>

#include "util/base/util_allocator.h"

template <class T>
class kvx_CUtilSet {
public:
    // Adds Val; false when it was there already.
    bool Insert(const T& Val) { return m_Set.insert(Val).second; }
    bool Contains(const T& Val) const { return m_Set.count(Val) != 0; }
    int GetCnt() const noexcept { return int(m_Set.size()); }
    auto begin() const { return m_Set.begin(); }
    auto end() const { return m_Set.end(); }

private:
    std::set<T, std::less<T>, kvx_CUtilAllocator<T>> m_Set;
};
