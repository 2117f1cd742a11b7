// The editor's session without its window: the questions it asks go to a scripted answerer, so the
// rules of files can be seen apart from the dialogs (the dialogs themselves: test_edit_files.cpp).
#include <filesystem>
#include <optional>

#include <wx/app.h>

#include "edit_session.h"
#include "edit_test_util.h"
#include "harness.h"
#include "util/snk/util_snk_access.h"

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
    EUnsaved AskUnsaved(const wxString&) override {
        m_Asked.push_back("unsaved");
        return m_Unsaved;
    }
    bool AskRevert(const wxString&) override {
        m_Asked.push_back("revert");
        return m_Revert;
    }
    wxString AskSavePath(const wxString&) override {
        m_Asked.push_back("save path");
        return m_SavePath;
    }
    wxString AskOpenPath(const wxString&) override {
        m_Asked.push_back("open path");
        return m_OpenPath;
    }
    void Tell(const wxString&) override {}

    EOutside m_Outside = EOutside::Cancel;
    EUnsaved m_Unsaved = EUnsaved::Cancel;
    bool m_Revert = false;
    wxString m_SavePath;
    wxString m_OpenPath;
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

namespace {

// An edit the file does not have: "a" becomes 5.
void EditA(kvx_CEditDoc& Doc) {
    Doc.GetRoot()->FetchField("a")->SetInt(5);
    Doc.NoteModifBegun();
}

int ValueOfA(const kvx_CEditDoc& Doc) {
    return kvx_CUtilSnkAccess::GetInt(nullptr, Doc.GetRoot()->FindField("a"), -1);
}

}  // namespace

// Checks the question before an edited document is replaced or closed, per answer: Cancel keeps
// the document and its edit, Don't save lets it go with the file untouched, Save writes the edit
// first and lets it go only once written.
TEST_F(EditSession, UnsavedEditsAskBeforeTheDocumentGoes) {
    struct SCase {
        kvx_CEditSessionAsk::EUnsaved m_Answer;
        bool m_Proceeds;
        bool m_SaveTried;
        const char* m_FileAfter;
    };
    using EUnsaved = kvx_CEditSessionAsk::EUnsaved;
    const SCase Cases[] = {
        {EUnsaved::Cancel, false, false, "a = 1\n"},
        {EUnsaved::Discard, true, false, "a = 1\n"},
        {EUnsaved::Save, true, true, "a = 5\n"},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(int(Case.m_Answer));
        m_Dir.Write("doc.kvx", "a = 1\n");
        ASSERT_EQ(m_Session.Open(m_Dir.File("doc.kvx")), kvx_CEditSession::EOpen::Opened);
        EditA(m_Doc);
        m_Ask.m_Unsaved = Case.m_Answer;
        m_Ask.m_Asked.clear();
        std::optional<kvx_CEditSession::ESave> Saved;
        EXPECT_EQ(m_Session.ConfirmDiscard(Saved), Case.m_Proceeds);
        EXPECT_EQ(m_Ask.m_Asked, std::vector<std::string>{"unsaved"});
        EXPECT_EQ(Saved.has_value(), Case.m_SaveTried);
        EXPECT_EQ(m_Dir.Read("doc.kvx"), Case.m_FileAfter);
        EXPECT_EQ(ValueOfA(m_Doc), 5) << "the document is replaced only by the command after";
        EXPECT_EQ(m_Doc.IsDirty(), !Case.m_SaveTried);
    }
}

// Checks that without edits nothing is asked, and that Save for an untitled document asks where,
// and keeps the document when that question is cancelled.
TEST_F(EditSession, UnsavedQuestionOnlyForEditsAndSaveAsksWhereWhenUntitled) {
    std::optional<kvx_CEditSession::ESave> Saved;
    EXPECT_TRUE(m_Session.ConfirmDiscard(Saved));
    EXPECT_TRUE(m_Ask.m_Asked.empty());

    m_Session.New(kvx_CUtilPtr<kvx_CUtilSnkChunk>(new kvx_CUtilSnkChunk()));
    EditA(m_Doc);
    m_Ask.m_Unsaved = kvx_CEditSessionAsk::EUnsaved::Save;
    EXPECT_FALSE(m_Session.ConfirmDiscard(Saved)) << "no place given: the document stays";
    EXPECT_EQ(Saved, kvx_CEditSession::ESave::Cancelled);
    EXPECT_EQ(m_Ask.m_Asked, (std::vector<std::string>{"unsaved", "save path"}));

    m_Ask.m_SavePath = m_Dir.File("new.kvx");
    EXPECT_TRUE(m_Session.ConfirmDiscard(Saved));
    EXPECT_EQ(Saved, kvx_CEditSession::ESave::Saved);
    EXPECT_EQ(m_Dir.Read("new.kvx"), "a = 5\n");
    EXPECT_EQ(std::string(m_Doc.GetPath().GetView()), m_Dir.File("new.kvx"));
}

// Checks Revert: it asks only when there are edits; keeping them changes nothing, going on reads
// the file again as it is on disk.
TEST_F(EditSession, RevertAsksThenReadsTheFileAgain) {
    EditA(m_Doc);
    m_Ask.m_Revert = false;
    EXPECT_EQ(m_Session.Revert(), kvx_CEditSession::EOpen::Cancelled);
    EXPECT_EQ(ValueOfA(m_Doc), 5);
    EXPECT_TRUE(m_Doc.IsDirty());

    m_Dir.Write("doc.kvx", "a = 3\n");
    m_Ask.m_Revert = true;
    EXPECT_EQ(m_Session.Revert(), kvx_CEditSession::EOpen::Opened);
    EXPECT_EQ(ValueOfA(m_Doc), 3);
    EXPECT_FALSE(m_Doc.IsDirty());
    EXPECT_EQ(m_Ask.m_Asked, (std::vector<std::string>{"revert", "revert"}));

    m_Ask.m_Asked.clear();
    EXPECT_EQ(m_Session.Revert(), kvx_CEditSession::EOpen::Opened) << "no edits: no question";
    EXPECT_TRUE(m_Ask.m_Asked.empty());
}

// Checks Save As: the place asked for is where the document is written and what it is called
// from then on; a cancelled question writes nothing.
TEST_F(EditSession, SaveAsWritesWhereTheAnswerSays) {
    EditA(m_Doc);
    EXPECT_EQ(m_Session.SaveDocumentAs(), kvx_CEditSession::ESave::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("copy.kvx")));
    EXPECT_TRUE(m_Doc.IsDirty());

    m_Ask.m_SavePath = m_Dir.File("copy.kvx");
    EXPECT_EQ(m_Session.SaveDocumentAs(), kvx_CEditSession::ESave::Saved);
    EXPECT_EQ(m_Dir.Read("copy.kvx"), "a = 5\n");
    EXPECT_EQ(m_Dir.Read("doc.kvx"), "a = 1\n");
    EXPECT_EQ(std::string(m_Doc.GetPath().GetView()), m_Dir.File("copy.kvx"));
    EXPECT_EQ(m_Ask.m_Asked, (std::vector<std::string>{"save path", "save path"}));
}
