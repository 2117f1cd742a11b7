// Recovery copies: what the editor holds that is not saved yet, written aside so that a crash or a
// kill loses nothing. A copy is a document in the chunk text notation whose first lines are
// comments saying what it recovers:
//
//   # korvex_edit recovery copy
//   # document: "/home/ann/shop.kvx"
//   # host: box  process: 4711  written: 2026-12-24T21:50:00Z
//
// Text typed on a text page and not yet stored into the document (it may not even parse) follows
// in two more comments, the chunk the page shows and the text, each in the literal notation:
//
//   # text page: "items[0]"
//   # typed: "ilk = \"item\"\nprice = 42x\n"
//
// Copies live in $XDG_STATE_HOME/korvex_edit/ (~/.local/state/korvex_edit/), named after a hash of
// the document's path and the process that writes them ("<hash>-<pid>.kvx-recover"), or beside the
// document (".~recover.<name>.<pid>#") when the user prefers. Each editor process writes its own,
// so a copy left by a crash stays until the user restores or discards it, whatever later editors
// write.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// A recovery copy found on disk.
struct kvx_SEditRecoveryCopy {
    std::string m_Path;     // the copy itself
    std::string m_DocPath;  // the document it recovers ("" for an untitled one)
    std::string m_Host;
    long m_Pid = 0;
    std::string m_Written;  // when, as the copy says (UTC ISO 8601)
    long long m_MtimeNs = 0;
};

// Text typed on a text page and not yet in the document: the chunk the page shows (its path in the
// tree) and the text as it stands.
struct kvx_SEditPendingText {
    std::string m_ChunkPath;
    std::string m_Text;
};

class kvx_CEditRecovery {
public:
    // Where the copies go: the state directory, or (Beside) next to the document. An untitled
    // document always has its copy in the state directory.
    void SetBeside(bool Beside) noexcept { m_Beside = Beside; }
    bool IsBeside() const noexcept { return m_Beside; }
    // The state directory: $XDG_STATE_HOME/korvex_edit, or ~/.local/state/korvex_edit.
    static std::string StateDir();

    // Writes the copy of pDoc, the document of DocPath ("" untitled), atomically, with pTyped (the
    // text typed on a text page, when there is some); a copy this process wrote for another path
    // before is removed. False (reported as "edit/recovery.write_failed") when it cannot be
    // written; the editor goes on.
    bool Write(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkChunk* pDoc,
               const std::string& DocPath, const kvx_SEditPendingText* pTyped = nullptr);
    // Removes the copy this process wrote, if any (after a clean save, a revert, a close).
    void Remove();
    bool HasCopy() const noexcept { return !m_CopyPath.empty(); }
    const std::string& GetCopyPath() const noexcept { return m_CopyPath; }

    // The copies other processes left for DocPath, in both places, newest first: those of
    // processes that no longer run on this host, and those of other hosts.
    static std::vector<kvx_SEditRecoveryCopy> FindLeftovers(const std::string& DocPath);
    // Reads a copy's header; false when the file is no recovery copy.
    static bool ReadHeader(const std::string& CopyPath, kvx_SEditRecoveryCopy& Copy);
    // The document a copy holds; null (reported) when it does not read. pTyped, when given,
    // receives the text typed on a text page that the copy holds beside it, if it holds one.
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> Read(
        kvx_CUtilMsgHandler* pMsgHandler, const std::string& CopyPath,
        std::optional<kvx_SEditPendingText>* pTyped = nullptr);
    // The text typed on a text page that a copy holds beside the document; false when it holds
    // none (or cannot be read).
    static bool ReadTyped(const std::string& CopyPath, kvx_SEditPendingText& Typed);

private:
    std::string PathFor(const std::string& DocPath) const;

    bool m_Beside = false;
    std::string m_CopyPath;
};
