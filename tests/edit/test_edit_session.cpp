// The editor's session without its window: the questions it asks go to a scripted answerer, so the
// rules of files can be seen apart from the dialogs (the dialogs themselves: test_edit_files.cpp).
#include <filesystem>

#include <wx/app.h>

#include "edit_session.h"
#include "edit_test_util.h"
#include "harness.h"

namespace {

// Answers every question with what the test set, and keeps what was asked.
class CScriptedAsk : public kvx_CEditSessionAsk {
public:
    ELocked AskLocked(const wxString&, const wxString&) override {
        m_Asked.push_back("locked");
        return ELocked::Cancel;
    }
    EOutside AskOutsideChange(const wxString&, const wxString& What, bool HasEdits) override {
        m_Asked.push_back(std::string("outside: ") + What.utf8_string() +
                          (HasEdits ? ", with edits" : ", no edits"));
        return m_Outside;
    }
    ERecover AskRecover(const wxString&, const wxString&) override {
        m_Asked.push_back("recover");
        return ERecover::OpenFile;
    }
    void Tell(const wxString&) override {}

    EOutside m_Outside = EOutside::Cancel;
    std::vector<std::string> m_Asked;
};

class EditSession : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_STATE_HOME", m_StateHome.Path().c_str(), 1);
        m_Dir.Write("doc.kvx", "a = 1\n");
        ASSERT_EQ(m_Session.Open(m_Dir.File("doc.kvx")), kvx_CEditSession::EOpen::Opened);
    }
    std::vector<std::string> Copies() {
        std::vector<std::string> Names;
        std::string Dir = m_StateHome.File("korvex_edit");
        if (std::filesystem::exists(Dir))
            for (const auto& Entry : std::filesystem::directory_iterator(Dir))
                Names.push_back(Entry.path().filename().string());
        return Names;
    }

    kvx_CEditTestDir m_Dir;
    kvx_CEditTestDir m_StateHome;
    kvx_CUtilMsgHandlerRecord m_Msgs;
    kvx_CEditDoc m_Doc;
    CScriptedAsk m_Ask;
    kvx_CEditSession m_Session{m_Doc, &m_Msgs, m_Ask};
};

}  // namespace

// Checks that a save over a file changed on disk asks even when the editor holds no edits (the
// other program's work would be lost), and that Cancel leaves that work on disk.
TEST_F(EditSession, SaveOverAChangedFileAsksEvenWithoutEdits) {
    m_Dir.Write("doc.kvx", "a = 2\n");
    EXPECT_EQ(m_Session.Save(wxString()), kvx_CEditSession::ESave::Cancelled);
    EXPECT_EQ(m_Ask.m_Asked, std::vector<std::string>{
                                 "outside: it was changed on disk by another program, no edits"});
    EXPECT_EQ(m_Dir.Read("doc.kvx"), "a = 2\n");
}

// Checks the longest wait for a recovery copy: with a change every half second, never quiet for
// the two seconds that would start a copy, one is still written within ten seconds of the first.
TEST_F(EditSession, RecoveryCopyWaitsAtMostTenSecondsForQuiet) {
    wxLongLong Start = wxGetLocalTimeMillis();
    int Changes = 0;
    bool Written = kvx_TestWaitFor(
        [&] {
            if ((wxGetLocalTimeMillis() - Start).GetValue() > 500LL * Changes) {
                m_Doc.GetRoot()->FetchField("a")->SetInt(++Changes);
                m_Doc.NoteModifBegun();
                m_Session.NoteChanged();
            }
            return !Copies().empty();
        },
        kvx_CEditSession::kRecoveryMaxMs + 1000);
    long long WaitedMs = (wxGetLocalTimeMillis() - Start).GetValue();
    EXPECT_TRUE(Written) << "no copy after " << WaitedMs << " ms and " << Changes << " changes";
    EXPECT_GE(WaitedMs, kvx_CEditSession::kRecoveryQuietMs) << "written only once it was due";
    m_Session.Close();
    EXPECT_TRUE(Copies().empty()) << "closing removes it";
}
