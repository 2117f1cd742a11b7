// Reading and writing document files. Saving never loses data: the old file stays whole until the
// new one is completely on disk.
#pragma once

#include <string>
#include <string_view>

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// Reads the document at Path; every field's info is "<Path>:<line>". An unreadable file is
// reported ("edit/file.read_failed", with the system's reason), notation errors as the reader
// reports them. Null on any error: a partly read document is never returned.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDoc(kvx_CUtilMsgHandler* pMsgHandler,
                                                const kvx_CUtilStr& Path);

// Replaces the file at Path by Text so that at every moment the file is either the old or the new
// one: Text goes to a temporary file in the same directory, which is flushed to disk (fsync),
// given the old file's permissions and renamed over Path; then the directory is flushed. A path
// that is a symbolic link is written through the link. On failure the temporary file is removed,
// Path is untouched, and the result is false with Error saying what failed and why.
bool kvx_EditWriteFileAtomic(const std::string& Path, std::string_view Text, std::string& Error);

// Writes pDoc to Path with kvx_EditWriteFileAtomic. On success every field's info becomes
// "<Path>:<line>" for the line it was written on, so that later messages and jumps name the saved
// file. On failure the error is reported ("edit/file.save_failed": the path and the reason) and
// the document is unchanged.
bool kvx_EditSaveDoc(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pDoc,
                     const kvx_CUtilStr& Path);
