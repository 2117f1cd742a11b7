// The open document: its chunks, its file, its undo history and whether it holds unsaved changes.
#pragma once

#include <future>
#include <memory>
#include <vector>

#include "edit_fileio.h"
#include "edit_undo.h"
#include "util/cont/util_array.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// A document read on a thread of its own while the editor loads its module and kinds and builds
// its window, for the open of that file that follows (kvx_CEditDoc::UseReadAhead). Only a big
// regular file within the read limit is read ahead: a small one reads in no time, and whatever
// the thread cannot read is read again by the open itself, which tells why.
class kvx_CEditReadAhead {
public:
    // Null when Path (complete) is not worth reading ahead or no thread can be had.
    static std::unique_ptr<kvx_CEditReadAhead> Start(const kvx_CUtilStr& Path);
    // Waits for the thread.
    ~kvx_CEditReadAhead();
    kvx_CEditReadAhead(const kvx_CEditReadAhead&) = delete;
    kvx_CEditReadAhead& operator=(const kvx_CEditReadAhead&) = delete;

    // Once the read is done: the document read, when it was read from Path and the file is still
    // the one read (its stamp is the file as the thread opened it, so a write during the read
    // counts as a change); what the reader said of it is told to pMsgHandler then, and Stamp is
    // its stamp. Null otherwise, and nothing is told.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> Take(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path,
                                         kvx_SEditDiskStamp& Stamp);

private:
    struct SRead {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pRoot;
        kvx_SEditDiskStamp m_Stamp;
        kvx_CUtilMsgHandlerRecord m_Msgs;
    };
    explicit kvx_CEditReadAhead(const kvx_CUtilStr& Path) : m_Path(Path) {}

    kvx_CUtilStr m_Path;
    std::future<std::unique_ptr<SRead>> m_Read;
};

class kvx_CEditDoc {
public:
    // An untitled empty document.
    kvx_CEditDoc();

    // Reads the file at Path. On success it becomes the document, with a fresh history and no
    // unsaved changes; on failure (reported) the current document stays as it is.
    bool Open(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path);
    // The next Open takes its document from pAhead when it read the same file (and lets it go in
    // any case).
    void UseReadAhead(std::unique_ptr<kvx_CEditReadAhead> pAhead) { m_pAhead = std::move(pAhead); }
    // Makes pRoot (a recovery copy of this document) its unsaved state: the file stays the
    // document's file, the history starts over at pRoot, and the document counts as changed until
    // it is saved.
    void Restore(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot);
    // Starts an untitled document holding pRoot (an empty chunk for null).
    void New(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot);
    // Saves to Path (its own file when Path is empty; an untitled document needs a Path). On
    // success Path becomes the document's file and the changes count as saved; on failure
    // (reported) the file on disk, the document and its history are untouched.
    bool Save(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path = kvx_CUtilStr());

    kvx_CUtilSnkChunk* GetRoot() const noexcept { return m_pRoot.Get(); }
    const kvx_CUtilPtr<kvx_CUtilSnkChunk>& GetRootPtr() const noexcept { return m_pRoot; }
    // The file, complete; "" for an untitled document.
    const kvx_CUtilStr& GetPath() const noexcept { return m_Path; }
    bool IsUntitled() const noexcept { return m_Path.IsEmpty(); }
    // The file's name without its directory, or "untitled".
    kvx_CUtilStr GetDisplayName() const;
    // The file as it was when the document last read or wrote it.
    const kvx_SEditDiskStamp& GetStamp() const noexcept { return m_Stamp; }
    void SetStamp(const kvx_SEditDiskStamp& Stamp) noexcept { m_Stamp = Stamp; }

    // True when the document differs from its file: recorded steps since the last save, a change
    // that has begun and is not yet recorded, or text typed on a text page and not yet stored.
    bool IsDirty() const noexcept {
        return !m_Undo.IsAtSaved() || m_ModifBegun || m_TextPending || m_Restored;
    }
    // A change has begun (a kind's OwnNotifModif); the document counts as changed from now on.
    void NoteModifBegun() noexcept {
        m_ModifBegun = true;
        ++m_ChangeCnt;
    }
    // Text was typed on a text page and is not yet in the document.
    void NoteTextPending() noexcept { m_TextPending = true; }
    // The text page was stored or reloaded: no typed text is pending any more.
    void ClearTextPending() noexcept { m_TextPending = false; }
    // Completes a change made in the chunk at ChunkPath (and below it): records it as one undo
    // step called Name, the text the Edit menu shows after "Undo" and "Redo" (a row's label, or
    // what a command did: "Delete item"). The step, or null when the change left the document as
    // it was. Every change of the document goes through here, the form's and the program's. Join
    // as kvx_CEditUndo::Record: Continue for typing and dragging in one control.
    const kvx_CEditUndoStep* RecordEdit(const kvx_CUtilStr& ChunkPath, const kvx_CUtilStr& Name,
                                        kvx_EEditStepJoin Join = kvx_EEditStepJoin::Separate);

    kvx_CEditUndo& GetUndo() noexcept { return m_Undo; }
    const kvx_CEditUndoStep* Undo();
    const kvx_CEditUndoStep* Redo();

    // The reference names of the document: the string field "name" of every chunk, in document
    // order. With pBeforePath only those of chunks that come before the chunk at *pBeforePath
    // (not counting that chunk itself). With pIlks only those of chunks whose "ilk" is one of them.
    void GetRefNames(kvx_CUtilArray<kvx_CUtilStr>& List, const kvx_CUtilStr* pBeforePath,
                     const std::vector<kvx_CUtilStr>* pIlks = nullptr) const;
    // Grows with every change of the tree: a change begun or recorded, undo, redo, a save (the
    // places of its fields may change), and every document started (open, revert, new, restore). Work that reads the tree over several events
    // (the sliced check) compares it to drop what it holds before the tree it knew changes under it.
    unsigned GetChangeCnt() const noexcept { return m_ChangeCnt; }

    // The first chunk whose "name" is Name, or null.
    kvx_CUtilSnkChunk* FindNamedChunk(const kvx_CUtilStr& Name) const;

private:
    void Start(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot, const kvx_CUtilStr& Path);

    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pRoot;
    kvx_CUtilStr m_Path;
    kvx_CEditUndo m_Undo;
    bool m_ModifBegun = false;
    bool m_TextPending = false;
    bool m_Restored = false;  // holds a restored recovery copy that is not saved yet
    unsigned m_ChangeCnt = 0;
    kvx_SEditDiskStamp m_Stamp;
    std::unique_ptr<kvx_CEditReadAhead> m_pAhead;
};

// The field of a chunk whose string names it for references and in the tree.
inline constexpr const char* kvx_EditNameField = "name";
// The chunk's string field that names its kind.
inline constexpr const char* kvx_EditIlkField = "ilk";
// A chunk's string field Name, or "" when it has none or it holds no string.
kvx_CUtilStr kvx_EditChunkStr(const kvx_CUtilSnkChunk* pChunk, kvx_CUtilCoStr Name);
