// The main window: layout, menus, title, view commands and the screenshot. Navigation (tree, undo,
// jumps, find) is in edit_frame_nav.cpp, the file commands in edit_frame_file.cpp.
#include "edit_frame.h"

#include <cstdio>

#include <wx/aboutdlg.h>
#include <wx/bmpbndl.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "edit_check.h"
#include "edit_chunkpath.h"
#include "edit_core.h"
#include "edit_find.h"
#include "edit_msg.h"
#include "edit_screenshot.h"
#include "edit_tree.h"
#include "gui/util/gui_util_wxstr.h"

namespace {

// CreateMenus binds two ranges of these ids: kIdFormPage to kIdTextPage go to OnShowPage,
// kIdFocusTree to kIdFocusMessages to OnFocusPane. An id put between the ends of a range would
// reach that handler too. Starting above wxID_HIGHEST keeps them clear of the toolkit's own ids.
enum EId : int {
    kIdRevert = wxID_HIGHEST + 1,
    kIdFindNext,
    kIdFindPrev,
    kIdFormPage,
    kIdTextPage,
    kIdFocusTree,
    kIdFocusMessages,
    kIdClearMessages,
};

// Index of the message page in m_pBottom. It holds because CreatePanes adds that page before the
// find page; the file commands select it as a plain 0.
constexpr int kBottomMessages = 0;

// "&Undo Price\tCtrl+Z": the verb, the step's name (its '&' shown as such) and the key.
wxString UndoMenuText(const wxString& Verb, const kvx_CEditUndoStep* pStep,
                      const wxString& Key) {
    // A null step gives the verb and the key alone. With the verb "&Undo", a step named "Cut &
    // Paste" and the key "Ctrl+Z" the label is "&Undo Cut && Paste\tCtrl+Z"; a single '&' would
    // underline the character after it instead of showing.
    wxString Name = pStep ? kvx_GuiUtilWxOf(pStep->GetName()) : wxString();
    Name.Replace("&", "&&");
    return Verb + (Name.empty() ? wxString() : " " + Name) + "\t" + Key;
}

}  // namespace

// The session works on m_Doc and puts its questions through this window, so m_Doc must stay
// declared before m_pSession. The document is shown last, when the menus, the panes and the status
// bar exist.
kvx_CEditFrame::kvx_CEditFrame(kvx_CEditCore& Core, const kvx_SEditOptions& Options)
    : wxFrame(nullptr, wxID_ANY, "korvex_edit", wxDefaultPosition,
              Core.GetSettings().GetWindowSize()),
      m_Core(Core),
      m_Options(Options),
      m_pSession(std::make_unique<kvx_CEditSession>(m_Doc, &Core.GetMsgs(),
                                                    static_cast<kvx_CEditSessionAsk&>(*this))) {
    SetName("korvex_edit");
    SetWindowIcons();
    CreateMenus();
    CreatePanes();
    NameStepsByRows();
    CreateStatusBar(2);
    // Negative widths are shares of the room: three fifths for field 0, which Status writes, and
    // two fifths for field 1.
    int Widths[] = {-3, -2};
    SetStatusWidths(2, Widths);
    Bind(wxEVT_CLOSE_WINDOW, &kvx_CEditFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &kvx_CEditFrame::OnActivate, this);
    // Bound on the timer itself, so its events need no id to tell them from those of m_ShotTimer.
    m_CheckTimer.Bind(wxEVT_TIMER, &kvx_CEditFrame::OnCheckTimer, this);
    Bind(wxEVT_IDLE, &kvx_CEditFrame::OnIdleCheck, this);
    AfterDocumentReplaced();
}

// The timer and the check go first, as both work on the document and the kinds. OnClose has called
// ReleaseModuleObjects already when the window was closed the usual way, so that method must bear
// a second call.
kvx_CEditFrame::~kvx_CEditFrame() {
    m_CheckTimer.Stop();
    m_pCheckRun.reset();
    ReleaseModuleObjects();
    // The history belongs to the core's settings, not to this window; it must not keep a menu that
    // dies with the menu bar.
    if (m_pRecentMenu)
        m_Core.GetSettings().GetHistory().RemoveMenu(m_pRecentMenu);
}

void kvx_CEditFrame::NameStepsByRows() {
    // The namer captures this window, which is sound as the undo history belongs to m_Doc, a
    // member of it. The rows are looked up at each call, since another kinds file may have been
    // loaded in between; a chunk without a kind gives an empty name.
    m_Doc.GetUndo().SetNamer([this](const kvx_CUtilStr& Path,
                                    const std::vector<kvx_SEditFieldChange>& Changes) {
        const kvx_CEditIlk* pIlk =
            m_Core.GetIlks().OfChunk(kvx_EditChunkAt(m_Doc.GetRoot(), Path));
        return pIlk ? kvx_EditStepLabel(pIlk->GetRows(), Path, Changes) : kvx_CUtilStr();
    });
}

// A new run replaces one still under way, whose findings so far are dropped unlisted. The first
// slice is taken here; OnIdleCheck takes the others.
void kvx_CEditFrame::CheckDocument() {
    m_pCheckRun = std::make_unique<kvx_CEditCheckRun>(m_Core.GetIlks(), m_Doc);
    ContinueCheck();
}

// Needs a run in m_pCheckRun. The run is kept while it is Going and reset in the other cases,
// which is how OnIdleCheck learns that there is nothing more to do.
void kvx_CEditFrame::ContinueCheck() {
    kvx_CEditCheckRun::EResult Result = m_pCheckRun->Step(kvx_EditCheckSlice);
    if (Result == kvx_CEditCheckRun::EResult::Going)
        return;
    if (Result == kvx_CEditCheckRun::EResult::Stale) {
        // The change that made it stale asks for a check of its own; this one is a backstop.
        m_pCheckRun.reset();
        ScheduleCheck();
        return;
    }
    // The old problems go only now, with the new ones complete, so the list does not stand empty
    // during a long check. Scope files the reports made while it lives under Check, where the next
    // finished run drops them again.
    kvx_CEditMsgSink& Msgs = m_Core.GetMsgs();
    Msgs.DropScope(kvx_EEditMsgScope::Check);
    kvx_CEditMsgScope Scope(Msgs, kvx_EEditMsgScope::Check);
    for (const kvx_SUtilMsgEntry& Entry : m_pCheckRun->GetFound())
        Msgs.Report(Entry.m_Level, Entry.m_Msg);
    m_pCheckRun.reset();
}

// Skip lets the toolkit's own idle work go on. Without RequestMore the next slice would wait for
// some other event, such as a mouse move; once the run is done no more is requested and the
// program rests.
void kvx_CEditFrame::OnIdleCheck(wxIdleEvent& Event) {
    Event.Skip();
    if (!m_pCheckRun)
        return;
    ContinueCheck();
    if (m_pCheckRun)
        Event.RequestMore();
}

// Starting a timer that runs sets it back, so changes at 0, 300 and 600 ms lead to one check, at
// 1000 ms.
void kvx_CEditFrame::ScheduleCheck() {
    // Not on every keystroke: a check walks the whole document.
    m_CheckTimer.StartOnce(400);
}

void kvx_CEditFrame::OnCheckTimer(wxTimerEvent&) {
    CheckDocument();
}

// Checks at once instead of through the timer: text is stored as a whole, not key by key.
void kvx_CEditFrame::ChunkTextStored() {
    // The text's errors were those of text that is now stored.
    m_Core.GetMsgs().DropSource("text page");
    CheckDocument();
}

void kvx_CEditFrame::SetWindowIcons() {
    wxString IconPath = kvx_EditIconPath();
    // Without the file the window keeps the toolkit's default icon; nothing is reported.
    if (!wxFileExists(IconPath))
        return;
    wxBitmapBundle Svg = wxBitmapBundle::FromSVGFile(IconPath, wxSize(64, 64));
    wxIconBundle Icons;
    // Each size is drawn from the vector picture by itself, not scaled from one bitmap.
    for (int Size : {16, 24, 32, 48, 64, 128})
        Icons.AddIcon(Svg.GetIcon(wxSize(Size, Size)));
    SetIcons(Icons);
}

// The menu bar owns the menus and the window owns the bar, so nothing here is deleted by hand. The
// part of a label after the tab is its key, and UpdateUndoMenu must repeat it when it sets a new
// label.
void kvx_CEditFrame::CreateMenus() {
    auto* pFile = new wxMenu;
    pFile->Append(wxID_NEW, _("&New\tCtrl+N"), _("Start an untitled document"));
    pFile->Append(wxID_OPEN, _("&Open...\tCtrl+O"), _("Open a document"));
    m_pRecentMenu = new wxMenu;
    pFile->AppendSubMenu(m_pRecentMenu, _("Open &Recent"));
    // UseMenu makes the history keep this menu up to date from now on; the files it knows already
    // must be added by the second call.
    m_Core.GetSettings().GetHistory().UseMenu(m_pRecentMenu);
    m_Core.GetSettings().GetHistory().AddFilesToMenu(m_pRecentMenu);
    pFile->AppendSeparator();
    pFile->Append(wxID_SAVE, _("&Save\tCtrl+S"), _("Save the document"));
    pFile->Append(wxID_SAVEAS, _("Save &As...\tCtrl+Shift+S"),
                  _("Save the document to another file"));
    pFile->Append(kIdRevert, _("Re&vert"), _("Go back to the document as it is on disk"));
    pFile->AppendSeparator();
    pFile->Append(wxID_PREFERENCES, _("Se&ttings..."), _("Base directories of resource names"));
    pFile->AppendSeparator();
    pFile->Append(wxID_EXIT, _("&Quit\tCtrl+Q"), _("Close the editor"));

    auto* pEdit = new wxMenu;
    pEdit->Append(wxID_UNDO, _("&Undo\tCtrl+Z"), _("Take back the last change"));
    pEdit->Append(wxID_REDO, _("&Redo\tCtrl+Y"), _("Make the change taken back again"));
    pEdit->AppendSeparator();
    pEdit->Append(wxID_FIND, _("&Find...\tCtrl+F"), _("Find field names and values"));
    pEdit->Append(kIdFindNext, _("Find &Next\tF3"), _("Go to the next hit"));
    pEdit->Append(kIdFindPrev, _("Find &Previous\tShift+F3"), _("Go to the previous hit"));

    auto* pView = new wxMenu;
    pView->Append(kIdFormPage, _("&Form Page\tCtrl+1"), _("Show the chunk's form"));
    pView->Append(kIdTextPage, _("&Text Page\tCtrl+2"), _("Show the chunk as text"));
    pView->Append(kIdFocusTree, _("Chunk T&ree\tCtrl+3"), _("Move the keyboard to the chunk tree"));
    pView->Append(kIdFocusMessages, _("&Messages\tCtrl+4"), _("Move the keyboard to the messages"));
    pView->AppendSeparator();
    pView->Append(kIdClearMessages, _("&Clear Messages"), _("Empty the message list"));

    auto* pHelp = new wxMenu;
    pHelp->Append(wxID_ABOUT, _("&About"), _("About korvex_edit"));

    auto* pBar = new wxMenuBar;
    pBar->Append(pFile, _("&File"));
    pBar->Append(pEdit, _("&Edit"));
    pBar->Append(CreateChunkMenu(), _("&Chunk"));
    pBar->Append(CreateFieldMenu(), _("F&ield"));
    pBar->Append(pView, _("&View"));
    pBar->Append(pHelp, _("&Help"));
    SetMenuBar(pBar);

    // Redo has a second key, as most editors give it.
    wxAcceleratorEntry Keys[] = {{wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', wxID_REDO}};
    SetAcceleratorTable(wxAcceleratorTable(1, Keys));

    Bind(wxEVT_MENU, &kvx_CEditFrame::OnNew, this, wxID_NEW);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnOpen, this, wxID_OPEN);
    // The recent files take consecutive ids from wxID_FILE1 on; OnOpenRecent subtracts wxID_FILE1
    // to get the index back.
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnOpenRecent, this, wxID_FILE1, wxID_FILE9);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnSave, this, wxID_SAVE);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnRevert, this, kIdRevert);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnSettings, this, wxID_PREFERENCES);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnQuit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnUndo, this, wxID_UNDO);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnRedo, this, wxID_REDO);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnFind, this, wxID_FIND);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnFindNext, this, kIdFindNext);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnFindPrev, this, kIdFindPrev);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnShowPage, this, kIdFormPage, kIdTextPage);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnFocusPane, this, kIdFocusTree, kIdFocusMessages);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnClearMessages, this, kIdClearMessages);
    Bind(wxEVT_MENU, &kvx_CEditFrame::OnAbout, this, wxID_ABOUT);
}

// The outer splitter holds the main one above the notebook, the main one the tree beside the chunk
// view. The parents own their windows, so the pointers kept in members are for access only. Events
// and jumps are connected at the end, when every pane they lead to exists.
void kvx_CEditFrame::CreatePanes() {
    // One panel holds everything, so that Tab goes through all the panes.
    auto* pRoot = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_pOuter = new wxSplitterWindow(pRoot, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_pMain = new wxSplitterWindow(m_pOuter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxSP_LIVE_UPDATE | wxSP_3DSASH);
    m_pTree = new kvx_CEditTree(m_pMain);
    m_pView = new kvx_CEditChunkView(m_pMain, m_Core, m_Doc, *this);
    m_pBottom = new wxNotebook(m_pOuter, wxID_ANY);
    m_pBottom->SetName("bottom");
    // The list sits in a panel: as a notebook page of its own, GTK's notebook reports a negative
    // size on every frame.
    auto* pMsgPage = new wxPanel(m_pBottom);
    m_pMsgList = new kvx_CEditMsgList(pMsgPage, m_Core.GetMsgs());
    pMsgPage->SetSizer(new wxBoxSizer(wxVERTICAL));
    pMsgPage->GetSizer()->Add(m_pMsgList, 1, wxEXPAND);
    // A callback instead of the root itself, because opening or making a document gives m_Doc
    // another root.
    m_pFind = new kvx_CEditFindPanel(m_pBottom, [this] { return m_Doc.GetRoot(); });
    m_pBottom->AddPage(pMsgPage, _("Messages"));
    m_pBottom->AddPage(m_pFind, _("Find"));

    m_pMain->SetMinimumPaneSize(FromDIP(120));
    m_pMain->SplitVertically(m_pTree, m_pView, FromDIP(300));
    m_pOuter->SetMinimumPaneSize(FromDIP(80));
    // Gravity 1.0 gives a change of the window's height to the upper pane, so the messages keep
    // their height.
    m_pOuter->SetSashGravity(1.0);
    // A negative position counts from the bottom: the notebook starts 170 device-independent
    // pixels high.
    m_pOuter->SplitHorizontally(m_pMain, m_pBottom, -FromDIP(170));
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pOuter, 1, wxEXPAND);
    pRoot->SetSizer(pSizer);

    m_pTree->Bind(wxEVT_TREE_SEL_CHANGING, &kvx_CEditFrame::OnTreeSelChanging, this);
    m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &kvx_CEditFrame::OnTreeSelChanged, this);
    BindChunkCommands();
    m_pMsgList->SetOnJump([this](const kvx_CUtilStr& Place) { JumpToPlace(Place); });
    m_pFind->SetOnJump(
        [this](const kvx_SEditFindHit& Hit) { JumpToField(Hit.m_ChunkPath, Hit.m_FieldName); });
}

// A changed document shown as "a.kvx" gives "*a.kvx - korvex_edit". The read-only mark is not part
// of it: the session knows that state, not the document, so UpdateTitle adds it.
wxString kvx_CEditFrame::TitleFor(const kvx_CEditDoc& Doc) {
    return (Doc.IsDirty() ? "*" : "") + kvx_GuiUtilWxOf(Doc.GetDisplayName()) + " - korvex_edit";
}

void kvx_CEditFrame::UpdateTitle() {
    // Every change of the document's state passes here: its recovery copy follows it.
    m_pSession->NoteChanged();
    wxString Title = TitleFor(m_Doc) + (m_pSession->IsReadOnly() ? _(" [read-only]") : wxString());
    // This runs at every change of the document; the window manager is bothered only when the text
    // differs.
    if (GetTitle() != Title)
        SetTitle(Title);
}

void kvx_CEditFrame::UpdateUndoMenu() {
    wxMenuBar* pBar = GetMenuBar();
    const kvx_CEditUndo& Undo = m_Doc.GetUndo();
    pBar->Enable(wxID_UNDO, Undo.CanUndo());
    pBar->Enable(wxID_REDO, Undo.CanRedo());
    // The position lies between two steps: at 2, undo names step 1 and redo names step 2. At
    // either end one of the two asks for a step just outside the history, so GetStep must bear
    // such an index.
    pBar->SetLabel(wxID_UNDO, UndoMenuText(_("&Undo"), Undo.GetStep(Undo.GetPos() - 1), "Ctrl+Z"));
    pBar->SetLabel(wxID_REDO, UndoMenuText(_("&Redo"), Undo.GetStep(Undo.GetPos()), "Ctrl+Y"));
    // An untitled document has no file to go back to.
    pBar->Enable(kIdRevert, !m_Doc.IsUntitled());
}

void kvx_CEditFrame::Status(const wxString& Text) {
    SetStatusText(Text, 0);
}

// View and help -----------------------------------------------------------------------------------

void kvx_CEditFrame::OnShowPage(wxCommandEvent& Event) {
    // Page 0 is the form and page 1 the text, the numbers PlaceRestoredText and GetTypedText rely
    // on too.
    m_pView->SelectPage(Event.GetId() == kIdFormPage ? 0 : 1);
}

void kvx_CEditFrame::OnFocusPane(wxCommandEvent& Event) {
    if (Event.GetId() == kIdFocusTree) {
        m_pTree->SetFocus();
        return;
    }
    // The page must come to the front first: a list on a hidden page cannot take the keyboard.
    m_pBottom->SetSelection(kBottomMessages);
    m_pMsgList->SetFocus();
}

// A check under way is not stopped; it still lists its findings when it is done.
void kvx_CEditFrame::OnClearMessages(wxCommandEvent&) {
    m_Core.GetMsgs().Clear();
}

void kvx_CEditFrame::OnUndo(wxCommandEvent&) {
    DoUndo();
}

void kvx_CEditFrame::OnRedo(wxCommandEvent&) {
    DoRedo();
}

void kvx_CEditFrame::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo Info;
    Info.SetName("korvex_edit");
    Info.SetVersion(kvx_EditVersion());
    Info.SetDescription(
        _("An editor for Korvex documents: chunks of named fields, edited through "
          "forms described in a kinds file."));
    wxAboutBox(Info, this);
}

// Screenshot --------------------------------------------------------------------------------------

// The picture shows the document, not the machine it was made on: the status bar names the file
// without its folder.
void kvx_CEditFrame::HideDocumentFolder() {
    // The folder includes its last separator: for "/docs/a.kvx" it is "/docs/", which turns
    // "Opened /docs/a.kvx" into "Opened a.kvx". A path without a folder leaves the loop at once,
    // as there is nothing to search for.
    wxString Folder = wxFileName(kvx_GuiUtilWxOf(m_Doc.GetPath())).GetPath(wxPATH_GET_SEPARATOR);
    for (int Field = 0; Field < GetStatusBar()->GetFieldsCount() && !Folder.empty(); ++Field) {
        wxString Text = GetStatusBar()->GetStatusText(Field);
        if (Text.Replace(Folder, wxString()) > 0)
            SetStatusText(Text, Field);
    }
}

// Path and Done wait in members for OnShotTimer, so a call made before the time is over replaces
// both.
void kvx_CEditFrame::ScheduleScreenshot(const wxString& Path, std::function<void(bool)> Done) {
    m_ShotPath = Path;
    m_ShotDone = std::move(Done);
    // A moment after start: the window must be mapped, laid out and drawn first.
    m_ShotTimer.Bind(wxEVT_TIMER, &kvx_CEditFrame::OnShotTimer, this);
    m_ShotTimer.StartOnce(600);
}

void kvx_CEditFrame::OnShotTimer(wxTimerEvent&) {
    HideDocumentFolder();
    // Paints now what is still waiting to be painted, such as the status text just shortened; the
    // capture would otherwise show the old one.
    Update();
    wxString Error;
    bool Ok = kvx_EditCaptureWindow(this, m_ShotPath, Error);
    // Done learns only whether it worked, so the reason goes to stderr here.
    if (!Ok)
        std::fprintf(stderr, "korvex_edit: no screenshot written to %s: %s\n",
                     static_cast<const char*>(m_ShotPath.utf8_str()),
                     static_cast<const char*>(Error.utf8_str()));
    if (m_ShotDone)
        m_ShotDone(Ok);
}
