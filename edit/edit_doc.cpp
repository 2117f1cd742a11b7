/*
 * Holds one chunk tree together with its file, its undo history and the flags that make it count
 * as changed. A tree enters through Open, New or Restore, and all three go through Start, which
 * resets the rest of the state. Open first tries a tree read ahead on another thread and falls
 * back to reading the file itself. Edits are made directly in the tree and completed by
 * RecordEdit. A change counter grows along the way, so that longer work can notice that its tree
 * may have changed.
 */
#include "edit_doc.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "edit_chunkpath.h"
#include "edit_fileio.h"
#include "util/fs/util_filesystem.h"

kvx_CUtilStr kvx_EditChunkStr(const kvx_CUtilSnkChunk* pChunk, kvx_CUtilCoStr Name) {
    const kvx_CUtilSnkField* pField = pChunk ? pChunk->FindField(Name) : nullptr;
    return pField && pField->GetType() == kvx_EUtilSnkType::Str ? pField->GetStrVal()
                                                                : kvx_CUtilStr();
}

namespace {

// From this size on, a document is read ahead.
constexpr long long kReadAheadFrom = 1LL << 20;

}  // namespace

std::unique_ptr<kvx_CEditReadAhead> kvx_CEditReadAhead::Start(const kvx_CUtilStr& Path) {
    // Asked here, so that the thread meets no file it cannot read, or none but rarely: the words
    // that say why are for the GUI thread to make.
    struct stat Info {};
    const std::string FilePath(Path.GetView());
    // Only regular files from 1 MiB up to the read limit qualify: 1048576 bytes are read ahead,
    // 1048575 are not.
    if (::stat(FilePath.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
        (long long)Info.st_size < kReadAheadFrom || (long long)Info.st_size > kvx_EditReadLimit())
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<kvx_CEditReadAhead> pAhead(new kvx_CEditReadAhead(Path));
    try {
        // The path is captured by value, so the thread depends on no variable of the caller.
        // Messages go into the result's own record, for Take to pass on later from the thread that
        // calls it.
        pAhead->m_Read = std::async(std::launch::async, [Path] {
            auto pRead = std::make_unique<SRead>();
            pRead->m_pRoot = kvx_EditReadDocBeside(&pRead->m_Msgs, Path, pRead->m_Stamp);
            return pRead;
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return pAhead;
}

kvx_CEditReadAhead::~kvx_CEditReadAhead() {
    // After Take has fetched the result the future is no longer valid, and there is nothing to
    // wait for.
    if (m_Read.valid())
        m_Read.wait();
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CEditReadAhead::Take(kvx_CUtilMsgHandler* pMsgHandler,
                                                          const kvx_CUtilStr& Path,
                                                          kvx_SEditDiskStamp& Stamp) {
    if (Path != m_Path || !m_Read.valid())
        return nullptr;
    std::unique_ptr<SRead> pRead;
    try {
        // Blocks until the thread is done and rethrows what it threw. Any exception counts as no
        // result, so Open reads the file itself.
        pRead = m_Read.get();
    } catch (...) {
        return nullptr;
    }
    kvx_SEditDiskStamp Now;
    // The file is compared with the stamp before any message is passed on; otherwise a refused
    // result and the read that follows could report the same problem twice.
    if (!pRead->m_pRoot ||
        kvx_EditDiskCompare(std::string(Path.GetView()), pRead->m_Stamp, Now) !=
            kvx_EEditDiskChange::None)
        return nullptr;
    for (const kvx_SUtilMsgEntry& Entry : pRead->m_Msgs.GetEntries())
        pMsgHandler->Report(Entry.m_Level, Entry.m_Msg);
    Stamp = pRead->m_Stamp;
    return std::move(pRead->m_pRoot);
}

kvx_CEditDoc::kvx_CEditDoc() {
    New(nullptr);
}

// The stamp is cleared here, so callers that have one must set it after this call, as Open and
// Restore do.
void kvx_CEditDoc::Start(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot, const kvx_CUtilStr& Path) {
    ++m_ChangeCnt;
    m_pRoot = pRoot;
    m_Path = Path;
    m_Undo.Reset(m_pRoot);
    m_ModifBegun = false;
    m_TextPending = false;
    m_Restored = false;
    m_Stamp = kvx_SEditDiskStamp();
}

bool kvx_CEditDoc::Open(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path) {
    kvx_CUtilStr Complete = kvx_CUtilFilesystem::GetCompletePath(Path);
    kvx_SEditDiskStamp Stamp;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot;
    // Moving the pointer out uses up the read-ahead even when it holds another file. It is
    // destroyed at the end of this statement, which may wait for its thread.
    if (std::unique_ptr<kvx_CEditReadAhead> pAhead = std::move(m_pAhead))
        pRoot = pAhead->Take(pMsgHandler, Complete, Stamp);
    if (!pRoot)
        pRoot = kvx_EditReadDoc(pMsgHandler, Complete, &Stamp);
    // Returning before Start is what leaves the current document whole after a failed read.
    if (!pRoot)
        return false;
    Start(pRoot, Complete);
    m_Stamp = Stamp;
    return true;
}

void kvx_CEditDoc::Restore(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot) {
    // Start clears the stamp, but the file on disk is still the same one, so its stamp is carried
    // across.
    kvx_SEditDiskStamp Stamp = m_Stamp;
    Start(pRoot, m_Path);
    m_Stamp = Stamp;
    m_Restored = true;
}

void kvx_CEditDoc::New(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot) {
    Start(pRoot ? pRoot : kvx_CUtilPtr<kvx_CUtilSnkChunk>(new kvx_CUtilSnkChunk()), kvx_CUtilStr());
}

bool kvx_CEditDoc::Save(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path) {
    kvx_CUtilStr Target = kvx_CUtilFilesystem::GetCompletePath(Path.IsEmpty() ? m_Path : Path);
    if (Target.IsEmpty()) {
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "edit/file.no_path",
                          KVX_TRANSLATE("the untitled document has no file yet; nothing was saved"),
                          {});
        return false;
    }
    kvx_SEditDiskStamp Stamp;
    if (!kvx_EditSaveDoc(pMsgHandler, m_pRoot.Get(), Target, &Stamp))
        return false;
    // The document's state changes only from here on, after the file was written; a failed save
    // has returned already.
    ++m_ChangeCnt;
    m_Path = Target;
    m_Stamp = Stamp;
    m_Undo.MarkSaved();
    m_ModifBegun = false;
    m_TextPending = false;
    m_Restored = false;
    return true;
}

kvx_CUtilStr kvx_CEditDoc::GetDisplayName() const {
    return IsUntitled() ? kvx_UtilTr("untitled") : kvx_CUtilFilesystem::GetName(m_Path);
}

const kvx_CEditUndoStep* kvx_CEditDoc::RecordEdit(const kvx_CUtilStr& ChunkPath,
                                                  const kvx_CUtilStr& Name,
                                                  kvx_EEditStepJoin Join) {
    // The begun change is over even when Record finds no difference; without this the document
    // would stay changed for no reason.
    m_ModifBegun = false;
    ++m_ChangeCnt;
    return m_Undo.Record(ChunkPath, Name, Join);
}

const kvx_CEditUndoStep* kvx_CEditDoc::Undo() {
    // Counted before the outcome is known: a needless restart of dependent work does no harm, a
    // missed change would.
    ++m_ChangeCnt;
    return m_Undo.Undo();
}

const kvx_CEditUndoStep* kvx_CEditDoc::Redo() {
    ++m_ChangeCnt;
    return m_Undo.Redo();
}

void kvx_CEditDoc::GetRefNames(kvx_CUtilArray<kvx_CUtilStr>& List,
                               const kvx_CUtilStr* pBeforePath,
                               const std::vector<kvx_CUtilStr>* pIlks) const {
    // The walk stops at the chunk itself: no path is spelled for each chunk of a big document.
    const kvx_CUtilSnkChunk* pBefore =
        pBeforePath ? kvx_EditChunkAt(m_pRoot.Get(), *pBeforePath) : nullptr;
    kvx_CEditChunkOrderWalk().Run(*m_pRoot, [&](const kvx_CUtilSnkChunk& Chunk, int) {
        // Returning false ends the walk. If no chunk is found at *pBeforePath, pBefore is null and
        // the names of the whole document are listed.
        if (pBefore == &Chunk)
            return false;
        kvx_CUtilStr Name = kvx_EditChunkStr(&Chunk, kvx_EditNameField);
        bool OfIlk = !pIlks || std::find(pIlks->begin(), pIlks->end(),
                                          kvx_EditChunkStr(&Chunk, kvx_EditIlkField)) !=
                                   pIlks->end();
        if (!Name.IsEmpty() && OfIlk)
            List.InsertBack(Name);
        return true;
    });
}

kvx_CUtilSnkChunk* kvx_CEditDoc::FindNamedChunk(const kvx_CUtilStr& Name) const {
    const kvx_CUtilSnkChunk* pFound = nullptr;
    kvx_CEditChunkOrderWalk().Run(*m_pRoot, [&](const kvx_CUtilSnkChunk& Chunk, int) {
        if (kvx_EditChunkStr(&Chunk, kvx_EditNameField) == Name)
            pFound = &Chunk;
        // Stops at the first match, so of several chunks with the same name the earliest in
        // document order is the one found.
        return pFound == nullptr;
    });
    // The document's own chunk, reached from the document held here.
    return const_cast<kvx_CUtilSnkChunk*>(pFound);
}
