// How the editor names the chunks of a document. The root chunk is "", the chunk of a Chunk field
// "stats" of the root is "stats", element 2 of a chunk-array field "items" is "items[2]", and
// deeper chunks join these with '/' ("items[2]/stats"). A field name that holds '/', '[', ']', a
// quote or a backslash is written between quotes: "a/b"/c is the chunk c in the field "a/b",
// never b in a, so every chunk has a path of its own. This is the form of the field paths of
// kvx_CUtilSnkAccessTree, so a chunk path followed by '/' and a field name is a field path below
// the root.
#pragma once

#include <functional>

#include "util/snk/util_snk.h"

// A chunk of the document with its path and its depth (the root: 0).
struct kvx_SEditChunkNode {
    const kvx_CUtilStr& m_Path;
    kvx_CUtilSnkChunk* m_pChunk;
    int m_Depth;
};

// The path of a sub-chunk of the chunk at Parent: field FieldName, element Idx (-1 for a Chunk
// field).
kvx_CUtilStr kvx_EditChunkPathJoin(const kvx_CUtilStr& Parent, const kvx_CUtilStr& FieldName,
                                   int Idx);
// The path of the chunk that holds the chunk at Path ("" for the root and its direct sub-chunks;
// the root has no parent and gives "" too).
kvx_CUtilStr kvx_EditChunkPathParent(const kvx_CUtilStr& Path);
// The last component of Path, as written there ("items[2]", "\"a/b\""); Path itself when it does
// not read as a path.
kvx_CUtilStr kvx_EditChunkPathLast(const kvx_CUtilStr& Path);
// The chunk at Path below pRoot; null when the path names none (malformed, a missing field, an
// index past the end, a field that holds no chunk).
kvx_CUtilSnkChunk* kvx_EditChunkAt(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path);
// The path of the deepest existing chunk on the way to Path: Path itself when it exists, else the
// nearest ancestor that does (at worst the root, "").
kvx_CUtilStr kvx_EditChunkPathExisting(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path);

// Visits every chunk of the document in document order: a chunk before its sub-chunks, sub-chunks
// in the order of their fields (the order of the tree, and of "defined before"). Visit returns
// false to stop the walk; the result tells whether the walk went to the end.
bool kvx_EditChunkWalk(kvx_CUtilSnkChunk* pRoot,
                       const std::function<bool(const kvx_SEditChunkNode&)>& Visit);

// True when the field holds sub-chunks (a Chunk or a chunk-array field).
bool kvx_EditFieldHoldsChunks(const kvx_CUtilSnkField* pField);
