/*
 * Holds what the GUI tests share: a frame for their panels, bounded event processing, documents
 * parsed from text, and owners and environments that record the calls made to them. The frame must
 * be created before a fixture puts a panel on it. The module with the property classes is loaded
 * on first demand and kept until kvx_TestModuleShutdown. The property fixture takes its supplier
 * from there, builds properties on a panel, binds them to a document and compares what the owner
 * recorded. A watchdog closes modal dialogs that would otherwise block a test.
 */
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_datastr.h"
#include "sys/sys_version.h"
#include "util/snk/util_snk_text.h"

namespace {

// Null before kvx_TestFrameCreate and after kvx_TestFrameDestroy; kvx_TestFrame returns it
// unchecked.
wxFrame* g_pFrame = nullptr;

std::string StdOf(const kvx_CUtilStr& Str) { return std::string(Str.GetView()); }

}  // namespace

wxFrame* kvx_TestFrameCreate() {
    g_pFrame = new wxFrame(nullptr, wxID_ANY, "korvex tests", wxPoint(0, 0), wxSize(1000, 800));
    // A sizer, so that the test panels do not simply fill the frame.
    g_pFrame->SetSizer(new wxBoxSizer(wxVERTICAL));
    g_pFrame->Show();
    kvx_TestYield();
    return g_pFrame;
}

void kvx_TestFrameDestroy() {
    if (g_pFrame)
        g_pFrame->Destroy();
    g_pFrame = nullptr;
    kvx_TestYield();
}

wxFrame* kvx_TestFrame() { return g_pFrame; }

void kvx_TestYield() {
    // A bounded number of rounds: enough for pending events and idle handlers, never forever.
    for (int Round = 0; Round < 3; ++Round) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. It runs on this thread between event rounds and may read windows. A condition that is
// never true turns the call into event processing for a fixed time.
bool kvx_TestWaitFor(const std::function<bool()>& Cond, int TimeoutMs) {
    auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Cond()) {
        if (std::chrono::steady_clock::now() > Until)
            return false;
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The name "test" ends up in the infos of the fields, so the second line of Text is "test:2". Each
// message from the reader fails the current test, but the function still returns what was read.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_TestChunk(const std::string& Text) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = kvx_CUtilSnkText::Read(&Msgs, "test", Text);
    for (const kvx_SUtilMsgEntry& Entry : Msgs.GetEntries())
        ADD_FAILURE() << "test document does not read: "
                      << StdOf(Entry.m_Msg.GetFormattedWithLocation()) << "\n" << Text;
    return pChunk;
}

// A null chunk gives "<null>", so it cannot be mistaken for a chunk without fields.
std::string kvx_TestText(const kvx_CUtilSnkChunk* pChunk) {
    return pChunk ? StdOf(kvx_CUtilSnkText::WriteFresh(pChunk)) : std::string("<null>");
}

// Reads and writes the text again, so an expected text has the same form as the output of
// kvx_TestText it is compared with.
std::string kvx_TestNorm(const std::string& DocText) {
    return kvx_TestText(kvx_TestChunk(DocText).Get());
}

// Owner ------------------------------------------------------------------------------------------

namespace {

kvx_STestOwnCall MakeCall(const char* pOp, kvx_CGuiInterfDep* pDep, bool Flag,
                          const kvx_CUtilSnkChunk* pDoc) {
    // The document is stored as text, not as a pointer, so the record shows its state at the time
    // of the call whatever is edited later. Without a watched document the text is empty.
    return {pOp, pDep, Flag, pDoc ? kvx_TestText(pDoc) : std::string()};
}

}  // namespace

void kvx_CTestOwner::OwnNotifModif(kvx_CGuiInterfDep* pDep) {
    m_Calls.push_back(MakeCall("Modif", pDep, false, m_pWatchedDoc));
}

void kvx_CTestOwner::OwnNotifModifDone(kvx_CGuiInterfDep* pDep) {
    m_Calls.push_back(MakeCall("ModifDone", pDep, false, m_pWatchedDoc));
}

void kvx_CTestOwner::OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                                   bool OnlyBefore) {
    m_Calls.push_back(MakeCall("GetRefList", pDep, OnlyBefore, m_pWatchedDoc));
    // The references the test has set are appended to the caller's list. OnlyBefore is recorded
    // but does not filter them.
    for (const std::string& Ref : m_RefList)
        List.InsertBack(kvx_CUtilStr(Ref));
}

kvx_CGuiInterfIlk* kvx_CTestOwner::OwnGetDepIlk(kvx_CGuiInterfDep* pDep) {
    m_Calls.push_back(MakeCall("GetDepIlk", pDep, false, m_pWatchedDoc));
    return m_pIlk;
}

std::vector<std::string> kvx_CTestOwner::Ops() const {
    std::vector<std::string> Result;
    for (const kvx_STestOwnCall& Call : m_Calls)
        Result.push_back(Call.m_Op);
    return Result;
}

int kvx_CTestOwner::Count(const std::string& Op) const {
    int Cnt = 0;
    // The comparison adds 1 or 0.
    for (const kvx_STestOwnCall& Call : m_Calls)
        Cnt += Call.m_Op == Op;
    return Cnt;
}

// Environment ------------------------------------------------------------------------------------

kvx_CTestEnv::kvx_CTestEnv() { SetMsgHandler(&m_Msgs); }

kvx_CUtilStr kvx_CTestEnv::EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) {
    // The environment's overrides note the call first and then let the base class do the work, so
    // tests see real results along with the record.
    m_Calls.push_back("EnvGetText:" + StdOf(Key));
    return kvx_CGuiUtilEnv::EnvGetText(First, Key);
}

void kvx_CTestEnv::EnvNoteHelp(kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) {
    // Noted before the base call, because both strings are passed by non-const reference and could
    // be changed there.
    m_NotedHelp.emplace_back(StdOf(HelpInfo), StdOf(HelpText));
    kvx_CGuiUtilEnv::EnvNoteHelp(HelpInfo, HelpText);
}

void kvx_CTestEnv::EnvClipClear() {
    m_Calls.push_back("EnvClipClear");
    kvx_CGuiUtilEnv::EnvClipClear();
}

void kvx_CTestEnv::EnvClipAdd(kvx_CGuiInterfDataStr* pData) {
    // Null is recorded as "<null>" and passed on to the base class as it is.
    m_Calls.push_back("EnvClipAdd:" + (pData ? StdOf(pData->GetStr()) : std::string("<null>")));
    kvx_CGuiUtilEnv::EnvClipAdd(pData);
}

void kvx_CTestEnv::EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) {
    m_Calls.push_back("EnvClipGetStrArray");
    kvx_CGuiUtilEnv::EnvClipGetStrArray(Array);
}

kvx_CUtilStr kvx_CTestEnv::EnvBinPathOfName(const kvx_CUtilStr& Name) {
    m_Calls.push_back("EnvBinPathOfName:" + StdOf(Name));
    return kvx_CGuiUtilEnv::EnvBinPathOfName(Name);
}

kvx_CUtilStr kvx_CTestEnv::EnvResPathOfName(const kvx_CUtilStr& Name) {
    m_Calls.push_back("EnvResPathOfName:" + StdOf(Name));
    return kvx_CGuiUtilEnv::EnvResPathOfName(Name);
}

kvx_CUtilStr kvx_CTestEnv::EnvBinNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                            const kvx_CUtilStr& Path) {
    m_Calls.push_back("EnvBinNameOfPath:" + StdOf(Path));
    return kvx_CGuiUtilEnv::EnvBinNameOfPath(pMsgHandler, Info, Path);
}

kvx_CUtilStr kvx_CTestEnv::EnvResNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                            const kvx_CUtilStr& Path) {
    m_Calls.push_back("EnvResNameOfPath:" + StdOf(Path));
    return kvx_CGuiUtilEnv::EnvResNameOfPath(pMsgHandler, Info, Path);
}

std::vector<std::string> kvx_CTestEnv::MsgIds() const {
    std::vector<std::string> Ids;
    for (const kvx_SUtilMsgEntry& Entry : m_Msgs.GetEntries())
        Ids.push_back(StdOf(Entry.m_Msg.GetId()));
    return Ids;
}

// Module -----------------------------------------------------------------------------------------

namespace {

struct SModule {
    kvx_CCompModuleLib m_Lib;
    // Declared after the library, so it is destroyed before it: the supplier's code lives in the
    // module and must still be loaded when the supplier is released.
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
    bool m_Tried = false;
};

SModule& Module() {
    static SModule TheModule;
    return TheModule;
}

void LoadModuleOnce() {
    SModule& Mod = Module();
    if (Mod.m_Tried)
        return;
    // Set before the attempt, so a failed load is not tried and reported again for each test. The
    // supplier then stays null.
    Mod.m_Tried = true;
    kvx_CUtilMsgHandlerPrint Print;
    if (!Mod.m_Lib.Load(&Print, KVX_TEST_MODULE_PATH, kvx_SysCompileTag()))
        return;
    Mod.m_pSuppl = Mod.m_Lib.GetCover()->ModuleSuppl(&Print, "", "");
}

}  // namespace

void kvx_TestModuleShutdown() {
    SModule& Mod = Module();
    // The supplier goes before its library for the same reason as in SModule. m_Tried stays set,
    // so a later kvx_TestSuppl gives null and does not load the module again.
    Mod.m_pSuppl = nullptr;
    Mod.m_Lib.Unload();
}

kvx_CCompModuleLib& kvx_TestModule() {
    LoadModuleOnce();
    return Module().m_Lib;
}

// Null if the module did not load. The pointer is borrowed from the module's state and ends with
// kvx_TestModuleShutdown.
kvx_CCompSuppl* kvx_TestSuppl() {
    LoadModuleOnce();
    return Module().m_pSuppl.Get();
}

// Property fixture -------------------------------------------------------------------------------

void kvx_CTestPropFixture::SetUp() {
    m_pPanel = new wxPanel(kvx_TestFrame(), wxID_ANY);
    // Three columns, with as many rows as the properties need.
    m_pSizer = new wxFlexGridSizer(0, 3, 0, 0);
    m_pPanel->SetSizer(m_pSizer);
    kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
    m_Env.SetSuppl(kvx_TestSuppl());
}

void kvx_CTestPropFixture::TearDown() {
    // The fixture lets go of its properties while their windows still exist, and only then
    // destroys the panel.
    m_Props.clear();
    if (m_pPanel)
        m_pPanel->Destroy();
    m_pPanel = nullptr;
    kvx_TestYield();
}

// Returns null after recording a failure when the module or the property is missing, so callers
// must check the result before using it.
kvx_CUtilPtr<kvx_CGuiInterfProp> kvx_CTestPropFixture::MakeProp(const char* pIdent,
                                                                 const std::string& DescText,
                                                                 bool AttachOwner) {
    kvx_CCompSuppl* pSuppl = kvx_TestSuppl();
    if (!pSuppl) {
        ADD_FAILURE() << "the module did not load from " << KVX_TEST_MODULE_PATH;
        return nullptr;
    }
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        pSuppl->SupplObj(&m_Env.m_Msgs, "test", pIdent, "korvex_c164x12u");
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
    if (!pProp) {
        ADD_FAILURE() << "the supplier made no property for " << pIdent;
        return nullptr;
    }
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDesc = kvx_TestChunk(DescText);
    pProp->PropInit(&m_Env, pDesc.Get());
    pProp->PropCreate(m_pPanel, m_pSizer);
    // Attached after PropCreate, so the calls recorded by m_Owner do not include any from the
    // creation of the controls.
    if (AttachOwner)
        pProp->DepSetOwn(&m_Owner);
    // Keeps the property alive until TearDown, even if the test drops the returned pointer.
    m_Props.push_back(pProp);
    Layout();
    return pProp;
}

void kvx_CTestPropFixture::Bind(kvx_CGuiInterfProp* pProp, const std::string& DocText) {
    m_pDoc = kvx_TestChunk(DocText);
    // Set before the document is bound, so calls made during the binding already record its text.
    m_Owner.m_pWatchedDoc = m_pDoc.Get();
    pProp->DepSetChunk(m_pDoc.Get());
}

void kvx_CTestPropFixture::Layout() {
    // The frame comes first, since it gives the panel the size that the panel then divides among
    // its controls.
    kvx_TestFrame()->Layout();
    m_pPanel->Layout();
}

// Destroys the controls under a living property, then checks that binding, jumping and a late
// notice neither change the document nor reach the owner.
void kvx_CTestPropFixture::ExpectOutlivesControl(kvx_CGuiInterfProp* pProp,
                                                 const std::string& DocText,
                                                 bool LateNotice) {
    m_pPanel->DestroyChildren();
    // False, because the windows were destroyed on the line before and only the sizer's own items
    // are left to drop.
    m_pSizer->Clear(false);
    kvx_TestYield();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_TestChunk(DocText);
    const std::string Before = kvx_TestText(pDoc.Get());
    // Calls made earlier in the test are allowed; only new ones count as a failure.
    const std::size_t CallsBefore = m_Owner.m_Calls.size();
    pProp->DepSetChunk(pDoc.Get());
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2"));
    // Applies only to a property that is itself an owner of other parts, and only if the test asks
    // for the late notice.
    if (auto* pOwn = dynamic_cast<kvx_CGuiInterfOwn*>(pProp); pOwn && LateNotice)
        pOwn->OwnNotifModif(nullptr);
    EXPECT_EQ(kvx_TestText(pDoc.Get()), Before);
    EXPECT_EQ(m_Owner.m_Calls.size(), CallsBefore) << "nobody hears of a control that is gone";
}

void kvx_CTestPropFixture::ExpectOneNotice(kvx_CGuiInterfProp* pProp,
                                           const std::string& AfterText) const {
    // Must be an ASSERT: the lines below index the first two calls. A call of another kind in
    // between, such as GetRefList, fails it as well.
    ASSERT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
    kvx_CGuiInterfDep* pDep = pProp;
    EXPECT_EQ(m_Owner.m_Calls[0].m_pDep, pDep);
    EXPECT_EQ(m_Owner.m_Calls[1].m_pDep, pDep);
    // Compares the text recorded at the first notice, so the value must be in the document by then
    // and not just at the end. Bind has to come first, or the recorded text is empty.
    EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(AfterText))
        << "the document holds the value when the owner hears of it";
}

// Input ------------------------------------------------------------------------------------------

void kvx_TestSendCommand(wxWindow* pCtrl, wxEventType Type, int Int, const wxString& Str) {
    // Carries the id and object of the control, so handlers take it as the control's own event.
    // They have run when the function returns, but the control's state is not changed by it.
    wxCommandEvent Event(Type, pCtrl->GetId());
    Event.SetEventObject(pCtrl);
    Event.SetInt(Int);
    Event.SetString(Str);
    pCtrl->HandleWindowEvent(Event);
}

bool kvx_TestFocus(wxWindow* pWin) {
    wxUIActionSimulator Sim;
    Sim.MouseMove(pWin->GetScreenRect().GetPosition() + wxPoint(2, 2));
    kvx_TestYield();
    pWin->SetFocus();
    return kvx_TestWaitFor([&] { return wxWindow::FindFocus() == pWin; });
}

void kvx_TestClickCheckBox(wxCheckBox* pBox, bool Checked) {
    // Needed because the event alone does not tick the box, and SetValue alone sends no event.
    pBox->SetValue(Checked);
    kvx_TestSendCommand(pBox, wxEVT_CHECKBOX, Checked ? 1 : 0);
}

// Watchdog ---------------------------------------------------------------------------------------

// Keeps the modal dialogs that are open, innermost last.
class kvx_CTestModalWatchdog::CHook : public wxModalDialogHook {
public:
    CHook() { Register(); }
    ~CHook() override { Unregister(); }
    std::vector<wxDialog*> m_Open;

protected:
    int Enter(wxDialog* pDlg) override {
        m_Open.push_back(pDlg);
        // wxID_NONE lets the dialog open as usual; another value would become the result of
        // ShowModal without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog* pDlg) override {
        // Searches by value, so a dialog that Notify has already taken off the list is simply not
        // found.
        m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), pDlg), m_Open.end());
    }
};

kvx_CTestModalWatchdog::kvx_CTestModalWatchdog(int TimeoutMs) : m_pHook(new CHook) {
    // The timer fires once, and the hook exists before it starts. The destructor stops it, so a
    // test that ends in time is not disturbed.
    StartOnce(TimeoutMs);
}

kvx_CTestModalWatchdog::~kvx_CTestModalWatchdog() { Stop(); }

void kvx_CTestModalWatchdog::Notify() {
    // Innermost first: an outer dialog's loop cannot end while an inner one runs.
    while (!m_pHook->m_Open.empty()) {
        wxDialog* pDlg = m_pHook->m_Open.back();
        // Taken off here because EndModal only asks the dialog's loop to stop, and Exit comes
        // later. Without this the while loop would meet the same dialog again.
        m_pHook->m_Open.pop_back();
        m_Fired = true;
        ADD_FAILURE() << "a modal dialog was left open; the watchdog closed it";
        pDlg->EndModal(wxID_CANCEL);
    }
}
