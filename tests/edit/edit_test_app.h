// Fixture of the editor's end-to-end tests: a copy of the bundled example in a temporary
// directory, settings in a file of their own, and the real application window started in-process
// with the built module loaded from disk. Helpers act on it as a person does.
#pragma once

#include <memory>

#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "edit_core.h"
#include "edit_frame.h"
#include "edit_test_util.h"
#include "harness.h"

class wxScrolledWindow;

class kvx_CEditAppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the editor with Options; the module is the built one unless Options names another.
    void Start(kvx_SEditOptions Options);
    // Starts the editor on the copy of the example.
    void StartExample();
    kvx_SEditOptions ExampleOptions() const;
    // Starts the editor on Text, written as Name beside the example, with the kinds file pKinds
    // of the test's folder and the chunk at pSelect shown.
    void StartOn(const std::string& Name, const std::string& Text,
                 const char* pKinds = "catalogue.kinds", const char* pSelect = "");

    kvx_CEditFrame& Frame() { return *m_pFrame; }
    kvx_CEditDoc& Doc() { return m_pFrame->GetDoc(); }
    // The current document as text, and the document file as text (both as the writer puts them).
    std::string DocText() { return kvx_EditTestText(Doc().GetRoot()); }
    std::string FileText(const std::string& Name);
    // The line of the document file that holds Text (1 based; 0 when it holds none).
    int LineOf(const std::string& Text);
    // The chunk at Path of the open document.
    kvx_CUtilSnkChunk* ChunkAt(const char* pPath);

    // The form page of the chunk editor, and the control in the row labelled Label (null when
    // the form has no such row).
    wxScrolledWindow* FormPage();
    wxWindow* RowCtrl(const wxString& Label);
    template <class T>
    T* RowCtrlOf(const wxString& Label) {
        wxWindow* pCtrl = RowCtrl(Label);
        T* pHit = dynamic_cast<T*>(pCtrl);
        return pHit ? pHit : kvx_TestFind<T>(pCtrl);
    }
    // Labels of the rows of the form, in order.
    std::vector<std::string> RowLabels();
    // The note the chunk view shows above its text when it has no chunk editor; "" when none.
    wxString NoteText();

    // As a person does, through the system's input queue: the pointer to the middle of a window
    // (or a point of its client area) and a click there; typed text; a key with modifiers.
    void Click(wxWindow* pWin);
    void ClickAt(wxWindow* pWin, const wxPoint& ClientPoint);
    void Type(const wxString& Text);
    void Key(int KeyCode, int Modifiers = wxMOD_NONE);
    // Once Typist fires (1.5 s on, when the file dialog is up), types Path into the dialog's name
    // field over what it holds and presses Return, as a person does.
    void TypeIntoFileDialog(wxTimer& Typist, const std::string& Path);
    // Clicks the tab of a page of the chunk editor.
    void ClickTab(int Page);
    // Clicks a chunk's node in the tree and waits until its form is shown.
    bool ClickChunk(const char* pPath);
    // The window that has the keyboard focus.
    static wxWindow* Focus() { return wxWindow::FindFocus(); }
    // True when pWin is or lies inside pOuter.
    static bool IsWithin(wxWindow* pWin, wxWindow* pOuter);

    // The number of messages with this id, and whether one names a place containing Place.
    int MsgCnt(const char* pId);
    bool HasMsgAt(const char* pId, const std::string& Place);

    kvx_CEditTestDir m_Dir;
    // $XDG_STATE_HOME of the editor under test: where its recovery copies go.
    kvx_CEditTestDir m_StateHome;
    std::unique_ptr<wxFileConfig> m_pConfig;
    std::unique_ptr<kvx_CEditCore> m_pCore;
    wxWeakRef<kvx_CEditFrame> m_pFrame;
    wxUIActionSimulator m_Sim;
    // Every test: a dialog nobody answers ends the test's wait instead of hanging it.
    std::unique_ptr<kvx_CTestModalWatchdog> m_pWatchdog;
};

// Answers a message box with Answer and keeps its text (message, a line break, the extended
// message), so the test can check what it said.
class kvx_CEditTestAnswer : public wxExpectModalBase<wxMessageDialog, kvx_CEditTestAnswer> {
public:
    kvx_CEditTestAnswer(int Answer, wxString* pSeen) : m_Answer(Answer), m_pSeen(pSeen) {}

protected:
    int OnInvoked(wxMessageDialog* pDlg) const override {
        *m_pSeen = pDlg->GetMessage() + "\n" + pDlg->GetExtendedMessage();
        return m_Answer;
    }

private:
    int m_Answer;
    wxString* m_pSeen;
};

// The built module, as the test harness loads it.
const char* kvx_EditTestModulePath();
