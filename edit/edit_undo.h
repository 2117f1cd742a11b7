// Undo and redo for a document whose kinds have none of their own. The history keeps one shadow
// copy of the document as it was after the last recorded step. When an edit is complete the edited
// chunk is compared with its shadow field by field, and only the fields that differ are kept, as
// they were and as they are; so a step costs memory in proportion to what it changed, whatever the
// size of the document. Applying a step writes those fields back.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "util/snk/util_snk.h"

// One field of one chunk, before and after a step. A field that did not exist on one side has a
// null value and index -1 there.
struct kvx_SEditFieldChange {
    kvx_CUtilStr m_ChunkPath;  // the chunk that holds the field (see edit_chunkpath.h)
    kvx_CUtilStr m_Name;
    int m_OldIdx = -1;                       // position among the chunk's fields before the step
    int m_NewIdx = -1;                       // and after it
    kvx_CUtilPtr<kvx_CUtilSnkField> m_pOld;  // private copies, never part of the document
    kvx_CUtilPtr<kvx_CUtilSnkField> m_pNew;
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

    // Starts the history over on a document (a new, opened or reverted one): no steps, the shadow
    // a copy of pDoc, the saved mark at the start.
    void Reset(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pDoc);

    // Records an edit made in the chunk at ChunkPath (and below it) as one step called Name (""
    // lets the namer name it, or the first changed field without one): the fields that differ
    // from the shadow become the step, the steps that could have been redone are dropped, and the
    // shadow takes the new values. Null when nothing differs (no step is made). A path that names
    // no chunk in the document or in the shadow compares the whole document. With Continue the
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
    // Puts the last step back (or makes the next one again) in the document and the shadow; the
    // step applied, or null when there is none.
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
    const kvx_CUtilSnkChunk* GetShadow() const noexcept { return m_pShadow.Get(); }

private:
    // Goes one step back (ToNew false) or forward: the step to apply and the direction.
    const kvx_CEditUndoStep* Move(bool ToNew);
    bool CanContinue(const kvx_CUtilStr& Path,
                     const std::vector<kvx_SEditFieldChange>& Changes) const;
    kvx_CUtilStr NameOf(const kvx_CUtilStr& Path, const kvx_CUtilStr& Name,
                        const std::vector<kvx_SEditFieldChange>& Changes) const;

    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDoc;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pShadow;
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
