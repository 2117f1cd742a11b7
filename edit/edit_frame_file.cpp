// The main window's file commands: new, open, save, save as, revert, recent files, settings and
// closing; and the start of the editor.
#include <optional>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include "edit_core.h"
#include "edit_frame.h"
#include "edit_module.h"
#include "edit_msg.h"
#include "edit_tree.h"
#include "gui/util/gui_util_snktextctrl.h"
#include "gui/util/gui_util_theme.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_wxstr.h"
#include "util/fs/util_filesystem.h"

namespace {

// What a save reports when it could not keep everything of the old file.
constexpr const char* kNotKeptId = "edit/file.not_kept";

// wxTRANSLATE only marks the text for translation; the dialogs look it up with wxGetTranslation
// when they open. The document filter must stay first: AskSavePath takes filter index 0 for it.
constexpr const char* kDocWildcard = wxTRANSLATE("Korvex documents (*.kvx)|*.kvx|All files (*)|*");

// The latest error since the sink counted ErrorsBefore of them, for a message box; "" when there
// is none.
wxString LatestErrorSince(const kvx_CEditMsgSink& Msgs, unsigned ErrorsBefore) {
    // The counts tell whether the latest error is new. With 3 errors before and 4 now its text is
    // returned; with 3 and 3 the latest one belongs to something earlier and the result is "".
    return Msgs.GetErrorCnt() != ErrorsBefore ? kvx_GuiUtilWxOf(Msgs.GetLatestError())
                                              : wxString();
}

}  // namespace

// Unlike OpenFile this shows no message box: the status bar tells what happened, and after a
// failure the message page comes to the front.
void kvx_CEditFrame::OpenAtStart(const wxString& Path) {
    kvx_CEditSession::EOpen Result = ReadDocument(Path);
    // ShowOpened has written the status for both cases already, and a text from here would replace
    // it.
    if (Result == kvx_CEditSession::EOpen::Opened || Result == kvx_CEditSession::EOpen::Restored)
        return;
    if (Result == kvx_CEditSession::EOpen::Cancelled) {
        Status(wxString::Format(_("%s was not opened; an untitled document is open."),
                                wxFileName(Path).GetFullName()));
        return;
    }
    m_pBottom->SetSelection(0);
    Status(wxString::Format(_("%s could not be read; an untitled document is open (see the "
                              "messages)."),
                            wxFileName(Path).GetFullName()));
}

// Does not ask about unsaved changes: OnOpen and OnOpenRecent call ConfirmDiscard before it, and a
// new caller has to do the same. The errors are counted before the read so that the box can quote
// one of this attempt.
bool kvx_CEditFrame::OpenFile(const wxString& Path) {
    const unsigned ErrorsBefore = m_Core.GetMsgs().GetErrorCnt();
    kvx_CEditSession::EOpen Result = ReadDocument(Path);
    // The user's own choice, so no box follows.
    if (Result == kvx_CEditSession::EOpen::Cancelled)
        return false;
    if (Result != kvx_CEditSession::EOpen::Failed)
        return true;
    m_pBottom->SetSelection(0);
    wxMessageBox(wxString::Format(_("The document could not be opened:\n%s\n\nEvery problem found "
                                    "is in the message list."),
                                  LatestErrorSince(m_Core.GetMsgs(), ErrorsBefore)),
                 _("Open failed"), wxOK | wxICON_ERROR, this);
    return false;
}

// The mark is set before the session reads, so the messages of the read come after it. ShowOpened
// is called for every result and sorts out those that opened nothing.
kvx_CEditSession::EOpen kvx_CEditFrame::ReadDocument(const wxString& Path) {
    m_Core.GetMsgs().MarkDocumentStart();
    kvx_CEditSession::EOpen Result = m_pSession->Open(Path);
    ShowOpened(Result);
    return Result;
}

// Shared by ReadDocument and Revert. When nothing was opened the views are left as they are.
// Otherwise the kinds and the directories are settled first, so that AfterDocumentReplaced shows
// the document with those that belong to it.
void kvx_CEditFrame::ShowOpened(kvx_CEditSession::EOpen Result) {
    if (Result == kvx_CEditSession::EOpen::Failed || Result == kvx_CEditSession::EOpen::Cancelled)
        return;
    wxString DocPath = kvx_GuiUtilWxOf(m_Doc.GetPath());
    wxString KindsPath = kvx_EditKindsPathFor(m_Options, DocPath);
    // The kinds file can depend on where the document lies. It is loaded only when its path
    // differs from the one in use, so documents that share a kinds file do not load it again.
    if (kvx_GuiInterfEngStrOfWxStr(KindsPath) != m_Core.GetIlks().GetPath())
        m_Core.LoadKinds(KindsPath);
    m_Core.UseDirsFor(DocPath);
    m_Core.GetSettings().NoteRecent(DocPath);
    AfterDocumentReplaced();
    if (Result == kvx_CEditSession::EOpen::Restored) {
        // Only after the views show the restored document, because the text goes onto the page of
        // one of its chunks.
        PlaceRestoredText();
        Status(wxString::Format(_("Opened %s with the unsaved changes of its recovery copy."),
                                DocPath));
    }
    else if (m_pSession->IsReadOnly())
        Status(wxString::Format(_("Opened %s read-only."), DocPath));
    else
        Status(wxString::Format(_("Opened %s"), DocPath));
}

// Two counts, as a save can go wrong in two ways: a failure raises the count of errors, while a
// loss that did not stop the save is told by its message id.
kvx_CEditFrame::SSaveMark kvx_CEditFrame::MarkBeforeSave() const {
    return {m_Core.GetMsgs().GetErrorCnt(), m_Core.GetMsgs().CountId(kNotKeptId)};
}

// SaveTo, SaveAs and ConfirmDiscard pass their outcome through here. True means that the document
// was written; Reloaded gives false, as the file won over the edits.
bool kvx_CEditFrame::ShowSaved(kvx_CEditSession::ESave Result, const SSaveMark& Mark) {
    switch (Result) {
    case kvx_CEditSession::ESave::Saved:
        AfterSave();
        // An access control list that could not be kept leaves the file open to more people: the
        // status must not read as if all was well. Counted, as a repeated message adds no row.
        if (m_Core.GetMsgs().CountId(kNotKeptId) > Mark.m_NotKept) {
            // After AfterSave on purpose: this status has to replace the plain "Saved" written
            // there. With a count of 1 before the save and 2 after it the warning shows; with 1
            // and 1 it does not.
            m_pBottom->SetSelection(0);
            Status(wxString::Format(_("Saved %s, but not everything of the old file could be "
                                      "kept (see the messages)."),
                                    kvx_GuiUtilWxOf(m_Doc.GetPath())));
        }
        return true;
    case kvx_CEditSession::ESave::Failed:
        m_pBottom->SetSelection(0);
        wxMessageBox(LatestErrorSince(m_Core.GetMsgs(), Mark.m_Errors), _("Not saved"),
                     wxOK | wxICON_ERROR, this);
        // Also passes the state on to the session, so that the recovery copy follows the document
        // that is still unsaved.
        UpdateTitle();
        return false;
    case kvx_CEditSession::ESave::Reloaded:
        // The text on the page belonged to the document that was replaced, so it is dropped before
        // the views turn to the new one; CheckOutside keeps the same order.
        m_pView->Reload();
        AfterDocumentReplaced();
        Status(wxString::Format(_("Reloaded %s as it is on disk; nothing was saved."),
                                kvx_GuiUtilWxOf(m_Doc.GetPath())));
        return false;
    // Neither wrote a file, so both end in the same status, without a box.
    case kvx_CEditSession::ESave::SaveAsWanted:
    case kvx_CEditSession::ESave::Cancelled:
        break;
    }
    Status(_("Not saved."));
    return false;
}

bool kvx_CEditFrame::SaveTo(const wxString& Path) {
    // The mark needs a statement of its own: C++ does not fix the order in which arguments are
    // evaluated, so written into the call below it could be taken after the save.
    const SSaveMark Mark = MarkBeforeSave();
    return ShowSaved(Path.empty() ? m_pSession->SaveDocument() : m_pSession->SaveDocumentAs(Path),
                     Mark);
}

// Also called by CheckOutside when the session has saved. The directories and the recent files are
// set from the path anew, since a save under another name can move the document to another folder.
void kvx_CEditFrame::AfterSave() {
    wxString DocPath = kvx_GuiUtilWxOf(m_Doc.GetPath());
    m_Core.UseDirsFor(DocPath);
    m_Core.GetSettings().NoteRecent(DocPath);
    // The fields now carry the lines of the saved file; the pages show them anew.
    m_pView->Reload();
    // A save leaves the chunks as they are, so new labels are enough; the root's name may have
    // changed with the file.
    m_pTree->RefreshLabels(m_Doc.GetRoot(), kvx_GuiUtilWxOf(m_Doc.GetDisplayName()));
    UpdateTitle();
    UpdateUndoMenu();
    Status(wxString::Format(_("Saved %s"), DocPath));
}

bool kvx_CEditFrame::Save() {
    return SaveTo(wxString());
}

bool kvx_CEditFrame::SaveAs() {
    const SSaveMark Mark = MarkBeforeSave();
    return ShowSaved(m_pSession->SaveDocumentAs(), Mark);
}

// The same steps as for a restored file in ShowOpened, but without a path: the directories are set
// for an empty one and nothing enters the recent files.
void kvx_CEditFrame::OfferUntitledRecovery() {
    if (!m_pSession->OfferUntitledRecovery())
        return;
    m_Core.UseDirsFor(wxString());
    AfterDocumentReplaced();
    PlaceRestoredText();
    Status(_("Restored an untitled document from its recovery copy; save it to keep it."));
}

// Without restored text there is nothing to do, the usual case after a restore that held only
// stored changes.
void kvx_CEditFrame::PlaceRestoredText() {
    const kvx_SEditPendingText* pTyped = m_pSession->GetRestoredText();
    if (!pTyped)
        return;
    const kvx_CUtilStr ChunkPath(pTyped->m_ChunkPath);
    // SelectChunk can succeed with an ancestor when the chunk is gone, hence the comparison of
    // paths; without it the text would land on the wrong chunk. The text page is opened last, only
    // once the right chunk is shown.
    if (SelectChunk(ChunkPath) && m_pView->GetPath() == ChunkPath && m_pView->SelectPage(1)) {
        // Set as typing sets it: the page counts it as typed and not stored.
        m_pView->GetTextPage()->SetValue(kvx_GuiInterfWxStrOfEngStr(kvx_CUtilStr(pTyped->m_Text)));
        // Dropped only when the page holds it. Otherwise the session keeps it, which the message
        // below relies on.
        m_pSession->DropRestoredText();
        return;
    }
    kvx_UtilMsgReport(
        &m_Core.GetMsgs(), kvx_UtilMsgLevelWarning, "edit/recovery.typed_not_placed",
        KVX_TRANSLATE("the text typed on the text page of chunk \"[1]\" before the editor ended "
                      "could not be put back there; it is kept in the recovery copy until the "
                      "document is saved or closed"),
        m_Doc.GetPath(), {ChunkPath});
    m_pBottom->SetSelection(0);
}

// Replaces the document without asking; OnNew calls ConfirmDiscard first.
void kvx_CEditFrame::NewDocument() {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot(new kvx_CUtilSnkChunk());
    const kvx_CUtilStr& RootIlk = m_Core.GetIlks().GetRootIlk();
    // When the kinds name no root kind, the new root starts without that field.
    if (!RootIlk.IsEmpty())
        pRoot->FetchField(kvx_EditIlkField)->SetStr(RootIlk);
    m_pSession->New(pRoot);
    m_Core.UseDirsFor(wxString());
    AfterDocumentReplaced();
    Status(_("New untitled document."));
}

// The views are touched only after a successful read. When the user cancels or the read fails, the
// method returns before Reload, and the text page keeps what was typed. As in OpenFile, the errors
// are counted first so that the box quotes one of this read.
bool kvx_CEditFrame::Revert() {
    const unsigned ErrorsBefore = m_Core.GetMsgs().GetErrorCnt();
    m_Core.GetMsgs().MarkDocumentStart();
    kvx_CEditSession::EOpen Result = m_pSession->Revert();
    if (Result == kvx_CEditSession::EOpen::Cancelled)
        return false;
    if (Result == kvx_CEditSession::EOpen::Failed) {
        m_pBottom->SetSelection(0);
        wxMessageBox(wxString::Format(_("The document could not be read again:\n%s\n\nThe "
                                        "document and its changes stay; every problem found is "
                                        "in the message list."),
                                      LatestErrorSince(m_Core.GetMsgs(), ErrorsBefore)),
                     _("Revert failed"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // The text page may hold text that does not parse; it belonged to the edits thrown away.
    m_pView->Reload();
    ShowOpened(Result);
    return true;
}

// Saved is filled when the session tried a save, and that outcome is then shown like any other.
// The answer itself is the session's Proceed, not what ShowSaved returns: after "Don't save" there
// is no save to show, yet the caller may go on.
bool kvx_CEditFrame::ConfirmDiscard() {
    const SSaveMark Mark = MarkBeforeSave();
    std::optional<kvx_CEditSession::ESave> Saved;
    bool Proceed = m_pSession->ConfirmDiscard(Saved);
    if (Saved)
        ShowSaved(*Saved, Mark);
    return Proceed;
}

void kvx_CEditFrame::OnClose(wxCloseEvent& Event) {
    // A close that cannot be vetoed skips the question, as its answer could not stop the window
    // from closing.
    if (Event.CanVeto() && !ConfirmDiscard()) {
        Event.Veto();
        return;
    }
    // A maximized or iconized window does not have the size to start with next time, and a run for
    // a picture must not change the user's settings.
    if (m_Options.m_ScreenshotPath.empty() && !IsMaximized() && !IsIconized())
        m_Core.GetSettings().SetWindowSize(GetSize());
    // The session ends while the views still exist, then the module's objects go. Destroy can put
    // off the deletion of the window, so they are released here and not left to the destructor.
    m_pSession->Close();
    ReleaseModuleObjects();
    Destroy();
}

void kvx_CEditFrame::OnNew(wxCommandEvent&) {
    if (ConfirmDiscard())
        NewDocument();
}

void kvx_CEditFrame::OnOpen(wxCommandEvent&) {
    if (!ConfirmDiscard())
        return;
    // A cancelled dialog gives an empty path, and the open document stays.
    wxString Path = m_pSession->ChooseOpenPath();
    if (!Path.empty())
        OpenFile(Path);
}

void kvx_CEditFrame::OnOpenRecent(wxCommandEvent& Event) {
    // The id wxID_FILE1 + 2 gives index 2, the third file of the menu.
    wxString Path =
        m_Core.GetSettings().GetHistory().GetHistoryFile(size_t(Event.GetId() - wxID_FILE1));
    if (Path.empty() || !ConfirmDiscard())
        return;
    // A file that is gone leaves the list here, before OpenFile could report it as a failed read.
    if (!wxFileExists(Path)) {
        m_Core.GetSettings().ForgetRecent(Path);
        Status(wxString::Format(_("%s is gone; it was taken off the recent files."), Path));
        return;
    }
    OpenFile(Path);
}

void kvx_CEditFrame::OnSave(wxCommandEvent&) {
    Save();
}

void kvx_CEditFrame::OnSaveAs(wxCommandEvent&) {
    SaveAs();
}

void kvx_CEditFrame::OnRevert(wxCommandEvent&) {
    Revert();
}

void kvx_CEditFrame::OnSettings(wxCommandEvent&) {
    kvx_CEditSettingsDlg Dlg(this, m_Core.GetSettings(), m_Core.GetModules().DescribeShort());
    if (Dlg.ShowModal() != wxID_OK)
        return;
    // The dialog's values are stored only after OK, and storing them is not enough:
    // UseFileSettings puts the read limit and the place of recovery copies in use, UseDirsFor the
    // directories for the open document.
    m_Core.GetSettings().SetStoredDirs(Dlg.GetResDir(), Dlg.GetBinDir());
    m_Core.GetSettings().SetFileOptions(Dlg.GetReadLimitMb(), Dlg.GetRecoveryBeside());
    UseFileSettings();
    m_Core.UseDirsFor(kvx_GuiUtilWxOf(m_Doc.GetPath()));
    // Shows the directories now in use, which need not be the ones just typed: kvx_EditStart can
    // set others that override them.
    Status(wxString::Format(_("Resources: %s   binaries: %s"),
                            kvx_GuiUtilWxOf(m_Core.GetEnv().GetResDir()),
                            kvx_GuiUtilWxOf(m_Core.GetEnv().GetBinDir())));
}

void kvx_CEditFrame::OnQuit(wxCommandEvent&) {
    // Not forced, so OnClose can ask about unsaved changes and veto.
    Close(false);
}

// The session's questions ----------------------------------------------------------------------

kvx_CEditSessionAsk::ELocked kvx_CEditFrame::AskLocked(const wxString& DocName,
                                                       const wxString& Owner) {
    wxMessageDialog Ask(this,
                        wxString::Format(_("%s is open in another editor: %s.\n\nOpened "
                                           "read-only, it can be read and saved elsewhere (Save "
                                           "As); opened anyway, whichever editor saves last "
                                           "overwrites the other's changes."),
                                         DocName, Owner),
                        _("Document in use"), wxYES_NO | wxCANCEL | wxICON_WARNING);
    // Only the labels change. The dialog still answers with wxID_YES for read-only and wxID_NO for
    // opening anyway, so labels and cases must be kept in step.
    Ask.SetYesNoCancelLabels(_("Open &read-only"), _("Open &anyway"), _("&Cancel"));
    switch (Ask.ShowModal()) {
    case wxID_YES:
        return ELocked::ReadOnly;
    case wxID_NO:
        return ELocked::Anyway;
    // Closing the dialog without a choice counts as Cancel too, here and in the other questions.
    default:
        return ELocked::Cancel;
    }
}

kvx_CEditSessionAsk::EOutside kvx_CEditFrame::AskOutsideChange(const wxString& DocName,
                                                               const wxString& What,
                                                               bool HasEdits) {
    // TRANSLATORS: %s are the document's name and what happened to its file.
    wxString Text = wxString::Format(HasEdits ? _("%s: %s, and the editor holds unsaved changes.")
                                              : _("%s: %s, since the editor read it."),
                                     DocName, What);
    // Four choices are needed, and the help button is the only one left beside Yes, No and Cancel;
    // it stands for Save As.
    wxMessageDialog Ask(this, Text, _("File changed on disk"),
                        wxYES_NO | wxCANCEL | wxHELP | wxICON_WARNING);
    Ask.SetExtendedMessage(
        _("Reload reads the file as it is now (the editor's changes are lost); Overwrite saves "
          "the editor's document over it (the other changes are lost); Save As keeps both."));
    // The label warns of a loss only when there are edits to lose.
    Ask.SetYesNoCancelLabels(HasEdits ? _("&Reload and lose my changes") : _("&Reload"),
                             _("&Overwrite"), _("&Cancel"));
    Ask.SetHelpLabel(_("Save &As..."));
    switch (Ask.ShowModal()) {
    case wxID_YES:
        return EOutside::Reload;
    case wxID_NO:
        return EOutside::Overwrite;
    case wxID_HELP:
        return EOutside::SaveAs;
    default:
        return EOutside::Cancel;
    }
}

kvx_CEditSessionAsk::ERecover kvx_CEditFrame::AskRecover(const wxString& DocName,
                                                         const wxString& Written) {
    // An empty name stands for an untitled document, which has no file to fall back on; the two
    // texts explain "Not now" differently for that reason.
    const bool Untitled = DocName.empty();
    wxMessageDialog Ask(
        this,
        Untitled
            // TRANSLATORS: %s is a date and time, such as "2026-12-24 10:15:00".
            ? wxString::Format(_("An untitled document was left unsaved by an editor that "
                                 "ended without saving it; its recovery copy was written "
                                 "%s.\n\nRestore it?"),
                               Written)
            // TRANSLATORS: the second %s is a date and time, such as "2026-12-24 10:15:00".
            : wxString::Format(_("%s has unsaved changes from an editor that ended "
                                 "without saving them; their recovery copy was written "
                                 "%s.\n\nRestore them?"),
                               DocName, Written),
        _("Recover unsaved changes"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    Ask.SetExtendedMessage(
        Untitled ? _("Restored, it opens as an untitled document in place of the one open now, "
                     "which is left as it is on disk. Not now keeps the copy for the next start.")
                 : _("Not now opens the file as it is and keeps the copy for later."));
    Ask.SetYesNoCancelLabels(_("&Restore"), _("&Discard the copy"), _("&Not now"));
    switch (Ask.ShowModal()) {
    case wxID_YES:
        return ERecover::Restore;
    case wxID_NO:
        return ERecover::Discard;
    // "Not now" and closing the dialog both come here, so the copy is given up only by the button
    // that says so.
    default:
        return ERecover::OpenFile;
    }
}

kvx_CEditSessionAsk::EUnsaved kvx_CEditFrame::AskUnsaved(const wxString& DocName) {
    wxMessageDialog Ask(this, wxString::Format(_("Save the changes to %s first?"), DocName),
                        _("Unsaved changes"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    Ask.SetYesNoCancelLabels(_("&Save"), _("&Don't save"), _("&Cancel"));
    switch (Ask.ShowModal()) {
    case wxID_YES:
        return EUnsaved::Save;
    case wxID_NO:
        return EUnsaved::Discard;
    // Closing the dialog must not lose anything, so whatever is neither Yes nor No stops the
    // action.
    default:
        return EUnsaved::Cancel;
    }
}

bool kvx_CEditFrame::AskRevert(const wxString&) {
    // No is the default button: a hasty Enter keeps the changes. The document's name is passed in
    // but not shown.
    wxMessageDialog Ask(this, _("Throw away every change since the document was last saved?"),
                        _("Revert"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    Ask.SetYesNoLabels(_("&Revert"), _("&Keep the changes"));
    return Ask.ShowModal() == wxID_YES;
}

// Starts in the folder and with the name of Current, or with "untitled.kvx" when there is none. An
// empty result means that the user backed out.
wxString kvx_CEditFrame::AskSavePath(const wxString& Current) {
    wxFileName Now(Current);
    wxFileDialog Dlg(this, _("Save the document as"), Now.GetPath(),
                     Current.empty() ? wxString("untitled.kvx") : Now.GetFullName(),
                     wxGetTranslation(kDocWildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (Dlg.ShowModal() != wxID_OK)
        return wxString();
    wxString Path = Dlg.GetPath();
    // With the document filter chosen, a name without an extension is a document's name.
    if (Dlg.GetFilterIndex() == 0 && wxFileName(Path).GetExt().empty()) {
        Path += ".kvx";
        // The dialog asked about overwriting the name as it was typed, and the extension makes it
        // another file. With "notes" typed and "notes.kvx" on disk the dialog had nothing to ask,
        // so the question comes here. "notes.txt" has an extension and is taken as it is.
        if (wxFileExists(Path) &&
            wxMessageBox(wxString::Format(_("%s already exists. Replace it?"),
                                          wxFileName(Path).GetFullName()),
                         _("Save As"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) != wxYES)
            return wxString();
    }
    return Path;
}

wxString kvx_CEditFrame::AskOpenPath(const wxString& Current) {
    wxFileDialog Dlg(this, _("Open a document"), wxFileName(Current).GetPath(), wxString(),
                     wxGetTranslation(kDocWildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return Dlg.ShowModal() == wxID_OK ? Dlg.GetPath() : wxString();
}

// The counterpart of PlaceRestoredText: it hands out the chunk's path and the text that is typed
// but not stored. With the form showing or the text unmodified there is nothing to hand out, and
// Typed is left as it came.
bool kvx_CEditFrame::GetTypedText(kvx_SEditPendingText& Typed) {
    kvx_CGuiUtilSnkTextCtrl* pPage = m_pView->GetTextPage();
    if (m_pView->GetPage() != 1 || !pPage || !pPage->IsModified())
        return false;
    Typed.m_ChunkPath = std::string(m_pView->GetPath().GetView());
    // The view points into a temporary string that ends with this statement, so the text must be
    // copied out of it here.
    Typed.m_Text = std::string(kvx_GuiInterfEngStrOfWxStr(pPage->GetValue()).GetView());
    return true;
}

// Flush stores what the pages still hold. On false the caller must not go on to save, or the file
// would lack the typed text.
bool kvx_CEditFrame::TakePendingEdits() {
    if (m_pView->Flush())
        return true;
    wxMessageBox(_("The text page does not parse, so the document cannot be saved yet. Mend "
                   "the text (the message list shows where) or undo."),
                 _("Not saved"), wxOK | wxICON_ERROR, this);
    return false;
}

void kvx_CEditFrame::UseFileSettings() {
    // Megabytes to bytes: 8 becomes 8388608. The cast comes before the shift, as 4096 MB would not
    // fit into a 32-bit int.
    kvx_EditSetReadLimit((long long)m_Core.GetSettings().GetReadLimitMb() << 20);
    m_pSession->GetRecovery().SetBeside(m_Core.GetSettings().GetRecoveryBeside());
}

void kvx_CEditFrame::Tell(const wxString& Text) {
    Status(Text);
}

void kvx_CEditFrame::OnActivate(wxActivateEvent& Event) {
    Event.Skip();
    // Not inside the activation: a question would be shown while the toolkit is still busy with it.
    if (Event.GetActive())
        CallAfter([this] { CheckOutside(); });
}

// The two results that replaced or wrote the document need the same care as the commands that do
// so, and SaveAsWanted opens the save dialog. The other results leave nothing to show.
void kvx_CEditFrame::CheckOutside() {
    switch (m_pSession->CheckOutside()) {
    case kvx_CEditSession::ECheck::Reloaded:
        // Text typed on the text page belonged to the document that was thrown away.
        m_pView->Reload();
        AfterDocumentReplaced();
        break;
    // The session has written the file already, so only the views and the lists have to follow.
    case kvx_CEditSession::ECheck::Saved:
        AfterSave();
        break;
    case kvx_CEditSession::ECheck::SaveAsWanted:
        SaveAs();
        break;
    default:
        break;
    }
}

bool kvx_EditOnMainLoopException() {
    try {
        // Throws the exception being handled once more, so that its type can be told apart here.
        // With none being handled a bare throw ends the program.
        throw;
    } catch (const std::bad_alloc&) {
        wxMessageBox(_("The memory ran out while doing that, so it was not done (or only in "
                       "part). The document is still open: save it under a new name to be sure."),
                     _("Out of memory"), wxOK | wxICON_ERROR);
        return true;
    } catch (...) {
        return false;
    }
}

// The steps build on one another: overrides before the directories are worked out, modules and
// kinds before the window that shows chunks with them, the window before the document. The window
// is not the caller's to delete; OnClose destroys it.
kvx_CEditFrame* kvx_EditStart(kvx_CEditCore& Core, const kvx_SEditOptions& Options) {
    kvx_GuiUtilTuneTheme();
    Core.GetSettings().SetOverrideDirs(Options.m_ResDir, Options.m_BinDir);
    wxString DocPath = kvx_EditStartDocPath(Options);
    // The kinds file is read before the window exists, and under the same limit; the document is
    // read meanwhile, beside the module, the kinds and the window.
    kvx_EditSetReadLimit((long long)Core.GetSettings().GetReadLimitMb() << 20);
    // Started this early so that the read overlaps the loading below; it gets the complete path of
    // the document.
    std::unique_ptr<kvx_CEditReadAhead> pAhead = kvx_CEditReadAhead::Start(
        kvx_CUtilFilesystem::GetCompletePath(kvx_GuiInterfEngStrOfWxStr(DocPath)));
    Core.LoadModules(kvx_EditModulePathsFor(Options));
    Core.LoadKinds(kvx_EditKindsPathFor(Options, DocPath));
    Core.UseDirsFor(DocPath);
    auto* pFrame = new kvx_CEditFrame(Core, Options);
    // Must be handed over before OpenAtStart, which is where the document is opened.
    pFrame->GetDoc().UseReadAhead(std::move(pAhead));
    pFrame->UseFileSettings();
    // Shown before the document is opened, as opening can ask about a lock or a recovery copy, and
    // the question needs a visible window behind it.
    pFrame->Show();
    pFrame->OpenAtStart(DocPath);
    // Not in a run for a picture: nobody is there to answer.
    if (Options.m_ScreenshotPath.empty())
        pFrame->OfferUntitledRecovery();
    // Last, because opening and restoring both replace the document and with it what is selected.
    if (!Options.m_SelectPath.empty())
        pFrame->SelectChunk(kvx_GuiInterfEngStrOfWxStr(Options.m_SelectPath));
    return pFrame;
}
