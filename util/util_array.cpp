// Index errors of kvx_CUtilArray.

#include "util/cont/util_array.h"

#include "util/str/util_strutil.h"

kvx_CUtilArrayOutOfRange::~kvx_CUtilArrayOutOfRange() = default;
kvx_CUtilArrayParamIsSelf::~kvx_CUtilArrayParamIsSelf() = default;

namespace {

// The template does not know a printable name of its element type, so every message names it "?".
constexpr const char* kElemTypeName = "?";

// Both errors start the same way: no location, the element type, the function and the count.
void AddCommonInfos(kvx_CUtilMsg& Msg, const char* pFunc, int Cnt) {
    Msg.AddInfo("");
    Msg.AddInfo(kElemTypeName);
    Msg.AddInfo(pFunc);
    Msg.AddInfo(kvx_CUtilStrUtil::StrOfIntps(Cnt, 0, 0));
}

template <class TMsg>
[[noreturn]] void ReportAndThrow(kvx_CUtilMsgHandler* pMsgHandler, const TMsg& Msg) {
    if (pMsgHandler)
        pMsgHandler->Report(kvx_UtilMsgLevelError, Msg);
    throw Msg;
}

}  // namespace

void kvx_UtilArrayThrowOutOfRange(kvx_CUtilMsgHandler* pMsgHandler, const char* pFunc, int Cnt,
                                  int Idx) {
    kvx_CUtilArrayOutOfRange Msg("util/cont/util_array.idx_out_of_range",
                                 "Array of element type \"[1]\". Function \"[2]\". Containing [3] "
                                 "elements. Index [4] is out of range.");
    AddCommonInfos(Msg, pFunc, Cnt);
    Msg.AddInfo(kvx_CUtilStrUtil::StrOfIntps(Idx, 0, 0));
    ReportAndThrow(pMsgHandler, Msg);
}

void kvx_UtilArrayThrowParamIsSelf(kvx_CUtilMsgHandler* pMsgHandler, const char* pFunc, int Cnt) {
    kvx_CUtilArrayParamIsSelf Msg("util/cont/util_array.param_is_self",
                                  "Array of element type \"[1]\". Function \"[2]\". Containing [3] "
                                  "elements. Parameter is the array itself.");
    AddCommonInfos(Msg, pFunc, Cnt);
    ReportAndThrow(pMsgHandler, Msg);
}
