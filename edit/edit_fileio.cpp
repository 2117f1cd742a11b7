#include "edit_fileio.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/fs/util_filesystem.h"
#include "util/snk/util_snk_text.h"

namespace {

std::string Reason(const char* pWhat) {
    return std::string(pWhat) + ": " + std::strerror(errno);
}

// Closes a descriptor when the scope ends.
class CFd {
public:
    explicit CFd(int Fd) : m_Fd(Fd) {}
    ~CFd() {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const noexcept { return m_Fd; }
    // Closes now; false (errno set) when the close reports a failed write.
    bool Close() {
        int Fd = m_Fd;
        m_Fd = -1;
        return ::close(Fd) == 0;
    }

private:
    int m_Fd;
};

bool ReadAll(const std::string& Path, std::string& Text, std::string& Error) {
    CFd Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = std::strerror(errno);
        return false;
    }
    struct stat Info {};
    if (::fstat(Fd.Get(), &Info) == 0 && S_ISDIR(Info.st_mode)) {
        Error = "it is a directory";
        return false;
    }
    char Buf[65536];
    for (;;) {
        ssize_t Got = ::read(Fd.Get(), Buf, sizeof Buf);
        if (Got == 0)
            return true;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            Error = std::strerror(errno);
            return false;
        }
        Text.append(Buf, std::size_t(Got));
    }
}

bool WriteAll(int Fd, std::string_view Text) {
    while (!Text.empty()) {
        ssize_t Done = ::write(Fd, Text.data(), Text.size());
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Text.remove_prefix(std::size_t(Done));
    }
    return true;
}

// The file a save replaces: the target of a symbolic link, so that the link survives the rename.
std::string ResolveTarget(const std::string& Path) {
    char Buf[PATH_MAX];
    ssize_t Len = ::readlink(Path.c_str(), Buf, sizeof Buf - 1);
    if (Len <= 0)
        return Path;
    std::string Target(Buf, std::size_t(Len));
    if (Target[0] == '/')
        return Target;
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Target : Path.substr(0, Slash + 1) + Target;
}

std::string DirOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// A new file keeps the permissions the user's umask gives; a replaced one keeps its own.
mode_t ModeFor(const std::string& Path) {
    struct stat Info {};
    if (::stat(Path.c_str(), &Info) == 0)
        return Info.st_mode & 07777;
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

void SyncDir(const std::string& Dir) {
    // A failure here cannot be undone any more (the rename is made) and the new file is complete,
    // so it is not reported as a failed save.
    CFd Fd(::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Fd.Get() >= 0)
        ::fsync(Fd.Get());
}

// Gives the fields the infos of the places the writer put them.
void RenumberInfos(const std::vector<kvx_SUtilSnkTextPlace>& Places, const kvx_CUtilStr& Path) {
    kvx_CUtilPtr<kvx_CUtilSnkSource> pSource(new kvx_CUtilSnkSource(Path));
    for (const kvx_SUtilSnkTextPlace& Place : Places)
        if (Place.m_pField)
            // The writer hands out const fields; they are the document's own, which the caller may
            // change.
            const_cast<kvx_CUtilSnkField*>(Place.m_pField)
                ->SetInfo(kvx_CUtilSnkInfo(pSource, Place.m_Line));
}

}  // namespace

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDoc(kvx_CUtilMsgHandler* pMsgHandler,
                                                const kvx_CUtilStr& Path) {
    std::string Text, Error;
    if (!ReadAll(std::string(Path.GetView()), Text, Error)) {
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "edit/file.read_failed",
                          "the document \"[1]\" cannot be read: [2]; nothing was opened", Path,
                          {Path, kvx_CUtilStr(Error.c_str())});
        return nullptr;
    }
    return kvx_CUtilSnkText::Read(pMsgHandler, Path, Text);
}

bool kvx_EditWriteFileAtomic(const std::string& Path, std::string_view Text, std::string& Error) {
    std::string Target = ResolveTarget(Path);
    std::string Dir = DirOf(Target);
    std::string Temp = Target + ".kvx-save-XXXXXX";
    CFd Fd(::mkostemp(Temp.data(), O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = Reason(("cannot create a file in " + Dir).c_str());
        return false;
    }
    auto Fail = [&](const char* pWhat) {
        Error = Reason(pWhat);
        ::unlink(Temp.c_str());
        return false;
    };
    if (!WriteAll(Fd.Get(), Text))
        return Fail("writing failed");
    if (::fchmod(Fd.Get(), ModeFor(Target)) != 0)
        return Fail("setting the permissions failed");
    if (::fsync(Fd.Get()) != 0)
        return Fail("flushing to disk failed");
    if (!Fd.Close())
        return Fail("closing failed");
    if (::rename(Temp.c_str(), Target.c_str()) != 0)
        return Fail(("cannot replace " + Target).c_str());
    SyncDir(Dir);
    return true;
}

bool kvx_EditSaveDoc(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pDoc,
                     const kvx_CUtilStr& Path) {
    std::vector<kvx_SUtilSnkTextPlace> Places;
    kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pDoc, &Places);
    std::string Error;
    if (!kvx_EditWriteFileAtomic(std::string(Path.GetView()), Text.GetView(), Error)) {
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "edit/file.save_failed",
                          "the document could not be saved to \"[1]\": [2]; the file on disk is "
                          "unchanged and the edits are kept",
                          Path, {Path, kvx_CUtilStr(Error.c_str())});
        return false;
    }
    RenumberInfos(Places, Path);
    return true;
}
