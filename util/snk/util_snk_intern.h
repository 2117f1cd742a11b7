// What the data-tree sources share and the library does not show: the typed reads behind the
// getters and the extractor, and the texts of values in messages and in the notation.
#pragma once

#include <cstdint>
#include <cstring>

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// How a field answers a typed read.
enum class kvx_EUtilSnkFit {
    Absent,  // no field, or a field of type None: the caller's fallback, silently
    Ok,      // the value was read
    Wrong,   // a field of another type: the caller's fallback, reported
};

// Typed reads with the conversions the getters allow: an int read as a float is widened, a scalar
// counts as an array of one, and an empty array of any element type reads as an empty array.
kvx_EUtilSnkFit kvx_UtilSnkReadInt(const kvx_CUtilSnkField* pField, int& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadFloat(const kvx_CUtilSnkField* pField, float& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadStr(const kvx_CUtilSnkField* pField, kvx_CUtilStr& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadIntArray(const kvx_CUtilSnkField* pField, kvx_CUtilArray<int>& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadFloatArray(const kvx_CUtilSnkField* pField,
                                          kvx_CUtilArray<float>& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadStrArray(const kvx_CUtilSnkField* pField,
                                        kvx_CUtilArray<kvx_CUtilStr>& Val);
kvx_EUtilSnkFit kvx_UtilSnkReadChunkArray(const kvx_CUtilSnkField* pField,
                                          kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Val);

// Reports a field of the wrong type at the field's info: its name, its type, the wanted type and
// the value used instead (as text).
void kvx_UtilSnkReportWrongType(kvx_CUtilMsgHandler* pMsgHandler, const char* pId,
                                const kvx_CUtilSnkField& Field, const char* pWanted,
                                const kvx_CUtilStr& UsedText);

// Appends the shortest text that reads back to exactly Val and reads as a float, never as an int
// ("1.0", "1e+20", "-0.0", "inf", "nan").
void kvx_UtilSnkAppendFloat(kvx_CUtilStr& Out, float Val);
kvx_CUtilStr kvx_UtilSnkFloatText(float Val);
kvx_CUtilStr kvx_UtilSnkIntText(int Val);
// A string as the notation writes it: in double quotes, in the literal notation.
void kvx_UtilSnkAppendQuoted(kvx_CUtilStr& Out, const kvx_CUtilStr& Val);
kvx_CUtilStr kvx_UtilSnkQuotedText(const kvx_CUtilStr& Val);
// A name or path for a message: in literal notation, shortened when very long.
kvx_CUtilStr kvx_UtilSnkShowName(std::string_view Name);

// Name equality for the scans over a chunk's fields and the reader's guesses: most names differ in
// length, and a name of up to 16 bytes compares as two loads that overlap, without a call.
inline bool kvx_UtilSnkIsSameName(std::string_view A, std::string_view B) noexcept {
    const std::size_t Len = A.size();
    if (Len != B.size())
        return false;
    const char* pA = A.data();
    const char* pB = B.data();
    auto Same = [&](std::size_t Ofs, auto Word) {
        std::memcpy(&Word, pA + Ofs, sizeof Word);
        decltype(Word) Other;
        std::memcpy(&Other, pB + Ofs, sizeof Other);
        return Word == Other;
    };
    if (Len >= 8 && Len <= 16)
        return Same(0, std::uint64_t()) && Same(Len - 8, std::uint64_t());
    if (Len >= 4 && Len < 8)
        return Same(0, std::uint32_t()) && Same(Len - 4, std::uint32_t());
    if (Len < 4)
        return Len == 0 || (pA[0] == pB[0] && pA[Len / 2] == pB[Len / 2] && pA[Len - 1] == pB[Len - 1]);
    return pA[0] == pB[0] && std::memcmp(pA, pB, Len) == 0;
}

// Chunks with at most this many fields find a name by a scan; a scan of a few short names beats
// hashing, and a chunk stays free of the index's memory.
constexpr int kvx_UtilSnkScanMaxFields = 16;
