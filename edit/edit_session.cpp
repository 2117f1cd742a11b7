#include "edit_session.h"

#include <unistd.h>

#include <wx/datetime.h>
#include <wx/translation.h>

#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_wxstr.h"
#include "util/base/util_scope.h"
#include "util/fs/util_filesystem.h"

namespace {

std::string PathOf(const kvx_CEditDoc& Doc) {
    return std::string(Doc.GetPath().GetView());
}

bool SameStamp(const kvx_SEditDiskStamp& A, const kvx_SEditDiskStamp& B) {
    return A.m_Exists == B.m_Exists && A.m_MtimeNs == B.m_MtimeNs && A.m_Size == B.m_Size &&
           A.m_Inode == B.m_Inode && A.m_Dev == B.m_Dev;
}

}  // namespace

kvx_CEditSession::kvx_CEditSession(kvx_CEditDoc& Doc, kvx_CUtilMsgHandler* pMsgHandler,
                                   kvx_CEditSessionAsk& Ask)
    : m_Doc(Doc), m_pMsgHandler(pMsgHandler), m_Ask(Ask) {
    m_RecoveryTimer.Bind(wxEVT_TIMER, &kvx_CEditSession::OnRecoveryTimer, this);
}

kvx_CEditSession::~kvx_CEditSession() {
    m_RecoveryTimer.Stop();
}

bool kvx_CEditSession::LockFor(const std::string& Path, bool& ReadOnly) {
    ReadOnly = false;
    if (m_Lock.Take(Path) != kvx_CEditLock::EResult::HeldByOther)
        return true;
    wxString Name = kvx_GuiUtilWxOf(Path.substr(Path.rfind('/') + 1));
    switch (m_Ask.AskLocked(Name, kvx_GuiUtilWxOf(kvx_CEditLock::Describe(m_Lock.GetOther())))) {
    case kvx_CEditSessionAsk::ELocked::ReadOnly:
        ReadOnly = true;
        return true;
    case kvx_CEditSessionAsk::ELocked::Anyway:
        return true;
    default:
        return false;
    }
}

kvx_CEditSession::EOpen kvx_CEditSession::Open(const wxString& Path) {
    std::string Complete(
        kvx_CUtilFilesystem::GetCompletePath(kvx_GuiInterfEngStrOfWxStr(Path)).GetView());
    std::string OldPath = PathOf(m_Doc);
    // Before reading: when the file is torn, the user learns where its whole copy is.
    ReportKeptCopies(Complete);
    bool ReadOnly = false;
    if (!LockFor(Complete, ReadOnly)) {
        if (!OldPath.empty() && OldPath != Complete)
            m_Lock.Take(OldPath);
        return EOpen::Cancelled;
    }
    if (!m_Doc.Open(m_pMsgHandler, kvx_CUtilStr(Complete.c_str()))) {
        // The old document stays, and with it its lock.
        if (!OldPath.empty())
            m_Lock.Take(OldPath);
        else
            m_Lock.Release();
        return EOpen::Failed;
    }
    m_ReadOnly = ReadOnly;
    m_HasDeclined = false;
    DropRecovery();
    if (m_Lock.IsHeld())
        RemoveLeftoverSaves(Complete);
    bool Restored = false;
    OfferRecovery(Restored);
    return Restored ? EOpen::Restored : EOpen::Opened;
}

void kvx_CEditSession::ReportKeptCopies(const std::string& Path) {
    for (const std::string& Kept : kvx_EditLeftoverSaves(Path, kvx_EditKeptSuffix))
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "edit/file.kept_copy",
            KVX_TRANSLATE("\"[1]\" holds the content the file had before a save in place was cut "
                          "short; if the file is not whole, that copy is; it was left where it is"),
            kvx_CUtilStr(Path.c_str()), {kvx_CUtilStr(Kept.c_str())});
}

void kvx_CEditSession::RemoveLeftoverSaves(const std::string& Path) {
    // Only the holder of the lock may: another editor's save could be under way.
    for (const std::string& Leftover : kvx_EditLeftoverSaves(Path)) {
        if (::unlink(Leftover.c_str()) != 0)
            continue;
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelInfo, "edit/file.leftover_removed",
            KVX_TRANSLATE("\"[1]\", left by a save that was interrupted, was removed; the "
                          "document itself was never touched by it"),
            m_Doc.GetPath(), {kvx_CUtilStr(Leftover.c_str())});
        m_Ask.Tell(wxString::Format(_("Removed %s, left by an interrupted save."),
                                    kvx_GuiUtilWxOf(Leftover.substr(Leftover.rfind('/') + 1))));
    }
}

void kvx_CEditSession::OfferRecovery(bool& Restored) {
    std::vector<kvx_SEditRecoveryCopy> Copies = kvx_CEditRecovery::FindLeftovers(PathOf(m_Doc));
    // A copy as old as the file is offered too: the clock's grain cannot tell which came last.
    Restored = !Copies.empty() && Copies.front().m_MtimeNs >= m_Doc.GetStamp().m_MtimeNs &&
               OfferCopies(Copies, false);
}

bool kvx_CEditSession::OfferUntitledRecovery() {
    if (m_Doc.IsDirty())
        return false;
    std::vector<kvx_SEditRecoveryCopy> Copies = kvx_CEditRecovery::FindLeftovers(std::string());
    return !Copies.empty() && OfferCopies(Copies, true);
}

bool kvx_CEditSession::OfferCopies(const std::vector<kvx_SEditRecoveryCopy>& Copies,
                                   bool Untitled) {
    const kvx_SEditRecoveryCopy& Newest = Copies.front();
    wxDateTime Written(time_t(Newest.m_MtimeNs / 1000000000LL));
    const wxString When = Written.Format("%Y-%m-%d %H:%M:%S");
    const wxString DocName = Untitled ? wxString() : kvx_GuiUtilWxOf(m_Doc.GetDisplayName());
    switch (m_Ask.AskRecover(DocName, When)) {
    case kvx_CEditSessionAsk::ERecover::Restore: {
        std::optional<kvx_SEditPendingText> Typed;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot =
            kvx_CEditRecovery::Read(m_pMsgHandler, Newest.m_Path, &Typed);
        if (!pRoot)
            return false;  // reported; the copy stays for another try
        if (Untitled)
            New(pRoot);
        m_Doc.Restore(pRoot);
        if (Typed)
            m_RestoredText = std::move(Typed);
        // Our own copy first, then the old one goes: the edits are on disk at every moment. The
        // window still shows what it showed before: what it holds typed is not this document's.
        if (m_Recovery.Write(m_pMsgHandler, m_Doc.GetRoot(), PathOf(m_Doc), GetRestoredText()))
            ::unlink(Newest.m_Path.c_str());
        m_Ask.Tell(wxString::Format(_("Restored the unsaved changes of %s; save to keep them."),
                                    When));
        return true;
    }
    case kvx_CEditSessionAsk::ERecover::Discard:
        // Each untitled copy is a document of its own: only the one asked about goes.
        for (const kvx_SEditRecoveryCopy& Copy : Copies) {
            ::unlink(Copy.m_Path.c_str());
            if (Untitled)
                break;
        }
        return false;
    default:
        return false;
    }
}

bool kvx_CEditSession::WriteRecovery() {
    kvx_SEditPendingText Typed;
    const kvx_SEditPendingText* pTyped = m_Ask.GetTypedText(Typed) ? &Typed : GetRestoredText();
    return m_Recovery.Write(m_pMsgHandler, m_Doc.GetRoot(), PathOf(m_Doc), pTyped);
}

void kvx_CEditSession::New(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pRoot) {
    m_Doc.New(pRoot);
    m_Lock.Release();
    DropRecovery();
    m_ReadOnly = false;
    m_HasDeclined = false;
}

kvx_EEditDiskChange kvx_CEditSession::OutsideChange(kvx_SEditDiskStamp& Now) {
    kvx_EEditDiskChange Change = kvx_EditDiskCompare(PathOf(m_Doc), m_Doc.GetStamp(), Now);
    if (Change == kvx_EEditDiskChange::None && Now.m_Exists)
        m_Doc.SetStamp(Now);  // touched only: the content is what was read
    return Change;
}

wxString kvx_CEditSession::WhatOf(kvx_EEditDiskChange Change) {
    switch (Change) {
    case kvx_EEditDiskChange::Changed:
        return _("it was changed on disk by another program");
    case kvx_EEditDiskChange::Replaced:
        return _("it was replaced on disk by another file");
    case kvx_EEditDiskChange::Gone:
        return _("it was deleted from disk");
    default:
        return wxString();
    }
}

kvx_CEditSession::ESave kvx_CEditSession::WriteTo(const wxString& Path) {
    std::string OldPath = PathOf(m_Doc);
    if (!m_Doc.Save(m_pMsgHandler, kvx_GuiInterfEngStrOfWxStr(Path)))
        return ESave::Failed;
    if (PathOf(m_Doc) != OldPath) {
        m_Lock.Take(PathOf(m_Doc));
        m_ReadOnly = false;
    }
    m_HasDeclined = false;
    DropRecovery();
    return ESave::Saved;
}

kvx_CEditSession::ESave kvx_CEditSession::Save(const wxString& Path) {
    std::string Target(
        kvx_CUtilFilesystem::GetCompletePath(kvx_GuiInterfEngStrOfWxStr(Path)).GetView());
    bool ToOwn = !m_Doc.IsUntitled() && (Path.empty() || Target == PathOf(m_Doc));
    if (ToOwn && m_ReadOnly) {
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelError, "edit/file.read_only",
            KVX_TRANSLATE("\"[1]\" was opened read-only, since another editor has it open; it "
                          "was not saved over (Save As writes the document elsewhere)"),
            m_Doc.GetPath(), {m_Doc.GetPath()});
        return ESave::Failed;
    }
    if (ToOwn) {
        kvx_SEditDiskStamp Now;
        kvx_EEditDiskChange Change = OutsideChange(Now);
        // A deleted file is simply written again: nothing on disk is lost by it.
        if (Change == kvx_EEditDiskChange::Changed || Change == kvx_EEditDiskChange::Replaced) {
            switch (m_Ask.AskOutsideChange(kvx_GuiUtilWxOf(m_Doc.GetDisplayName()), WhatOf(Change),
                                           m_Doc.IsDirty())) {
            case kvx_CEditSessionAsk::EOutside::Reload:
                return Reload() ? ESave::Reloaded : ESave::Failed;
            case kvx_CEditSessionAsk::EOutside::SaveAs:
                return ESave::SaveAsWanted;
            case kvx_CEditSessionAsk::EOutside::Cancel:
                return ESave::Cancelled;
            case kvx_CEditSessionAsk::EOutside::Overwrite:
                break;
            }
        }
    }
    return WriteTo(Path);
}

kvx_CEditSession::ESave kvx_CEditSession::SaveWithPending(const wxString& Path) {
    return m_Ask.TakePendingEdits() ? Save(Path) : ESave::Cancelled;
}

kvx_CEditSession::ESave kvx_CEditSession::SaveDocument() {
    if (m_Doc.IsUntitled())
        return SaveDocumentAs();
    ESave Result = SaveWithPending(wxString());
    return Result == ESave::SaveAsWanted ? SaveDocumentAs() : Result;
}

kvx_CEditSession::ESave kvx_CEditSession::SaveDocumentAs(const wxString& Path) {
    wxString Target = Path;
    for (;;) {
        if (Target.empty())
            Target = m_Ask.AskSavePath(kvx_GuiUtilWxOf(m_Doc.GetPath()));
        if (Target.empty())
            return ESave::Cancelled;
        ESave Result = SaveWithPending(Target);
        if (Result != ESave::SaveAsWanted)
            return Result;
        Target.clear();
    }
}

bool kvx_CEditSession::ConfirmDiscard(std::optional<ESave>& Saved) {
    Saved.reset();
    if (!m_Doc.IsDirty())
        return true;
    switch (m_Ask.AskUnsaved(kvx_GuiUtilWxOf(m_Doc.GetDisplayName()))) {
    case kvx_CEditSessionAsk::EUnsaved::Save:
        Saved = SaveDocument();
        return *Saved == ESave::Saved;
    case kvx_CEditSessionAsk::EUnsaved::Discard:
        return true;
    case kvx_CEditSessionAsk::EUnsaved::Cancel:
        break;
    }
    return false;
}

kvx_CEditSession::EOpen kvx_CEditSession::Revert() {
    if (m_Doc.IsUntitled())
        return EOpen::Cancelled;
    if (m_Doc.IsDirty() && !m_Ask.AskRevert(kvx_GuiUtilWxOf(m_Doc.GetDisplayName())))
        return EOpen::Cancelled;
    return Open(kvx_GuiUtilWxOf(m_Doc.GetPath()));
}

wxString kvx_CEditSession::ChooseOpenPath() {
    return m_Ask.AskOpenPath(kvx_GuiUtilWxOf(m_Doc.GetPath()));
}

bool kvx_CEditSession::Reload() {
    if (!m_Doc.Open(m_pMsgHandler, m_Doc.GetPath()))
        return false;
    m_HasDeclined = false;
    DropRecovery();
    return true;
}

kvx_CEditSession::ECheck kvx_CEditSession::CheckOutside() {
    if (m_Checking || m_Doc.IsUntitled())
        return ECheck::Same;
    kvx_CUtilScopeFlag Checking(m_Checking);
    kvx_SEditDiskStamp Now;
    kvx_EEditDiskChange Change = OutsideChange(Now);
    if (Change == kvx_EEditDiskChange::None || (m_HasDeclined && SameStamp(Now, m_Declined)))
        return ECheck::Same;
    wxString What = WhatOf(Change);
    wxString Name = kvx_GuiUtilWxOf(m_Doc.GetDisplayName());
    if (!Now.m_Exists) {
        m_Declined = Now;
        m_HasDeclined = true;
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "edit/file.gone",
            KVX_TRANSLATE("\"[1]\" was deleted from disk; the document is still here, and saving "
                          "writes the file again"),
            m_Doc.GetPath(), {m_Doc.GetPath()});
        m_Ask.Tell(wxString::Format(_("%s was deleted from disk; saving writes it again."), Name));
        return ECheck::Noted;
    }
    if (!m_Doc.IsDirty()) {
        if (!Reload())
            return ECheck::Noted;
        m_Ask.Tell(wxString::Format(_("%s changed on disk (%s) and was reloaded."), Name, What));
        return ECheck::Reloaded;
    }
    switch (m_Ask.AskOutsideChange(Name, What, true)) {
    case kvx_CEditSessionAsk::EOutside::Reload:
        return Reload() ? ECheck::Reloaded : ECheck::Noted;
    case kvx_CEditSessionAsk::EOutside::Overwrite:
        if (m_ReadOnly)
            break;
        return WriteTo(wxString()) == ESave::Saved ? ECheck::Saved : ECheck::Noted;
    case kvx_CEditSessionAsk::EOutside::SaveAs:
        return ECheck::SaveAsWanted;
    case kvx_CEditSessionAsk::EOutside::Cancel:
        break;
    }
    m_Declined = Now;
    m_HasDeclined = true;
    return ECheck::Noted;
}

void kvx_CEditSession::NoteChanged() {
    if (!m_Doc.IsDirty()) {
        // Undo led back to the file: nothing is left to recover.
        DropRecovery();
        return;
    }
    wxLongLong Now = wxGetLocalTimeMillis();
    if (!m_RecoveryDue) {
        m_RecoveryDue = true;
        m_FirstPendingMs = Now;
    }
    long long Left = (m_FirstPendingMs + kRecoveryMaxMs - Now).GetValue();
    long long Delay = std::min<long long>(kRecoveryQuietMs, Left);
    m_RecoveryTimer.StartOnce(int(std::max<long long>(Delay, 1)));
}

void kvx_CEditSession::FlushRecovery() {
    if (!m_RecoveryDue)
        return;
    m_RecoveryDue = false;
    m_RecoveryTimer.Stop();
    if (m_Doc.IsDirty())
        WriteRecovery();
    else
        m_Recovery.Remove();
}

void kvx_CEditSession::DropRecovery() {
    m_RecoveryTimer.Stop();
    m_RecoveryDue = false;
    m_Recovery.Remove();
    m_RestoredText.reset();
}

void kvx_CEditSession::OnRecoveryTimer(wxTimerEvent&) {
    FlushRecovery();
}

void kvx_CEditSession::Close() {
    DropRecovery();
    m_Lock.Release();
}
