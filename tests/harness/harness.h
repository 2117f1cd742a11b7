// Shared harness of the GUI test programs: one toolkit application per program under the virtual
// display, a shown frame, recording owner and environment, documents from the text notation, the
// module loaded through the dynamic loader, and helpers that drive controls as a user does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "comp/comp_module_load.h"
#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/util/gui_util_env.h"
#include "util/snk/util_snk.h"

class wxCheckBox;

// The one shown top-level frame of the program.
wxFrame* kvx_TestFrame();
// Handles pending events.
void kvx_TestYield();
// Yields until Cond holds or TimeoutMs passed; returns whether it held.
// What the test program does with an exception that left an event handler: pHandler (called inside
// the catch) decides as an application would; null: the toolkit's default.
void kvx_TestSetMainLoopExceptionHandler(bool (*pHandler)());
bool kvx_TestWaitFor(const std::function<bool()>& Cond, int TimeoutMs = 5000);

// A chunk read from the text notation; a text that does not read fails the test and gives null.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_TestChunk(const std::string& Text);
// The chunk in the fresh text form ("<null>" for null), for comparisons of contents that print
// what differed.
std::string kvx_TestText(const kvx_CUtilSnkChunk* pChunk);

// DocText as the writer writes it, to compare documents whatever their layout in a test.
std::string kvx_TestNorm(const std::string& DocText);

// The Nth window of class T at or below pRoot, depth first (null when there is none).
template <class T>
T* kvx_TestFind(wxWindow* pRoot, int Nth = 0) {
    std::function<T*(wxWindow*)> Walk = [&](wxWindow* pWin) -> T* {
        if (T* pHit = dynamic_cast<T*>(pWin)) {
            if (Nth-- == 0)
                return pHit;
        }
        for (wxWindow* pChild : pWin->GetChildren())
            if (T* pHit = Walk(pChild))
                return pHit;
        return nullptr;
    };
    return pRoot ? Walk(pRoot) : nullptr;
}
// Number of windows of class T at or below pRoot.
template <class T>
int kvx_TestCount(wxWindow* pRoot) {
    int Cnt = 0;
    while (kvx_TestFind<T>(pRoot, Cnt))
        ++Cnt;
    return Cnt;
}

// One call an owner received.
struct kvx_STestOwnCall {
    std::string m_Op;             // "Modif", "ModifDone", "GetRefList", "GetDepIlk"
    kvx_CGuiInterfDep* m_pDep;    // the dependant it named
    bool m_Flag;                  // "only before" of GetRefList
    std::string m_Doc;            // the watched document as text when the call came
};

// An owner that records every call with its arguments.
class kvx_CTestOwner : public kvx_CGuiInterfOwn {
public:
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;
    void OwnNotifModifDone(kvx_CGuiInterfDep* pDep) override;
    void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep* pDep,
                       bool OnlyBefore) override;
    kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep* pDep) override;

    // The operations received, in order ("Modif", "ModifDone", ...).
    std::vector<std::string> Ops() const;
    int Count(const std::string& Op) const;
    void Clear() { m_Calls.clear(); }

    std::vector<kvx_STestOwnCall> m_Calls;
    // What OwnGetRefList appends and OwnGetDepIlk returns.
    std::vector<std::string> m_RefList;
    kvx_CGuiInterfIlk* m_pIlk = nullptr;
    // The document recorded with each call (may be null).
    const kvx_CUtilSnkChunk* m_pWatchedDoc = nullptr;
};

// The host's default environment with a recording message handler and a record of the calls.
class kvx_CTestEnv : public kvx_CGuiUtilEnv {
public:
    kvx_CTestEnv();

    kvx_CUtilStr EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) override;
    void EnvNoteHelp(kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) override;
    void EnvClipClear() override;
    void EnvClipAdd(kvx_CGuiInterfDataStr* pData) override;
    void EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) override;
    kvx_CUtilStr EnvBinPathOfName(const kvx_CUtilStr& Name) override;
    kvx_CUtilStr EnvResPathOfName(const kvx_CUtilStr& Name) override;
    kvx_CUtilStr EnvBinNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                  const kvx_CUtilStr& Path) override;
    kvx_CUtilStr EnvResNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                  const kvx_CUtilStr& Path) override;

    // The message ids reported so far, in order.
    std::vector<std::string> MsgIds() const;
    // Every call as "<Operation>" or "<Operation>:<argument>", in order.
    std::vector<std::string> m_Calls;
    std::vector<std::pair<std::string, std::string>> m_NotedHelp;  // (info, text)
    kvx_CUtilMsgHandlerRecord m_Msgs;
};

// The module of the build tree, loaded once per program through the dynamic loader, and one of its
// suppliers. Both stay until the program ends.
kvx_CCompModuleLib& kvx_TestModule();
kvx_CCompSuppl* kvx_TestSuppl();

// Fixture of the property tests: a panel with a three-column form sizer inside the frame, a test
// environment whose supplier is the module's, and a recording owner.
class kvx_CTestPropFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A property of kind Ident made by the module's supplier, initialised with the description
    // DescText, laid out in the panel and attached to the recording owner (unless AttachOwner is
    // false). Fails the test and gives null when the supplier makes none.
    kvx_CUtilPtr<kvx_CGuiInterfProp> MakeProp(const char* pIdent, const std::string& DescText,
                                              bool AttachOwner = true);
    // Reads DocText into the document and binds pProp to it; the owner records the document with
    // each call.
    void Bind(kvx_CGuiInterfProp* pProp, const std::string& DocText);
    // The document as text.
    std::string Doc() const { return kvx_TestText(m_pDoc.Get()); }
    // Lays out the panel (after PropCreate) so that windows have their sizes.
    void Layout();
    // Destroys the panel's windows, as the window hierarchy does when a form goes, then checks
    // that pProp, which outlives its control, neither touches it nor writes: binding DocText,
    // jumping to the info "test:2" (DocText holds the edited field on its second line) and a late
    // notice change nothing and reach nobody. A kind whose owner side hears a child rather than
    // a control of its own ("prop_copy") takes no late notice (LateNotice false): the child, whose
    // control is gone, sends none.
    void ExpectOutlivesControl(kvx_CGuiInterfProp* pProp, const std::string& DocText,
                               bool LateNotice = true);
    // Checks that the owner heard of one edit: OwnNotifModif then OwnNotifModifDone, both naming
    // pProp, with the document already at AfterText when the first came.
    void ExpectOneNotice(kvx_CGuiInterfProp* pProp, const std::string& AfterText) const;

    kvx_CTestEnv m_Env;
    kvx_CTestOwner m_Owner;
    wxPanel* m_pPanel = nullptr;
    wxFlexGridSizer* m_pSizer = nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDoc;
    std::vector<kvx_CUtilPtr<kvx_CGuiInterfProp>> m_Props;
};

// Sends the command event the toolkit sends for a user action on pCtrl (e.g. wxEVT_CHECKBOX),
// with the control's id and event object, through the control's handlers.
void kvx_TestSendCommand(wxWindow* pCtrl, wxEventType Type, int Int = 0,
                         const wxString& Str = wxString());
// Gives pWin the keyboard focus as a user's click or Tab does, with the real pointer over the frame
// (without a window manager the frame takes no focus otherwise); true once the toolkit reports it.
bool kvx_TestFocus(wxWindow* pWin);
// Ticks or clears a check box as a click does: the native state first, then the event.
void kvx_TestClickCheckBox(wxCheckBox* pBox, bool Checked);

// While it lives, a modal dialog still open after TimeoutMs is ended with wxID_CANCEL and the test
// fails, so a dialog nobody answers cannot hang the program. Dialogs are seen through the toolkit's
// modal hook, so native ones that are no top-level window of ours (the file chooser) count too.
class kvx_CTestModalWatchdog : public wxTimer {
public:
    explicit kvx_CTestModalWatchdog(int TimeoutMs = 10000);
    ~kvx_CTestModalWatchdog() override;
    void Notify() override;
    bool Fired() const noexcept { return m_Fired; }

private:
    class CHook;
    std::unique_ptr<CHook> m_pHook;
    bool m_Fired = false;
};
