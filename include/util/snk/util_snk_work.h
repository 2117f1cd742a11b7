// Whole-tree operations on chunks and fields. Every function accepts null arguments: copies then do
// nothing and tests answer false.
#pragma once

#include "sys/sys_export.h"
#include "util/snk/util_snk.h"

class KVX_EXPORT kvx_CUtilSnkWork {
public:
    // Makes pDest hold a deep copy of pSource's fields (and its info); pDest stays the same object,
    // so every holder of it sees the new contents. Copying a chunk onto itself changes nothing.
    static void CopyChunkRef(kvx_CUtilSnkChunk* pDest, const kvx_CUtilSnkChunk* pSource);
    // A new chunk holding a deep copy of pSource (null for null).
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> CloneChunk(const kvx_CUtilSnkChunk* pSource);
    // Makes pDest a deep copy of pSource's value, type, sub-tree and info. The destination keeps its
    // own name (a name belongs to the field's place in its chunk). When pSource lies inside pDest's
    // sub-tree the source is copied first, so nothing is lost.
    static void CopyFieldRec(kvx_CUtilSnkField* pDest, const kvx_CUtilSnkField* pSource);
    // Same fields in the same order with equal names, types and values, recursively. Infos are not
    // compared. Floats compare by value, except that NaN equals NaN.
    static bool IsChunkEqual(const kvx_CUtilSnkChunk* pA, const kvx_CUtilSnkChunk* pB);
    static bool IsFieldEqual(const kvx_CUtilSnkField* pA, const kvx_CUtilSnkField* pB);
    // True when the field itself carries the info (an empty info is carried by no field).
    static bool FieldHasInfo(const kvx_CUtilSnkField* pField, const kvx_CUtilStr& Info);
    // The first field at or below pChunk (depth first, in field order) that carries Info; null when
    // none does. For jumps to a message's place.
    static kvx_CUtilSnkField* FindFieldWithInfo(const kvx_CUtilSnkChunk* pChunk,
                                                const kvx_CUtilStr& Info);
};
