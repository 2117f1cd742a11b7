// kvx_CUtilArray<T>: the growable, index-checked array of the host. Every element from the count up
// to the capacity holds T's default value, so growing an array exposes default elements. A broken
// index rule is a programming error: it throws kvx_CUtilArrayOutOfRange (or
// kvx_CUtilArrayParamIsSelf), a message naming the function, the count and the index.
#pragma once

#include <cassert>
#include <climits>
#include <utility>

#include "sys/sys_export.h"
#include "util/base/util_ownarray.h"
#include "util/msg/util_msg.h"

class KVX_EXPORT kvx_CUtilArrayOutOfRange : public kvx_CUtilMsg {
public:
    using kvx_CUtilMsg::kvx_CUtilMsg;
    ~kvx_CUtilArrayOutOfRange() override;
};

class KVX_EXPORT kvx_CUtilArrayParamIsSelf : public kvx_CUtilMsg {
public:
    using kvx_CUtilMsg::kvx_CUtilMsg;
    ~kvx_CUtilArrayParamIsSelf() override;
};

// Build the error message ("util/cont/util_array.idx_out_of_range" or
// "util/cont/util_array.param_is_self"), report it at level 3 when a handler is given, and throw it.
[[noreturn]] KVX_EXPORT void kvx_UtilArrayThrowOutOfRange(kvx_CUtilMsgHandler* pMsgHandler,
                                                          const char* pFunc, int Cnt, int Idx);
[[noreturn]] KVX_EXPORT void kvx_UtilArrayThrowParamIsSelf(kvx_CUtilMsgHandler* pMsgHandler,
                                                           const char* pFunc, int Cnt);

// The block is a private base, not a member, so that the count fills the owner's tail and an
// array is 16 bytes (the data tree holds one in many of its fields).
template <class T>
class kvx_CUtilArray : private kvx_CUtilOwnArray<T> {
public:
    kvx_CUtilArray() = default;
    kvx_CUtilArray(const kvx_CUtilArray& Other) : kvx_CUtilOwnArray<T>() {
        Reserve(Other.m_Cnt);
        for (int Idx = 0; Idx < Other.m_Cnt; ++Idx)
            Store().Get()[Idx] = Other.Store().Get()[Idx];
        m_Cnt = Other.m_Cnt;
    }
    kvx_CUtilArray(kvx_CUtilArray&& Other) noexcept
        : kvx_CUtilOwnArray<T>(std::move(Other.Store())),
          m_Cnt(std::exchange(Other.m_Cnt, 0)) {}
    kvx_CUtilArray& operator=(const kvx_CUtilArray& Other) {
        if (this == &Other)
            return *this;
        Reserve(Other.m_Cnt);
        for (int Idx = Other.m_Cnt; Idx < m_Cnt; ++Idx)
            Store().Get()[Idx] = T();
        m_Cnt = Other.m_Cnt;
        for (int Idx = 0; Idx < m_Cnt; ++Idx)
            Store().Get()[Idx] = Other.Store().Get()[Idx];
        return *this;
    }
    kvx_CUtilArray& operator=(kvx_CUtilArray&& Other) noexcept {
        if (this != &Other) {
            Store() = std::move(Other.Store());
            m_Cnt = std::exchange(Other.m_Cnt, 0);
        }
        return *this;
    }

    int GetCnt() const noexcept { return m_Cnt; }
    int GetCapacity() const noexcept { return Store().GetCnt(); }
    bool IsEmpty() const noexcept { return m_Cnt == 0; }

    T& operator[](int Idx) {
        CheckIdx(Idx, "operator[]");
        return Store().Get()[Idx];
    }
    const T& operator[](int Idx) const {
        CheckIdx(Idx, "operator[]");
        return Store().Get()[Idx];
    }
    T GetAt(int Idx) const {
        CheckIdx(Idx, "GetAt");
        return Store().Get()[Idx];
    }
    // Element Idx, or T's default for any index outside the array: never throws.
    T GetAtDefault(int Idx) const {
        return (Idx >= 0 && Idx < m_Cnt) ? Store().Get()[Idx] : T();
    }
    void SetAt(int Idx, const T& Val) {
        CheckIdx(Idx, "SetAt");
        Store().Get()[Idx] = Val;
    }
    // Grows the array to Idx + 1 elements when it is shorter (new elements default), then sets
    // element Idx. Only a negative index is an error (and INT_MAX, whose count an int cannot hold).
    // Val may be an element of this array.
    void SetAtExpand(int Idx, const T& Val) {
        if (Idx < 0 || Idx == INT_MAX)
            kvx_UtilArrayThrowOutOfRange(nullptr, "SetAt", m_Cnt, Idx);
        if (m_Cnt > Idx) {
            SetAt(Idx, Val);
            return;
        }
        T Copy(Val);  // growing may move the element Val refers to
        SetCnt(Idx + 1);
        Store().Get()[Idx] = std::move(Copy);
    }

    // Count := Cnt (negative counts as 0). Shrinking resets the dropped elements to the default.
    void SetCnt(int Cnt) {
        if (Cnt < 0)
            Cnt = 0;
        Reserve(Cnt);
        for (int Idx = Cnt; Idx < m_Cnt; ++Idx)
            Store().Get()[Idx] = T();
        m_Cnt = Cnt;
    }
    // Capacity at least Cnt; grows to the larger of twice the capacity and Cnt (twice the capacity
    // is limited to INT_MAX).
    void Reserve(int Cnt) {
        if (GetCapacity() >= Cnt)
            return;
        long long Twice = 2LL * GetCapacity();
        if (Twice > INT_MAX)
            Twice = INT_MAX;
        Reallocate(Twice > Cnt ? int(Twice) : Cnt);
    }

    // Appends Val, which may be an element of this array.
    void InsertBack(const T& Val) {
        T Copy(Val);  // growing may move the element Val refers to
        Reserve(m_Cnt + 1);
        Store().Get()[m_Cnt] = std::move(Copy);
        ++m_Cnt;
    }
    // Inserts Val before element Idx (Idx == count appends). Val may be an element of this array.
    void InsertAt(int Idx, const T& Val) {
        if (Idx < 0 || Idx > m_Cnt)
            kvx_UtilArrayThrowOutOfRange(nullptr, "InsertAt", m_Cnt, Idx);
        T Copy(Val);  // growing and shifting may move the element Val refers to
        Reserve(m_Cnt + 1);
        ++m_Cnt;
        T* pElems = Store().Get();
        for (int Pos = m_Cnt - 2; Pos >= Idx; --Pos)
            pElems[Pos + 1] = std::move(pElems[Pos]);
        pElems[Idx] = std::move(Copy);
    }
    // Inserts all elements of Other before element Idx. Other must be another array.
    void InsertAtArray(int Idx, const kvx_CUtilArray& Other) {
        if (&Other == this)
            kvx_UtilArrayThrowParamIsSelf(nullptr, "InsertAtArray", m_Cnt);
        if (Idx < 0 || Idx > m_Cnt)
            kvx_UtilArrayThrowOutOfRange(nullptr, "InsertAtArray", m_Cnt, Idx);
        int Gap = Other.m_Cnt;
        if (Gap == 0)
            return;
        Reserve(m_Cnt + Gap);
        m_Cnt += Gap;
        T* pElems = Store().Get();
        for (int Pos = m_Cnt - Gap - 1; Pos >= Idx; --Pos)
            pElems[Pos + Gap] = std::move(pElems[Pos]);
        for (int Pos = 0; Pos < Gap; ++Pos)
            pElems[Idx + Pos] = Other.Store().Get()[Pos];
    }
    // Removes Cnt elements from Idx on; Idx is clamped to 0 ... count and Cnt to what is there.
    void Remove(int Idx, int Cnt) {
        if (Idx < 0)
            Idx = 0;
        if (Idx > m_Cnt)
            Idx = m_Cnt;
        if (Cnt > m_Cnt - Idx)
            Cnt = m_Cnt - Idx;
        if (Cnt <= 0)
            return;
        T* pElems = Store().Get();
        for (int Pos = Idx; Pos + Cnt < m_Cnt; ++Pos)
            pElems[Pos] = std::move(pElems[Pos + Cnt]);
        m_Cnt -= Cnt;
        for (int Pos = m_Cnt; Pos < m_Cnt + Cnt; ++Pos)
            pElems[Pos] = T();
    }

    // Takes Cnt (at least one) constructed elements in lent storage (kvx_SUtilLender) as its whole
    // content, count and capacity; the array's old elements go. Growing moves the elements to the
    // heap.
    void AdoptLent(T* pElems, int Cnt) noexcept {
        Store().AdoptLent(pElems, Cnt);
        m_Cnt = Cnt;
    }

    // Element access without a check, for loops over 0 ... count - 1.
    T* GetData() noexcept { return Store().Get(); }
    const T* GetData() const noexcept { return Store().Get(); }

    friend bool operator==(const kvx_CUtilArray& A, const kvx_CUtilArray& B) {
        if (A.m_Cnt != B.m_Cnt)
            return false;
        for (int Idx = 0; Idx < A.m_Cnt; ++Idx)
            if (!(A.Store().Get()[Idx] == B.Store().Get()[Idx]))
                return false;
        return true;
    }
    friend bool operator!=(const kvx_CUtilArray& A, const kvx_CUtilArray& B) { return !(A == B); }

private:
    void CheckIdx(int Idx, const char* pFunc) const {
        if (Idx < 0 || Idx >= m_Cnt)
            kvx_UtilArrayThrowOutOfRange(nullptr, pFunc, m_Cnt, Idx);
    }
    void Reallocate(int Cap) {
        if (Cap < m_Cnt)
            Cap = m_Cnt;
        if (Cap == GetCapacity())
            return;
        kvx_CUtilOwnArray<T> NewStore;
        NewStore.Alloc(Cap);
        assert((Cap == 0 || NewStore.Get()) && "kvx_CUtilArray: no storage for a non-empty array");
        for (int Idx = 0; Idx < m_Cnt; ++Idx)
            NewStore.Get()[Idx] = std::move(Store().Get()[Idx]);
        Store() = std::move(NewStore);
    }

    kvx_CUtilOwnArray<T>& Store() noexcept { return *this; }
    const kvx_CUtilOwnArray<T>& Store() const noexcept { return *this; }

    int m_Cnt = 0;
};
