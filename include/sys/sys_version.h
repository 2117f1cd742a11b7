// Load-time compatibility check between a loaded module and the host's system library.
#pragma once

#include "sys/sys_export.h"

// The compile tag of this host: a module built for this host passes the same tag.
KVX_EXPORT const char* kvx_SysCompileTag() noexcept;

// Called from a static initialiser of a module while it is loaded. A tag that differs from
// kvx_SysCompileTag() is written to standard error with the source path and both tags, and kept
// in the list below; the process goes on (a host decides whether to use such a module).
KVX_EXPORT void kvx_SysVersionCheckWith(const char* pSourcePath, const char* pCompileTag) noexcept;

// Number of checks made so far and number of them that failed.
KVX_EXPORT int kvx_SysVersionCheckCount() noexcept;
KVX_EXPORT int kvx_SysVersionMismatchCount() noexcept;
// Text of the failed check Idx (0 based): "<source path>: compile tag <tag>, host <tag>"; "" when
// Idx is out of range.
KVX_EXPORT const char* kvx_SysVersionMismatchText(int Idx) noexcept;
