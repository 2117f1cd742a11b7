// Intrusive reference counting.

#include "util/base/util_ptr.h"

kvx_CUtilPtrBase::~kvx_CUtilPtrBase() = default;

void kvx_CUtilPtrBase::RefCntGotDownToZero() {
    // Objects of this base live in hooked memory (kvx_CSysHeapObj), so delete releases through
    // kvx_SysDeleteFunc.
    delete this;
}
