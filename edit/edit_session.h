// The open document's life with its file, without windows: opening it (the lock of a second
// editor, recovery copies of a crash, leftovers of an interrupted save), saving it (a change made
// on disk meanwhile, read-only mode), noticing outside changes when the window gets the focus back,
// and writing recovery copies while there are unsaved changes. The questions it has for the user
// go through kvx_CEditSessionAsk, which the main window answers with dialogs.
#pragma once

#include <optional>

#include <wx/string.h>
#include <wx/timer.h>

#include "edit_doc.h"
#include "edit_lock.h"
#include "edit_recovery.h"

class kvx_CEditSessionAsk {
public:
    virtual ~kvx_CEditSessionAsk() = default;

    enum class ELocked { ReadOnly, Anyway, Cancel };
    // The document is open in another editor (Owner says who): open it read-only, anyway, or not.
    virtual ELocked AskLocked(const wxString& DocName, const wxString& Owner) = 0;

    enum class EOutside { Reload, Overwrite, SaveAs, Cancel };
    // The file changed on disk (What says how) while the document has unsaved edits, or a save is
    // about to replace such a file: reload it and lose the edits, overwrite it, save elsewhere, or
    // do nothing now.
    virtual EOutside AskOutsideChange(const wxString& DocName, const wxString& What,
                                      bool HasEdits) = 0;

    enum class ERecover { Restore, OpenFile, Discard };
    // A recovery copy written at Written (local time) is newer than the file: restore it, open the
    // file and keep the copy for later, or open the file and throw the copy away. DocName is ""
    // for the copy of an untitled document, offered at the start: restore it as an untitled
    // document, keep it for a later start, or throw it away.
    virtual ERecover AskRecover(const wxString& DocName, const wxString& Written) = 0;

    enum class EUnsaved { Save, Discard, Cancel };
    // The document holds unsaved edits and is about to be replaced or closed: save them first,
    // throw them away, or keep the document.
    virtual EUnsaved AskUnsaved(const wxString& DocName) = 0;
    // Reverting throws away the unsaved edits: true to go on.
    virtual bool AskRevert(const wxString& DocName) = 0;
    // Where to save the document (Current: its path, "" while untitled); "" when the user cancels.
    virtual wxString AskSavePath(const wxString& Current) = 0;
    // Which document to open (Current as above); "" when the user cancels.
    virtual wxString AskOpenPath(const wxString& Current) = 0;
    // Before a save: what the window holds and the document does not yet (text being typed) goes
    // into it. False when it cannot; the window has said why, and nothing is saved.
    virtual bool TakePendingEdits() { return true; }
    // For the recovery copy: the text typed on a text page and not yet stored into the document.
    // False when there is none.
    virtual bool GetTypedText(kvx_SEditPendingText& Typed) {
        (void)Typed;
        return false;
    }

    // A note for the status bar: what the session did on its own.
    virtual void Tell(const wxString& Text) = 0;
};

class kvx_CEditSession {
public:
    // Quiet time after a change before its recovery copy is written, and the longest a change
    // waits for one however busy the typing.
    static constexpr int kRecoveryQuietMs = 2000;
    static constexpr int kRecoveryMaxMs = 10000;

    kvx_CEditSession(kvx_CEditDoc& Doc, kvx_CUtilMsgHandler* pMsgHandler, kvx_CEditSessionAsk& Ask);
    ~kvx_CEditSession();

    enum class EOpen { Opened, Restored, Cancelled, Failed };
    // Opens the file at Path as the document: asks when another editor holds its lock, removes
    // the leftovers of interrupted saves, offers a recovery copy newer than the file. The
    // document stays as it was unless the result is Opened or Restored.
    EOpen Open(const wxString& Path);
    // Starts an untitled document (the lock and the recovery copy of the old one go).
    void New(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot);
    // At the start: offers the newest recovery copy an untitled document left in an editor that
    // ended without saving it. Restored, it becomes the document, untitled and unsaved; the file
    // open before is not touched. Only while the document holds no unsaved changes (those would
    // go): otherwise the copy stays for a later start. True when the copy was restored.
    bool OfferUntitledRecovery();
    // The text a restored copy held typed on a text page, until the window has put it back there
    // (DropRestoredText); null when there is none. Until then it goes into every recovery copy.
    const kvx_SEditPendingText* GetRestoredText() const noexcept {
        return m_RestoredText ? &*m_RestoredText : nullptr;
    }
    void DropRestoredText() noexcept { m_RestoredText.reset(); }

    enum class ESave { Saved, Failed, Cancelled, Reloaded, SaveAsWanted };
    // Saves to Path ("" its own file). A read-only document is not saved over its own file
    // (reported; Save As works). When the file changed on disk since it was read, asks first.
    ESave Save(const wxString& Path);

    // The Save command: to the document's own file; an untitled document, or a save over a
    // changed file the user wants elsewhere, asks where (as Save As).
    ESave SaveDocument();
    // The Save As command: asks where, then saves there (Path: that place, "" to ask).
    ESave SaveDocumentAs(const wxString& Path = wxString());
    // Before the document is replaced or closed: when it holds unsaved edits, asks whether to save
    // them first (Saved: the outcome of that save, left empty when none was tried). True when the
    // document may go.
    bool ConfirmDiscard(std::optional<ESave>& Saved);
    // The Revert command: asks before throwing away unsaved edits, then reads the file again.
    // Cancelled for an untitled document or when the user keeps the edits.
    EOpen Revert();
    // The Open command's question: which file (""when the user cancels).
    wxString ChooseOpenPath();

    enum class ECheck { Same, Reloaded, Saved, SaveAsWanted, Noted };
    // Compares the file with what was read: an outside change reloads a document without edits
    // (and says so), and asks when there are edits (the answer may reload, save over the file or
    // want Save As); a deleted file is noted. A change the user chose to leave is not asked about
    // again, until the next save. For when the window gets the focus back.
    ECheck CheckOutside();

    // The document changed (an edit, undo, redo, text typed): a recovery copy is due.
    void NoteChanged();
    // Writes the recovery copy now when one is due (the timer does it otherwise).
    void FlushRecovery();
    // The session ends (the window closes): the lock and the recovery copy go.
    void Close();

    bool IsReadOnly() const noexcept { return m_ReadOnly; }
    kvx_CEditRecovery& GetRecovery() noexcept { return m_Recovery; }
    const kvx_CEditLock& GetLock() const noexcept { return m_Lock; }

private:
    // Where a new path leads: the lock, and the leftovers beside it.
    bool LockFor(const std::string& Path, bool& ReadOnly);
    void RemoveLeftoverSaves(const std::string& Path);
    void ReportKeptCopies(const std::string& Path);
    void OfferRecovery(bool& Restored);
    // Asks about Copies (the newest first) of the document, or of an untitled one (Untitled), and
    // does what the user chose. True when the newest was restored.
    bool OfferCopies(const std::vector<kvx_SEditRecoveryCopy>& Copies, bool Untitled);
    // Writes the recovery copy of the document as it stands, with the text typed on its text page.
    bool WriteRecovery();
    // Nothing is left to recover (a save, a new document, the end): no copy, none due.
    void DropRecovery();
    bool Reload();
    // Writes the document to Path and makes what follows from it: the stamp, the lock of a new
    // path, no recovery copy.
    ESave WriteTo(const wxString& Path);
    // Takes the window's pending edits, then saves to Path as Save does.
    ESave SaveWithPending(const wxString& Path);
    // How the file differs from what was read (Now: as it is); a touch only renews the stamp.
    kvx_EEditDiskChange OutsideChange(kvx_SEditDiskStamp& Now);
    // The change in words, for a question; "" for none.
    static wxString WhatOf(kvx_EEditDiskChange Change);
    void OnRecoveryTimer(wxTimerEvent& Event);

    kvx_CEditDoc& m_Doc;
    kvx_CUtilMsgHandler* m_pMsgHandler;
    kvx_CEditSessionAsk& m_Ask;
    kvx_CEditLock m_Lock;
    kvx_CEditRecovery m_Recovery;
    bool m_ReadOnly = false;
    // The disk state last asked about and left as it is: not asked again on the next focus.
    kvx_SEditDiskStamp m_Declined;
    bool m_HasDeclined = false;
    bool m_Checking = false;
    wxTimer m_RecoveryTimer;
    wxLongLong m_FirstPendingMs = 0;
    bool m_RecoveryDue = false;
    std::optional<kvx_SEditPendingText> m_RestoredText;
};
