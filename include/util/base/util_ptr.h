// Intrusive reference counting: kvx_CUtilPtrBase (or, for classes without a vtable,
// kvx_CUtilPtrPlainBase) counts the references, kvx_CUtilPtr<T> holds one. Both keep their count
// in kvx_CUtilRefCount.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "sys/sys_alloc.h"
#include "sys/sys_export.h"

// The count both bases below keep. A copy of a counted object is a new object: it starts without
// references.
class kvx_CUtilRefCount : public kvx_CSysHeapObj {
public:
    int RefGetCnt() const noexcept { return m_RefCnt; }

protected:
    kvx_CUtilRefCount() noexcept = default;
    kvx_CUtilRefCount(const kvx_CUtilRefCount&) noexcept {}
    kvx_CUtilRefCount& operator=(const kvx_CUtilRefCount&) noexcept { return *this; }
    ~kvx_CUtilRefCount() = default;

    void RefAdd() noexcept { ++m_RefCnt; }
    // True when the last reference went.
    bool RefDrop() noexcept { return --m_RefCnt == 0; }

private:
    int m_RefCnt = 0;
};

class KVX_EXPORT kvx_CUtilPtrBase : public kvx_CUtilRefCount {
public:
    kvx_CUtilPtrBase() noexcept = default;
    kvx_CUtilPtrBase(const kvx_CUtilPtrBase&) noexcept = default;
    kvx_CUtilPtrBase& operator=(const kvx_CUtilPtrBase&) noexcept = default;
    virtual ~kvx_CUtilPtrBase();

    // Called when the last reference goes. The host's implementation deletes the object; a class
    // that lives elsewhere (a static, a member) overrides it to do nothing.
    virtual void RefCntGotDownToZero();

    // Adds a reference to p (null is ignored).
    static void RefAddOf(kvx_CUtilPtrBase* p) noexcept {
        if (p)
            p->RefAdd();
    }
    // Releases a reference of p (null is ignored); the last one calls RefCntGotDownToZero.
    static void RefReleaseOf(kvx_CUtilPtrBase* p) {
        if (p && p->RefDrop())
            p->RefCntGotDownToZero();
    }
    // Adds a reference to pAdd, then releases one of pRelease: safe when both are the same.
    static void RefAddReleaseOf(kvx_CUtilPtrBase* pAdd, kvx_CUtilPtrBase* pRelease) {
        RefAddOf(pAdd);
        RefReleaseOf(pRelease);
    }
};

// Base for counted classes that need no vtable: classes of which a program holds millions (the
// data tree's fields and chunks), where a vtable pointer would be a tenth of each object. It has
// no virtual destructor and no virtual hook: kvx_CUtilPtr<T> calls T's own RefCntGotDownToZero,
// chosen at compile time, which ends the object as T sees fit. Such a class is final, and is held
// only as itself, never through this base.
class kvx_CUtilPtrPlainBase : public kvx_CUtilRefCount {
public:
    static void RefAddOf(kvx_CUtilPtrPlainBase* p) noexcept {
        if (p)
            p->RefAdd();
    }
    // The last reference calls T::RefCntGotDownToZero (no virtual call).
    template <class T>
    static void RefReleaseOf(T* p) {
        static_assert(std::is_final_v<T>, "a class counted without a vtable must be final");
        if (p && static_cast<kvx_CUtilPtrPlainBase*>(p)->RefDrop())
            p->RefCntGotDownToZero();
    }

protected:
    kvx_CUtilPtrPlainBase() noexcept = default;
    kvx_CUtilPtrPlainBase(const kvx_CUtilPtrPlainBase&) noexcept = default;
    kvx_CUtilPtrPlainBase& operator=(const kvx_CUtilPtrPlainBase&) noexcept = default;
    ~kvx_CUtilPtrPlainBase() = default;
};

// Owning pointer: holds one reference of its target while it points to it.
template <class T>
class kvx_CUtilPtr {
public:
    kvx_CUtilPtr() noexcept = default;
    kvx_CUtilPtr(std::nullptr_t) noexcept {}
    kvx_CUtilPtr(T* p) noexcept : m_p(p) { RefAddOf(m_p); }
    kvx_CUtilPtr(const kvx_CUtilPtr& Other) noexcept : kvx_CUtilPtr(Other.m_p) {}
    kvx_CUtilPtr(kvx_CUtilPtr&& Other) noexcept : m_p(std::exchange(Other.m_p, nullptr)) {}
    // From a pointer to a derived type only: the constraint makes a wrong conversion a compile
    // error at the conversion rather than inside this template, and keeps std::is_convertible
    // truthful.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    kvx_CUtilPtr(const kvx_CUtilPtr<U>& Other) noexcept : kvx_CUtilPtr(Other.Get()) {}
    ~kvx_CUtilPtr() { RefReleaseOf(m_p); }

    kvx_CUtilPtr& operator=(const kvx_CUtilPtr& Other) {
        Reset(Other.m_p);
        return *this;
    }
    kvx_CUtilPtr& operator=(kvx_CUtilPtr&& Other) {
        if (this != &Other) {
            T* pOld = std::exchange(m_p, std::exchange(Other.m_p, nullptr));
            RefReleaseOf(pOld);
        }
        return *this;
    }
    kvx_CUtilPtr& operator=(T* p) {
        Reset(p);
        return *this;
    }

    // Points to p, adding its reference before the old target's is released.
    void Reset(T* p = nullptr) {
        T* pOld = m_p;
        m_p = p;
        RefAddOf(p);
        RefReleaseOf(pOld);
    }

    // Lets go of the target without releasing its reference, which the caller takes over.
    T* Detach() noexcept { return std::exchange(m_p, nullptr); }
    // Points to p, taking over a reference of it that the caller holds (the counterpart of
    // Detach).
    static kvx_CUtilPtr Adopt(T* p) noexcept {
        kvx_CUtilPtr Ptr;
        Ptr.m_p = p;
        return Ptr;
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool IsNull() const noexcept { return m_p == nullptr; }

    friend bool operator==(const kvx_CUtilPtr& A, const kvx_CUtilPtr& B) noexcept {
        return A.m_p == B.m_p;
    }
    friend bool operator!=(const kvx_CUtilPtr& A, const kvx_CUtilPtr& B) noexcept {
        return A.m_p != B.m_p;
    }

private:
    // The count of T: its plain one when it has one (kvx_CUtilPtrPlainBase), else the virtual.
    static constexpr bool IsPlain() noexcept {
        return std::is_base_of_v<kvx_CUtilPtrPlainBase, T>;
    }
    static void RefAddOf(T* p) noexcept {
        if constexpr (IsPlain())
            kvx_CUtilPtrPlainBase::RefAddOf(p);
        else
            kvx_CUtilPtrBase::RefAddOf(p);
    }
    static void RefReleaseOf(T* p) {
        if constexpr (IsPlain())
            kvx_CUtilPtrPlainBase::RefReleaseOf(p);
        else
            kvx_CUtilPtrBase::RefReleaseOf(p);
    }

    T* m_p = nullptr;
};
