// Undo and redo for a document whose kinds have none of their own. The kinds write into the
// document first and tell the editor afterwards, so the history keeps, before an edit, an image of
// the chunks the edit may touch (the watched chunks: the shown chunk and the others it edits, or
// the chunks a command changes). The image copies the watched chunks and the way down to them and
// shares everything else with the document: sub-chunks of large arrays and chunks beside the way
// are the document's own. When the edit is complete the watched chunks are compared with their
// image field by field; only the fields that differ are kept, as they were and as they are, and
// elements added to or taken from a chunk array are kept as those chunks themselves. So a step,
// and the image, cost memory in proportion to what they hold, whatever the size of the document.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "util/snk/util_snk.h"

// One field of one chunk, before and after a step. A field that did not exist on one side has a
// null value and index -1 there.
//
// A chunk array that stays one and only gains or loses elements (a chunk inserted, deleted or
// moved) is kept as those elements instead: m_pOld and m_pNew are null, elements [m_ElemAt,
// m_ElemAt + m_OldElemCnt) before the step are [m_ElemAt, m_ElemAt + m_NewElemCnt) after it, and
// m_Elems holds the side that is not in the document: the chunks themselves, not copies. Applying
// the step swaps them with the document's.
struct kvx_SEditFieldChange {
    kvx_CUtilStr m_ChunkPath;  // the chunk that holds the field (see edit_chunkpath.h)
    kvx_CUtilStr m_Name;
    int m_OldIdx = -1;                       // position among the chunk's fields before the step
    int m_NewIdx = -1;                       // and after it
    kvx_CUtilPtr<kvx_CUtilSnkField> m_pOld;  // private copies, never part of the document
    kvx_CUtilPtr<kvx_CUtilSnkField> m_pNew;
    int m_ElemAt = -1;  // -1: a change of the whole field
    int m_OldElemCnt = 0;
    int m_NewElemCnt = 0;
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>> m_Elems;

    bool IsElemChange() const noexcept { return m_ElemAt >= 0; }
};

class kvx_CEditUndoStep {
public:
    kvx_CEditUndoStep(const kvx_CUtilStr& ChunkPath, const kvx_CUtilStr& Name,
                      std::vector<kvx_SEditFieldChange>&& Changes)
        : m_ChunkPath(ChunkPath), m_Name(Name), m_Changes(std::move(Changes)) {}

    // The chunk the edit was made in (the one to show when the step is undone or redone).
    const kvx_CUtilStr& GetChunkPath() const noexcept { return m_ChunkPath; }
    // What the edit did, as the Edit menu names it ("Price" reads "Undo Price"); may be "".
    const kvx_CUtilStr& GetName() const noexcept { return m_Name; }
    const std::vector<kvx_SEditFieldChange>& GetChanges() const noexcept { return m_Changes; }
    // For applying the step, which swaps the elements it keeps with the document's.
    std::vector<kvx_SEditFieldChange>& ModChanges() noexcept { return m_Changes; }
    // The later edit Later (the same fields again) goes on this step: this step now leads to where
    // Later leads. False when the step then changes nothing (the edit went back to the start).
    bool Continue(std::vector<kvx_SEditFieldChange>&& Later);
    // True when the step adds, removes or replaces sub-chunks, so the chunks of the document are
    // not the same before and after it.
    bool ChangesChunks() const;
    // The memory the step keeps, in bytes (see kvx_EditChunkBytes).
    long long GetBytes() const;

private:
    kvx_CUtilStr m_ChunkPath;
    kvx_CUtilStr m_Name;
    std::vector<kvx_SEditFieldChange> m_Changes;
};

// Whether an edit may go on the last step. A person types a word into a field, or drags a slider,
// and takes it back as one thing: such an edit continues the last step when that step was made the
// same way, is still open and changed the same fields; see kvx_CEditUndo::Seal.
enum class kvx_EEditStepJoin { Separate, Continue };

class kvx_CEditUndo {
public:
    // Names a step recorded without a name, from the chunk path and the changes it keeps.
    using TNamer = std::function<kvx_CUtilStr(const kvx_CUtilStr& ChunkPath,
                                              const std::vector<kvx_SEditFieldChange>& Changes)>;

    kvx_CEditUndo();
    ~kvx_CEditUndo();

    // Starts the history over on a document (a new, opened or reverted one): no steps, the root
    // watched, the saved mark at the start.
    void Reset(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pDoc);

    // The chunks at Paths (and below them) are the ones the next edits are made in: their image is
    // taken now, before the edit. Every edit of the document is made in watched chunks; a path
    // that names no chunk watches the nearest one that exists on its way. The watch holds until
    // the next call, and each recorded step renews the image; watching the same paths again
    // keeps it.
    void Watch(const std::vector<kvx_CUtilStr>& Paths);
    // The chunk at Path as it was before the edit being made (its image), or null when Path is not
    // a watched chunk or on the way to one.
    const kvx_CUtilSnkChunk* GetImageOf(const kvx_CUtilStr& Path) const;
    // The memory the image takes, in bytes (shared chunks count as the references to them).
    long long GetImageBytes() const;

    // Records an edit made in the watched chunks as one step called Name (""
    // lets the namer name it, or the first changed field without one): the fields that differ
    // from the image become the step, the steps that could have been redone are dropped, and the
    // image is taken anew. Null when nothing differs (no step is made). ChunkPath names the chunk
    // the step is shown in; one that names no chunk names the top of the watched ones. With Continue the
    // edit goes on the last step when it can (see kvx_EEditStepJoin); the step returned is then
    // this edit's own part, valid until the next call, and the history holds the joined step
    // (none at all when the edit went back to where the step began).
    const kvx_CEditUndoStep* Record(const kvx_CUtilStr& ChunkPath, const kvx_CUtilStr& Name,
                                    kvx_EEditStepJoin Join = kvx_EEditStepJoin::Separate);
    // Closes the last step: no later edit continues it (the keyboard left the field).
    void Seal() noexcept { m_Open = false; }
    void SetNamer(TNamer Namer) { m_Namer = std::move(Namer); }

    bool CanUndo() const noexcept { return m_Pos > 0; }
    bool CanRedo() const noexcept { return m_Pos < int(m_Steps.size()); }
    // Puts the last step back (or makes the next one again) in the document and renews the image
    // of the watched chunks; the step applied, or null when there is none.
    const kvx_CEditUndoStep* Undo();
    const kvx_CEditUndoStep* Redo();

    // The document as it stands is the one on disk from now on; the last step is closed, so that
    // the saved state stays one the history can come back to.
    void MarkSaved() noexcept {
        m_SavedPos = m_Pos;
        Seal();
    }
    // True when undo and redo have led back to the state last marked as saved.
    bool IsAtSaved() const noexcept { return m_SavedPos == m_Pos; }

    int GetStepCnt() const noexcept { return int(m_Steps.size()); }
    int GetPos() const noexcept { return m_Pos; }
    const kvx_CEditUndoStep* GetStep(int Idx) const {
        return Idx >= 0 && Idx < GetStepCnt() ? m_Steps[std::size_t(Idx)].get() : nullptr;
    }
    // The memory all steps keep, in bytes.
    long long GetBytes() const;

private:
    void TakeImage(const std::vector<kvx_CUtilStr>& Paths);
    // The image after the step of Changes, made from the image before it.
    void FollowInImage(const std::vector<kvx_SEditFieldChange>& Changes);
    // Goes one step back (ToNew false) or forward: the step to apply and the direction.
    const kvx_CEditUndoStep* Move(bool ToNew);
    bool CanContinue(const kvx_CUtilStr& Path,
                     const std::vector<kvx_SEditFieldChange>& Changes) const;
    kvx_CUtilStr NameOf(const kvx_CUtilStr& Path, const kvx_CUtilStr& Name,
                        const std::vector<kvx_SEditFieldChange>& Changes) const;

    struct SImage;

    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDoc;
    std::unique_ptr<SImage> m_pImage;
    std::vector<std::unique_ptr<kvx_CEditUndoStep>> m_Steps;
    int m_Pos = 0;       // steps applied
    int m_SavedPos = 0;  // steps applied when last saved; -1 once that state cannot come back
    bool m_Open = false;  // the last step may be continued
    TNamer m_Namer;
    // The own part of the last edit that continued a step (what Record returned).
    std::unique_ptr<kvx_CEditUndoStep> m_pJoined;
};

// The memory a chunk and its sub-tree take, in bytes: the objects, names, strings and arrays. The
// measure of document size for the step-size comparison.
long long kvx_EditChunkBytes(const kvx_CUtilSnkChunk* pChunk);
long long kvx_EditFieldBytes(const kvx_CUtilSnkField* pField);
// A deep copy of a field (name, value, sub-tree, info) that belongs to no chunk.
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditCloneField(const kvx_CUtilSnkField* pField);
