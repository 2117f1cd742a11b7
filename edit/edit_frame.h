// The editor's main window: the chunk tree on the left, the selected chunk's editor on the right,
// messages and find results at the bottom, the File, Edit, View and Help menus.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "edit_check.h"
#include "edit_chunkview.h"
#include "edit_doc.h"
#include "edit_options.h"
#include "edit_session.h"

class wxNotebook;
class wxSplitterWindow;
class wxTreeEvent;
class kvx_CEditCore;
class kvx_CEditFindPanel;
class kvx_CEditMsgList;
class kvx_CEditTree;
struct kvx_SEditFindHit;

class kvx_CEditFrame : public wxFrame,
                       private kvx_CEditChunkViewListener,
                       private kvx_CEditSessionAsk {
public:
    // The window for Core's kinds and module; it opens no document yet (see OpenAtStart).
    kvx_CEditFrame(kvx_CEditCore& Core, const kvx_SEditOptions& Options);
    ~kvx_CEditFrame() override;

    // The document at start: Path when it reads; otherwise an untitled empty document, the errors
    // listed and the file left as it is.
    void OpenAtStart(const wxString& Path);

    // What the menu commands do, without their dialogs. Each reports its failure in the message
    // list and, where the user must know at once, in a message box.
    bool OpenFile(const wxString& Path);
    // Saves to Path ("": the document's own file). A failure leaves file and edits as they were.
    bool SaveTo(const wxString& Path);
    // Saves to the document's file, or asks for one when it has none.
    bool Save();
    bool SaveAs();
    void NewDocument();
    bool Revert();
    // When there are unsaved changes, asks whether to save them first; false when the user
    // cancels or the save fails.
    bool ConfirmDiscard();
    bool DoUndo();
    bool DoRedo();

    // Opens the chunk at Path in the tree and the editor (its nearest existing ancestor when it
    // is gone); false when the editor refuses to leave the current chunk (text that does not
    // parse).
    bool SelectChunk(const kvx_CUtilStr& Path);
    // Opens the chunk of the field that carries the place (a message's location) and focuses the
    // field's control; a place of the text page goes to the text page. False when the place is
    // not in the document (the status bar says so).
    bool JumpToPlace(const kvx_CUtilStr& Place);
    // Opens a chunk and focuses the control of its field Name.
    bool JumpToField(const kvx_CUtilStr& ChunkPath, const kvx_CUtilStr& Name);
    // Shows the find panel with the keyboard in its query.
    void ShowFind();

    // Structural commands on the chunks selected in the tree (edit_frame_struct.cpp). Each change
    // is one undo step; false when nothing changed (the status bar says why).
    bool InsertChunk();
    bool DuplicateChunks();
    bool DeleteChunks();
    bool MoveChunks(int Step);
    bool CopyChunks();
    bool CutChunks();
    bool PasteChunks();
    // Moves the chunks at Paths to a drop on the chunk at Target (after it when After).
    bool DropChunks(const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target, bool After);
    // Renders the window to a PNG file once it is drawn, then calls Done with the outcome.
    void ScheduleScreenshot(const wxString& Path, std::function<void(bool)> Done);
    // Releases every object of the module (the chunk editor and its windows); the module may be
    // unloaded afterwards. The window shows no chunk editor from then on.
    void ReleaseModuleObjects();
    // Puts the settings of files in use: the read limit, where recovery copies go.
    void UseFileSettings();
    // At the start, after the first document is open: offers what an untitled document of an
    // editor that ended without saving it left in its recovery copy.
    void OfferUntitledRecovery();

    kvx_CEditDoc& GetDoc() noexcept { return m_Doc; }
    kvx_CEditSession& GetSession() noexcept { return *m_pSession; }
    kvx_CEditTree* GetTree() const noexcept { return m_pTree; }
    kvx_CEditChunkView* GetChunkView() const noexcept { return m_pView; }
    // Lists the problems of the whole document anew (edit_check.h): now when the check is done
    // in one slice, else in slices in idle time; the list keeps the problems it shows until the
    // new ones are all found.
    void CheckDocument();
    // Whether a check is under way in idle time.
    bool IsChecking() const noexcept { return m_pCheckRun != nullptr; }
    kvx_CEditMsgList* GetMsgList() const noexcept { return m_pMsgList; }
    kvx_CEditFindPanel* GetFindPanel() const noexcept { return m_pFind; }
    wxNotebook* GetBottom() const noexcept { return m_pBottom; }
    // The text the title shows.
    static wxString TitleFor(const kvx_CEditDoc& Doc);

private:
    // Opens a document through the session (which may ask about a lock or a recovery copy);
    // Failed (reported) when it does not read.
    kvx_CEditSession::EOpen ReadDocument(const wxString& Path);
    // What the views show after the session opened a document (Result), and what the user is told.
    void ShowOpened(kvx_CEditSession::EOpen Result);
    // Where the message list stood before a save: its count of errors, and how often a save had
    // said that it could not keep everything.
    struct SSaveMark {
        unsigned m_Errors;
        int m_NotKept;
    };
    SSaveMark MarkBeforeSave() const;
    // The same after a save the session tried (Mark: taken before it).
    bool ShowSaved(kvx_CEditSession::ESave Result, const SSaveMark& Mark);
    // The session's questions, as dialogs (edit_frame_file.cpp).
    ELocked AskLocked(const wxString& DocName, const wxString& Owner) override;
    EOutside AskOutsideChange(const wxString& DocName, const wxString& What,
                              bool HasEdits) override;
    ERecover AskRecover(const wxString& DocName, const wxString& Written) override;
    EUnsaved AskUnsaved(const wxString& DocName) override;
    bool AskRevert(const wxString& DocName) override;
    wxString AskSavePath(const wxString& Current) override;
    wxString AskOpenPath(const wxString& Current) override;
    bool TakePendingEdits() override;
    bool GetTypedText(kvx_SEditPendingText& Typed) override;
    void Tell(const wxString& Text) override;
    // After a recovery copy was restored: the text it held typed on a text page goes back there,
    // unstored as it was; when it cannot (the chunk or the page is not there), the user is told
    // and it stays in the recovery copy.
    void PlaceRestoredText();
    // The window got the focus back: the file may have changed meanwhile.
    void OnActivate(wxActivateEvent& Event);
    void CheckOutside();
    // After a save: the places, the title, the tree and the recent files follow the saved file.
    void AfterSave();
    // Layout and menus (edit_frame.cpp).
    void SetWindowIcons();
    // Undo steps of the form are named after the label of the row that made them.
    void NameStepsByRows();
    // Takes the next slice of a running check; swaps its problems in when it is done.
    void ContinueCheck();
    void OnIdleCheck(wxIdleEvent& Event);
    // Lists them anew once the edits pause: an edit of the form or a step of the history can add
    // a problem (a reference typed to nothing) or mend one that is listed.
    void ScheduleCheck();
    void OnCheckTimer(wxTimerEvent& Event);
    void CreateMenus();
    void CreatePanes();
    void UpdateTitle();
    void UpdateUndoMenu();
    void Status(const wxString& Text);

    // Structural commands (edit_frame_struct.cpp).
    wxMenu* CreateChunkMenu();
    wxMenu* CreateFieldMenu();
    void BindChunkCommands();
    void UpdateChunkMenu();
    void OnChunkCmd(wxCommandEvent& Event);
    void OnTreeMenu(wxTreeEvent& Event);
    bool CanLeaveChunk();
    void FinishStruct(const std::vector<kvx_CUtilStr>& Touched, const char* pName,
                      const std::vector<kvx_CUtilStr>& Select);
    bool PutChunks(const std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>>& Chunks, const char* pName);

    // The tree and the editor.
    // Shows the first of the selected chunks and tells the view of them all.
    void ShowPaths(const std::vector<kvx_CUtilStr>& Paths);
    void ShowSelectedPaths(const std::vector<kvx_CUtilStr>& Paths);
    void RebuildTree();
    void ScheduleTreeRebuild();
    void ShowSelection(const kvx_CUtilStr& Path);
    void AfterHistoryMove(const kvx_CEditUndoStep* pStep);
    void FocusChangedField(const kvx_CEditUndoStep& Step);
    void AfterDocumentReplaced();
    bool JumpToFieldObj(kvx_CUtilSnkField* pField, const kvx_CUtilStr& ChunkPath);

    // The chunk view's notices.
    void ChunkModifBegun() override;
    void ChunkModifDone(const kvx_CEditUndoStep* pStep) override;
    void ChunkTextPending() override;
    void ChunkTextStored() override;

    // Events.
    void OnTreeSelChanging(wxTreeEvent& Event);
    void OnTreeSelChanged(wxTreeEvent& Event);
    void OnClose(wxCloseEvent& Event);
    void OnNew(wxCommandEvent& Event);
    void OnOpen(wxCommandEvent& Event);
    void OnOpenRecent(wxCommandEvent& Event);
    void OnSave(wxCommandEvent& Event);
    void OnSaveAs(wxCommandEvent& Event);
    void OnRevert(wxCommandEvent& Event);
    void OnSettings(wxCommandEvent& Event);
    void OnQuit(wxCommandEvent& Event);
    void OnUndo(wxCommandEvent& Event);
    void OnRedo(wxCommandEvent& Event);
    void OnFind(wxCommandEvent& Event);
    void OnFindNext(wxCommandEvent& Event);
    void OnFindPrev(wxCommandEvent& Event);
    void OnShowPage(wxCommandEvent& Event);
    void OnFocusPane(wxCommandEvent& Event);
    void OnClearMessages(wxCommandEvent& Event);
    void OnAbout(wxCommandEvent& Event);
    void OnShotTimer(wxTimerEvent& Event);
    void HideDocumentFolder();

    kvx_CEditCore& m_Core;
    kvx_SEditOptions m_Options;
    kvx_CEditDoc m_Doc;
    std::unique_ptr<kvx_CEditSession> m_pSession;
    wxSplitterWindow* m_pOuter = nullptr;
    wxSplitterWindow* m_pMain = nullptr;
    kvx_CEditTree* m_pTree = nullptr;
    kvx_CEditChunkView* m_pView = nullptr;
    wxNotebook* m_pBottom = nullptr;
    kvx_CEditMsgList* m_pMsgList = nullptr;
    kvx_CEditFindPanel* m_pFind = nullptr;
    wxMenu* m_pRecentMenu = nullptr;
    // The tree is being changed by the program: its selection events are not the user's.
    bool m_Selecting = false;
    // The chunks changed and the tree does not show them yet.
    bool m_TreeStale = false;
    wxTimer m_ShotTimer;
    wxTimer m_CheckTimer;
    // The check under way in idle time, or null.
    std::unique_ptr<kvx_CEditCheckRun> m_pCheckRun;
    wxString m_ShotPath;
    std::function<void(bool)> m_ShotDone;
    // Counts the infos made for fields that had none, so that a jump can name them.
    int m_MadeInfoCnt = 0;

};

// Builds the editor for Options: loads the module and the kinds, creates the window, opens the
// document (or the bundled example) and shows it.
kvx_CEditFrame* kvx_EditStart(kvx_CEditCore& Core, const kvx_SEditOptions& Options);
// For the application's handler of an exception that left an event handler (called inside its
// catch): an exhausted heap is told in a message box and the editor goes on (true); any other
// exception is left to the toolkit (false).
bool kvx_EditOnMainLoopException();
