#include "edit_recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "edit_fileio.h"
#include "edit_lock.h"
#include "util/snk/util_snk_text.h"
#include "util/str/util_strlit.h"

namespace {

constexpr const char* kFirstLine = "# korvex_edit recovery copy\n";
constexpr const char* kDocPrefix = "# document: ";
constexpr const char* kStateSuffix = ".kvx-recover";
constexpr const char* kBesidePrefix = ".~recover.";
constexpr const char* kChunkPrefix = "# text page: ";
constexpr const char* kTypedPrefix = "# typed: ";
// The lines every copy begins with; the two of the text typed on a text page follow them when
// there is one (HeadLenOf).
constexpr int kHeaderLines = 3;

std::string DirOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string(".") : Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
}

std::string HashHex(const std::string& Text) {
    std::uint64_t Hash = 14695981039346656037ULL;  // FNV-1a
    for (char Ch : Text) {
        Hash ^= static_cast<unsigned char>(Ch);
        Hash *= 1099511628211ULL;
    }
    char Buf[20];
    std::snprintf(Buf, sizeof Buf, "%016llx", (unsigned long long)Hash);
    return Buf;
}

// The name a copy of DocPath gets in the state directory, up to the process id.
std::string StatePrefix(const std::string& DocPath) {
    return HashHex(DocPath.empty() ? std::string("untitled") : DocPath) + "-";
}

std::string BesidePrefix(const std::string& DocPath) {
    return kBesidePrefix + NameOf(DocPath) + ".";
}

bool MakeDirs(const std::string& Dir) {
    std::string Part;
    for (std::size_t Pos = 1; Pos <= Dir.size(); ++Pos) {
        if (Pos == Dir.size() || Dir[Pos] == '/') {
            Part = Dir.substr(0, Pos);
            // The copies hold the user's documents: private, like the rest of their state.
            if (::mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// Text in the literal notation, in quotes: one line whatever bytes it holds.
std::string Quoted(std::string_view Text) {
    return std::string(
        kvx_CUtilStrLit::ExpandStr(kvx_CUtilStr(Text), true, 0, kvx_CUtilStrLit::FlagQuote)
            .GetView());
}

// The text Line (without its line end) gives after Prefix in quotes; false when it is no such line.
bool Unquoted(std::string_view Line, const char* pPrefix, std::string& Text) {
    const std::string_view Prefix(pPrefix);
    if (Line.size() < Prefix.size() + 2 || Line.substr(0, Prefix.size()) != Prefix ||
        Line[Prefix.size()] != '"' || Line.back() != '"')
        return false;
    Line.remove_prefix(Prefix.size() + 1);
    Line.remove_suffix(1);
    Text = std::string(kvx_CUtilStrLit::Parse(kvx_CUtilStr(Line)).GetView());
    return true;
}

std::string Header(const std::string& DocPath, const kvx_SEditPendingText* pTyped) {
    kvx_SEditLockOwner Me = kvx_CEditLock::Me();
    std::string Text = std::string(kFirstLine) + kDocPrefix + Quoted(DocPath) + "\n# host: " +
                       Me.m_Host + "  process: " + std::to_string(Me.m_Pid) +
                       "  written: " + Me.m_Time + "\n";
    if (pTyped)
        Text += kChunkPrefix + Quoted(pTyped->m_ChunkPath) + "\n" + kTypedPrefix +
                Quoted(pTyped->m_Text) + "\n";
    return Text;
}

// Removes Name when it is the temporary file of a copy's write that was cut short: its process
// (the number after Prefix) no longer runs. Such a file holds nothing the copy before it did not.
void RemoveIfInterrupted(const std::string& Dir, const std::string& Name, const std::string& Prefix,
                         const std::string& Suffix) {
    std::string Mark = Suffix + ".kvx-save-";
    if (Name.compare(0, Prefix.size(), Prefix) || Name.find(Mark) == std::string::npos)
        return;
    kvx_SEditLockOwner Writer{"", kvx_CEditLock::Me().m_Host,
                              std::strtol(Name.c_str() + Prefix.size(), nullptr, 10), ""};
    if (kvx_CEditLock::IsStale(Writer))
        ::unlink((Dir + "/" + Name).c_str());
}

// Adds the copies in Dir whose names start with Prefix and end with Suffix and that recover
// DocPath.
void Collect(const std::string& Dir, const std::string& Prefix, const std::string& Suffix,
             const std::string& DocPath, std::vector<kvx_SEditRecoveryCopy>& Found) {
    DIR* pDir = ::opendir(Dir.c_str());
    if (!pDir)
        return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        std::string Name = pEntry->d_name;
        RemoveIfInterrupted(Dir, Name, Prefix, Suffix);
        if (Name.size() <= Prefix.size() + Suffix.size() ||
            Name.compare(0, Prefix.size(), Prefix) ||
            Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix))
            continue;
        kvx_SEditRecoveryCopy Copy;
        if (kvx_CEditRecovery::ReadHeader(Dir + "/" + Name, Copy) && Copy.m_DocPath == DocPath)
            Found.push_back(Copy);
    }
    ::closedir(pDir);
}

}  // namespace

std::string kvx_CEditRecovery::StateDir() {
    const char* pState = std::getenv("XDG_STATE_HOME");
    if (pState && *pState == '/')
        return std::string(pState) + "/korvex_edit";
    const char* pHome = std::getenv("HOME");
    return std::string(pHome && *pHome ? pHome : "/tmp") + "/.local/state/korvex_edit";
}

std::string kvx_CEditRecovery::PathFor(const std::string& DocPath) const {
    std::string Pid = std::to_string(long(::getpid()));
    if (m_Beside && !DocPath.empty())
        return DirOf(DocPath) + "/" + BesidePrefix(DocPath) + Pid + "#";
    return StateDir() + "/" + StatePrefix(DocPath) + Pid + kStateSuffix;
}

bool kvx_CEditRecovery::Write(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkChunk* pDoc,
                              const std::string& DocPath, const kvx_SEditPendingText* pTyped) {
    std::string CopyPath = PathFor(DocPath);
    if (CopyPath != m_CopyPath)
        Remove();
    // The save follows links; a link put where a copy goes (in a directory others may write)
    // must not lead the copy into another file.
    struct stat Info {};
    if (::lstat(CopyPath.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode))
        ::unlink(CopyPath.c_str());
    std::string Error;
    bool Ok = MakeDirs(DirOf(CopyPath));
    if (!Ok)
        Error = std::string(kvx_UtilMsgPart("cannot make the directory [1]: [2]",
                                            {DirOf(CopyPath).c_str(), std::strerror(errno)})
                                .GetView());
    else
        Ok = kvx_EditWriteFileAtomic(
            CopyPath,
            Header(DocPath, pTyped) + std::string(kvx_CUtilSnkText::Write(pDoc).GetView()),
            Error);
    if (!Ok) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelWarning, "edit/recovery.write_failed",
            KVX_TRANSLATE("no recovery copy could be written to \"[1]\": [2]; the edits are only "
                          "in the editor until they are saved"),
            kvx_CUtilStr(), {kvx_CUtilStr(CopyPath.c_str()), kvx_CUtilStr(Error.c_str())});
        return false;
    }
    m_CopyPath = CopyPath;
    return true;
}

void kvx_CEditRecovery::Remove() {
    if (!m_CopyPath.empty())
        ::unlink(m_CopyPath.c_str());
    m_CopyPath.clear();
}

bool kvx_CEditRecovery::ReadHeader(const std::string& CopyPath, kvx_SEditRecoveryCopy& Copy) {
    std::FILE* pFile = std::fopen(CopyPath.c_str(), "re");
    if (!pFile)
        return false;
    char Lines[kHeaderLines][4096] = {};
    bool Ok = true;
    for (auto& Line : Lines)
        Ok = Ok && std::fgets(Line, sizeof Line, pFile) != nullptr;
    struct stat Info {};
    bool Stat = ::fstat(fileno(pFile), &Info) == 0;
    std::fclose(pFile);
    std::string_view Doc = Lines[1];
    if (!Doc.empty() && Doc.back() == '\n')
        Doc.remove_suffix(1);
    if (!Ok || !Stat || std::string(Lines[0]) != kFirstLine ||
        !Unquoted(Doc, kDocPrefix, Copy.m_DocPath))
        return false;
    Copy.m_Path = CopyPath;
    char Host[256] = {}, Written[64] = {};
    long Pid = 0;
    if (std::sscanf(Lines[2], "# host: %255s process: %ld written: %63s", Host, &Pid, Written) != 3)
        return false;
    Copy.m_Host = Host;
    Copy.m_Pid = Pid;
    Copy.m_Written = Written;
    Copy.m_MtimeNs = (long long)Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec;
    return true;
}

std::vector<kvx_SEditRecoveryCopy> kvx_CEditRecovery::FindLeftovers(const std::string& DocPath) {
    std::vector<kvx_SEditRecoveryCopy> Found;
    Collect(StateDir(), StatePrefix(DocPath), kStateSuffix, DocPath, Found);
    if (!DocPath.empty())
        Collect(DirOf(DocPath), BesidePrefix(DocPath), "#", DocPath, Found);
    kvx_SEditLockOwner Me = kvx_CEditLock::Me();
    // A copy of an editor that still runs is its own business, not a leftover.
    Found.erase(
        std::remove_if(Found.begin(), Found.end(),
                       [&](const kvx_SEditRecoveryCopy& Copy) {
                           kvx_SEditLockOwner Owner{"", Copy.m_Host, Copy.m_Pid, ""};
                           return Copy.m_Host == Me.m_Host &&
                                  (Copy.m_Pid == Me.m_Pid || !kvx_CEditLock::IsStale(Owner));
                       }),
        Found.end());
    std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) {
        return A.m_MtimeNs > B.m_MtimeNs;
    });
    return Found;
}

namespace {

// The line at the start of Rest (without its end), which Rest then leaves behind; false when no
// line ends there.
bool TakeLine(std::string_view& Rest, std::string_view& Line) {
    const std::size_t End = Rest.find('\n');
    if (End == std::string_view::npos)
        return false;
    Line = Rest.substr(0, End);
    Rest.remove_prefix(End + 1);
    return true;
}

// How many bytes of a copy's text come before its document: the lines every copy begins with,
// and the two of the text typed on a text page when it holds one (then in Typed).
std::size_t HeadLenOf(std::string_view Text, std::optional<kvx_SEditPendingText>& Typed) {
    std::string_view Rest = Text;
    std::string_view Line;
    for (int Idx = 0; Idx < kHeaderLines; ++Idx)
        if (!TakeLine(Rest, Line))
            return Text.size();
    const std::size_t DocHead = Text.size() - Rest.size();
    std::string_view ChunkLine, TypedLine;
    kvx_SEditPendingText Found;
    if (!TakeLine(Rest, ChunkLine) || !TakeLine(Rest, TypedLine) ||
        !Unquoted(ChunkLine, kChunkPrefix, Found.m_ChunkPath) ||
        !Unquoted(TypedLine, kTypedPrefix, Found.m_Text))
        return DocHead;
    Typed = std::move(Found);
    return Text.size() - Rest.size();
}

}  // namespace

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CEditRecovery::Read(
    kvx_CUtilMsgHandler* pMsgHandler, const std::string& CopyPath,
    std::optional<kvx_SEditPendingText>* pTyped) {
    // The header is no part of the document: saved with it, the file would start with it. The
    // text typed is taken from the same read.
    std::optional<kvx_SEditPendingText> Typed;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot = kvx_EditReadDoc(
        pMsgHandler, kvx_CUtilStr(CopyPath.c_str()), nullptr,
        wxTRANSLATE_IN_CONTEXT("file kind", "recovery copy"),
        [&Typed](std::string_view Text) { return HeadLenOf(Text, Typed); });
    if (pRoot && pTyped && Typed)
        *pTyped = std::move(Typed);
    return pRoot;
}

bool kvx_CEditRecovery::ReadTyped(const std::string& CopyPath, kvx_SEditPendingText& Typed) {
    std::string Text, Error;
    if (!kvx_EditReadFile(CopyPath, Text, Error) ||
        Text.compare(0, std::strlen(kFirstLine), kFirstLine))
        return false;
    std::optional<kvx_SEditPendingText> Found;
    HeadLenOf(Text, Found);
    if (!Found)
        return false;
    Typed = std::move(*Found);
    return true;
}
