// Structural edits of a document: chunks added, duplicated, deleted, moved and pasted in chunk
// arrays. The edits work on chunk paths (edit_chunkpath.h) and give the paths of the chunks to
// select afterwards; recording the change as an undo step is the caller's.
//
// Which kinds a chunk-array field holds comes from the kinds file: a kind may say, per field,
//
//   { name = "catalogue" ident = "prop_multi" param = { ... }
//     holds = { items = ["item"] categories = ["category"] } }
//
// A field the kind does not name (or a chunk of no known kind) holds any kind.
#pragma once

#include <vector>

#include "edit_ilk.h"
#include "edit_ilk_rows.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// A place in a chunk array: before element m_Idx of the field m_Field of the chunk at m_Holder.
struct kvx_SEditSlot {
    kvx_CUtilStr m_Holder;
    kvx_CUtilStr m_Field;
    int m_Idx = 0;
};

// The parts of a chunk path's last step: the holder's path, the field and the element index (-1
// for a Chunk field). False for the root and for a malformed path.
bool kvx_EditChunkPathSplit(const kvx_CUtilStr& Path, kvx_CUtilStr& Holder, kvx_CUtilStr& Field,
                            int& Idx);
// The longest chunk path that every path of Paths lies at or below ("" when they meet only at the
// root): the chunk one undo step compares.
kvx_CUtilStr kvx_EditChunkPathCommon(const std::vector<kvx_CUtilStr>& Paths);

// The value a row shows for a missing field: its "default" ("default_array" for vectors), else
// the zero value of the row's kind; null for a row that stores no single field.
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditRowDefault(const kvx_SEditIlkRow& Row);

// Makes in Target the changes Cur has against Old, field by field: a field that differs is copied,
// one that Cur lacks is removed; sub-chunks both sides hold as a Chunk field are compared inside,
// so an edit of "stats/attack" leaves Target's other stats alone. What several selected chunks
// share when one of them was edited in the form.
void kvx_EditCopyChanges(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old,
                         kvx_CUtilSnkChunk& Target);

// A field's value in the text notation ("120", "\"Sword\"", "[0.5 0.5 0.5]"); with ElemIdx 0 or
// more, that element of its array ("" past the end).
kvx_CUtilStr kvx_EditValueText(const kvx_CUtilSnkField* pField, int ElemIdx);
// The value a text in the notation stands for, as a field named Name; null (reported to
// pMsgHandler) when it does not read as one value.
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditValueOfText(kvx_CUtilMsgHandler* pMsgHandler,
                                                    const kvx_CUtilStr& Text,
                                                    const kvx_CUtilStr& Name);

class kvx_CEditStruct {
public:
    kvx_CEditStruct(kvx_CUtilSnkChunk* pRoot, const kvx_CEditIlkTable& Ilks)
        : m_pRoot(pRoot), m_Ilks(Ilks) {}

    // The kinds the array Field of pHolder holds: empty when any kind fits.
    std::vector<kvx_CUtilStr> KindsFor(const kvx_CUtilSnkChunk* pHolder,
                                       const kvx_CUtilStr& Field) const;
    bool Fits(const kvx_CUtilSnkChunk* pHolder, const kvx_CUtilStr& Field,
              const kvx_CUtilSnkChunk* pChunk) const;
    // The kinds a new chunk at Slot may have: those the field holds, else every kind; the kind
    // of the chunks around the slot comes first.
    std::vector<kvx_CUtilStr> KindsForNew(const kvx_SEditSlot& Slot) const;
    // Where Insert puts a new chunk when the chunk at Path is selected: after it in its array; for
    // a chunk in no array, at the end of its first chunk-array field (one the kinds file names
    // when it has none). False when there is no such place (it is said why in Why).
    bool InsertSlot(const kvx_CUtilStr& Path, kvx_SEditSlot& Slot, kvx_CUtilStr& Why) const;
    // Where a drop on the chunk at Target puts pChunks: before Target (After: after it) in its
    // array when they fit there, else at the end of Target's first chunk-array field they fit.
    // False when they fit nowhere, or a chunk would go into itself.
    bool DropSlot(const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target, bool After,
                  kvx_SEditSlot& Slot) const;

    // A new chunk of kind Kind: its "ilk", the kind's required fields with their defaults, and a
    // name of its own ("item_7") when the kind has a "name" field.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> NewChunk(const kvx_CUtilStr& Kind) const;

    // Puts Chunks at Slot (the field is made, as a chunk array, when missing; a Chunk field
    // becomes an array). A chunk whose "name" another chunk has gets a fresh one. The paths of
    // the chunks put.
    std::vector<kvx_CUtilStr> Put(const kvx_SEditSlot& Slot,
                                  const std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>>& Chunks);
    // Copies of the chunks, each right after the last of the chunks of its array that are
    // duplicated. The copies' paths.
    std::vector<kvx_CUtilStr> Duplicate(const std::vector<kvx_CUtilStr>& Paths);
    // Removes the chunks (a Chunk field goes with its chunk; the root stays). The path to select
    // afterwards: the chunk now where the first one was, else the one before, else its holder.
    kvx_CUtilStr Delete(const std::vector<kvx_CUtilStr>& Paths);
    // Moves each chunk one place up (Step -1) or down (+1) in its array. Empty (and nothing
    // changes) when one of them cannot move: at the end of its array, or in no array.
    std::vector<kvx_CUtilStr> Move(const std::vector<kvx_CUtilStr>& Paths, int Step);
    // Moves the chunks to Slot (a drag and drop), in document order. Their new paths.
    std::vector<kvx_CUtilStr> MoveTo(const std::vector<kvx_CUtilStr>& Paths,
                                     const kvx_SEditSlot& Slot);

    // The chunks as clipboard text: the notation of one field holding them as a chunk array, named
    // after the array of the first ("items = [ { ... } ]").
    kvx_CUtilStr ClipText(const std::vector<kvx_CUtilStr>& Paths) const;
    // The chunks of a clipboard text: the chunks of its single chunk field, else the text as the
    // fields of one chunk. Empty when the text does not read (the reader's messages go to
    // pMsgHandler).
    static std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>> ChunksOfClipText(
        kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Text);

    // The paths of Paths that name array elements or Chunk fields, in document order, without
    // those below another of them (a chunk goes with its holder).
    std::vector<kvx_CUtilStr> Normalise(const std::vector<kvx_CUtilStr>& Paths) const;

private:
    const kvx_CEditIlk* KindOf(const kvx_CUtilSnkChunk* pChunk) const;
    kvx_CUtilStr FreshName(const kvx_CUtilStr& Base, int First) const;
    void GiveFreshNames(const std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>>& Chunks) const;

    kvx_CUtilSnkChunk* m_pRoot;
    const kvx_CEditIlkTable& m_Ilks;
};
