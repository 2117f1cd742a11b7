// File-system helpers of the host. Paths use '/' as separator.
#pragma once

#include "sys/sys_export.h"
#include "util/msg/util_msg.h"
#include "util/str/util_str.h"

class KVX_EXPORT kvx_CUtilFilesystem {
public:
    // The absolute, normalised form of Path ("." and ".." components resolved textually, repeated
    // separators folded), relative paths taken from the current directory. "" stays "".
    static kvx_CUtilStr GetCompletePath(const kvx_CUtilStr& Path);
    // The directory part of a path, without the trailing separator ("/a/b.png" → "/a", "b.png" →
    // "", "/b" → "/").
    static kvx_CUtilStr GetDir(const kvx_CUtilStr& Path);
    // The name part of a path ("/a/b.png" → "b.png"; "/a/" → "").
    static kvx_CUtilStr GetName(const kvx_CUtilStr& Path);
    // The parent of a directory; the top ("/", or "" for a relative single name) is its own parent.
    static kvx_CUtilStr GetParentDir(const kvx_CUtilStr& Dir);
    // True when Dir names an existing directory. An empty Dir is reported as a bad argument.
    static bool IsDirExisting(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                              const kvx_CUtilStr& Dir);
    // True when Path names an existing regular file (a directory is no file).
    static bool IsFileExisting(const kvx_CUtilStr& Path);
    // Path of Path relative to Base, both made complete first; false when Path does not lie inside
    // Base (so a name never climbs out of its base with "..").
    static bool GetRelativePath(const kvx_CUtilStr& Base, const kvx_CUtilStr& Path,
                                kvx_CUtilStr& Relative);
    // Joins a directory and a relative name with one separator.
    static kvx_CUtilStr Join(const kvx_CUtilStr& Dir, const kvx_CUtilStr& Name);
};
