// A module built for another host: its export answers with a compile tag the editor must refuse
// before it asks for the cover.
#include <cstring>

class kvx_CCompModuleCover;

extern "C" __attribute__((visibility("default"))) void Korvex_Module_Entrance(
    int* pTagLen, int BufSize, char* pBuf, kvx_CCompModuleCover** ppCover) {
    static const char kTag[] = "korvex_c999x0u_elsewhere";
    if (pTagLen)
        *pTagLen = int(sizeof kTag);
    if (BufSize > 0 && pBuf) {
        std::strncpy(pBuf, kTag, std::size_t(BufSize));
        pBuf[BufSize - 1] = '\0';
    }
    // A cover asked for anyway would be a null pointer: the host must not get this far.
    if (ppCover)
        *ppCover = nullptr;
}
