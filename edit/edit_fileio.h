// Reading and writing document files. Saving never loses data: the old file stays whole until the
// new one is completely on disk. Only regular files are read, never more than the size limit, and
// the editor remembers what it read so that it notices a change someone else made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/translation.h>

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// What the editor knows of a file it read or wrote: enough to tell a change made by someone else
// (another program, a second editor) from the file as it was.
struct kvx_SEditDiskStamp {
    bool m_Exists = false;
    long long m_MtimeNs = 0;
    long long m_Size = 0;
    unsigned long long m_Dev = 0;
    unsigned long long m_Inode = 0;
    std::uint64_t m_Hash = 0;  // of the content
};

enum class kvx_EEditDiskChange {
    None,      // the file is as the editor knows it (perhaps touched: same content)
    Changed,   // its content differs
    Replaced,  // another file with other content stands at the path now
    Gone,      // no file is at the path any more
};

// The stamp of the file at Path whose content is Text (as just read or written).
kvx_SEditDiskStamp kvx_EditStampOf(const std::string& Path, std::string_view Text);
// How the file at Path differs from Known; Now receives its stamp as it is. The content is read
// and hashed only when the metadata differ, so a check costs one stat in the common case.
kvx_EEditDiskChange kvx_EditDiskCompare(const std::string& Path, const kvx_SEditDiskStamp& Known,
                                        kvx_SEditDiskStamp& Now);

// The largest file read as a document or kinds file, in bytes; the settings may raise it. A larger
// file gets a message, not an attempt that could take all the memory.
long long kvx_EditReadLimit() noexcept;
void kvx_EditSetReadLimit(long long Bytes) noexcept;
constexpr long long kvx_EditDefaultReadLimit = 256LL << 20;

// Reads the file at Path into Text: only a regular file (a FIFO, device, socket or directory is
// refused at once, before any read that could block), at most kvx_EditReadLimit() bytes. False
// with Error saying why.
bool kvx_EditReadFile(const std::string& Path, std::string& Text, std::string& Error);

// Reads the document at Path; every field's info is "<Path>:<line>". pWhat names the file in the
// messages ("document", "kinds file", marked with wxTRANSLATE_IN_CONTEXT("file kind", ...)). An
// unreadable file is reported ("edit/file.read_failed", with the system's reason), notation errors
// as the reader reports them, a lack of memory as "edit/file.no_memory" (with pWhat null neither of
// the two is told: kvx_EditReadDocBeside). Null on any error: a partly read document is never
// returned. pStamp, when given, receives the stamp of what was read.
// HeadLen, when given, tells how many bytes at the start of the file's text are no part of the
// document (a recovery copy's header): the document is the text after them, and its lines are
// counted from there.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDoc(
    kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Path,
    kvx_SEditDiskStamp* pStamp = nullptr,
    const char* pWhat = wxTRANSLATE_IN_CONTEXT("file kind", "document"),
    const std::function<std::size_t(std::string_view)>& HeadLen = nullptr);

// kvx_EditReadDoc of a document, with its stamp, for a read on a thread other than the GUI thread:
// a file that cannot be read or does not fit in memory gives null, and nothing is told (the words
// that say why are made on the GUI thread, by its own read). What the reader says of the text
// goes to pMsgHandler, which the thread alone uses.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditReadDocBeside(kvx_CUtilMsgHandler* pMsgHandler,
                                                      const kvx_CUtilStr& Path,
                                                      kvx_SEditDiskStamp& Stamp);

// The file a write to Path replaces: Path with every symbolic link on the way followed (a chain of
// links too), so that the links stay links. Path itself when it is no link.
std::string kvx_EditFinalTarget(const std::string& Path);

// Replaces the file at Path by Text so that at every moment the file is either the old or the new
// one: Text goes to a temporary file in the same directory (named "<file>.kvx-save-XXXXXX"), which
// is flushed to disk (fsync), given the old file's permissions, owner, group and extended
// attributes (its access control list among them) and renamed over the file; then the directory
// is flushed. A path that is a symbolic link is written through the
// link (and a chain of them). A file with several hard links is written in place instead, after a
// copy of the old content is safe on disk ("<file>.kvx-keep-XXXXXX"), so that every link sees the
// new content; a failed write puts the old content back. On failure the temporary file is removed,
// Path is untouched, and the result is false with Error saying what failed and why. Lost, when
// given, receives what of the old file could not be kept (its owner, its group, an attribute by
// its name), "" when everything was: the save itself goes on.
bool kvx_EditWriteFileAtomic(const std::string& Path, std::string_view Text, std::string& Error,
                             std::string* pLost = nullptr);
// The same for a text given in pieces, written one after the other. pWritten, when given, receives
// the stamp of the file as written (its hash left 0), taken from the file itself before it
// replaced Path.
bool kvx_EditWriteFileAtomic(const std::string& Path, const std::vector<std::string_view>& Text,
                             std::string& Error, std::string* pLost = nullptr,
                             kvx_SEditDiskStamp* pWritten = nullptr);

// A save hands what it has written of a file to the disk every this many bytes (where the system
// lets a program start a file's writeback), so that the disk writes while the rest is made and the
// flush at the end has little left to wait for.
inline constexpr std::size_t kvx_EditWriteBehind = std::size_t(8) << 20;

// The names a save gives its files beside the document, followed by six random characters: the
// new content before it replaces the file (a leftover of it holds nothing the file needs), and the
// old content of a hard-linked file while it is written in place (a leftover of it may be the only
// whole copy when that write was cut short: it is never removed unasked).
inline constexpr const char* kvx_EditTempSuffix = ".kvx-save-";
inline constexpr const char* kvx_EditKeptSuffix = ".kvx-keep-";
// The files of one of these kinds that interrupted saves of Path left beside it (by their name).
std::vector<std::string> kvx_EditLeftoverSaves(const std::string& Path,
                                               const char* pSuffix = kvx_EditTempSuffix);

// Writes pDoc to Path with kvx_EditWriteFileAtomic. On success every field's info becomes
// "<Path>:<line>" for the line it was written on, so that later messages and jumps name the saved
// file; what could not be kept of the old file is reported ("edit/file.not_kept"); pStamp receives
// the stamp of the written file. On failure the error is reported ("edit/file.save_failed": the
// path and the reason) and the document is unchanged.
bool kvx_EditSaveDoc(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pDoc,
                     const kvx_CUtilStr& Path, kvx_SEditDiskStamp* pStamp = nullptr);
