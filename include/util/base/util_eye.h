// Eye references: weak references that read as empty once their target is destroyed. A watched
// class derives (virtually) from kvx_CUtilEyeBase; a watcher holds a kvx_CUtilEye<T>.
#pragma once

#include "sys/sys_export.h"

class kvx_CUtilEyeRef;

class KVX_EXPORT kvx_CUtilEyeBase {
public:
    kvx_CUtilEyeBase() noexcept = default;
    // Eyes watch one object: a copy starts unwatched.
    kvx_CUtilEyeBase(const kvx_CUtilEyeBase&) noexcept {}
    kvx_CUtilEyeBase& operator=(const kvx_CUtilEyeBase&) noexcept { return *this; }
    // Empties every eye that still watches this object.
    virtual ~kvx_CUtilEyeBase();

    // Empties every eye that watches this object, now. Classes call it at the start of their own
    // destructor when their parts must not be reached through an eye while they are torn down.
    virtual void EyeNotifDisconnect();

    // Number of eyes that watch this object.
    int EyeGetWatcherCnt() const noexcept;

private:
    friend class kvx_CUtilEyeRef;
    kvx_CUtilEyeRef* m_pFirstEye = nullptr;
};

// The untyped part of an eye: the link into its target's list of watchers, and a suspend count.
class KVX_EXPORT kvx_CUtilEyeRef {
public:
    kvx_CUtilEyeRef() noexcept = default;
    kvx_CUtilEyeRef(const kvx_CUtilEyeRef& Other) noexcept { EyeAttachTo(Other.m_pTarget); }
    kvx_CUtilEyeRef& operator=(const kvx_CUtilEyeRef& Other) noexcept {
        if (this != &Other)
            EyeAttachTo(Other.m_pTarget);
        return *this;
    }
    ~kvx_CUtilEyeRef() { EyeAttachTo(nullptr); }

    // Watches pTarget from now on (null detaches). The suspend count is kept.
    void EyeAttachTo(kvx_CUtilEyeBase* pTarget) noexcept;
    // The watched object, or null once it is destroyed; also null while suspended.
    kvx_CUtilEyeBase* EyeGetBase() const noexcept { return m_Suspend > 0 ? nullptr : m_pTarget; }
    // The watched object whether suspended or not.
    kvx_CUtilEyeBase* EyeGetBaseUnsuspended() const noexcept { return m_pTarget; }

    // While the suspend count is above zero the eye yields nothing (kvx_CGuiUtilSuspendOwn).
    void EyeSuspend() noexcept { ++m_Suspend; }
    // A resume without a suspend is ignored, so that it cannot cancel a later suspend.
    void EyeResume() noexcept {
        if (m_Suspend > 0)
            --m_Suspend;
    }
    bool EyeIsSuspended() const noexcept { return m_Suspend > 0; }

private:
    friend class kvx_CUtilEyeBase;
    kvx_CUtilEyeBase* m_pTarget = nullptr;
    kvx_CUtilEyeRef* m_pPrev = nullptr;
    kvx_CUtilEyeRef* m_pNext = nullptr;
    int m_Suspend = 0;
};

template <class T>
class kvx_CUtilEye : public kvx_CUtilEyeRef {
public:
    kvx_CUtilEye() noexcept = default;
    explicit kvx_CUtilEye(T* p) noexcept { EyeAttachTo(p); }

    void EyeAttachTo(T* p) noexcept {
        m_pObj = p;
        kvx_CUtilEyeRef::EyeAttachTo(p ? static_cast<kvx_CUtilEyeBase*>(p) : nullptr);
    }
    // The target, or null when it is gone, when none is attached, or while suspended.
    T* Get() const noexcept { return EyeGetBase() ? m_pObj : nullptr; }
    T* operator->() const noexcept { return Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    // The target regardless of suspension (null when gone).
    T* GetUnsuspended() const noexcept { return EyeGetBaseUnsuspended() ? m_pObj : nullptr; }

private:
    T* m_pObj = nullptr;
};
