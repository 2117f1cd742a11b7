#include "edit_fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "gui/interf/gui_interf_str.h"
#include "util/fs/util_filesystem.h"
#include "util/snk/util_snk_text.h"

namespace {

std::string StdOf(const kvx_CUtilStr& Str) {
    return std::string(Str.GetView());
}

// What failed, in the user's language, and the system's reason.
std::string Reason(const kvx_CUtilStr& What) {
    return StdOf(What) + ": " + std::strerror(errno);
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

// What a file that is no regular file is, for the message.
const char* KindOf(mode_t Mode) {
    if (S_ISDIR(Mode))
        return KVX_TRANSLATE("a directory");
    if (S_ISFIFO(Mode))
        return KVX_TRANSLATE("a FIFO (named pipe)");
    if (S_ISSOCK(Mode))
        return KVX_TRANSLATE("a socket");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return KVX_TRANSLATE("a device");
    return KVX_TRANSLATE("no regular file");
}

std::string MegaBytes(long long Bytes) {
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.1f MB", double(Bytes) / (1024.0 * 1024.0));
    return Buf;
}

// The name of a kind of file, with its article where the language wants one ("the document").
kvx_CUtilStr FileKindText(const char* pWhat) {
    return kvx_GuiInterfEngStrOfWxStr(wxGetTranslation(pWhat, wxString(), "file kind"));
}

std::atomic<long long> g_ReadLimit{kvx_EditDefaultReadLimit};

// A 64-bit hash of the content, made to tell a changed file from the one the editor knows (not to
// resist an attacker). Every open and save hashes the whole document, so it takes 32 bytes a
// round in four independent lanes, in the manner of xxHash64, and runs at the speed of memory
// instead of one multiplication per byte. Fed in pieces, it gives what the whole would.
class CContentHash {
public:
    void Add(std::string_view Text) {
        m_Size += Text.size();
        if (m_CarryLen > 0) {
            const std::size_t Take = std::min(Text.size(), sizeof m_Carry - m_CarryLen);
            std::memcpy(m_Carry + m_CarryLen, Text.data(), Take);
            m_CarryLen += Take;
            Text.remove_prefix(Take);
            if (m_CarryLen < sizeof m_Carry)
                return;
            Round(m_Carry);
            m_CarryLen = 0;
        }
        for (; Text.size() >= 32; Text.remove_prefix(32))
            Round(Text.data());
        std::memcpy(m_Carry, Text.data(), Text.size());
        m_CarryLen = Text.size();
    }

    std::uint64_t Get() const {
        std::uint64_t Hash = RotL(m_Lanes[0], 1) + RotL(m_Lanes[1], 7) + RotL(m_Lanes[2], 12) +
                             RotL(m_Lanes[3], 18) + std::uint64_t(m_Size);
        for (std::size_t Idx = 0; Idx < m_CarryLen; ++Idx)
            Hash = RotL(Hash ^ (static_cast<unsigned char>(m_Carry[Idx]) * P3), 11) * P1;
        Hash ^= Hash >> 33;
        Hash *= P2;
        Hash ^= Hash >> 29;
        return Hash;
    }

private:
    static constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ULL, P2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr std::uint64_t P3 = 0x165667B19E3779F9ULL;

    static std::uint64_t RotL(std::uint64_t Val, int Bits) {
        return (Val << Bits) | (Val >> (64 - Bits));
    }

    void Round(const char* p) {
        for (int Lane = 0; Lane < 4; ++Lane) {
            std::uint64_t Word;
            std::memcpy(&Word, p + 8 * Lane, sizeof Word);
            m_Lanes[Lane] = RotL(m_Lanes[Lane] + Word * P2, 31) * P1;
        }
    }

    std::uint64_t m_Lanes[4] = {P1 + P2, P2, 0, 0 - P1};
    char m_Carry[32];
    std::size_t m_CarryLen = 0;
    std::size_t m_Size = 0;
};

// A text as the pieces it is written from.
using TPieces = std::vector<std::string_view>;

std::uint64_t HashOf(const TPieces& Pieces) {
    CContentHash Hash;
    for (std::string_view Piece : Pieces)
        Hash.Add(Piece);
    return Hash.Get();
}

std::uint64_t HashOf(std::string_view Text) {
    return HashOf(TPieces{Text});
}

kvx_SEditDiskStamp StampOfInfo(const struct stat& Info, std::uint64_t Hash) {
    kvx_SEditDiskStamp Stamp;
    Stamp.m_Exists = true;
    Stamp.m_MtimeNs = (long long)Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec;
    Stamp.m_Size = (long long)Info.st_size;
    Stamp.m_Dev = (unsigned long long)Info.st_dev;
    Stamp.m_Inode = (unsigned long long)Info.st_ino;
    Stamp.m_Hash = Hash;
    return Stamp;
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

// Writes a file from its start that is flushed to disk once it is whole. Each window of
// kvx_EditWriteBehind bytes is handed to the disk as soon as it is written, so that the disk
// writes while the next window is made and the flush at the end finds little left to wait for
// (a 100 MB save took about 1.4 times a plain write() of its bytes, about 1.0 with this). Starting
// the writeback is a hint, and where the system has no such call, or it fails, the file is
// written as it would be without. Its errors can be passed over: only waiting on a writeback
// takes its error away from the flush at the end, and nothing here waits, so a write that did
// not reach the disk still fails that flush.
class CWriteBehind {
public:
    explicit CWriteBehind(int Fd) : m_Fd(Fd) {}

    bool Write(std::string_view Text) {
        while (!Text.empty()) {
            const std::string_view Part =
                Text.substr(0, kvx_EditWriteBehind - std::size_t(m_Written - m_Started));
            if (!WriteAll(m_Fd, Part))
                return false;
            m_Written += off_t(Part.size());
            Text.remove_prefix(Part.size());
            if (std::size_t(m_Written - m_Started) == kvx_EditWriteBehind)
                StartWriteback();
        }
        return true;
    }

private:
    void StartWriteback() {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
        m_Hinted = m_Hinted && ::sync_file_range(m_Fd, m_Started, m_Written - m_Started,
                                                 SYNC_FILE_RANGE_WRITE) == 0;
#endif
        m_Started = m_Written;
    }

    int m_Fd;
    off_t m_Written = 0;
    off_t m_Started = 0;
    // Cleared by a failed hint: one that failed once is not asked for again.
    bool m_Hinted = true;
};

bool WriteAll(int Fd, const TPieces& Pieces) {
    CWriteBehind File(Fd);
    for (std::string_view Piece : Pieces)
        if (!File.Write(Piece))
            return false;
    return true;
}

off_t SizeOf(const TPieces& Pieces) {
    off_t Size = 0;
    for (std::string_view Piece : Pieces)
        Size += off_t(Piece.size());
    return Size;
}

// Writes Pieces to Fd, a file just made, after its room on the disk is taken at once (Linux
// fallocate): the file system then allocates the file in one go instead of page by page as it is
// written, which made a 100 MB save about a fifth faster. A hint: where it cannot be had, the
// file is written without, and a full disk is told by the writing. posix_fallocate is not used,
// as it writes into every block where the file system cannot take the room in one go.
bool WriteNewFile(int Fd, const TPieces& Pieces) {
#if defined(__linux__)
    if (const off_t Size = SizeOf(Pieces); Size > 0)
        ::fallocate(Fd, 0, 0, Size);
#endif
    return WriteAll(Fd, Pieces);
}

std::string DirOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// A new file keeps the permissions the user's umask gives.
mode_t NewFileMode() {
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// Adds What to the list of what a save could not keep.
void NoteLost(std::string& Lost, const kvx_CUtilStr& What) {
    if (!Lost.empty())
        Lost += "; ";
    Lost += StdOf(What);
}

// Gives the new file the owner and group of the old one where this user may (a user may give a
// file to a group of theirs, only root to another owner). What could not be kept is said in Lost.
void KeepOwner(int Fd, const struct stat& Old, std::string& Lost) {
    if (Old.st_uid == ::geteuid() && Old.st_gid == ::getegid())
        return;
    if (::fchown(Fd, Old.st_uid, Old.st_gid) == 0)
        return;
    bool GroupKept = ::fchown(Fd, uid_t(-1), Old.st_gid) == 0;
    if (Old.st_uid != ::geteuid())
        NoteLost(Lost,
                 kvx_UtilMsgPart("its owner (user [1]) could not be kept: it belongs to you now",
                                 {kvx_CUtilStr(std::to_string(Old.st_uid).c_str())}));
    if (!GroupKept)
        NoteLost(Lost, kvx_UtilMsgPart("its group ([1]) could not be kept",
                                       {kvx_CUtilStr(std::to_string(Old.st_gid).c_str())}));
}

// The extended attributes of a file, read through its descriptor or, where it could not be opened
// (a file its owner may write but not read), through its path.
class CXattrSource {
public:
    CXattrSource(int Fd, const std::string& Path) : m_Fd(Fd), m_Path(Path) {}

    // The names of the attributes; false (errno set) when they cannot be listed.
    bool Names(std::vector<std::string>& Names) const {
        std::string Buf;
        if (!Fill(Buf, [&](char* p, std::size_t Size) {
                return m_Fd >= 0 ? ::flistxattr(m_Fd, p, Size)
                                 : ::llistxattr(m_Path.c_str(), p, Size);
            }))
            return false;
        // Each name ends with a zero byte.
        for (std::size_t At = 0; At < Buf.size();) {
            const std::size_t End = std::min(Buf.find('\0', At), Buf.size());
            Names.push_back(Buf.substr(At, End - At));
            At = End + 1;
        }
        return true;
    }
    // The value of the attribute Name; false (errno set) when it cannot be read.
    bool Value(const std::string& Name, std::string& Value) const {
        return Fill(Value, [&](char* p, std::size_t Size) {
            return m_Fd >= 0 ? ::fgetxattr(m_Fd, Name.c_str(), p, Size)
                             : ::lgetxattr(m_Path.c_str(), Name.c_str(), p, Size);
        });
    }

private:
    // Asks Get for the size, then for the bytes; again when they grew in between.
    template <class FGet>
    static bool Fill(std::string& Buf, FGet Get) {
        for (;;) {
            ssize_t Size = Get(nullptr, 0);
            if (Size < 0)
                return false;
            Buf.assign(std::size_t(Size), '\0');
            Size = Get(Buf.data(), Buf.size());
            if (Size >= 0) {
                Buf.resize(std::size_t(Size));
                return true;
            }
            if (errno != ERANGE)
                return false;
        }
    }

    int m_Fd;
    const std::string& m_Path;
};

// The access control list is stored as this attribute; a file that has none is governed by its
// permission bits alone.
constexpr const char* kAclAttr = "system.posix_acl_access";

// What a save lost when the attribute Name could not be given to the new file, Why the system's
// reason. A lost access control list is said as such: the file is then open to whom its
// permission bits let in, which may be more than the list did.
kvx_CUtilStr XattrLost(const std::string& Name, const char* Why) {
    if (Name == kAclAttr)
        return kvx_UtilMsgPart(
            "its access control list ([1]) could not be kept ([2]): now only its permission bits "
            "say who may use it",
            {Name.c_str(), Why});
    return kvx_UtilMsgPart("its extended attribute \"[1]\" could not be kept ([2])",
                           {Name.c_str(), Why});
}

// Gives the new file (Fd) the extended attributes of the old one at Target (Old its metadata):
// its user attributes, its access control list, and its security label where this process may
// set one. An access control list the new file took from its directory's default one, which the
// old file did not have, is taken away again, so that no one gets access the old file did not
// give. A file system without extended attributes has nothing to keep. What could not be kept is
// said in Lost, by its name.
void KeepXattrs(int Fd, const std::string& Target, const struct stat& Old, std::string& Lost) {
    CFd OldFd(::open(Target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat Opened {};
    const bool SameFile = OldFd.Get() >= 0 && ::fstat(OldFd.Get(), &Opened) == 0 &&
                          Opened.st_dev == Old.st_dev && Opened.st_ino == Old.st_ino;
    const CXattrSource From(SameFile ? OldFd.Get() : -1, Target);
    const CXattrSource Into(Fd, Target);
    std::vector<std::string> Names;
    if (!From.Names(Names)) {
        if (errno != ENOTSUP)
            NoteLost(Lost, kvx_UtilMsgPart("its extended attributes could not be read ([1])",
                                           {std::strerror(errno)}));
        return;
    }
    bool HasAcl = false;
    for (const std::string& Name : Names) {
        HasAcl = HasAcl || Name == kAclAttr;
        std::string Value, Now;
        if (!From.Value(Name, Value)) {
            // Gone since it was listed: nothing left to keep.
            if (errno != ENODATA)
                NoteLost(Lost, XattrLost(Name, std::strerror(errno)));
            continue;
        }
        // One the new file has already (a label its directory gives) is not set again.
        if (Into.Value(Name, Now) && Now == Value)
            continue;
        if (::fsetxattr(Fd, Name.c_str(), Value.data(), Value.size(), 0) != 0)
            NoteLost(Lost, XattrLost(Name, std::strerror(errno)));
    }
    if (!HasAcl && ::fremovexattr(Fd, kAclAttr) != 0 && errno != ENODATA && errno != ENOTSUP)
        NoteLost(Lost, kvx_UtilMsgPart("the access control list its directory gives new files "
                                       "could not be taken off it ([1])",
                                       {std::strerror(errno)}));
}

void SyncDir(const std::string& Dir) {
    // A failure here cannot be undone any more (the rename is made) and the new file is complete,
    // so it is not reported as a failed save.
    CFd Fd(::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Fd.Get() >= 0)
        ::fsync(Fd.Get());
}

// The two string types a file is read into: a std::string, or the string type of the tree's
// texts.
void ReserveFor(std::string& Text, std::size_t Size) {
    Text.reserve(Size);
}
void ReserveFor(kvx_CUtilStr& Text, std::size_t Size) {
    Text.Reserve(Size);
}
void AppendTo(std::string& Text, std::string_view Bytes) {
    Text.append(Bytes.data(), Bytes.size());
}
void AppendTo(kvx_CUtilStr& Text, std::string_view Bytes) {
    Text.Append(Bytes);
}
std::size_t CapacityOf(const std::string& Text) {
    return Text.capacity();
}
std::size_t CapacityOf(const kvx_CUtilStr& Text) {
    return std::size_t(Text.GetCapacity());
}
std::string_view ViewOf(const std::string& Text) {
    return Text;
}
std::string_view ViewOf(const kvx_CUtilStr& Text) {
    return Text.GetView();
}

// The hash of a text taken on a thread of its own while the text is read in: the thread follows
// the read, so that the open waits for the read alone, not for the read and then the hash. It
// reads only what the text holds already, in the text's own memory, so the text must not move
// while it is followed: before a text would move (a file grown while it is read, beyond the room
// made for it), the following stops, and the hash is taken of the whole afterwards. Without a
// thread, the same.
class CHashFollower {
public:
    CHashFollower() {
        try {
            m_Thread = std::thread([this] { Follow(); });
        } catch (const std::system_error&) {
        }
    }
    ~CHashFollower() { Stop(false); }
    CHashFollower(const CHashFollower&) = delete;
    CHashFollower& operator=(const CHashFollower&) = delete;

    // The text holds Len bytes at pData now (where it held them before).
    void Grown(const char* pData, std::size_t Len) {
        // Told once a MB: the thread has its piece, and the lock is not taken for each read.
        if (Len < m_Told + kStep)
            return;
        {
            std::lock_guard<std::mutex> Lock(m_Lock);
            m_pData = pData;
            m_Len = Len;
        }
        m_Told = Len;
        m_Wake.notify_one();
    }
    // The text is about to move: the thread stops and no longer reads it.
    void Abandon() {
        Stop(false);
        m_Abandoned = true;
    }
    // The hash of the whole of Text, read in.
    std::uint64_t Finish(std::string_view Text) {
        if (m_Thread.joinable() && !m_Abandoned) {
            {
                std::lock_guard<std::mutex> Lock(m_Lock);
                m_pData = Text.data();
                m_Len = Text.size();
            }
            Stop(true);
            if (m_Done == Text.size())
                return m_Hash.Get();
        }
        return HashOf(Text);
    }

private:
    static constexpr std::size_t kStep = std::size_t(1) << 20;

    // Ends the thread; with ToEnd once it has hashed all it was told of.
    void Stop(bool ToEnd) {
        if (!m_Thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> Lock(m_Lock);
            (ToEnd ? m_End : m_Stop) = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }

    void Follow() {
        std::unique_lock<std::mutex> Lock(m_Lock);
        for (;;) {
            m_Wake.wait(Lock, [this] { return m_Stop || m_End || m_Len > m_Done; });
            if (m_Stop || (m_End && m_Len == m_Done))
                return;
            const std::string_view Piece(m_pData + m_Done, m_Len - m_Done);
            Lock.unlock();
            m_Hash.Add(Piece);
            Lock.lock();
            m_Done += Piece.size();
        }
    }

    std::thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    const char* m_pData = nullptr;
    std::size_t m_Len = 0;
    std::size_t m_Done = 0;
    bool m_Stop = false;
    bool m_End = false;
    // Of the reading thread alone.
    std::size_t m_Told = 0;
    bool m_Abandoned = false;
    CContentHash m_Hash;
};

// The whole of Fd into Text, followed by pHash if given.
template <class TStr>
bool ReadFd(int Fd, TStr& Text, std::string& Error, CHashFollower* pHash) {
    char Buf[65536];
    for (;;) {
        ssize_t Got = ::read(Fd, Buf, sizeof Buf);
        if (Got == 0)
            return true;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            Error = std::strerror(errno);
            return false;
        }
        if (pHash && ViewOf(Text).size() + std::size_t(Got) > CapacityOf(Text))
            pHash->Abandon();
        AppendTo(Text, std::string_view(Buf, std::size_t(Got)));
        if (pHash)
            pHash->Grown(ViewOf(Text).data(), ViewOf(Text).size());
    }
}

// The stamp of the file open as Fd, written and flushed (its hash left 0), taken from the file
// itself: a look at its path after the rename could meet a write of another program instead.
void StampWritten(int Fd, kvx_SEditDiskStamp* pWritten) {
    struct stat Info {};
    if (pWritten && ::fstat(Fd, &Info) == 0)
        *pWritten = StampOfInfo(Info, 0);
}

// Writes Text over the whole of Fd (from its start, cut to Text's length) and flushes it.
bool RewriteFd(int Fd, const TPieces& Text) {
    return ::lseek(Fd, 0, SEEK_SET) == 0 && WriteAll(Fd, Text) &&
           ::ftruncate(Fd, SizeOf(Text)) == 0 && ::fsync(Fd) == 0;
}

// Writes a file with several hard links in place, so every link sees the new content: the old
// content is first made safe in a temporary file beside it, and put back when the write fails.
// pWritten as for kvx_EditWriteFileAtomic.
bool WriteInPlace(const std::string& Target, const TPieces& Text, std::string& Error,
                  kvx_SEditDiskStamp* pWritten) {
    std::string Old;
    if (!kvx_EditReadFile(Target, Old, Error)) {
        Error = StdOf(kvx_UtilMsgPart("cannot read the old content to keep it safe: [1]",
                                      {kvx_CUtilStr(Error.c_str())}));
        return false;
    }
    std::string Backup = Target + kvx_EditKeptSuffix + "XXXXXX";
    CFd Safe(::mkostemp(Backup.data(), O_CLOEXEC));
    if (Safe.Get() < 0) {
        Error = Reason(kvx_UtilMsgPart("cannot create a file in [1]", {DirOf(Target).c_str()}));
        return false;
    }
    if (!WriteNewFile(Safe.Get(), TPieces{Old}) || ::fsync(Safe.Get()) != 0 || !Safe.Close()) {
        Error = Reason(kvx_UtilTr("keeping the old content safe failed"));
        ::unlink(Backup.c_str());
        return false;
    }
    CFd Fd(::open(Target.c_str(), O_WRONLY | O_CLOEXEC));
    if (Fd.Get() < 0 || !RewriteFd(Fd.Get(), Text)) {
        Error = Reason(kvx_UtilMsgPart("cannot write [1]", {Target.c_str()}));
        if (Fd.Get() >= 0 && !RewriteFd(Fd.Get(), TPieces{Old})) {
            Error += StdOf(kvx_UtilMsgPart(
                "; the old content could not be put back and is kept in [1]", {Backup.c_str()}));
            return false;
        }
        ::unlink(Backup.c_str());
        return false;
    }
    StampWritten(Fd.Get(), pWritten);
    ::unlink(Backup.c_str());
    return true;
}

// False with Error saying what Info is when it is no regular file.
bool IsRegular(const struct stat& Info, std::string& Error) {
    if (S_ISREG(Info.st_mode))
        return true;
    Error =
        StdOf(kvx_UtilMsgPart("it is [1], not a regular file", {kvx_UtilTr(KindOf(Info.st_mode))}));
    return false;
}

// True when Inner's span lies within Outer's, in the same source.
template <class TInner, class TOuter>
bool IsSpanWithin(const TInner& Inner, const TOuter& Outer) {
    const kvx_SUtilSnkSpan& In = Inner.GetSpan();
    const kvx_SUtilSnkSpan& Out = Outer.GetSpan();
    return In.IsSet() && In.m_pSource == Out.m_pSource && In.m_Begin >= Out.m_Begin &&
           In.m_End <= Out.m_End;
}

// Calls Fn with each chunk of Field that holds an edit, for a field whose chunks are those read in
// its text, in order (its list not edited): found by where the source noted its edits, with a
// search among the chunks for each, so that one edit among a million chunks visits few of them.
template <class FFn>
void ForEachEditedElem(const kvx_CUtilSnkField& Field, FFn Fn) {
    const kvx_SUtilSnkSpan& Span = Field.GetSpan();
    const int Cnt = Field.GetChunkCnt();
    std::uint32_t Pos = Span.m_Begin;
    for (int Idx = 0; Idx < Cnt;) {
        const std::uint32_t Edit = Span.m_pSource->FirstEditFrom(Pos);
        if (Edit >= Span.m_End)
            return;
        int Lo = Idx, Hi = Cnt;
        while (Lo < Hi) {
            const int Mid = Lo + (Hi - Lo) / 2;
            if (Field.GetChunkAt(Mid)->GetSpan().m_End < Edit)
                Lo = Mid + 1;
            else
                Hi = Mid;
        }
        if (Lo == Cnt)
            return;
        Fn(Field.GetChunkAt(Lo));
        Pos = Field.GetChunkAt(Lo)->GetSpan().m_End + 1;
        Idx = Lo + 1;
    }
}

// A chunk below pChunk whose text stands in its holder's as it was read stands no deeper than it
// stood in that text, which the reader took.
struct SDepthAt {
    const kvx_CUtilSnkChunk* m_pChunk;
    int m_Depth;
    bool m_AsRead;  // the chunk and every chunk above it are nested as in their text
};

// The depth of the deepest chunk below pChunk, counting a chunk array as a level of its own as
// the reader does, but not below chunks nested as they were read and not edited since (those are
// within the reader's depth as the text was); walked with a stack of its own, since a tree built
// by a long field path can be far deeper than the call stack allows.
int ChunkDepth(const kvx_CUtilSnkChunk* pChunk) {
    const kvx_SUtilSnkSpan& RootSpan = pChunk->GetSpan();
    std::vector<SDepthAt> Pending{{pChunk, 0, RootSpan.IsSet() && RootSpan.m_Begin == 0}};
    int Deepest = 0;
    while (!Pending.empty()) {
        SDepthAt At = Pending.back();
        Pending.pop_back();
        Deepest = std::max(Deepest, At.m_Depth);
        if (!At.m_pChunk)
            continue;
        const kvx_SUtilSnkSpan& Span = At.m_pChunk->GetSpan();
        if (At.m_AsRead && !Span.m_pSource->IsEditedWithin(Span.m_Begin, Span.m_End))
            continue;
        for (int Idx = 0; Idx < At.m_pChunk->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = At.m_pChunk->GetFieldAt(Idx);
            const kvx_SUtilSnkSpan& FieldSpan = pField->GetSpan();
            const bool FieldAsRead = At.m_AsRead && IsSpanWithin(*pField, *At.m_pChunk) &&
                                     !FieldSpan.m_pSource->IsEditedAt(FieldSpan.m_Begin, false);
            if (FieldAsRead && !FieldSpan.m_pSource->IsEditedWithin(FieldSpan.m_Begin, FieldSpan.m_End))
                continue;
            const int Below =
                At.m_Depth + (pField->GetType() == kvx_EUtilSnkType::ChunkArray ? 2 : 1);
            if (FieldAsRead) {
                // Its chunks are those read there, in order: only those with an edit in them.
                ForEachEditedElem(*pField, [&](const kvx_CUtilSnkChunk* pElem) {
                    Pending.push_back({pElem, Below, IsSpanWithin(*pElem, *pField)});
                });
                continue;
            }
            for (int Elem = 0; Elem < pField->GetChunkCnt(); ++Elem) {
                const kvx_CUtilSnkChunk* pElem = pField->GetChunkAt(Elem);
                Pending.push_back({pElem, Below, false});
            }
        }
    }
    return Deepest;
}

// Only deep trees are read back to check: shallower ones are far within the reader's limit.
constexpr int kDepthWorthChecking = 64;

// False with Error set when Text, written from pDoc, would not open again. A program (a long
// field path creates a chunk per component) can build a tree deeper than the reader takes; saving
// it would leave a file that no longer opens.
bool WouldOpenAgain(const kvx_CUtilSnkChunk* pDoc, const kvx_CUtilSnkTextPieces& Text,
                    std::string& Error) {
    if (ChunkDepth(pDoc) <= kDepthWorthChecking)
        return true;
    kvx_CUtilMsgHandlerRecord Why;
    if (kvx_CUtilSnkText::Read(&Why, "check", Text.Join().GetView()))
        return true;
    Error = StdOf(kvx_UtilTr("its chunks nest deeper than a document can be read back"));
    if (Why.GetCnt() > 0)
        Error += " (" + StdOf(Why.GetEntries().front().m_Msg.GetFormatted()) + ")";
    Error += StdOf(kvx_UtilTr(", so the file would not open again"));
    return false;
}

}  // namespace

long long kvx_EditReadLimit() noexcept {
    return g_ReadLimit.load();
}

void kvx_EditSetReadLimit(long long Bytes) noexcept {
    g_ReadLimit.store(Bytes > 0 ? Bytes : kvx_EditDefaultReadLimit);
}

namespace {

// From this size on, a file's hash follows its read on a thread (CHashFollower).
constexpr long long kHashBesideFrom = 4LL << 20;

// kvx_EditReadFile into either string type: a document is read into the tree's, which the
// tree's source then takes over instead of copying it. pStamp, when given, receives the stamp of
// what was read: the file as it was when it was opened, with the hash of the text. Taken after
// the read, the file's times could be those of a write that came during the read, and such a
// write would then never be seen.
template <class TStr>
bool ReadFileInto(const std::string& Path, TStr& Text, std::string& Error,
                  kvx_SEditDiskStamp* pStamp = nullptr) {
    // Asked before opening: a socket cannot be opened at all, and a device could do anything.
    struct stat Info {};
    if (::stat(Path.c_str(), &Info) != 0) {
        Error = std::strerror(errno);
        return false;
    }
    if (!IsRegular(Info, Error))
        return false;
    // Not blocking: had a FIFO taken the file's place meanwhile, opening it would wait for a
    // writer.
    CFd Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (Fd.Get() < 0 || ::fstat(Fd.Get(), &Info) != 0) {
        Error = std::strerror(errno);
        return false;
    }
    if (!IsRegular(Info, Error))
        return false;
    if ((long long)Info.st_size > kvx_EditReadLimit()) {
        Error = StdOf(kvx_UtilMsgPart(
            "it is [1], more than the limit of [2] (File > Settings can raise it)",
            {MegaBytes(Info.st_size).c_str(), MegaBytes(kvx_EditReadLimit()).c_str()}));
        return false;
    }
    ::fcntl(Fd.Get(), F_SETFL, ::fcntl(Fd.Get(), F_GETFL) & ~O_NONBLOCK);
    try {
        ReserveFor(Text, std::size_t(Info.st_size));
        // Here: it stops before Text is let go.
        std::optional<CHashFollower> Follower;
        if (pStamp && (long long)Info.st_size >= kHashBesideFrom)
            Follower.emplace();
        if (!ReadFd(Fd.Get(), Text, Error, Follower ? &*Follower : nullptr))
            return false;
        if (pStamp)
            *pStamp = StampOfInfo(Info, Follower ? Follower->Finish(ViewOf(Text))
                                                 : HashOf(ViewOf(Text)));
        return true;
    } catch (const std::bad_alloc&) {
        Text = TStr();
        Error = StdOf(kvx_UtilMsgPart("there is not enough memory for its [1]",
                                      {MegaBytes(Info.st_size).c_str()}));
        return false;
    }
}

}  // namespace

bool kvx_EditReadFile(const std::string& Path, std::string& Text, std::string& Error) {
    return ReadFileInto(Path, Text, Error);
}

namespace {

kvx_SEditDiskStamp StampOfPath(const std::string& Path, std::uint64_t Hash) {
    struct stat Info {};
    if (::stat(Path.c_str(), &Info) != 0)
        return kvx_SEditDiskStamp();
    return StampOfInfo(Info, Hash);
}

}  // namespace

kvx_SEditDiskStamp kvx_EditStampOf(const std::string& Path, std::string_view Text) {
    return StampOfPath(Path, HashOf(Text));
}

kvx_EEditDiskChange kvx_EditDiskCompare(const std::string& Path, const kvx_SEditDiskStamp& Known,
                                        kvx_SEditDiskStamp& Now) {
    struct stat Info {};
    if (::stat(Path.c_str(), &Info) != 0) {
        Now = kvx_SEditDiskStamp();
        return Known.m_Exists ? kvx_EEditDiskChange::Gone : kvx_EEditDiskChange::None;
    }
    Now = StampOfInfo(Info, Known.m_Hash);
    if (!Known.m_Exists)
        return kvx_EEditDiskChange::Replaced;
    bool SameFile = Now.m_Dev == Known.m_Dev && Now.m_Inode == Known.m_Inode;
    if (SameFile && Now.m_MtimeNs == Known.m_MtimeNs && Now.m_Size == Known.m_Size)
        return kvx_EEditDiskChange::None;
    std::string Text, Error;
    if (!kvx_EditReadFile(Path, Text, Error))
        return SameFile ? kvx_EEditDiskChange::Changed : kvx_EEditDiskChange::Replaced;
    Now.m_Hash = HashOf(Text);
    if (Now.m_Hash == Known.m_Hash)
        return kvx_EEditDiskChange::None;
    return SameFile ? kvx_EEditDiskChange::Changed : kvx_EEditDiskChange::Replaced;
}

// With pWhat null (kvx_EditReadDocBeside), a file that cannot be read or does not fit is not told.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDoc(kvx_CUtilMsgHandler* pMsgHandler,
                                                const kvx_CUtilStr& Path,
                                                kvx_SEditDiskStamp* pStamp, const char* pWhat,
                                                const std::function<std::size_t(std::string_view)>& HeadLen) {
    kvx_CUtilStr Text;
    std::string Error;
    std::string FilePath(Path.GetView());
    kvx_SEditDiskStamp Stamp;
    if (!ReadFileInto(FilePath, Text, Error, pStamp ? &Stamp : nullptr)) {
        if (pWhat)
            kvx_UtilMsgReport(
                pMsgHandler, kvx_UtilMsgLevelError, "edit/file.read_failed",
                KVX_TRANSLATE("the [1] \"[2]\" cannot be read: [3]; nothing was opened"), Path,
                {FileKindText(pWhat), Path, kvx_CUtilStr(Error.c_str())});
        return nullptr;
    }
    const long long Size = Text.GetLen();
    try {
        if (const std::size_t Head = HeadLen ? HeadLen(Text.GetView()) : 0; Head > 0)
            Text = kvx_CUtilStr(Text.GetView().substr(Head));
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot =
            kvx_CUtilSnkText::ReadKeeping(pMsgHandler, Path, std::move(Text));
        if (pRoot && pStamp)
            *pStamp = Stamp;
        return pRoot;
    } catch (const std::bad_alloc&) {
        if (pWhat)
            kvx_UtilMsgReport(
                pMsgHandler, kvx_UtilMsgLevelError, "edit/file.no_memory",
                KVX_TRANSLATE("the [1] \"[2]\" ([3]) does not fit in the memory at hand; nothing "
                              "was opened"),
                Path, {FileKindText(pWhat), Path, kvx_CUtilStr(MegaBytes(Size).c_str())});
        return nullptr;
    }
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDocBeside(kvx_CUtilMsgHandler* pMsgHandler,
                                                      const kvx_CUtilStr& Path,
                                                      kvx_SEditDiskStamp& Stamp) {
    return kvx_EditReadDoc(pMsgHandler, Path, &Stamp, nullptr);
}

std::string kvx_EditFinalTarget(const std::string& Path) {
    std::string Cur = Path;
    // As the system does, a chain longer than this is taken for a loop.
    for (int Hop = 0; Hop < 40; ++Hop) {
        char Buf[PATH_MAX];
        ssize_t Len = ::readlink(Cur.c_str(), Buf, sizeof Buf - 1);
        if (Len <= 0)
            return Cur;
        std::string Link(Buf, std::size_t(Len));
        Cur = Link[0] == '/' ? Link : DirOf(Cur) + "/" + Link;
    }
    return Cur;
}

bool kvx_EditWriteFileAtomic(const std::string& Path, std::string_view Text, std::string& Error,
                             std::string* pLost) {
    return kvx_EditWriteFileAtomic(Path, TPieces{Text}, Error, pLost);
}

bool kvx_EditWriteFileAtomic(const std::string& Path, const std::vector<std::string_view>& Text,
                             std::string& Error, std::string* pLost,
                             kvx_SEditDiskStamp* pWritten) {
    std::string Target = kvx_EditFinalTarget(Path);
    std::string Dir = DirOf(Target);
    struct stat Old {};
    bool Exists = ::stat(Target.c_str(), &Old) == 0;
    if (Exists && !S_ISREG(Old.st_mode)) {
        Error = StdOf(kvx_UtilMsgPart("[1] is [2], not a regular file",
                                      {Target.c_str(), kvx_UtilTr(KindOf(Old.st_mode))}));
        return false;
    }
    if (Exists && Old.st_nlink > 1) {
        if (!WriteInPlace(Target, Text, Error, pWritten))
            return false;
        SyncDir(Dir);
        return true;
    }
    std::string Temp = Target + kvx_EditTempSuffix + "XXXXXX";
    CFd Fd(::mkostemp(Temp.data(), O_CLOEXEC));
    if (Fd.Get() < 0) {
        Error = Reason(kvx_UtilMsgPart("cannot create a file in [1]", {Dir.c_str()}));
        return false;
    }
    auto Fail = [&](const kvx_CUtilStr& What) {
        Error = Reason(What);
        ::unlink(Temp.c_str());
        return false;
    };
    if (!WriteNewFile(Fd.Get(), Text))
        return Fail(kvx_UtilTr("writing failed"));
    if (::fchmod(Fd.Get(), Exists ? (Old.st_mode & 07777) : NewFileMode()) != 0)
        return Fail(kvx_UtilTr("setting the permissions failed"));
    std::string Lost;
    // The attributes after the owner: a change of owner takes some of them away (capabilities).
    if (Exists) {
        KeepOwner(Fd.Get(), Old, Lost);
        KeepXattrs(Fd.Get(), Target, Old, Lost);
    }
    if (::fsync(Fd.Get()) != 0)
        return Fail(kvx_UtilTr("flushing to disk failed"));
    // Neither the close nor the rename changes the file's times.
    StampWritten(Fd.Get(), pWritten);
    if (!Fd.Close())
        return Fail(kvx_UtilTr("closing failed"));
    if (::rename(Temp.c_str(), Target.c_str()) != 0)
        return Fail(kvx_UtilMsgPart("cannot replace [1]", {Target.c_str()}));
    SyncDir(Dir);
    if (pLost)
        *pLost = Lost;
    return true;
}

std::vector<std::string> kvx_EditLeftoverSaves(const std::string& Path, const char* pSuffix) {
    std::string Target = kvx_EditFinalTarget(Path);
    std::string Dir = DirOf(Target);
    std::string Prefix = Target.substr(Target.rfind('/') + 1) + pSuffix;
    std::vector<std::string> Found;
    DIR* pDir = ::opendir(Dir.c_str());
    if (!pDir)
        return Found;
    while (const dirent* pEntry = ::readdir(pDir)) {
        std::string_view Name(pEntry->d_name);
        // mkostemp puts six characters after the prefix.
        if (Name.size() == Prefix.size() + 6 && Name.substr(0, Prefix.size()) == Prefix)
            Found.push_back(Dir + "/" + std::string(Name));
    }
    ::closedir(pDir);
    return Found;
}

namespace {

// The hash of a text made on another thread while this one writes it out: the disk is the slower
// of the two. Made here when no thread can be had.
class CHashBeside {
public:
    explicit CHashBeside(const TPieces& Text) : m_Text(Text) {
        try {
            m_Hash = std::async(std::launch::async, [this] { return HashOf(m_Text); });
        } catch (...) {
        }
    }
    ~CHashBeside() {
        if (m_Hash.valid())
            m_Hash.wait();
    }
    CHashBeside(const CHashBeside&) = delete;
    CHashBeside& operator=(const CHashBeside&) = delete;
    std::uint64_t Get() { return m_Hash.valid() ? m_Hash.get() : HashOf(m_Text); }

private:
    const TPieces& m_Text;
    std::future<std::uint64_t> m_Hash;
};

}  // namespace

bool kvx_EditSaveDoc(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pDoc,
                     const kvx_CUtilStr& Path, kvx_SEditDiskStamp* pStamp) {
    std::vector<kvx_SUtilSnkTextPlace> Places;
    std::string Error, Lost;
    bool Written = false;
    std::string FilePath(Path.GetView());
    std::uint64_t Hash = 0;
    kvx_SEditDiskStamp Stamp;
    std::optional<kvx_CUtilSnkTextPieces> Saved;
    try {
        const kvx_CUtilSnkTextPieces& Text =
            Saved.emplace(kvx_CUtilSnkText::WriteSaved(pDoc, Path, Places));
        const TPieces Pieces = Text.GetPieces();
        std::optional<CHashBeside> Hashing;
        if (pStamp)
            Hashing.emplace(Pieces);
        Written = WouldOpenAgain(pDoc, Text, Error) &&
                  kvx_EditWriteFileAtomic(FilePath, Pieces, Error, &Lost, &Stamp);
        Hash = Hashing ? Hashing->Get() : 0;
    } catch (const std::bad_alloc&) {
        Error = StdOf(kvx_UtilTr("there is not enough memory to write it out"));
    }
    if (!Written) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelError, "edit/file.save_failed",
            KVX_TRANSLATE("the document could not be saved to \"[1]\": [2]; the file on disk is "
                          "unchanged and the edits are kept"),
            Path, {Path, kvx_CUtilStr(Error.c_str())});
        return false;
    }
    if (!Lost.empty())
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelWarning, "edit/file.not_kept",
                          KVX_TRANSLATE("the document was saved to \"[1]\", but [2]"), Path,
                          {Path, kvx_CUtilStr(Lost.c_str())});
    kvx_CUtilSnkText::TakeSaved(*Saved, Places, Path);
    if (pStamp) {
        // The file as written, when it could be asked; else as the path shows it now.
        *pStamp = Stamp.m_Exists ? Stamp : StampOfPath(kvx_EditFinalTarget(FilePath), 0);
        pStamp->m_Hash = Hash;
    }
    return true;
}
