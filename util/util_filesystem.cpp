// File-system helpers. Paths are handled as text: "." and ".." are resolved without asking the
// file system, so a symbolic link is never followed (a path "inside" a base stays inside it by its
// text, whatever the links point to).

#include "util/fs/util_filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

using TComponents = std::vector<std::string_view, kvx_CUtilAllocator<std::string_view>>;

// The components of an absolute path, with "" and "." dropped and ".." applied to what comes
// before it (".." at the top stays at the top, as the file system does).
TComponents NormalComponents(std::string_view Path) {
    TComponents Comps;
    std::size_t Pos = 0;
    while (Pos <= Path.size()) {
        std::size_t End = Path.find('/', Pos);
        if (End == std::string_view::npos)
            End = Path.size();
        std::string_view Comp = Path.substr(Pos, End - Pos);
        Pos = End + 1;
        if (Comp.empty() || Comp == ".")
            continue;
        if (Comp != "..") {
            Comps.push_back(Comp);
            continue;
        }
        if (!Comps.empty())
            Comps.pop_back();
    }
    return Comps;
}

kvx_CUtilStr CurrentDir() {
    std::vector<char, kvx_CUtilAllocator<char>> Buf(256);
    while (!getcwd(Buf.data(), Buf.size())) {
        if (errno != ERANGE)
            return kvx_CUtilStr("/");  // an unreachable current directory: the top is all we know
        Buf.resize(Buf.size() * 2);
    }
    return kvx_CUtilStr(Buf.data());
}

// The absolute normal form "/a/b" ("/" for the top) of an absolute path.
kvx_CUtilStr NormalAbsolute(std::string_view AbsPath) {
    kvx_CUtilStrBuf Buf;
    for (std::string_view Comp : NormalComponents(AbsPath)) {
        Buf.AppendChar('/');
        Buf.Append(Comp);
    }
    if (Buf.IsEmpty())
        Buf.AppendChar('/');
    return Buf.GetStr();
}

// Position of the separator that ends the directory part, ignoring trailing separators' repeats
// ("a//b" cuts at the first of the two); npos when there is none.
std::size_t DirEnd(std::string_view Path) {
    std::size_t Sep = Path.rfind('/');
    if (Sep == std::string_view::npos)
        return Sep;
    while (Sep > 0 && Path[Sep - 1] == '/')
        --Sep;
    return Sep;
}

std::string_view TrimTrailingSeparators(std::string_view Path) {
    while (Path.size() > 1 && Path.back() == '/')
        Path.remove_suffix(1);
    return Path;
}

bool StatMode(const kvx_CUtilStr& Path, mode_t& Mode) {
    struct stat Info {};
    if (Path.IsEmpty() || Path.Find('\0') >= 0 || stat(Path.GetStr(), &Info) != 0)
        return false;
    Mode = Info.st_mode;
    return true;
}

}  // namespace

kvx_CUtilStr kvx_CUtilFilesystem::GetCompletePath(const kvx_CUtilStr& Path) {
    if (Path.IsEmpty())
        return {};
    if (Path[0] == '/')
        return NormalAbsolute(Path.GetView());
    return NormalAbsolute((CurrentDir() + "/" + Path).GetView());
}

kvx_CUtilStr kvx_CUtilFilesystem::GetDir(const kvx_CUtilStr& Path) {
    std::size_t Sep = DirEnd(Path.GetView());
    if (Sep == std::string_view::npos)
        return {};
    if (Sep == 0)
        return kvx_CUtilStr("/");
    return kvx_CUtilStr(Path.GetView().substr(0, Sep));
}

kvx_CUtilStr kvx_CUtilFilesystem::GetName(const kvx_CUtilStr& Path) {
    std::size_t Sep = Path.GetView().rfind('/');
    return Sep == std::string_view::npos ? Path : Path.GetTail(int(Sep) + 1);
}

kvx_CUtilStr kvx_CUtilFilesystem::GetParentDir(const kvx_CUtilStr& Dir) {
    kvx_CUtilStr Trimmed(TrimTrailingSeparators(Dir.GetView()));
    kvx_CUtilStr Last = GetName(Trimmed);
    // Cutting off ".." would go down instead of up; the parent of "." is its parent, "..".
    if (Last == "..")
        return Join(Trimmed, "..");
    if (Last == ".") {
        kvx_CUtilStr Before = GetDir(Trimmed);
        return Before.IsEmpty() ? kvx_CUtilStr("..") : GetParentDir(Before);
    }
    return GetDir(Trimmed);
}

bool kvx_CUtilFilesystem::IsDirExisting(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Dir) {
    if (Dir.IsEmpty()) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelError, "util/fs/filesystem.empty_dir",
            KVX_TRANSLATE("An empty directory name was given to check; it counts as missing."),
            Info);
        return false;
    }
    mode_t Mode = 0;
    return StatMode(Dir, Mode) && S_ISDIR(Mode);
}

bool kvx_CUtilFilesystem::IsFileExisting(const kvx_CUtilStr& Path) {
    mode_t Mode = 0;
    return StatMode(Path, Mode) && S_ISREG(Mode);
}

bool kvx_CUtilFilesystem::GetRelativePath(const kvx_CUtilStr& Base, const kvx_CUtilStr& Path,
                                          kvx_CUtilStr& Relative) {
    Relative = kvx_CUtilStr();
    if (Base.IsEmpty() || Path.IsEmpty())
        return false;
    kvx_CUtilStr CompleteBase = GetCompletePath(Base);
    kvx_CUtilStr CompletePath = GetCompletePath(Path);
    if (CompletePath == CompleteBase)
        return true;
    // Both are normal, so lying inside means starting with the base and one separator: "/basement"
    // is not inside "/base". The top "/" already ends in its separator.
    kvx_CUtilStr Prefix = CompleteBase == "/" ? CompleteBase : CompleteBase + "/";
    if (!CompletePath.IsEqualAt(0, Prefix))
        return false;
    Relative = CompletePath.GetTail(Prefix.GetLen());
    return true;
}

kvx_CUtilStr kvx_CUtilFilesystem::Join(const kvx_CUtilStr& Dir, const kvx_CUtilStr& Name) {
    if (Dir.IsEmpty())
        return Name;
    std::string_view DirView = TrimTrailingSeparators(Dir.GetView());
    std::string_view NameView = Name.GetView();
    while (!NameView.empty() && NameView.front() == '/')
        NameView.remove_prefix(1);
    if (NameView.empty())
        return kvx_CUtilStr(DirView);
    kvx_CUtilStrBuf Buf{kvx_CUtilStr(DirView)};
    if (DirView != "/")
        Buf.AppendChar('/');
    Buf.Append(NameView);
    return Buf.GetStr();
}
