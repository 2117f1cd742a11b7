/*
 * Runs the real editor window inside the test process and works it through simulated input. SetUp
 * prepares private directories and settings, Start builds the core and then the window on top of
 * it, and TearDown takes them down in the opposite order. The lookup helpers walk the live windows
 * to find a page, a row or a tree node, and the click helpers turn such a window into screen
 * coordinates for the simulator. Simulated input arrives as queued events, so the click and key
 * helpers yield before the test looks at the outcome.
 */
#include "edit_test_app.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "edit_chunkpath.h"
#include "edit_module.h"
#include "edit_tree.h"

const char* kvx_EditTestModulePath() {
    return KVX_EDIT_TEST_MODULE_PATH;
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's default suppressions (as lsan_toolkit.supp): the toolkit's font cache.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

// The last argument of setenv decides who wins: 0 keeps a GSETTINGS_BACKEND that is already set, 1
// replaces XDG_STATE_HOME whatever it was.
void kvx_CEditAppFixture::SetUp() {
    // The file dialog stores its own settings; with no session bus here they stay in memory.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    // Recovery copies go to the test's own directory, never to the state of whoever runs it.
    ::setenv("XDG_STATE_HOME", m_StateHome.Path().c_str(), 1);
    m_pWatchdog = std::make_unique<kvx_CTestModalWatchdog>(40000);
    std::filesystem::copy(KVX_EDIT_TEST_EXAMPLE_DIR, m_Dir.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    m_pConfig =
        std::make_unique<wxFileConfig>("korvex_edit_test", wxString(), m_Dir.File("settings.ini"),
                                       wxString(), wxCONFIG_USE_LOCAL_FILE);
}

// Some tests call this themselves, to start again on the same m_Dir. When it then runs once more
// with no window open, m_pFrame is null, the wait ends at once and the resets do nothing.
void kvx_CEditAppFixture::TearDown() {
    if (m_pFrame) {
        m_pFrame->ReleaseModuleObjects();
        m_pFrame->Destroy();
    }
    // The window goes on the next idle round; the core it shows must outlive it.
    EXPECT_TRUE(kvx_TestWaitFor([this] {
        wxTheApp->ProcessIdle();
        // Destroy only schedules the deletion; the weak reference turns null once the window is
        // really gone.
        return !m_pFrame;
    }));
    kvx_TestYield();
    // The core was given a raw pointer to the config, so it has to go first.
    m_pCore.reset();
    m_pConfig.reset();
    m_pWatchdog.reset();
}

kvx_SEditOptions kvx_CEditAppFixture::ExampleOptions() const {
    kvx_SEditOptions Options;
    Options.m_DocPath = m_Dir.File("catalogue.kvx");
    // The built module alone: what else lies in the modules directories is not the test's.
    Options.m_ModulePaths.Add(kvx_EditTestModulePath());
    Options.m_SearchModuleDirs = false;
    return Options;
}

// A file of the same Name in the test's directory is overwritten, and pKinds is looked up in that
// directory too.
void kvx_CEditAppFixture::StartOn(const std::string& Name, const std::string& Text,
                                  const char* pKinds, const char* pSelect) {
    m_Dir.Write(Name, Text);
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_DocPath = m_Dir.File(Name);
    Options.m_KindsPath = m_Dir.File(pKinds);
    Options.m_SelectPath = pSelect;
    Start(Options);
}

// Needs the config made by SetUp. Run TearDown before starting a second time: assigning m_pCore
// destroys the previous core, which an open window would still be showing.
void kvx_CEditAppFixture::Start(kvx_SEditOptions Options) {
    m_pCore = std::make_unique<kvx_CEditCore>(m_pConfig.get());
    // The tests neither read nor overwrite the clipboard of whoever runs them.
    m_pCore->GetEnv().SetShareSystemClip(false);
    m_pFrame = kvx_EditStart(*m_pCore, Options);
    m_pFrame->SetPosition(wxPoint(0, 0));
    m_pFrame->Raise();
    kvx_TestWaitFor([this] { return m_pFrame->IsShownOnScreen(); });
    kvx_TestYield();
    // Without a window manager the keyboard goes where the pointer is.
    m_Sim.MouseMove(m_pFrame->GetScreenPosition() + wxPoint(600, 10));
    kvx_TestYield();
}

void kvx_CEditAppFixture::StartExample() {
    Start(ExampleOptions());
}

wxString kvx_CEditAppFixture::NoteText() {
    wxWindow* pNote = Frame().GetChunkView()->FindWindow("no_forms_note");
    return pNote ? pNote->GetLabel() : wxString();
}

std::string kvx_CEditAppFixture::FileText(const std::string& Name) {
    return kvx_EditTestNorm(m_Dir.Read(Name));
}

int kvx_CEditAppFixture::LineOf(const std::string& Text) {
    std::string File = m_Dir.Read("catalogue.kvx");
    std::size_t Pos = File.find(Text);
    return Pos == std::string::npos
               ? 0
               : 1 + int(std::count(File.begin(), File.begin() + long(Pos), '\n'));
}

kvx_CUtilSnkChunk* kvx_CEditAppFixture::ChunkAt(const char* pPath) {
    return kvx_EditChunkAt(Doc().GetRoot(), pPath);
}

wxScrolledWindow* kvx_CEditAppFixture::FormPage() {
    wxNotebook* pNotebook = m_pFrame->GetChunkView()->GetNotebook();
    return pNotebook ? dynamic_cast<wxScrolledWindow*>(pNotebook->GetPage(0)) : nullptr;
}

// Tries every sizer item rather than every third one, and returns the item after the first static
// text that equals Label. The loop stops one short of the end so that this next item exists.
wxWindow* kvx_CEditAppFixture::RowCtrl(const wxString& Label) {
    wxScrolledWindow* pForm = FormPage();
    wxSizer* pSizer = pForm ? pForm->GetSizer() : nullptr;
    if (!pSizer)
        return nullptr;
    // Rows are three windows: help button, label, control.
    for (size_t Idx = 0; Idx + 1 < pSizer->GetItemCount(); ++Idx) {
        auto* pText = dynamic_cast<wxStaticText*>(pSizer->GetItem(Idx)->GetWindow());
        if (pText && pText->GetLabel() == Label)
            return pSizer->GetItem(Idx + 1)->GetWindow();
    }
    return nullptr;
}

// Labels are the middle window of each row of three, so the indexes read are 1, 4, 7 and so on. A
// form of six items yields those at 1 and 4.
std::vector<std::string> kvx_CEditAppFixture::RowLabels() {
    std::vector<std::string> Labels;
    wxScrolledWindow* pForm = FormPage();
    wxSizer* pSizer = pForm ? pForm->GetSizer() : nullptr;
    for (size_t Idx = 1; pSizer && Idx < pSizer->GetItemCount(); Idx += 3)
        if (auto* pText = dynamic_cast<wxStaticText*>(pSizer->GetItem(Idx)->GetWindow()))
            Labels.push_back(pText->GetLabel().utf8_string());
    return Labels;
}

void kvx_CEditAppFixture::Click(wxWindow* pWin) {
    ClickAt(pWin, wxPoint(pWin->GetClientSize().x / 2, pWin->GetClientSize().y / 2));
}

// The yield between move and click lets the window handle the pointer's arrival before the button
// goes down.
void kvx_CEditAppFixture::ClickAt(wxWindow* pWin, const wxPoint& ClientPoint) {
    m_Sim.MouseMove(pWin->ClientToScreen(ClientPoint));
    kvx_TestYield();
    m_Sim.MouseClick();
    kvx_TestYield();
}

void kvx_CEditAppFixture::Type(const wxString& Text) {
    m_Sim.Text(Text.utf8_str());
    kvx_TestYield();
}

void kvx_CEditAppFixture::Key(int KeyCode, int Modifiers) {
    m_Sim.Char(KeyCode, Modifiers);
    kvx_TestYield();
}

// Call this before opening the modal dialog, whose own event loop then delivers the timer event.
// Path is captured by value because the handler runs after this call has returned; Typist must
// stay alive until then.
void kvx_CEditAppFixture::TypeIntoFileDialog(wxTimer& Typist, const std::string& Path) {
    Typist.Bind(wxEVT_TIMER, [this, Path](wxTimerEvent&) {
        // The dialog has the keyboard in its name field, which holds the old name.
        m_Sim.Char('A', wxMOD_CONTROL);
        kvx_TestYield();
        m_Sim.Text(Path.c_str());
        kvx_TestYield();
        m_Sim.Char(WXK_RETURN);
    });
    Typist.StartOnce(1500);
}

// Probes every 4 pixels at height 10 and clicks the first point that hits the wanted page. The
// assertion leaves only this helper, so the calling test goes on after a failure.
void kvx_CEditAppFixture::ClickTab(int Page) {
    wxNotebook* pNotebook = m_pFrame->GetChunkView()->GetNotebook();
    ASSERT_NE(pNotebook, nullptr);
    // The tabs stand in a row along the top; the toolkit tells which one is at a point.
    for (int X = 2; X < pNotebook->GetClientSize().x; X += 4) {
        long Flags = 0;
        if (pNotebook->HitTest(wxPoint(X, 10), &Flags) == Page) {
            ClickAt(pNotebook, wxPoint(X, 10));
            return;
        }
    }
    ADD_FAILURE() << "no tab of page " << Page;
}

// Gives false without clicking when the path has no node or the node is not visible in the tree.
// Otherwise the result tells whether the chunk view reached pPath before the wait ran out.
bool kvx_CEditAppFixture::ClickChunk(const char* pPath) {
    kvx_CEditTree* pTree = m_pFrame->GetTree();
    wxTreeItemId Item = pTree->FindPath(pPath);
    wxRect Rect;
    if (!Item.IsOk() || !pTree->GetBoundingRect(Item, Rect, true))
        return false;
    ClickAt(pTree, Rect.GetPosition() + wxPoint(Rect.width / 2, Rect.height / 2));
    return kvx_TestWaitFor([&] { return m_pFrame->GetChunkView()->GetPath() == pPath; });
}

// Climbs the parent chain starting with pWin itself; a null pWin gives false. A dialog counts as
// inside the window that is its parent.
bool kvx_CEditAppFixture::IsWithin(wxWindow* pWin, wxWindow* pOuter) {
    for (; pWin; pWin = pWin->GetParent())
        if (pWin == pOuter)
            return true;
    return false;
}

int kvx_CEditAppFixture::MsgCnt(const char* pId) {
    return m_pCore->GetMsgs().CountId(pId);
}

// Id and place must match in the same message. An empty Place matches any message with the id.
bool kvx_CEditAppFixture::HasMsgAt(const char* pId, const std::string& Place) {
    for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs())
        if (Msg.m_Id == pId && Msg.m_Place.GetView().find(Place) != std::string_view::npos)
            return true;
    return false;
}
