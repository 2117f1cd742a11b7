// Reading and saving documents: a save replaces the file whole or not at all, keeps its
// permissions and links, and a failure leaves the old file; a document that does not read is
// reported and gives nothing.
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "edit_doc.h"
#include "edit_fileio.h"
#include "edit_test_util.h"
#include "util/snk/util_snk_work.h"

namespace {

mode_t ModeOf(const std::string& Path) {
    struct stat Info {};
    ::stat(Path.c_str(), &Info);
    return Info.st_mode & 07777;
}

}  // namespace

// Checks that the new text replaces the old, that a replaced file keeps its permissions, and that
// no temporary file is left behind.
TEST(EditFileIo, AtomicWriteReplacesAndKeepsPermissions) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "old = 1\n");
    ::chmod(Dir.File("doc.kvx").c_str(), 0640);
    std::string Error;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), "new = 2\n", Error)) << Error;
    EXPECT_EQ(Dir.Read("doc.kvx"), "new = 2\n");
    EXPECT_EQ(ModeOf(Dir.File("doc.kvx")), mode_t(0640));
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"});
}

// Checks that saving through a symbolic link writes the file it points to and keeps the link.
TEST(EditFileIo, AtomicWriteFollowsALink) {
    kvx_CEditTestDir Dir;
    Dir.Write("real.kvx", "old = 1\n");
    std::filesystem::create_symlink("real.kvx", Dir.File("link.kvx"));
    std::string Error;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("link.kvx"), "new = 2\n", Error)) << Error;
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("link.kvx")));
    EXPECT_EQ(Dir.Read("real.kvx"), "new = 2\n");
}

// Checks the failures: each says what failed and leaves the old file as it was.
TEST(EditFileIo, FailedWriteLeavesTheOldFile) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "old = 1\n");
    std::string Error;
    {
        kvx_CEditTestReadOnlyDir ReadOnly(Dir.Path());
        EXPECT_FALSE(kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), "new = 2\n", Error));
    }
    EXPECT_NE(Error.find("cannot create a file in"), std::string::npos) << Error;
    EXPECT_EQ(Dir.Read("doc.kvx"), "old = 1\n");
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"});

    Error.clear();
    EXPECT_FALSE(kvx_EditWriteFileAtomic(Dir.File("no/such/dir/doc.kvx"), "x = 1\n", Error));
    EXPECT_FALSE(Error.empty());
}

// Checks that a failed save of a document is reported, keeps the history's unsaved state and the
// document's path, and that a later save to a good place succeeds and renumbers the infos.
TEST(EditFileIo, DocumentSaveFailureKeepsEverything) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "a = 1\nb = 2\n");
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CEditDoc Doc;
    ASSERT_TRUE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
    Doc.GetRoot()->FetchField("c")->SetInt(3);
    ASSERT_NE(Doc.RecordEdit("", "N"), nullptr);
    {
        kvx_CEditTestReadOnlyDir ReadOnly(Dir.Path());
        EXPECT_FALSE(Doc.Save(&Msgs));
    }
    EXPECT_TRUE(Msgs.HasId("edit/file.save_failed"));
    EXPECT_TRUE(Doc.IsDirty());
    EXPECT_EQ(Doc.GetPath(), Dir.File("doc.kvx").c_str());
    EXPECT_EQ(Dir.Read("doc.kvx"), "a = 1\nb = 2\n");

    ASSERT_TRUE(Doc.Save(&Msgs));
    EXPECT_FALSE(Doc.IsDirty());
    EXPECT_EQ(kvx_EditTestText(kvx_EditTestChunk(Dir.Read("doc.kvx")).Get()),
              kvx_EditTestNorm("a = 1\nb = 2\nc = 3\n"));
    kvx_CUtilSnkField* pC = Doc.GetRoot()->FindField("c");
    ASSERT_NE(pC, nullptr);
    EXPECT_EQ(pC->GetInfo(), (Dir.File("doc.kvx") + ":3").c_str())
        << "a saved field carries the line it was written on";
}

// Checks that a document that does not read is reported with its place and opens nothing.
TEST(EditFileIo, BrokenDocumentsOpenNothing) {
    struct {
        const char* m_pName;
        const char* m_pText;  // null: no file
        const char* m_pId;
    } const Cases[] = {
        {"missing file", nullptr, "edit/file.read_failed"},
        {"syntax error", "a = 1\nb = = 2\n", "util/snk/text.syntax"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CEditTestDir Dir;
        if (Case.m_pText)
            Dir.Write("doc.kvx", Case.m_pText);
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CEditDoc Doc;
        Doc.New(kvx_EditTestChunk("keep = 1"));
        EXPECT_FALSE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
        ASSERT_GE(Msgs.GetCnt(), 1);
        EXPECT_TRUE(Msgs.HasId(Case.m_pId)) << Msgs.GetEntries()[0].m_Msg.GetId().GetStr();
        EXPECT_NE(std::string(Msgs.GetEntries()[0].m_Msg.GetLocation().GetView()).find("doc.kvx"),
                  std::string::npos);
        EXPECT_TRUE(Doc.IsUntitled());
        EXPECT_EQ(kvx_EditTestText(Doc.GetRoot()), kvx_EditTestNorm("keep = 1"));
        if (Case.m_pText) {
            EXPECT_EQ(Dir.Read("doc.kvx"), Case.m_pText);
        }
    }
}
