// libFuzzer target of the field path syntax and of editing by path. The input is a document in the
// chunk text notation, a line "---", then one operation per line: a letter and a path.
//   g <path>   read the field            r <path>   read it, reporting when missing
//   c <path>   make it and set it        d <path>   delete it
//   p <path>   make the chunk that holds it
// For every input it checks:
//   - a path that scans, written again component by component, scans to the same components, and
//     any line taken as a single name is written so that it scans back to exactly that name;
//   - a field made by path is found again by the same path and holds what was set; a deleted one
//     is found no more;
//   - a document that reads and is only read by path (or not touched) writes back as its text,
//     byte for byte;
//   - the edited document writes a text, and a fresh form, that read back to an equal tree, and
//     writing the tree read back gives the same text (unless paths made it deeper than the reader
//     reads).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

[[noreturn]] void Fail(const char* pWhat, std::string_view Detail) {
    std::fprintf(stderr, "fuzz_snk_path: %s\n--- ---\n%.*s\n------\n", pWhat, int(Detail.size()),
                 Detail.data());
    std::abort();
}

class CCheckingHandler : public kvx_CUtilMsgHandler {
public:
    void Report(int, const kvx_CUtilMsg& Msg) override {
        if (Msg.GetId().IsEmpty())
            Fail("a message without an id", Msg.GetFormattedWithLocation().GetView());
    }
};

// The components of Path; false when it does not scan.
bool ScanPath(std::string_view Path, std::vector<kvx_SUtilSnkPathComp>& Comps) {
    Comps.clear();
    std::string_view Rest = Path;
    do {
        kvx_SUtilSnkPathComp Comp;
        if (kvx_UtilSnkScanPathComp(Rest, Comp))
            return false;
        Comps.push_back(Comp);
    } while (!Rest.empty());
    return true;
}

bool SameComps(const std::vector<kvx_SUtilSnkPathComp>& A,
               const std::vector<kvx_SUtilSnkPathComp>& B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t Idx = 0; Idx < A.size(); ++Idx)
        if (A[Idx].m_Name != B[Idx].m_Name || A[Idx].m_Elem != B[Idx].m_Elem)
            return false;
    return true;
}

void CheckPathSyntax(std::string_view Path) {
    std::vector<kvx_SUtilSnkPathComp> Comps, Again;
    if (ScanPath(Path, Comps)) {
        kvx_CUtilStr Written;
        for (const kvx_SUtilSnkPathComp& Comp : Comps)
            kvx_UtilSnkAppendPathComp(Written, Comp.m_Name.GetView(), Comp.m_Elem);
        if (!ScanPath(Written.GetView(), Again) || !SameComps(Comps, Again))
            Fail("a path written again scans to other components", Written.GetView());
    }
    kvx_CUtilStr AsName;
    kvx_UtilSnkAppendPathComp(AsName, Path, -1);
    if (!ScanPath(AsName.GetView(), Again) || Again.size() != 1 || Again[0].m_Elem != -1 ||
        Again[0].m_Name.GetView() != Path)
        Fail("a name written as a path does not scan back to itself", AsName.GetView());
}

// True when the path's last component selects no element, so that it names one field.
bool NamesOneField(std::string_view Path) {
    std::vector<kvx_SUtilSnkPathComp> Comps;
    return ScanPath(Path, Comps) && Comps.back().m_Elem < 0;
}

// True when the operation may change the tree.
bool IsEdit(char Op) { return Op == 'c' || Op == 'd' || Op == 'p'; }

void ApplyOp(CCheckingHandler& Msgs, kvx_CUtilSnkChunk* pDoc, char Op, const kvx_CUtilStr& Path,
             int Stamp) {
    const bool OneField = NamesOneField(Path.GetView());
    switch (Op) {
    case 'g':
    case 'r':
        kvx_CUtilSnkAccessTree::AccessFieldVal(&Msgs, "fuzz", pDoc, Path, Op == 'r', false);
        break;
    case 'c': {
        kvx_CUtilPtr<kvx_CUtilSnkField> pMade =
            kvx_CUtilSnkAccessTree::AccessFieldVal(&Msgs, "fuzz", pDoc, Path, false, true);
        if (!pMade || !OneField)
            break;
        kvx_CUtilSnkAccess::SetInt(pMade.Get(), Stamp);
        kvx_CUtilPtr<kvx_CUtilSnkField> pFound =
            kvx_CUtilSnkAccessTree::AccessFieldVal(&Msgs, "fuzz", pDoc, Path, true, false);
        if (pFound.Get() != pMade.Get() || kvx_CUtilSnkAccess::GetInt(&Msgs, pFound.Get(), -1) != Stamp)
            Fail("a field made by path is not found again by it", Path.GetView());
        break;
    }
    case 'd':
        if (kvx_CUtilSnkAccessTree::DeleteField(&Msgs, "fuzz", pDoc, Path) && OneField &&
            kvx_CUtilSnkAccessTree::AccessFieldVal(&Msgs, "fuzz", pDoc, Path, false, false))
            Fail("a deleted field is still found", Path.GetView());
        break;
    case 'p': {
        kvx_CUtilStr LastName;
        kvx_CUtilSnkAccessTree::AccessParent(&Msgs, "fuzz", pDoc, Path, true, LastName);
        break;
    }
    default:
        break;
    }
}

// Levels of chunks and arrays below pDoc, counted as the reader counts them (an element of a
// chunk array is two: the array and the chunk), without recursion: paths make trees of any depth.
int NestingOf(const kvx_CUtilSnkChunk* pDoc) {
    int Deepest = 0;
    std::vector<std::pair<const kvx_CUtilSnkChunk*, int>> Todo{{pDoc, 0}};
    while (!Todo.empty()) {
        auto [pChunk, Depth] = Todo.back();
        Todo.pop_back();
        Deepest = std::max(Deepest, Depth);
        for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(Idx);
            if (pField->GetType() == kvx_EUtilSnkType::Chunk && pField->GetChunk())
                Todo.emplace_back(pField->GetChunk(), Depth + 1);
            for (int Elem = 0; pField->GetType() == kvx_EUtilSnkType::ChunkArray &&
                               Elem < pField->GetChunkCnt();
                 ++Elem)
                Todo.emplace_back(pField->GetChunkAt(Elem), Depth + 2);
            Deepest = std::max(Deepest, Depth + 1);
        }
    }
    return Deepest;
}

// The reader's nesting limit: a tree made by paths may be deeper, and then its text does not read
// (as the notation's documentation says). Kept a few levels short of it, to stay clear of how the
// last level is counted.
constexpr int kReadableNesting = 250;

void CheckWritesBack(CCheckingHandler& Msgs, const kvx_CUtilSnkChunk* pDoc) {
    if (NestingOf(pDoc) > kReadableNesting)
        return;
    kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pDoc);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pBack = kvx_CUtilSnkText::Read(&Msgs, "back", Text.GetView());
    if (!pBack)
        Fail("the edited document does not read back", Text.GetView());
    if (!kvx_CUtilSnkWork::IsChunkEqual(pDoc, pBack.Get()))
        Fail("the edited document reads back different", Text.GetView());
    if (kvx_CUtilSnkText::Write(pBack.Get()) != Text)
        Fail("the document read back writes another text", Text.GetView());
    kvx_CUtilStr Fresh = kvx_CUtilSnkText::WriteFresh(pDoc);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pFresh = kvx_CUtilSnkText::Read(&Msgs, "fresh", Fresh.GetView());
    if (!pFresh || !kvx_CUtilSnkWork::IsChunkEqual(pDoc, pFresh.Get()))
        Fail("the edited document's fresh form does not read back equal", Fresh.GetView());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t Size) {
    std::string_view Input(reinterpret_cast<const char*>(pData), Size);
    std::size_t Sep = Input.find("\n---\n");
    std::string_view DocText = Input.substr(0, Sep);
    std::string_view Ops = Sep == std::string_view::npos ? std::string_view() : Input.substr(Sep + 5);

    CCheckingHandler Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_CUtilSnkText::Read(&Msgs, "fuzz", DocText);
    const bool FromText = bool(pDoc);
    if (!pDoc)
        pDoc = kvx_CUtilPtr<kvx_CUtilSnkChunk>(new kvx_CUtilSnkChunk());

    int Stamp = 0;
    bool Edited = false;
    while (!Ops.empty()) {
        std::size_t End = Ops.find('\n');
        std::string_view Line = Ops.substr(0, End);
        Ops = End == std::string_view::npos ? std::string_view() : Ops.substr(End + 1);
        if (Line.empty())
            continue;
        std::string_view Path = Line.substr(1);
        if (!Path.empty() && Path[0] == ' ')
            Path.remove_prefix(1);
        CheckPathSyntax(Path);
        ApplyOp(Msgs, pDoc.Get(), Line[0], kvx_CUtilStr(Path), ++Stamp);
        Edited = Edited || IsEdit(Line[0]);
    }
    if (FromText && !Edited && kvx_CUtilSnkText::Write(pDoc.Get()).GetView() != DocText)
        Fail("a document only read by path does not write back as its text", DocText);
    CheckWritesBack(Msgs, pDoc.Get());
    return 0;
}
