/*
 * Gives tests their documents, scratch directories and awkward file system states. Text is
 * compared by reading it into a chunk and writing it afresh, which takes layout out of the
 * comparison. The two directory classes undo their work in their destructors, so a read-only guard
 * must end before the directory it guards.
 */
#include "edit_test_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "util/snk/util_snk_text.h"

// Any recorded message fails the test, whatever its level. The failure is not fatal, so the caller
// carries on and must be ready for null.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditTestChunk(const std::string& Text) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = kvx_CUtilSnkText::Read(&Msgs, "test", Text);
    for (const kvx_SUtilMsgEntry& Entry : Msgs.GetEntries())
        ADD_FAILURE() << "test document does not read: "
                      << Entry.m_Msg.GetFormattedWithLocation().GetStr() << "\n"
                      << Text;
    return pChunk;
}

std::string kvx_EditTestText(const kvx_CUtilSnkChunk* pChunk) {
    return pChunk ? std::string(kvx_CUtilSnkText::WriteFresh(pChunk).GetView()) : "<null>";
}

std::string kvx_EditTestNorm(const std::string& Text) {
    return kvx_EditTestText(kvx_EditTestChunk(Text).Get());
}

kvx_CEditTestDir::kvx_CEditTestDir(const std::string& Base) {
    const std::filesystem::path Below =
        Base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::absolute(Base);
    std::string Templ = (Below / "kvx_edit_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so Templ holds the real name afterwards.
    if (!::mkdtemp(Templ.data()))
        ADD_FAILURE() << "no temporary directory";
    m_Path = Templ;
}

// Owner rights are added first because entries of a directory left read-only could not be removed.
// The error code overloads keep file system errors from throwing out of the destructor.
kvx_CEditTestDir::~kvx_CEditTestDir() {
    std::error_code Ignored;
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(m_Path, Ignored);
}

void kvx_CEditTestDir::Write(const std::string& Name, const std::string& Text) const {
    std::filesystem::create_directories(std::filesystem::path(File(Name)).parent_path());
    std::ofstream(File(Name), std::ios::binary) << Text;
}

// A file that cannot be opened reads as "".
std::string kvx_CEditTestDir::Read(const std::string& Name) const {
    std::ifstream In(File(Name), std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

std::vector<std::string> kvx_CEditTestDir::List() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(m_Path))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// bind creates the file, and closing the descriptor leaves it there. Path must fit into sun_path
// with its terminator.
void kvx_EditTestMakeSocket(const std::string& Path) {
    int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Addr {};
    Addr.sun_family = AF_UNIX;
    std::snprintf(Addr.sun_path, sizeof Addr.sun_path, "%s", Path.c_str());
    EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0) << Path;
    ::close(Fd);
}

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

// The mode changes while the process still has its rights. Only the effective user is switched, so
// the destructor can return to root.
kvx_CEditTestReadOnlyDir::kvx_CEditTestReadOnlyDir(const std::string& Dir)
    : m_Dir(Dir), m_WasRoot(::geteuid() == 0) {
    ::chmod(m_Dir.c_str(), 0555);
    if (m_WasRoot && ::seteuid(kNobody) != 0)
        ADD_FAILURE() << "cannot drop root to make the directory read-only";
}

// Root comes back first, since the substitute user may not change the mode of a directory it does
// not own.
kvx_CEditTestReadOnlyDir::~kvx_CEditTestReadOnlyDir() {
    if (m_WasRoot && ::seteuid(0) != 0)
        ADD_FAILURE() << "cannot get root back";
    ::chmod(m_Dir.c_str(), 0755);
}
