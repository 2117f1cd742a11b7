// Reading and saving documents: a save replaces the file whole or not at all, keeps its
// permissions and links, and a failure leaves the old file; a document that does not read is
// reported and gives nothing.
#include <cstdio>
#include <filesystem>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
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

struct stat StatOf(const std::string& Path) {
    struct stat Info {};
    EXPECT_EQ(::stat(Path.c_str(), &Info), 0) << Path;
    return Info;
}

// A socket file at Path, as a server leaves one.
void MakeSocket(const std::string& Path) {
    int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Addr {};
    Addr.sun_family = AF_UNIX;
    std::snprintf(Addr.sun_path, sizeof Addr.sun_path, "%s", Path.c_str());
    EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0) << Path;
    ::close(Fd);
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

// Checks that only regular files are read, each other kind refused at once with what it is (a
// FIFO without a writer would block a plain read forever), and that the size limit holds.
TEST(EditFileIo, OnlyRegularFilesWithinTheLimitAreRead) {
    kvx_CEditTestDir Dir;
    ASSERT_EQ(::mkfifo(Dir.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Dir.File("dir"));
    MakeSocket(Dir.File("sock"));
    Dir.Write("big.kvx", std::string(3000, ' ') + "a = 1\n");
    struct {
        std::string m_Path;
        const char* m_pWhy;
    } const Cases[] = {
        {Dir.File("fifo"), "it is a FIFO (named pipe), not a regular file"},
        {Dir.File("dir"), "it is a directory, not a regular file"},
        {Dir.File("sock"), "it is a socket, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {Dir.File("big.kvx"), "more than the limit of 0.0 MB"},
        {Dir.File("none.kvx"), "No such file or directory"},
    };
    kvx_EditSetReadLimit(1000);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_Path);
        std::string Text, Error;
        EXPECT_FALSE(kvx_EditReadFile(Case.m_Path, Text, Error));
        EXPECT_NE(Error.find(Case.m_pWhy), std::string::npos) << Error;
        EXPECT_TRUE(Text.empty());
    }
    kvx_EditSetReadLimit(kvx_EditDefaultReadLimit);
    std::string Text, Error;
    EXPECT_TRUE(kvx_EditReadFile(Dir.File("big.kvx"), Text, Error)) << Error;
    EXPECT_EQ(Text.size(), 3006u);
}

// Checks saving through a chain of symbolic links (relative and absolute): the final target gets
// the new content and every link stays a link.
TEST(EditFileIo, AtomicWriteFollowsAChainOfLinks) {
    kvx_CEditTestDir Dir;
    std::filesystem::create_directory(Dir.File("real"));
    Dir.Write("real/doc.kvx", "old = 1\n");
    std::filesystem::create_symlink(Dir.File("real/doc.kvx"), Dir.File("abs.kvx"));
    std::filesystem::create_symlink("abs.kvx", Dir.File("rel.kvx"));
    EXPECT_EQ(kvx_EditFinalTarget(Dir.File("rel.kvx")), Dir.File("real/doc.kvx"));
    std::string Error;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("rel.kvx"), "new = 2\n", Error)) << Error;
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("rel.kvx")));
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("abs.kvx")));
    EXPECT_EQ(Dir.Read("real/doc.kvx"), "new = 2\n");
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"abs.kvx", "real", "rel.kvx"}));
}

// Checks a file with several hard links: it is written in place, so every link sees the new
// content, and the copy made to keep the old content safe is gone afterwards.
TEST(EditFileIo, HardLinkedFileIsWrittenInPlace) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "old = 1\nlonger = \"than the new one\"\n");
    ASSERT_EQ(::link(Dir.File("doc.kvx").c_str(), Dir.File("other.kvx").c_str()), 0);
    ino_t Inode = StatOf(Dir.File("doc.kvx")).st_ino;
    std::string Error;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), "new = 2\n", Error)) << Error;
    EXPECT_EQ(Dir.Read("other.kvx"), "new = 2\n");
    EXPECT_EQ(StatOf(Dir.File("doc.kvx")).st_ino, Inode);
    EXPECT_EQ(StatOf(Dir.File("doc.kvx")).st_nlink, 2u);
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"doc.kvx", "other.kvx"}));
}

// Checks that a replaced file keeps its owner and group where the user may set them, and that
// a user who may not says so instead of failing the save.
TEST(EditFileIo, OwnerAndGroupAreKeptOrReported) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "old = 1\n");
    ASSERT_EQ(::chown(Dir.File("doc.kvx").c_str(), 1234, 2345), 0);
    std::string Error, Lost;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), "new = 2\n", Error, &Lost)) << Error;
    EXPECT_EQ(StatOf(Dir.File("doc.kvx")).st_uid, 1234u);
    EXPECT_EQ(StatOf(Dir.File("doc.kvx")).st_gid, 2345u);
    EXPECT_EQ(Lost, "");

    // As another user who may write the directory and the file but own neither.
    ::chmod(Dir.Path().c_str(), 0777);
    ::chmod(Dir.File("doc.kvx").c_str(), 0666);
    ASSERT_EQ(::seteuid(65534), 0);
    bool Written = kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), "third = 3\n", Error, &Lost);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_TRUE(Written) << Error;
    EXPECT_EQ(Dir.Read("doc.kvx"), "third = 3\n");
    EXPECT_NE(Lost.find("its owner (user 1234) could not be kept"), std::string::npos) << Lost;
    EXPECT_NE(Lost.find("its group (2345) could not be kept"), std::string::npos) << Lost;
    EXPECT_EQ(ModeOf(Dir.File("doc.kvx")), mode_t(0666)) << "the permissions are kept";
}

// Checks how a file on disk is compared with what was read: metadata first, the content only
// when they differ, so a touch is no change.
TEST(EditFileIo, DiskChangesAreToldApart) {
    kvx_CEditTestDir Dir;
    struct {
        const char* m_pName;
        std::function<void(const std::string&)> m_Do;
        kvx_EEditDiskChange m_Want;
    } const Cases[] = {
        {"nothing", [](const std::string&) {}, kvx_EEditDiskChange::None},
        {"touched", [](const std::string& P) { ::utimes(P.c_str(), nullptr); },
         kvx_EEditDiskChange::None},
        {"same size, other content",
         [&](const std::string&) { Dir.Write("doc.kvx", "a = 2\n"); },
         kvx_EEditDiskChange::Changed},
        {"replaced by rename",
         [&](const std::string& P) {
             Dir.Write("new.kvx", "b = 1\n");
             std::filesystem::rename(Dir.File("new.kvx"), P);
         },
         kvx_EEditDiskChange::Replaced},
        {"deleted", [](const std::string& P) { std::filesystem::remove(P); },
         kvx_EEditDiskChange::Gone},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        Dir.Write("doc.kvx", "a = 1\n");
        kvx_SEditDiskStamp Known = kvx_EditStampOf(Dir.File("doc.kvx"), "a = 1\n");
        ASSERT_TRUE(Known.m_Exists);
        Case.m_Do(Dir.File("doc.kvx"));
        kvx_SEditDiskStamp Now;
        EXPECT_EQ(kvx_EditDiskCompare(Dir.File("doc.kvx"), Known, Now), Case.m_Want);
    }
}
