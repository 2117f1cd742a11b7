// Reading and saving documents: a save replaces the file whole or not at all, keeps its
// permissions and links, and a failure leaves the old file; a document that does not read is
// reported and gives nothing.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "edit_doc.h"
#include "edit_fileio.h"
#include "edit_lock.h"
#include "edit_test_util.h"
#include "util/snk/util_snk_text.h"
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

// Checks that a save of a big document, whose unchanged runs are written straight from the text
// it was read from, writes what the writer gives, takes the stamp of what is on disk, and gives a
// field whose line moved the info of its new line: over a plain file and over one with a second
// hard link (written in place).
TEST(EditFileIo, BigDocumentSavesWhatTheWriterGives) {
    std::string Text;
    for (int Idx = 0; Idx < 20000; ++Idx)
        Text += "item_" + std::to_string(Idx) + " = {\n  price = " + std::to_string(Idx) +
                "\n  name = \"n\"\n}\n";
    for (bool Linked : {false, true}) {
        SCOPED_TRACE(Linked ? "hard-linked" : "plain file");
        kvx_CEditTestDir Dir;
        Dir.Write("doc.kvx", Text);
        if (Linked)
            std::filesystem::create_hard_link(Dir.File("doc.kvx"), Dir.File("other.kvx"));
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CEditDoc Doc;
        ASSERT_TRUE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
        Doc.GetRoot()->FindField("item_10000")->GetChunk()->FindField("price")->SetInt(-1);
        Doc.GetRoot()->FindField("item_3")->GetChunk()->FetchField("added")->SetInt(1);
        ASSERT_TRUE(Doc.Save(&Msgs));
        const std::string Saved = Dir.Read(Linked ? "other.kvx" : "doc.kvx");
        EXPECT_EQ(Saved, kvx_CUtilSnkText::Write(Doc.GetRoot()).GetStr());
        EXPECT_NE(Saved.find("price = -1"), std::string::npos);
        // The stamp is the file written, as the disk tells it afterwards.
        const kvx_SEditDiskStamp OnDisk = kvx_EditStampOf(Dir.File("doc.kvx"), Saved);
        const kvx_SEditDiskStamp& Stamp = Doc.GetStamp();
        EXPECT_TRUE(Stamp.m_Exists);
        EXPECT_EQ(Stamp.m_Hash, OnDisk.m_Hash);
        EXPECT_EQ(Stamp.m_Dev, OnDisk.m_Dev);
        EXPECT_EQ(Stamp.m_Inode, OnDisk.m_Inode);
        EXPECT_EQ(Stamp.m_Size, OnDisk.m_Size);
        EXPECT_EQ(Stamp.m_MtimeNs, OnDisk.m_MtimeNs);
        kvx_SEditDiskStamp Now;
        EXPECT_EQ(kvx_EditDiskCompare(Dir.File("doc.kvx"), Stamp, Now), kvx_EEditDiskChange::None);
        const kvx_CUtilSnkField* pLast = Doc.GetRoot()->FindField("item_19999");
        EXPECT_EQ(pLast->GetInfo().GetStr(), Dir.File("doc.kvx") + ":79998")
            << "a field after the added line carries its new line";
        EXPECT_EQ(Doc.GetRoot()->FindField("item_2")->GetInfo().GetStr(), Dir.File("doc.kvx") + ":9");
    }
}

// Checks that after every save of a row of edits, undos and Save As, the elements far below the
// changes and their fields carry the infos of the lines they stand on in the saved file.
TEST(EditFileIo, InfosAfterSavesAndUndosAreTheSavedLines) {
    std::string Text = "first = {\n  x = 1\n}\nitems = [\n";
    for (int Idx = 0; Idx < 40; ++Idx)
        Text += "  {\n    id = " + std::to_string(Idx) + "\n  }\n";
    Text += "]\n";
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", Text);
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CEditDoc Doc;
    ASSERT_TRUE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
    auto Item = [&](int Idx) { return Doc.GetRoot()->FindField("items")->GetChunkAt(Idx); };
    struct SStep {
        const char* m_pLabel;
        const char* m_pFile;
        std::function<void()> m_Do;
    } Steps[] = {
        {"a field added near the start", "doc.kvx",
         [&] {
             Doc.GetRoot()->FindField("first")->GetChunk()->FetchField("added")->SetInt(1);
             Doc.RecordEdit("first", "Added");
         }},
        {"an element removed", "doc.kvx",
         [&] {
             Doc.GetRoot()->FindField("items")->ModChunkArr().Remove(5);
             Doc.RecordEdit("", "Delete item");
         }},
        {"the removal undone", "doc.kvx", [&] { Doc.Undo(); }},
        {"the addition undone", "doc.kvx", [&] { Doc.Undo(); }},
        {"redone, saved as another file", "other.kvx", [&] { Doc.Redo(); }},
    };
    for (const SStep& Step : Steps) {
        SCOPED_TRACE(Step.m_pLabel);
        Step.m_Do();
        ASSERT_TRUE(Doc.Save(&Msgs, Dir.File(Step.m_pFile).c_str()));
        const std::string Saved = Dir.Read(Step.m_pFile);
        for (int Idx : {0, 5, 20, 38}) {
            const int Val = Item(Idx)->FindField("id")->GetIntVal();
            const std::string Id = "id = " + std::to_string(Val) + "\n";
            ASSERT_NE(Saved.find(Id), std::string::npos);
            const long Line = std::count(Saved.begin(), Saved.begin() + long(Saved.find(Id)), '\n') + 1;
            const std::string Name = Dir.File(Step.m_pFile) + ":";
            EXPECT_EQ(Item(Idx)->FindField("id")->GetInfo().GetStr(), Name + std::to_string(Line));
            EXPECT_EQ(Item(Idx)->GetInfo().GetStr(), Name + std::to_string(Line - 1)) << "the element";
        }
    }
}

// Checks that a document read after a head (as a recovery copy's header) counts its lines from
// its own start, in a short text and in one long enough that its lines are indexed, that its
// spans are its own text, and that a save of it to another name gives the saved lines.
TEST(EditFileIo, DocumentAfterAHeadCountsItsLinesFromItsStart) {
    const std::string Head = "# head line\r\nhead = \"not the document\"\n";
    for (int Filler : {0, 1000}) {
        SCOPED_TRACE(Filler);
        std::string Body = "a = 1\r\n\n# a comment\nsub = {\n  b = 2\n}\n";
        for (int Idx = 0; Idx < Filler; ++Idx)
            Body += "f" + std::to_string(Idx) + " = " + std::to_string(Idx) + "\n";
        Body += "last = 3\n";
        const int LastLine = 7 + Filler;
        kvx_CEditTestDir Dir;
        Dir.Write("copy.kvx", Head + Body);
        kvx_CUtilMsgHandlerRecord Msgs;
        const std::string Path = Dir.File("copy.kvx");
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot = kvx_EditReadDoc(
            &Msgs, Path.c_str(), nullptr, "document",
            [&](std::string_view) { return Head.size(); });
        ASSERT_TRUE(pRoot);
        kvx_CUtilSnkChunk& Sub = *pRoot->FindField("sub")->GetChunk();
        EXPECT_EQ(pRoot->FindField("a")->GetInfo().GetStr(), Path + ":1");
        EXPECT_EQ(pRoot->FindField("sub")->GetInfo().GetStr(), Path + ":4");
        EXPECT_EQ(Sub.GetInfo().GetStr(), Path + ":4");
        EXPECT_EQ(Sub.FindField("b")->GetInfo().GetStr(), Path + ":5");
        EXPECT_EQ(pRoot->FindField("last")->GetInfo().GetStr(), Path + ":" + std::to_string(LastLine));
        EXPECT_EQ(Sub.FindField("b")->GetSpan().GetText(), "b = 2");
        EXPECT_EQ(kvx_CUtilSnkText::Write(pRoot.Get()).GetStr(), Body);

        // A value changed at the start and a field added at the end, saved under another name:
        // the infos are the lines of the saved text.
        pRoot->FetchField("added")->SetInt(0);
        pRoot->GetFieldAt(0)->SetInt(2);
        std::vector<kvx_SUtilSnkTextPlace> Moved;
        const kvx_CUtilSnkTextPieces Saved = kvx_CUtilSnkText::WriteSaved(pRoot.Get(), "saved.kvx", Moved);
        kvx_CUtilSnkText::TakeSaved(Saved, Moved, "saved.kvx");
        const std::string Text = Saved.Join().GetStr();
        auto LineOf = [&](const std::string& Part) {
            const std::size_t At = Text.find(Part);
            EXPECT_NE(At, std::string::npos) << Part;
            return "saved.kvx:" + std::to_string(std::count(Text.begin(), Text.begin() + long(At), '\n') + 1);
        };
        EXPECT_EQ(Sub.FindField("b")->GetInfo().GetStr(), LineOf("b = 2"));
        EXPECT_EQ(pRoot->FindField("last")->GetInfo().GetStr(), LineOf("last = 3"));
        EXPECT_EQ(pRoot->FindField("added")->GetInfo().GetStr(), LineOf("added = 0"));
    }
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

// Checks that a tree nested deeper than a document can be read back (a long field path creates a
// chunk per component) is not saved over the file, which would then no longer open, and that a
// deep tree within the limit saves and opens again.
TEST(EditFileIo, TooDeepToReadBackIsNotSaved) {
    struct {
        int m_Depth;
        bool m_Saves;
    } const Cases[] = {{200, true}, {300, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_Depth);
        kvx_CEditTestDir Dir;
        Dir.Write("doc.kvx", "a = 1\n");
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CEditDoc Doc;
        ASSERT_TRUE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
        kvx_CUtilSnkChunk* pAt = Doc.GetRoot();
        for (int Level = 0; Level < Case.m_Depth; ++Level) {
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pBelow(new kvx_CUtilSnkChunk);
            pAt->FetchField("d")->SetChunk(pBelow);
            pAt = pBelow.Get();
        }
        pAt->FetchField("leaf")->SetInt(7);
        ASSERT_NE(Doc.RecordEdit("", "Deep"), nullptr);
        EXPECT_EQ(Doc.Save(&Msgs), Case.m_Saves);
        if (Case.m_Saves) {
            EXPECT_NE(kvx_EditTestChunk(Dir.Read("doc.kvx")), nullptr) << "the saved file opens";
        } else {
            EXPECT_TRUE(Msgs.HasId("edit/file.save_failed"));
            EXPECT_EQ(Dir.Read("doc.kvx"), "a = 1\n") << "the file on disk is the old one";
            EXPECT_TRUE(Doc.IsDirty()) << "the edits are kept";
        }
    }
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
    kvx_EditTestMakeSocket(Dir.File("sock"));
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

// Checks a text of more than two of the windows the writing hands to the disk, given in pieces
// that end just before, at and just after a window's end and one that spans a whole window: the
// file holds exactly those bytes in their order, over a plain file, over one with a second hard
// link (written in place over a longer old content) and over a file that did not exist.
TEST(EditFileIo, TextAcrossTheWriteWindowsIsWrittenExactly) {
    constexpr std::size_t W = kvx_EditWriteBehind;
    std::string Text(2 * W + 4099, '\0');
    std::mt19937 Random(12);
    std::generate(Text.begin(), Text.end(), [&] { return char(Random()); });
    const std::string_view All(Text);
    const std::size_t Ends[] = {W - 1, W, W + 1, 2 * W + 1, Text.size()};
    std::vector<std::string_view> Pieces;
    for (std::size_t Begin = 0, Idx = 0; Idx < std::size(Ends); Begin = Ends[Idx++])
        Pieces.push_back(All.substr(Begin, Ends[Idx] - Begin));
    enum class EOld { Plain, Linked, None };
    for (EOld Old : {EOld::Plain, EOld::Linked, EOld::None}) {
        SCOPED_TRACE(Old == EOld::Plain ? "plain file" : Old == EOld::Linked ? "hard-linked" : "new");
        kvx_CEditTestDir Dir;
        if (Old != EOld::None)
            Dir.Write("doc.kvx", std::string(3 * W, 'o'));
        if (Old == EOld::Linked) {
            ASSERT_EQ(::link(Dir.File("doc.kvx").c_str(), Dir.File("other.kvx").c_str()), 0);
        }
        std::string Error;
        ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), Pieces, Error)) << Error;
        EXPECT_TRUE(Dir.Read("doc.kvx") == Text) << "the file differs from the text";
        EXPECT_EQ(StatOf(Dir.File("doc.kvx")).st_size, off_t(Text.size()));
    }
}

// Checks a write that fails after its first windows went to the disk (the file may grow no larger
// than a window and a half): the save fails saying so, the old file is as it was and the
// temporary file is gone.
TEST(EditFileIo, WriteFailingBeyondTheFirstWindowLeavesTheOldFile) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "old = 1\n");
    pid_t Child = ::fork();
    if (Child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
        const rlim_t Most = rlim_t(kvx_EditWriteBehind + kvx_EditWriteBehind / 2);
        rlimit Limit {Most, Most};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        std::string Error;
        bool Written = kvx_EditWriteFileAtomic(Dir.File("doc.kvx"),
                                               std::string(3 * kvx_EditWriteBehind, '#'), Error);
        ::_exit(!Written && Error.find("writing failed") != std::string::npos ? 0 : 1);
    }
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "the save did not fail as it should";
    EXPECT_EQ(Dir.Read("doc.kvx"), "old = 1\n");
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"});
}

// Checks saves onto a full disk (a file system of 1 MB of this process's own, where it may mount
// one): the room a new file asks for is not there, the writing fails, and the old file stays as it
// was with nothing left beside it; a hard-linked file whose safe copy does not fit is not touched,
// and one whose copy fits but whose new text does not gets its old content back.
TEST(EditFileIo, SaveOntoAFullDiskKeepsTheOldFile) {
    // Mounted in a namespace of the process's own, so that nothing outside it sees the mount.
    kvx_CEditTestDir Dir;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", Dir.Path().c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a file system of its own needs the right to mount one";
    struct SCase {
        const char* m_pLabel;
        std::size_t m_OldSize;
        bool m_Linked;
        const char* m_pError;
    } const kCases[] = {
        {"plain file", 300 << 10, false, "writing failed"},
        {"linked, no room for the safe copy", 600 << 10, true,
         "keeping the old content safe failed"},
        {"linked, the new text does not fit", 300 << 10, true, "cannot write"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        const std::string Old(Case.m_OldSize, 'o');
        Dir.Write("doc.kvx", Old);
        std::vector<std::string> Names{"doc.kvx"};
        if (Case.m_Linked) {
            ASSERT_EQ(::link(Dir.File("doc.kvx").c_str(), Dir.File("other.kvx").c_str()), 0);
            Names.push_back("other.kvx");
        }
        std::string Error;
        EXPECT_FALSE(
            kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), std::string(2 << 20, '#'), Error));
        EXPECT_NE(Error.find(Case.m_pError), std::string::npos) << Error;
        EXPECT_TRUE(Dir.Read("doc.kvx") == Old) << "the old file changed";
        EXPECT_EQ(Dir.List(), Names);
        for (const std::string& Name : Names)
            ::unlink(Dir.File(Name).c_str());
    }
    EXPECT_EQ(::umount(Dir.Path().c_str()), 0);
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

namespace {

// The value of the extended attribute Name of the file at Path; none when it has no such one.
std::optional<std::string> XattrOf(const std::string& Path, const char* pName) {
    std::string Value(65536, '\0');
    const ssize_t Size = ::getxattr(Path.c_str(), pName, Value.data(), Value.size());
    if (Size < 0)
        return std::nullopt;
    Value.resize(std::size_t(Size));
    return Value;
}

bool SetXattr(const std::string& Path, const char* pName, const std::string& Value) {
    return ::setxattr(Path.c_str(), pName, Value.data(), Value.size(), 0) == 0;
}

constexpr const char* kAcl = "system.posix_acl_access";

// An access control list as the system stores it (what setfacl -m u:1234:rw writes on a file of
// mode 0640): the owner, user 1234 and the mask may read and write, the group read, others nothing.
std::string AclGivingUser1234() {
    struct SEntry {
        std::uint16_t m_Tag, m_Perm;
        std::uint32_t m_Id;
    } const Entries[] = {
        {0x01, 6, ~0u}, {0x02, 6, 1234}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    const std::uint32_t Version = 2;
    std::string Acl(reinterpret_cast<const char*>(&Version), sizeof Version);
    for (const SEntry& Entry : Entries) {
        Acl.append(reinterpret_cast<const char*>(&Entry.m_Tag), 2);
        Acl.append(reinterpret_cast<const char*>(&Entry.m_Perm), 2);
        Acl.append(reinterpret_cast<const char*>(&Entry.m_Id), 4);
    }
    return Acl;
}

// A test directory on a file system that takes user attributes: below the temporary directory,
// or else below the working directory (the build directory, on the disk, where the temporary
// directory is a tmpfs without them). Null when neither does.
std::unique_ptr<kvx_CEditTestDir> DirWithXattrs() {
    for (const char* pBase : {"", "."}) {
        auto pDir = std::make_unique<kvx_CEditTestDir>(pBase);
        pDir->Write("probe", "");
        const bool Takes = SetXattr(pDir->File("probe"), "user.probe", "1");
        ::unlink(pDir->File("probe").c_str());
        if (Takes)
            return pDir;
    }
    return nullptr;
}

// Saves over doc.kvx in Dir in each of the ways a save replaces a file (a plain file, through a
// symbolic link, a file with a second hard link) after Set gave it an attribute; the attribute
// Name must have the same value afterwards, and the save must say that nothing was lost.
void ExpectAttrKeptOverEveryShape(const kvx_CEditTestDir& Dir, const char* pName,
                                  const std::string& Value) {
    struct {
        const char* m_pLabel;
        const char* m_pSavedAs;
        bool m_HardLink;
    } const Cases[] = {
        {"plain file", "doc.kvx", false},
        {"through a symbolic link", "link.kvx", false},
        {"hard-linked, written in place", "doc.kvx", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        Dir.Write("doc.kvx", "old = 1\n");
        ::chmod(Dir.File("doc.kvx").c_str(), 0640);
        ASSERT_TRUE(SetXattr(Dir.File("doc.kvx"), pName, Value)) << std::strerror(errno);
        const std::optional<std::string> Before = XattrOf(Dir.File("doc.kvx"), pName);
        const mode_t ModeBefore = ModeOf(Dir.File("doc.kvx"));
        std::filesystem::create_symlink("doc.kvx", Dir.File("link.kvx"));
        if (Case.m_HardLink) {
            ASSERT_EQ(::link(Dir.File("doc.kvx").c_str(), Dir.File("other.kvx").c_str()), 0);
        }
        std::string Error, Lost;
        ASSERT_TRUE(kvx_EditWriteFileAtomic(Dir.File(Case.m_pSavedAs), "new = 2\n", Error, &Lost))
            << Error;
        EXPECT_EQ(Dir.Read("doc.kvx"), "new = 2\n");
        EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("link.kvx")));
        EXPECT_EQ(XattrOf(Dir.File("doc.kvx"), pName), Before);
        EXPECT_EQ(ModeOf(Dir.File("doc.kvx")), ModeBefore);
        EXPECT_EQ(Lost, "");
        for (const char* pFile : {"doc.kvx", "link.kvx", "other.kvx"})
            ::unlink(Dir.File(pFile).c_str());
    }
}

}  // namespace

// Checks that a user attribute of the file (a tag, a note of another program) is on the file
// after a save, however the save replaces it.
TEST(EditFileIo, UserAttributeIsKept) {
    std::unique_ptr<kvx_CEditTestDir> pDir = DirWithXattrs();
    if (!pDir)
        GTEST_SKIP() << "neither the temporary nor the working directory takes user attributes";
    ExpectAttrKeptOverEveryShape(*pDir, "user.note", "sent to the printer");
}

// Checks that the file's access control list is kept by a save, so that it gives no one more or
// less access than before; and that a save over a file without one does not leave it with the
// list its directory gives new files.
TEST(EditFileIo, AccessControlListIsKept) {
    std::unique_ptr<kvx_CEditTestDir> pDir = DirWithXattrs();
    if (!pDir)
        GTEST_SKIP() << "neither the temporary nor the working directory takes attributes";
    pDir->Write("probe", "");
    const bool Takes = SetXattr(pDir->File("probe"), kAcl, AclGivingUser1234());
    ::unlink(pDir->File("probe").c_str());
    if (!Takes)
        GTEST_SKIP() << "the file system takes no access control lists";
    ExpectAttrKeptOverEveryShape(*pDir, kAcl, AclGivingUser1234());

    pDir->Write("doc.kvx", "old = 1\n");
    ::chmod(pDir->File("doc.kvx").c_str(), 0640);
    ASSERT_TRUE(SetXattr(pDir->Path(), "system.posix_acl_default", AclGivingUser1234()));
    std::string Error, Lost;
    ASSERT_TRUE(kvx_EditWriteFileAtomic(pDir->File("doc.kvx"), "new = 2\n", Error, &Lost)) << Error;
    EXPECT_EQ(XattrOf(pDir->File("doc.kvx"), kAcl), std::nullopt)
        << "user 1234 got access the old file did not give";
    EXPECT_EQ(ModeOf(pDir->File("doc.kvx")), mode_t(0640));
    EXPECT_EQ(Lost, "");
}

// Checks an attribute the saving user may not give the new file (file capabilities, which only a
// privileged user sets): the save goes on, keeps what it can, and says in the message list which
// attribute of which file was not kept.
TEST(EditFileIo, AttributeThatCannotBeKeptIsReported) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file capabilities needs root";
    std::unique_ptr<kvx_CEditTestDir> pDir = DirWithXattrs();
    if (!pDir)
        GTEST_SKIP() << "neither the temporary nor the working directory takes user attributes";
    pDir->Write("doc.kvx", "old = 1\n");
    ::chmod(pDir->Path().c_str(), 0777);
    ::chmod(pDir->File("doc.kvx").c_str(), 0666);
    // Revision 2 capabilities: the right to bind a low port, permitted.
    const std::uint32_t Caps[5] = {0x02000000, 1u << 10, 0, 0, 0};
    if (!SetXattr(pDir->File("doc.kvx"), "security.capability",
                  std::string(reinterpret_cast<const char*>(Caps), sizeof Caps)))
        GTEST_SKIP() << "the file system takes no capabilities: " << std::strerror(errno);
    ASSERT_TRUE(SetXattr(pDir->File("doc.kvx"), "user.note", "sent to the printer"));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk("new = 2\n");
    kvx_CUtilMsgHandlerRecord Msgs;
    const kvx_CUtilStr Path(pDir->File("doc.kvx").c_str());
    ASSERT_EQ(::seteuid(65534), 0);
    const bool Saved = kvx_EditSaveDoc(&Msgs, pDoc.Get(), Path);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(kvx_EditTestNorm(pDir->Read("doc.kvx")), kvx_EditTestNorm("new = 2\n"));
    EXPECT_EQ(XattrOf(pDir->File("doc.kvx"), "user.note"), "sent to the printer");
    EXPECT_EQ(XattrOf(pDir->File("doc.kvx"), "security.capability"), std::nullopt);
    ASSERT_EQ(Msgs.CountId("edit/file.not_kept"), 1);
    const std::string Said(Msgs.GetEntries().front().m_Msg.GetFormatted().GetView());
    EXPECT_NE(Said.find("saved to \"" + pDir->File("doc.kvx") + "\""), std::string::npos) << Said;
    EXPECT_NE(Said.find("its extended attribute \"security.capability\" could not be kept"),
              std::string::npos)
        << Said;
    EXPECT_EQ(Msgs.GetEntries().front().m_Level, kvx_UtilMsgLevelWarning);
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

// Checks that an open stamps the document with the hash of the text it read, for a small file and
// for one big enough that its hash is taken beside the read: a touch of the file is no change, a
// byte changed is one.
TEST(EditFileIo, OpenStampsTheHashOfWhatItRead) {
    for (int Items : {3, 300000}) {
        SCOPED_TRACE(Items);
        std::string Text;
        for (int Idx = 0; Idx < Items; ++Idx)
            Text += "item_" + std::to_string(Idx) + " = " + std::to_string(Idx % 10) + "\n";
        kvx_CEditTestDir Dir;
        Dir.Write("doc.kvx", Text);
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CEditDoc Doc;
        ASSERT_TRUE(Doc.Open(&Msgs, Dir.File("doc.kvx").c_str()));
        EXPECT_EQ(Doc.GetStamp().m_Hash, kvx_EditStampOf(Dir.File("doc.kvx"), Text).m_Hash);
        kvx_SEditDiskStamp Now;
        ::utimes(Dir.File("doc.kvx").c_str(), nullptr);
        EXPECT_EQ(kvx_EditDiskCompare(Dir.File("doc.kvx"), Doc.GetStamp(), Now),
                  kvx_EEditDiskChange::None);
        Text[Text.size() - 2] = Text[Text.size() - 2] == '1' ? '2' : '1';
        Dir.Write("doc.kvx", Text);
        EXPECT_EQ(kvx_EditDiskCompare(Dir.File("doc.kvx"), Doc.GetStamp(), Now),
                  kvx_EEditDiskChange::Changed);
    }
}

// Checks that a document read ahead on another thread is what the open of that file gets: the
// same tree and stamp as a read of its own, and no word more. The open reads the file itself when
// the read ahead is of another file, when the file changed after it was read ahead, and when it
// does not read (then the open tells why, once).
TEST(EditFileIo, OpenTakesTheDocumentReadAhead) {
    std::string Text;
    for (int Idx = 0; Idx < 100000; ++Idx)
        Text += "item_" + std::to_string(Idx) + " = " + std::to_string(Idx) + "\n";
    const std::string Changed = Text + "added = 1\n";
    struct SCase {
        const char* m_pLabel;
        const char* m_pAheadOf;
        std::function<void(kvx_CEditTestDir&)> m_Meanwhile;
        std::string m_Opened;  // "": the open fails
    } const Cases[] = {
        {"as read ahead", "doc.kvx", [](kvx_CEditTestDir&) {}, Text},
        {"another file read ahead", "other.kvx", [](kvx_CEditTestDir&) {}, Text},
        {"changed after", "doc.kvx", [&](kvx_CEditTestDir& Dir) { Dir.Write("doc.kvx", Changed); },
         Changed},
        {"broken after", "doc.kvx",
         [&](kvx_CEditTestDir& Dir) { Dir.Write("doc.kvx", Text + "broken = = 1\n"); }, ""},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_CEditTestDir Dir;
        Dir.Write("doc.kvx", Text);
        Dir.Write("other.kvx", Changed);
        std::unique_ptr<kvx_CEditReadAhead> pAhead =
            kvx_CEditReadAhead::Start(Dir.File(Case.m_pAheadOf).c_str());
        ASSERT_TRUE(pAhead) << "a file of a MB or more is read ahead";
        Case.m_Meanwhile(Dir);
        kvx_CEditDoc Doc;
        Doc.UseReadAhead(std::move(pAhead));
        kvx_CUtilMsgHandlerRecord Msgs;
        const bool Opened = Doc.Open(&Msgs, Dir.File("doc.kvx").c_str());
        if (Case.m_Opened.empty()) {
            EXPECT_FALSE(Opened);
            EXPECT_EQ(Msgs.CountId("util/snk/text.syntax"), 1) << "told once, by the open";
            continue;
        }
        ASSERT_TRUE(Opened);
        EXPECT_EQ(Msgs.GetCnt(), 0);
        EXPECT_EQ(kvx_CUtilSnkText::Write(Doc.GetRoot()).GetStr(), Case.m_Opened);
        kvx_CEditDoc Own;
        ASSERT_TRUE(Own.Open(&Msgs, Dir.File("doc.kvx").c_str()));
        EXPECT_EQ(Doc.GetStamp().m_Hash, Own.GetStamp().m_Hash);
        EXPECT_EQ(Doc.GetStamp().m_MtimeNs, Own.GetStamp().m_MtimeNs);
        EXPECT_EQ(Doc.GetRoot()->FindField("item_99999")->GetInfo().GetStr(),
                  Dir.File("doc.kvx") + ":100000");
    }
    kvx_CEditTestDir Dir;
    Dir.Write("small.kvx", "a = 1\n");
    EXPECT_FALSE(kvx_CEditReadAhead::Start(Dir.File("small.kvx").c_str())) << "read in no time";
    EXPECT_FALSE(kvx_CEditReadAhead::Start(Dir.File("missing.kvx").c_str()));
}

// Checks saves interrupted by a kill at arbitrary moments: a child process saves two documents in
// turn as fast as it can and is killed with SIGKILL after a random delay, many times over. After
// each kill the file is whole, either the old or the new document, never a mix or empty; what
// the kill left beside it is only temporary files that are recognised by their name. The figures
// are printed for the reliability notes.
TEST(EditFileIo, InterruptedSavesLeaveTheOldOrTheNewFile) {
    kvx_CEditTestDir Dir;
    const std::string A = "version = 1\n" + std::string(200000, 'a').insert(0, "pad = \"") + "\"\n";
    const std::string B = "version = 2\n" + std::string(300000, 'b').insert(0, "pad = \"") + "\"\n";
    const std::string Path = Dir.File("doc.kvx");
    Dir.Write("doc.kvx", A);
    std::mt19937 Random(20261224);
    constexpr int kKills = 60;
    int SawA = 0, SawB = 0, Leftovers = 0;
    for (int Kill = 0; Kill < kKills; ++Kill) {
        pid_t Child = ::fork();
        if (Child == 0) {
            std::string Error;
            for (int Round = 0;; ++Round)
                kvx_EditWriteFileAtomic(Path, Round % 2 ? A : B, Error);
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(200, 20000)(Random)));
        ::kill(Child, SIGKILL);
        ::waitpid(Child, nullptr, 0);
        std::string Text = Dir.Read("doc.kvx");
        ASSERT_TRUE(Text == A || Text == B) << "kill " << Kill << ": " << Text.size() << " bytes";
        (Text == A ? SawA : SawB)++;
        for (const std::string& Leftover : kvx_EditLeftoverSaves(Path)) {
            ++Leftovers;
            std::filesystem::remove(Leftover);
        }
        EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"})
            << "everything else the kill left is a recognised temporary file";
    }
    std::printf(
        "interrupted saves: %d kills, document A whole %d, document B whole %d, torn 0, leftover "
        "temporary "
        "files %d (all recognised)\n",
        kKills, SawA, SawB, Leftovers);
}

// Checks a document too large for the memory at hand (the process is given less address space
// than the file needs): a message saying so, no document, no crash.
TEST(EditFileIo, DocumentBeyondTheMemoryGetsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    kvx_CEditTestDir Dir;
    constexpr long long kSize = 160LL << 20;
    {
        std::FILE* pFile = std::fopen(Dir.File("huge.kvx").c_str(), "w");
        ASSERT_NE(pFile, nullptr);
        std::fseek(pFile, long(kSize - 7), SEEK_SET);
        std::fputs("a = 1\n", pFile);
        std::fclose(pFile);
    }
    pid_t Child = ::fork();
    if (Child == 0) {
        kvx_EditSetReadLimit(kSize * 2);
        // Room for what the process holds now and some more, not for the file.
        long Pages = 0;
        std::FILE* pStatm = std::fopen("/proc/self/statm", "r");
        if (!pStatm || std::fscanf(pStatm, "%ld", &Pages) != 1)
            ::_exit(2);
        std::fclose(pStatm);
        rlimit Limit {};
        ::getrlimit(RLIMIT_AS, &Limit);
        Limit.rlim_cur = rlim_t(Pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(64LL << 20);
        ::setrlimit(RLIMIT_AS, &Limit);
        kvx_CUtilMsgHandlerRecord Msgs;
        bool Null = !kvx_EditReadDoc(&Msgs, Dir.File("huge.kvx").c_str());
        bool Told = Msgs.GetCnt() > 0 &&
                    std::string(Msgs.GetEntries()[0].m_Msg.GetFormatted().GetView())
                            .find("not enough memory") != std::string::npos;
        ::_exit(Null && Told ? 0 : 1);
    }
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status)) << "the reader crashed";
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "no message about the memory";
#endif
}

// Checks a save in place that fails half way (the file may grow no larger than the old content):
// the old content is put back, the error says why, and no copy is left.
TEST(EditFileIo, FailedWriteInPlacePutsTheOldContentBack) {
    kvx_CEditTestDir Dir;
    const std::string Old = "old = 1\n";
    Dir.Write("doc.kvx", Old);
    ASSERT_EQ(::link(Dir.File("doc.kvx").c_str(), Dir.File("other.kvx").c_str()), 0);
    pid_t Child = ::fork();
    if (Child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
        rlimit Limit {rlim_t(Old.size() + 4), rlim_t(Old.size() + 4)};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        std::string Error;
        bool Written = kvx_EditWriteFileAtomic(Dir.File("doc.kvx"), std::string(4096, '#'), Error);
        ::_exit(!Written && Error.find("cannot write") != std::string::npos ? 0 : 1);
    }
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "the save did not fail as it should";
    EXPECT_EQ(Dir.Read("other.kvx"), Old);
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"doc.kvx", "other.kvx"}));
}

// Checks the document lock: taking it leaves only the lock beside the document, naming this
// process; another process is refused and told who holds it; a lock never appears half written,
// even while another process takes and drops it as fast as it can; a directory that takes no file
// gives no lock.
TEST(EditLock, AppearsWholeAndOnlyForOneProcess) {
    kvx_CEditTestDir Dir;
    Dir.Write("doc.kvx", "a = 1\n");
    std::string LockPath = kvx_CEditLock::PathFor(Dir.File("doc.kvx"));
    {
        kvx_CEditLock Lock;
        ASSERT_EQ(Lock.Take(Dir.File("doc.kvx")), kvx_CEditLock::EResult::Taken);
        EXPECT_EQ(Dir.List(), (std::vector<std::string>{".~lock.doc.kvx#", "doc.kvx"}));
        kvx_SEditLockOwner Owner;
        ASSERT_TRUE(kvx_CEditLock::ReadOwner(LockPath, Owner));
        EXPECT_EQ(Owner.m_Pid, long(::getpid()));

        pid_t Child = ::fork();
        if (Child == 0) {
            kvx_CEditLock Other;
            bool Refused = Other.Take(Dir.File("doc.kvx")) == kvx_CEditLock::EResult::HeldByOther &&
                           Other.GetOther().m_Pid == long(::getppid());
            ::_exit(Refused ? 0 : 1);
        }
        int Status = -1;
        ::waitpid(Child, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "the other process took it";
    }
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"});

    pid_t Taker = ::fork();
    if (Taker == 0) {
        for (int Round = 0; Round < 2000; ++Round) {
            kvx_CEditLock Lock;
            Lock.Take(Dir.File("doc.kvx"));
        }
        ::_exit(0);
    }
    int Partial = 0, Seen = 0;
    for (;;) {
        std::ifstream In(LockPath);
        if (In) {
            std::string Line;
            std::getline(In, Line);
            ++Seen;
            if (Line.empty() || Line.back() != ';')
                ++Partial;
        }
        if (::waitpid(Taker, nullptr, WNOHANG) == Taker)
            break;
    }
    EXPECT_EQ(Partial, 0) << "of " << Seen << " locks read";
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"doc.kvx"});

    kvx_CEditTestReadOnlyDir ReadOnly(Dir.Path());
    kvx_CEditLock Lock;
    EXPECT_EQ(Lock.Take(Dir.File("doc.kvx")), kvx_CEditLock::EResult::NoLock);
    EXPECT_FALSE(Lock.IsHeld());
}
