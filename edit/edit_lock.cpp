#include "edit_lock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "edit_fileio.h"

namespace {

std::string HostName() {
    char Buf[256] = {};
    if (::gethostname(Buf, sizeof Buf - 1) != 0)
        return "localhost";
    return Buf;
}

std::string UserName() {
    if (const passwd* pEntry = ::getpwuid(::geteuid()))
        return pEntry->pw_name;
    return std::to_string(::geteuid());
}

std::string NowIso() {
    std::time_t Now = std::time(nullptr);
    std::tm Utc {};
    ::gmtime_r(&Now, &Utc);
    char Buf[32];
    std::strftime(Buf, sizeof Buf, "%Y-%m-%dT%H:%M:%SZ", &Utc);
    return Buf;
}

std::string LineOf(const kvx_SEditLockOwner& Owner) {
    return Owner.m_User + "," + Owner.m_Host + "," + std::to_string(Owner.m_Pid) + "," +
           Owner.m_Time + ";\n";
}

bool IsMine(const kvx_SEditLockOwner& Owner) {
    kvx_SEditLockOwner Me = kvx_CEditLock::Me();
    return Owner.m_Host == Me.m_Host && Owner.m_Pid == Me.m_Pid;
}

}  // namespace

kvx_SEditLockOwner kvx_CEditLock::Me() {
    return {UserName(), HostName(), long(::getpid()), NowIso()};
}

std::string kvx_CEditLock::PathFor(const std::string& DocPath) {
    std::size_t Slash = DocPath.rfind('/');
    std::string Dir = Slash == std::string::npos ? std::string() : DocPath.substr(0, Slash + 1);
    return Dir + ".~lock." + DocPath.substr(Slash + 1) + "#";
}

bool kvx_CEditLock::ReadOwner(const std::string& LockPath, kvx_SEditLockOwner& Owner) {
    std::string Text, Error;
    if (!kvx_EditReadFile(LockPath, Text, Error))
        return false;
    std::string Fields[4];
    int Idx = 0;
    for (char Ch : Text) {
        if (Ch == ';' || Ch == '\n')
            break;
        if (Ch == ',' && Idx < 3)
            ++Idx;
        else
            Fields[Idx].push_back(Ch);
    }
    Owner = {Fields[0], Fields[1], std::strtol(Fields[2].c_str(), nullptr, 10), Fields[3]};
    return Idx == 3;
}

bool kvx_CEditLock::IsStale(const kvx_SEditLockOwner& Owner) {
    if (Owner.m_Host != HostName() || Owner.m_Pid <= 0)
        return false;
    return ::kill(pid_t(Owner.m_Pid), 0) != 0 && errno == ESRCH;
}

std::string kvx_CEditLock::Describe(const kvx_SEditLockOwner& Owner) {
    return std::string(kvx_UtilMsgPart("[1] on [2] (process [3], since [4])",
                                       {Owner.m_User.c_str(), Owner.m_Host.c_str(),
                                        std::to_string(Owner.m_Pid).c_str(), Owner.m_Time.c_str()})
                           .GetView());
}

namespace {

// Writes Line to a new file at Path; false, with errno set, when the file is there or cannot be made.
bool WriteNew(const std::string& Path, const std::string& Line) {
    int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    bool Ok = ::write(Fd, Line.data(), Line.size()) == ssize_t(Line.size());
    Ok = ::close(Fd) == 0 && Ok;
    if (!Ok) {
        int Err = errno;
        ::unlink(Path.c_str());
        errno = Err;
    }
    return Ok;
}

// True for a file system that makes no hard links (FAT, some network and FUSE mounts).
bool LinksUnsupported(int Err) {
    return Err == EPERM || Err == ENOSYS || Err == EOPNOTSUPP || Err == EXDEV || Err == EMLINK;
}

}  // namespace

// The lock appears with its line already in it: it is written under a name of this process and
// hard-linked into place, which fails when a lock is there. A reader thus never meets an empty
// lock, which it could not tell from a damaged one.
bool kvx_CEditLock::Create(const std::string& LockPath) {
    std::string Line = LineOf(Me());
    std::string Staging = LockPath + "." + std::to_string(::getpid()) + ".new";
    ::unlink(Staging.c_str());
    bool Made = false;
    if (WriteNew(Staging, Line)) {
        Made = ::link(Staging.c_str(), LockPath.c_str()) == 0;
        int Err = errno;
        ::unlink(Staging.c_str());
        if (!Made && LinksUnsupported(Err))
            Made = WriteNew(LockPath, Line);
        else
            errno = Err;
    } else {
        // No staging file (a read-only directory, ...): the lock's own attempt gives the errno
        // the caller decides on.
        Made = WriteNew(LockPath, Line);
    }
    if (Made)
        m_LockPath = LockPath;
    return Made;
}

kvx_CEditLock::EResult kvx_CEditLock::Take(const std::string& DocPath) {
    Release();
    m_Other = kvx_SEditLockOwner();
    std::string LockPath = PathFor(DocPath);
    // Twice at most: a stale lock is removed and made anew.
    for (int Try = 0; Try < 2; ++Try) {
        if (Create(LockPath))
            return EResult::Taken;
        if (errno != EEXIST)
            return EResult::NoLock;
        kvx_SEditLockOwner Owner;
        if (!ReadOwner(LockPath, Owner)) {
            // Being written this very moment, or not ours to read: respected as held.
            m_Other = Owner;
            return EResult::HeldByOther;
        }
        if (!IsStale(Owner) && !IsMine(Owner)) {
            m_Other = Owner;
            return EResult::HeldByOther;
        }
        ::unlink(LockPath.c_str());
    }
    return EResult::NoLock;
}

void kvx_CEditLock::Release() {
    if (m_LockPath.empty())
        return;
    kvx_SEditLockOwner Owner;
    if (ReadOwner(m_LockPath, Owner) && IsMine(Owner))
        ::unlink(m_LockPath.c_str());
    m_LockPath.clear();
}
