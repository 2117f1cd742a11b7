// Eye references. Each target keeps the eyes that watch it in an intrusive doubly linked list, so
// attaching, detaching and emptying cost no allocation and detaching is constant time.

#include "util/base/util_eye.h"

kvx_CUtilEyeBase::~kvx_CUtilEyeBase() {
    // Qualified: a derived override is already destroyed here, and only the emptying is wanted.
    kvx_CUtilEyeBase::EyeNotifDisconnect();
}

void kvx_CUtilEyeBase::EyeNotifDisconnect() {
    kvx_CUtilEyeRef* pEye = m_pFirstEye;
    m_pFirstEye = nullptr;
    while (pEye) {
        kvx_CUtilEyeRef* pNext = pEye->m_pNext;
        pEye->m_pTarget = nullptr;
        pEye->m_pPrev = nullptr;
        pEye->m_pNext = nullptr;
        pEye = pNext;
    }
}

int kvx_CUtilEyeBase::EyeGetWatcherCnt() const noexcept {
    int Cnt = 0;
    for (const kvx_CUtilEyeRef* pEye = m_pFirstEye; pEye; pEye = pEye->m_pNext)
        ++Cnt;
    return Cnt;
}

void kvx_CUtilEyeRef::EyeAttachTo(kvx_CUtilEyeBase* pTarget) noexcept {
    if (pTarget == m_pTarget)
        return;
    if (m_pTarget) {
        if (m_pPrev)
            m_pPrev->m_pNext = m_pNext;
        else
            m_pTarget->m_pFirstEye = m_pNext;
        if (m_pNext)
            m_pNext->m_pPrev = m_pPrev;
        m_pPrev = nullptr;
        m_pNext = nullptr;
    }
    m_pTarget = pTarget;
    if (!pTarget)
        return;
    m_pNext = pTarget->m_pFirstEye;
    if (m_pNext)
        m_pNext->m_pPrev = this;
    pTarget->m_pFirstEye = this;
}
