// Reading a description chunk. One extractor serves one description at a time: Assign it a message
// handler and a chunk, extract the fields, then CheckForUnknown reports every field that no
// extraction read. A missing field gives the default; a missing required field is reported
// ("util/snk/extract.missing"); a field of the wrong type is reported and gives the default.
// Extraction never fails otherwise. An extractor assigned a null chunk reports the missing
// description once and gives defaults for everything.
#pragma once

#include <vector>

#include "sys/sys_export.h"
#include "util/cont/util_ptrarray.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

class KVX_EXPORT kvx_CUtilSnkExtract {
public:
    kvx_CUtilSnkExtract();
    ~kvx_CUtilSnkExtract();

    void Assign(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pChunk);
    // The assigned chunk's info ("" without a chunk).
    kvx_CUtilStr GetInfo() const;

    kvx_CUtilStr ExtractStr(kvx_CUtilCoStr Name, bool Required, const kvx_CUtilStr& Default);
    // The same, also giving the field's info (the chunk's info when the field is missing).
    void ExtractStr(kvx_CUtilStr& Info, kvx_CUtilStr& Val, kvx_CUtilCoStr Name, bool Required,
                    const kvx_CUtilStr& Default);
    int ExtractInt(kvx_CUtilCoStr Name, bool Required, int Default);
    float ExtractFloat(kvx_CUtilCoStr Name, bool Required, float Default);
    // An int field: 0 is false, anything else true.
    bool ExtractBool(kvx_CUtilCoStr Name, bool Required, bool Default);
    // A Chunk field's chunk; null when missing.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> ExtractChunk(kvx_CUtilCoStr Name, bool Required);
    // Arrays are cleared first; a missing field leaves them empty. A scalar of the element type
    // counts as an array of one.
    void ExtractStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array, kvx_CUtilCoStr Name, bool Required);
    void ExtractStrArray(kvx_CUtilStr& Info, kvx_CUtilArray<kvx_CUtilStr>& Array,
                         kvx_CUtilCoStr Name, bool Required);
    void ExtractFloatArray(kvx_CUtilArray<float>& Array, kvx_CUtilCoStr Name, bool Required);
    void ExtractIntArray(kvx_CUtilArray<int>& Array, kvx_CUtilCoStr Name, bool Required);
    // A ChunkArray field's chunks (a Chunk field gives one).
    void ExtractChunkArray(kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Array, kvx_CUtilCoStr Name,
                           bool Required);

    // Reports every field of the assigned chunk that no extraction since Assign has read
    // ("util/snk/extract.unknown", one message per field, at the field's info).
    void CheckForUnknown();

private:
    // The field of that name, marked as read; null when missing (reported when Required, naming
    // DefaultText as the value used instead).
    const kvx_CUtilSnkField* Find(kvx_CUtilCoStr Name, bool Required,
                                  const kvx_CUtilStr& DefaultText);

    kvx_CUtilMsgHandler* m_pMsgHandler = nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
    std::vector<bool> m_Read;
    bool m_NoChunkReported = false;
};
