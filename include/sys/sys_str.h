// C string helpers of the host.
#pragma once

#include "sys/sys_export.h"

// Length of a zero-terminated string; 0 for null.
KVX_EXPORT int kvx_SysStrlen(const char* pStr) noexcept;
// Copies at most Count bytes of pSrc into pDest, and always terminates the result when Count > 0
// (so at most Count - 1 characters are copied). Does nothing when Count < 1 or either pointer is
// null. Returns pDest.
KVX_EXPORT char* kvx_SysStrncpy(char* pDest, const char* pSrc, int Count) noexcept;
