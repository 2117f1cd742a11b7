// Storage that an allocator other than the heap lends: the data tree's reader makes its arrays and
// long strings in blocks of its own.
#pragma once

// The lender gives the memory of a lent store back through m_pRelease, once its user lets go.
struct kvx_SUtilLender {
    void (*m_pRelease)(kvx_SUtilLender* pLender) noexcept;
};

// The head of a lent array's storage: the elements follow it, and once they are destroyed their
// lender takes the memory back. The head keeps the elements' alignment up to that of a pointer.
struct kvx_SUtilLentStore {
    kvx_SUtilLender* m_pLender;
};
