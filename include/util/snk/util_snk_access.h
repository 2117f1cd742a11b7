// Access to document fields: by path below a chunk (kvx_CUtilSnkAccessTree) and typed reads and
// writes of one field (kvx_CUtilSnkAccess).
//
// Paths name a field below a chunk: components separated by '/', each a field name; a component
// naming a chunk-array field may select one of its chunks with "[index]" ("items[2]/name"). Every
// component but the last must name a chunk (a Chunk field, or a selected element of a ChunkArray).
// A name that holds '/', '[', ']', '"' or '\\' (or is empty) is written between double quotes,
// with a backslash before a quote or backslash in it: "a/b"/x, "say \"hi\""[0]/y.
// See docs/chunk-notation.md.
#pragma once

#include <string_view>

#include "sys/sys_export.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// One component of a path: a field name (quotes and escapes taken away) and the element it selects
// (-1: none).
struct kvx_SUtilSnkPathComp {
    kvx_CUtilStr m_Name;
    int m_Elem = -1;
};

// Reads the component at the start of Rest into Comp and leaves Rest after it and its '/'. Null
// when it reads; else what is wrong with the path, for a message ("it ends in '/'", ...).
KVX_EXPORT const char* kvx_UtilSnkScanPathComp(std::string_view& Rest, kvx_SUtilSnkPathComp& Comp);
// Appends a component to Path ('/' first unless Path is empty): Name, quoted when it must be, and
// "[Elem]" when Elem is 0 or more. What kvx_UtilSnkScanPathComp reads back as Name and Elem.
KVX_EXPORT void kvx_UtilSnkAppendPathComp(kvx_CUtilStr& Path, std::string_view Name, int Elem);

class KVX_EXPORT kvx_CUtilSnkAccessTree {
public:
    // The field at Path below pChunk. Null when pChunk is null, the path is malformed (reported),
    // a component on the way is no chunk (reported), or the field is missing: a missing field is
    // reported when Required is set, and made (with the chunks on its path, as Chunk fields) when
    // Create is set. Info names the asking place (a description) for the messages.
    static kvx_CUtilPtr<kvx_CUtilSnkField> AccessFieldVal(kvx_CUtilMsgHandler* pMsgHandler,
                                                          const kvx_CUtilStr& Info,
                                                          kvx_CUtilSnkChunk* pChunk,
                                                          const kvx_CUtilStr& Path, bool Required,
                                                          bool Create);
    // The same on a chunk held by reference.
    static kvx_CUtilPtr<kvx_CUtilSnkField> AccessFieldRef(kvx_CUtilMsgHandler* pMsgHandler,
                                                          const kvx_CUtilStr& Info,
                                                          const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pChunk,
                                                          const kvx_CUtilStr& Path, bool Required,
                                                          bool Create);
    // Removes the field at Path when it is there; true when a field was removed. A missing field
    // or chunk on the way is no error; a malformed path is reported.
    static bool DeleteField(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                            kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Path);
    // The chunk holding the field at Path (made when Create is set) and the last component's name;
    // null when the way is blocked. For callers that need the field's place, not the field.
    static kvx_CUtilSnkChunk* AccessParent(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                           kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Path,
                                           bool Create, kvx_CUtilStr& LastName);
};

// Typed getters take the message handler, the field (null allowed: the fallback comes back without
// a report) and a fallback. A field of another type gives the fallback and is reported
// ("util/snk/access.wrong_type", naming the field's info, its type and the wanted type), with one
// exception: an int field read as a float is widened without a report.
// Setters replace the field's value and type; a null field is ignored.
class KVX_EXPORT kvx_CUtilSnkAccess {
public:
    static int GetInt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkField* pField, int Fallback);
    static float GetFloat(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkField* pField,
                          float Fallback);
    static kvx_CUtilStr GetStr(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkField* pField,
                               const kvx_CUtilStr& Fallback);
    // Fills Array with the field's strings (a string field gives one element); empty for a null
    // field; a field of another type is reported and gives an empty array.
    static void GetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array, kvx_CUtilMsgHandler* pMsgHandler,
                            const kvx_CUtilSnkField* pField);
    static void GetFloatArray(kvx_CUtilArray<float>& Array, kvx_CUtilMsgHandler* pMsgHandler,
                              const kvx_CUtilSnkField* pField);
    static void GetIntArray(kvx_CUtilArray<int>& Array, kvx_CUtilMsgHandler* pMsgHandler,
                            const kvx_CUtilSnkField* pField);

    static void SetInt(kvx_CUtilSnkField* pField, int Val);
    static void SetFloat(kvx_CUtilSnkField* pField, float Val);
    static void SetStr(kvx_CUtilSnkField* pField, const kvx_CUtilStr& Val);
    static void SetStrArray(kvx_CUtilSnkField* pField, const kvx_CUtilArray<kvx_CUtilStr>& Val);
    static void SetFloatArray(kvx_CUtilSnkField* pField, const kvx_CUtilArray<float>& Val);
    static void SetIntArray(kvx_CUtilSnkField* pField, const kvx_CUtilArray<int>& Val);
};
