// Scope guards, once for the whole code: something undone when a scope ends, however it ends
// (a return, an exception), instead of a hand-made struct at each place.
#pragma once

#include <utility>

// Runs Fn when the scope ends, unless Release() was called first (as LLVM's scope_exit).
template <class TFn>
class kvx_CUtilScopeExit {
public:
    explicit kvx_CUtilScopeExit(TFn Fn) : m_Fn(std::move(Fn)) {}
    ~kvx_CUtilScopeExit() {
        if (m_Armed)
            m_Fn();
    }
    kvx_CUtilScopeExit(const kvx_CUtilScopeExit&) = delete;
    kvx_CUtilScopeExit& operator=(const kvx_CUtilScopeExit&) = delete;

    // The scope's end then does nothing.
    void Release() noexcept { m_Armed = false; }

private:
    TFn m_Fn;
    bool m_Armed = true;
};

// The guard that runs Fn at the scope's end: auto End = kvx_UtilScopeExit([&] { ... });
template <class TFn>
kvx_CUtilScopeExit<TFn> kvx_UtilScopeExit(TFn Fn) {
    return kvx_CUtilScopeExit<TFn>(std::move(Fn));
}

// A re-entry flag held for a scope: set on entry, given back the value it had on exit, so nested
// scopes keep it set until the outermost ends. The flag must outlive the scope.
class kvx_CUtilScopeFlag {
public:
    explicit kvx_CUtilScopeFlag(bool& Flag) noexcept : m_Flag(Flag), m_Was(Flag) { m_Flag = true; }
    ~kvx_CUtilScopeFlag() { m_Flag = m_Was; }
    kvx_CUtilScopeFlag(const kvx_CUtilScopeFlag&) = delete;
    kvx_CUtilScopeFlag& operator=(const kvx_CUtilScopeFlag&) = delete;

private:
    bool& m_Flag;
    bool m_Was;
};
