// The check of a whole document against its kinds, without building a form: every chunk whose
// kind is described has its fields checked against the rows of that kind. It finds a field of a
// type its row does not read, a string that no choice offers, a reference that names nothing its
// list would offer, and a field that no row reads. Each problem is reported as a warning at the
// field's place, so the user sees problems in chunks not yet opened.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

class kvx_CEditDoc;
class kvx_CEditIlkTable;

// Checks the document pRoot against Ilks and reports every problem to pMsgHandler; the number of
// problems.
int kvx_EditCheckDocument(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks,
                          kvx_CUtilSnkChunk* pRoot);

// The same check taken in slices, so that a big document never holds up the window: the owner
// calls Step from idle time until it is no longer Going, then takes the messages in one go. The
// check reads the document as it was at construction: it keeps the root alive (a document
// replaced by open or revert frees nothing under it), and any later change of the document
// (kvx_CEditDoc::GetChangeCnt) makes the next Step drop the walk unread and answer Stale; the
// owner then starts a new check. A Step cut short by an exception (no memory) leaves it Stale
// too. The document and Ilks outlive the check.
//
// The first Step is the calling thread's alone. In the later ones with a budget, a few helper
// threads walk parts of the document beside it; Step returns only once they have stopped, so the
// document is read by other threads only while its owner waits in Step, never while it may
// change.
// The time the editor gives a slice of the check: short enough that typing and redrawing between
// two slices stay smooth.
inline constexpr std::chrono::milliseconds kvx_EditCheckSlice{5};

class kvx_CEditCheckRun {
public:
    enum class EResult { Going, Done, Stale };

    kvx_CEditCheckRun(const kvx_CEditIlkTable& Ilks, const kvx_CEditDoc& Doc);
    ~kvx_CEditCheckRun();
    kvx_CEditCheckRun(const kvx_CEditCheckRun&) = delete;
    kvx_CEditCheckRun& operator=(const kvx_CEditCheckRun&) = delete;

    // Checks MinChunks chunks, then on in as many again until Budget is spent; where the check
    // stands afterwards. Once Done or Stale, a Step does nothing and answers the same.
    EResult Step(std::chrono::steady_clock::duration Budget, int MinChunks = 64);
    // Every problem found, in the order kvx_EditCheckDocument reports them; empty until Done.
    const std::vector<kvx_SUtilMsgEntry>& GetFound() const;

private:
    struct SState;
    const kvx_CEditDoc& m_Doc;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pRoot;
    unsigned m_ChangeCnt;
    std::unique_ptr<SState> m_pState;
    EResult m_Result = EResult::Going;
};
