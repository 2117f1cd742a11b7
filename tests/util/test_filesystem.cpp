// Tests of the file-system helpers: textual path handling, relative paths that never climb out of
// their base, and the existence checks against a temporary directory.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/fs/util_filesystem.h"

#include "test_util_print.h"

using kvx_CFs = kvx_CUtilFilesystem;

// The path is worked out from its text alone. At the top ".." has no effect, so "/a/b/../../.."
// ends at "/". Only components that are exactly "." or ".." are special; "..b", "c.." and "..."
// are ordinary names. An empty path stays empty and does not become the current directory.
TEST(UtilFilesystem, CompletePathOfAbsolutePaths) {
    struct {
        const char* m_pPath;
        const char* m_pComplete;
    } const kCases[] = {
        {"", ""},
        {"/", "/"},
        {"/a/b", "/a/b"},
        {"/a/b/", "/a/b"},
        {"//a///b//", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/a/b/../../..", "/"},
        {"/../../x", "/x"},
        {"/base/../etc", "/etc"},
        {"/a/..b/c..", "/a/..b/c.."},
        {"/a/.../b", "/a/.../b"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        EXPECT_EQ(kvx_CFs::GetCompletePath(Case.m_pPath), Case.m_pComplete);
    }
}

TEST(UtilFilesystem, CompletePathOfRelativePathsStartsAtTheCurrentDir) {
    char Buf[PATH_MAX];
    // The expected paths are built from the real current directory, so the test passes wherever it
    // is started.
    ASSERT_NE(getcwd(Buf, sizeof Buf), nullptr);
    const kvx_CUtilStr Cwd(Buf);
    EXPECT_EQ(kvx_CFs::GetCompletePath("x/y.png"), kvx_CFs::Join(Cwd, "x/y.png"));
    EXPECT_EQ(kvx_CFs::GetCompletePath("."), Cwd);
    // The directory x need not exist: ".." removes it from the text without asking the disk.
    EXPECT_EQ(kvx_CFs::GetCompletePath("./x/../y"), kvx_CFs::Join(Cwd, "y"));
    EXPECT_EQ(kvx_CFs::GetCompletePath(".."), kvx_CFs::GetParentDir(Cwd));
}

TEST(UtilFilesystem, DirAndNameTable) {
    // The path is split at its last separator. With a separator at the end the name is empty, so
    // "/a/" gives "/a" and "". Repeated separators before the name go with it, as in "a//b", but a
    // directory at the top keeps its "/".
    struct {
        const char* m_pPath;
        const char* m_pDir;
        const char* m_pName;
    } const kCases[] = {
        {"/a/b.png", "/a", "b.png"}, {"b.png", "", "b.png"}, {"/b", "/", "b"},
        {"/a/", "/a", ""},           {"a/b/c", "a/b", "c"},  {"a//b", "a", "b"},
        {"", "", ""},                {"/", "/", ""},          {"//x", "/", "x"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        EXPECT_EQ(kvx_CFs::GetDir(Case.m_pPath), Case.m_pDir);
        EXPECT_EQ(kvx_CFs::GetName(Case.m_pPath), Case.m_pName);
    }
}

TEST(UtilFilesystem, ParentDirTable) {
    // The top is its own parent. A ".." at the end cannot be cut off, since that would lead down
    // instead of up, so another one is added: "a/.." becomes "a/../..". A "." stands for the
    // directory before it, so "a/." has the same parent as "a", the empty path.
    struct {
        const char* m_pDir;
        const char* m_pParent;
    } const kCases[] = {
        {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"},      {"/", "/"},
        {"//", "/"},    {"a/b", "a"},    {"a", ""},        {"", ""},
        {"..", "../.."}, {"a/..", "a/../.."}, {".", ".."}, {"a/.", ""},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pDir);
        EXPECT_EQ(kvx_CFs::GetParentDir(Case.m_pDir), Case.m_pParent);
    }
}

TEST(UtilFilesystem, JoinTable) {
    // Separators at the seam are reduced to one, whichever side they come from: "/a//" and "/b"
    // give "/a/b". With one side empty none is added, so "/a" stays "/a" and "b" does not turn
    // into a path from the top.
    struct {
        const char* m_pDir;
        const char* m_pName;
        const char* m_pJoined;
    } const kCases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},      {"/a", "", "/a"},     {"a", "b/c", "a/b/c"},  {"", "/b", "/b"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(testing::Message() << Case.m_pDir << " + " << Case.m_pName);
        EXPECT_EQ(kvx_CFs::Join(Case.m_pDir, Case.m_pName), Case.m_pJoined);
    }
}

namespace {

// The separators added at both ends let one search find ".." at the start, in the middle and at
// the end. A name such as "..a" does not match, because the letter follows where the separator
// would have to be.
bool HasDotDotComponent(const kvx_CUtilStr& Path) {
    const std::string Text = "/" + std::string(Path.GetView()) + "/";
    return Text.find("/../") != std::string::npos;
}

}  // namespace

// Checks that a relative path is given only for what lies inside the base by its text, and that
// a result never climbs out with "..".
TEST(UtilFilesystem, RelativePathNeverLeavesTheBase) {
    // Both paths are simplified before they are compared: "/base/../base/a" becomes "/base/a" and
    // is inside, "/base/../etc/passwd" becomes "/etc/passwd" and is not. The match must end at a
    // separator, which rules out "/basement". The base itself gives true with an empty path, so
    // only the return value tells it from a path outside.
    struct {
        const char* m_pLabel;
        const char* m_pBase;
        const char* m_pPath;
        bool m_Inside;
        const char* m_pRelative;
    } const kCases[] = {
        {"inside", "/base", "/base/img/a.png", true, "img/a.png"},
        {"base with separator", "/base/", "/base/a.png", true, "a.png"},
        {"the base itself", "/base", "/base/", true, ""},
        {"climbs out", "/base", "/base/../etc/passwd", false, ""},
        {"climbs out and back in", "/base", "/base/../base/a", true, "a"},
        {"name sharing a prefix", "/base", "/basement/a", false, ""},
        {"prefix without separator", "/base", "/basea", false, ""},
        {"parent of the base", "/base/sub", "/base", false, ""},
        {"base with dot-dot", "/x/../base", "/base/a", true, "a"},
        {"dots inside", "/base", "/base/./a/../b", true, "b"},
        {"top as base", "/", "/etc/x", true, "etc/x"},
        {"empty base", "", "/a", false, ""},
        {"empty path", "/base", "", false, ""},
        {"name starting with dots", "/base", "/base/..a", true, "..a"},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        // Starts with old content to show that the result is also overwritten, with an empty
        // string, when the answer is false.
        kvx_CUtilStr Relative("stale");
        EXPECT_EQ(kvx_CFs::GetRelativePath(Case.m_pBase, Case.m_pPath, Relative), Case.m_Inside);
        EXPECT_EQ(Relative, Case.m_pRelative);
        EXPECT_FALSE(HasDotDotComponent(Relative)) << Relative.GetStr();
    }
}

namespace {

// A temporary directory with one file in it, removed afterwards.
class UtilFilesystemDisk : public testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, because mkdtemp puts the unique name into it in place. Each
        // test so gets a directory of its own.
        char Templ[] = "/tmp/kvx_test_fs_XXXXXX";
        ASSERT_NE(mkdtemp(Templ), nullptr);
        m_Dir = Templ;
        m_File = m_Dir + "/file.txt";
        std::FILE* pFile = std::fopen(m_File.c_str(), "w");
        ASSERT_NE(pFile, nullptr);
        // Nothing is written: the tests only ask whether the file exists.
        std::fclose(pFile);
    }
    // The file goes first, as rmdir removes only empty directories. This also runs when SetUp has
    // failed; the names may then be empty, and the failing calls are ignored.
    void TearDown() override {
        std::remove(m_File.c_str());
        rmdir(m_Dir.c_str());
    }

    std::string m_Dir;
    std::string m_File;
};

}  // namespace

// Existing is not enough: the file is no directory and the directory is no file. For the name with
// a NUL the length is passed along both times. Cut at the NUL it would name the file that does
// exist, and the answer would wrongly be true.
TEST_F(UtilFilesystemDisk, ExistenceChecks) {
    kvx_CUtilMsgHandlerRecord Record;
    EXPECT_TRUE(kvx_CFs::IsDirExisting(&Record, "info", m_Dir.c_str()));
    EXPECT_TRUE(kvx_CFs::IsDirExisting(&Record, "info", (m_Dir + "/").c_str()));
    EXPECT_FALSE(kvx_CFs::IsDirExisting(&Record, "info", m_File.c_str()));
    EXPECT_FALSE(kvx_CFs::IsDirExisting(&Record, "info", (m_Dir + "/missing").c_str()));
    EXPECT_EQ(Record.GetCnt(), 0) << "a missing directory is an answer, not an error";

    EXPECT_TRUE(kvx_CFs::IsFileExisting(m_File.c_str()));
    EXPECT_FALSE(kvx_CFs::IsFileExisting(m_Dir.c_str()));
    EXPECT_FALSE(kvx_CFs::IsFileExisting((m_Dir + "/missing").c_str()));
    EXPECT_FALSE(kvx_CFs::IsFileExisting(""));
    // A NUL inside the name must not be cut off to name another file.
    EXPECT_FALSE(kvx_CFs::IsFileExisting(kvx_CUtilStr((m_File + std::string("\0x", 2)).c_str(),
                                                      int(m_File.size() + 2))));
}

TEST(UtilFilesystem, EmptyDirIsReported) {
    kvx_CUtilMsgHandlerRecord Record;
    // Unlike a missing directory, an empty name is reported as an error, with the given location
    // passed on to the message.
    EXPECT_FALSE(kvx_CFs::IsDirExisting(&Record, "desc.snk:4", ""));
    ASSERT_EQ(Record.GetCnt(), 1);
    EXPECT_EQ(Record.GetEntries()[0].m_Msg.GetId(), "util/fs/filesystem.empty_dir");
    EXPECT_EQ(Record.GetEntries()[0].m_Msg.GetLocation(), "desc.snk:4");
    // Without a handler there is nowhere to report to, but the answer must be the same.
    EXPECT_FALSE(kvx_CFs::IsDirExisting(nullptr, "", ""));
}
