// The translation hook of the host's texts.

#include "util/msg/util_tr.h"

namespace {

kvx_FUtilTranslate g_pTranslate = nullptr;

}  // namespace

void kvx_UtilSetTranslate(kvx_FUtilTranslate pTranslate) noexcept {
    g_pTranslate = pTranslate;
}

kvx_CUtilStr kvx_UtilTr(const char* pText) {
    if (!pText || !*pText || !g_pTranslate)
        return kvx_CUtilStr(pText);
    return g_pTranslate(pText);
}
