// C string helpers.

#include <climits>
#include <cstring>

#include "sys/sys_str.h"

int kvx_SysStrlen(const char* pStr) noexcept {
    if (!pStr)
        return 0;
    std::size_t Len = std::strlen(pStr);
    // Lengths are ints throughout the host; a longer text is reported as the longest it can name.
    return Len > std::size_t(INT_MAX) ? INT_MAX : int(Len);
}

char* kvx_SysStrncpy(char* pDest, const char* pSrc, int Count) noexcept {
    if (!pDest || !pSrc || Count < 1)
        return pDest;
    std::size_t Max = std::size_t(Count) - 1;
    const void* pEnd = std::memchr(pSrc, '\0', Max);
    std::size_t Len = pEnd ? std::size_t(static_cast<const char*>(pEnd) - pSrc) : Max;
    // memmove: a caller that shifts a text within its own buffer gets the right result.
    std::memmove(pDest, pSrc, Len);
    pDest[Len] = '\0';
    return pDest;
}
