#include "edit_undo.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <wx/debug.h>
#include <wx/string.h>

#include "edit_chunkpath.h"
#include "edit_struct.h"
#include "gui/util/gui_util_wxstr.h"
#include "util/snk/util_snk_work.h"

namespace {

using CChanges = std::vector<kvx_SEditFieldChange>;
using TBytes = long long;
// The chunks of an image that are copies, each with the document's chunk it copies.
using TOrigins = std::unordered_map<const kvx_CUtilSnkChunk*, const kvx_CUtilSnkChunk*>;

// Sub-chunks that are compared field by field in their turn, with the place of the chunk.
struct SSubPair {
    const kvx_CUtilSnkChunk* m_pCur;
    const kvx_CUtilSnkChunk* m_pOld;
    int m_Node;
};

// Where a compared chunk lies: the field (and element) of its parent. The path is spelled only for
// a chunk that has changes, so that a deep tree costs no path per level.
struct SPathNode {
    int m_Parent;  // -1: the chunk the comparison starts at
    const kvx_CUtilStr* m_pName;
    int m_Elem;
};

class CDiff {
public:
    CDiff(CChanges& Out, const TOrigins& Origins) : m_Out(Out), m_Origins(Origins) {}

    // The changes of one chunk come together, before those of its sub-chunks, so that a step can
    // be applied one chunk at a time. The sub-chunks that differ wait on a stack of their own,
    // the next in document order on top, so that a tree of any depth is compared without a call
    // per level.
    void Chunk(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old,
               const kvx_CUtilStr& Path) {
        m_Base = Path;
        m_Nodes.push_back({-1, nullptr, -1});
        std::vector<SSubPair> Todo{{&Cur, &Old, 0}};
        std::vector<SSubPair> Subs;
        while (!Todo.empty()) {
            SSubPair Pair = std::move(Todo.back());
            Todo.pop_back();
            Subs.clear();
            OneChunk(*Pair.m_pCur, *Pair.m_pOld, Pair.m_Node, Subs);
            for (auto It = Subs.rbegin(); It != Subs.rend(); ++It)
                Todo.push_back(std::move(*It));
        }
    }

private:
    void OneChunk(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old,
                  int Path, std::vector<SSubPair>& Subs) {
        if (HaveSameNames(Cur, Old))
            for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx)
                Field(Cur.GetFieldAt(Idx), Old.GetFieldAt(Idx), Idx, Idx, Path, Subs);
        else if (KeepOrder(Cur, Old))
            Reshaped(Cur, Old, Path, Subs);
        else
            Reordered(Cur, Old, Path);
    }

    static bool HaveSameNames(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old) {
        if (Cur.GetFieldCnt() != Old.GetFieldCnt())
            return false;
        for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx)
            if (Cur.GetFieldAt(Idx)->GetName() != Old.GetFieldAt(Idx)->GetName())
                return false;
        return true;
    }

    // True when the fields both sides have stand in the same order on both.
    static bool KeepOrder(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old) {
        int LastOldIdx = -1;
        for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx) {
            int OldIdx = Old.FindFieldIdx(Cur.GetFieldAt(Idx)->GetName());
            if (OldIdx < 0)
                continue;
            if (OldIdx < LastOldIdx)
                return false;
            LastOldIdx = OldIdx;
        }
        return true;
    }

    // Fields were added or removed: those are changes, and the common fields are compared.
    void Reshaped(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old,
                  int Path, std::vector<SSubPair>& Subs) {
        for (int OldIdx = 0; OldIdx < Old.GetFieldCnt(); ++OldIdx) {
            const kvx_CUtilSnkField* pOld = Old.GetFieldAt(OldIdx);
            if (Cur.FindFieldIdx(pOld->GetName()) < 0)
                Add(Path, pOld->GetName(), OldIdx, -1, pOld, nullptr);
        }
        for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pCur = Cur.GetFieldAt(Idx);
            int OldIdx = Old.FindFieldIdx(pCur->GetName());
            if (OldIdx < 0)
                Add(Path, pCur->GetName(), -1, Idx, nullptr, pCur);
            else
                Field(pCur, Old.GetFieldAt(OldIdx), Idx, OldIdx, Path, Subs);
        }
    }

    // The order itself changed (only a text edit does that): every field of the chunk is a change.
    void Reordered(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old, int Path) {
        for (int OldIdx = 0; OldIdx < Old.GetFieldCnt(); ++OldIdx) {
            const kvx_CUtilSnkField* pOld = Old.GetFieldAt(OldIdx);
            int Idx = Cur.FindFieldIdx(pOld->GetName());
            Add(Path, pOld->GetName(), OldIdx, Idx, pOld, Idx >= 0 ? Cur.GetFieldAt(Idx) : nullptr);
        }
        for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pCur = Cur.GetFieldAt(Idx);
            if (Old.FindFieldIdx(pCur->GetName()) < 0)
                Add(Path, pCur->GetName(), -1, Idx, nullptr, pCur);
        }
    }

    // A field both sides have. Sub-chunks that stay sub-chunks are compared inside (not compared
    // whole first: that would compare a deep tree once per level), so that an edit deep in a
    // large array keeps only the field it changed.
    void Field(const kvx_CUtilSnkField* pCur, const kvx_CUtilSnkField* pOld, int Idx, int OldIdx,
               int Path, std::vector<SSubPair>& Subs) {
        if (pOld->GetType() == pCur->GetType() && kvx_EditFieldHoldsChunks(pCur)) {
            Elements(*pCur, *pOld, Idx, OldIdx, Path, Subs);
            return;
        }
        if (!kvx_CUtilSnkWork::IsFieldEqual(pCur, pOld))
            Add(Path, pCur->GetName(), OldIdx, Idx, pOld, pCur);
    }

    // The image's chunk Old stands for the document's chunk Cur: the same chunk, shared or copied.
    bool IsSameChunk(const kvx_CUtilSnkChunk* pOld, const kvx_CUtilSnkChunk* pCur) const {
        if (pOld == pCur)
            return true;
        auto It = m_Origins.find(pOld);
        return It != m_Origins.end() && It->second == pCur;
    }

    // Element Elem of the field on both sides (OldElem in the image) is compared inside, unless
    // the image shares it with the document: then it is the same chunk, unchanged.
    void SubPair(const kvx_CUtilSnkField& Cur, const kvx_CUtilSnkField& Old, int Elem, int OldElem,
                 int Path, std::vector<SSubPair>& Subs) {
        const kvx_CUtilSnkChunk* pCur = Cur.GetChunkAt(Elem);
        const kvx_CUtilSnkChunk* pOld = Old.GetChunkAt(OldElem);
        if (pCur == pOld)
            return;
        m_Nodes.push_back(
            {Path, &Cur.GetName(), Cur.GetType() == kvx_EUtilSnkType::Chunk ? -1 : Elem});
        Subs.push_back({pCur, pOld, int(m_Nodes.size()) - 1});
    }

    // When each element of the image stands for the document's element at its place, the pairs
    // that are not one and the same chunk are compared inside, and the result is true; otherwise
    // nothing is compared. One pass: the array of a million that a form's edit beside it leaves
    // alone costs one look at each element.
    bool SameChunkPairs(const kvx_CUtilSnkField& Cur, const kvx_CUtilSnkField& Old, int Path,
                        std::vector<SSubPair>& Subs) {
        if (Cur.GetChunkCnt() != Old.GetChunkCnt())
            return false;
        std::size_t SubCnt = Subs.size(), NodeCnt = m_Nodes.size();
        for (int Elem = 0; Elem < Cur.GetChunkCnt(); ++Elem) {
            if (!IsSameChunk(Old.GetChunkAt(Elem), Cur.GetChunkAt(Elem))) {
                Subs.resize(SubCnt);
                m_Nodes.resize(NodeCnt);
                return false;
            }
            SubPair(Cur, Old, Elem, Elem, Path, Subs);
        }
        return true;
    }

    // Sub-chunks of a field that holds chunks on both sides. The same chunks in the same places:
    // compared pair by pair. Elements added, taken away or moved: the run of elements between
    // the common front and back becomes one change that keeps those chunks (a chunk inserted
    // into an array of a million keeps one reference, not the array), and the chunks of the
    // front and back are compared.
    void Elements(const kvx_CUtilSnkField& Cur, const kvx_CUtilSnkField& Old, int Idx, int OldIdx,
                  int Path, std::vector<SSubPair>& Subs) {
        int Cnt = Cur.GetChunkCnt(), OldCnt = Old.GetChunkCnt();
        if (Cur.GetType() == kvx_EUtilSnkType::Chunk) {
            SubPair(Cur, Old, 0, 0, Path, Subs);
            return;
        }
        if (SameChunkPairs(Cur, Old, Path, Subs))
            return;
        int Front = 0;
        while (Front < Cnt && Front < OldCnt && IsKept(Old.GetChunkAt(Front), Cur.GetChunkAt(Front)))
            ++Front;
        int Back = 0;
        while (Back < Cnt - Front && Back < OldCnt - Front &&
               IsKept(Old.GetChunkAt(OldCnt - 1 - Back), Cur.GetChunkAt(Cnt - 1 - Back)))
            ++Back;
        if (Front + Back < Cnt || Front + Back < OldCnt)
            AddElems(Cur, Old, Idx, OldIdx, Front, Back, Path);
        // The kept chunks after the change: their paths are those after the step, when the
        // elements before them are in place.
        for (int Elem = 0; Elem < Front; ++Elem)
            SubPair(Cur, Old, Elem, Elem, Path, Subs);
        for (int Elem = Cnt - Back; Elem < Cnt; ++Elem)
            SubPair(Cur, Old, Elem, Elem - Cnt + OldCnt, Path, Subs);
    }

    // The change of the elements between the Front and the Back that both sides keep.
    void AddElems(const kvx_CUtilSnkField& Cur, const kvx_CUtilSnkField& Old, int Idx, int OldIdx,
                  int Front, int Back, int Path) {
        int Cnt = Cur.GetChunkCnt(), OldCnt = Old.GetChunkCnt();
        kvx_SEditFieldChange Change;
        Change.m_ChunkPath = PathOf(Path);
        Change.m_Name = Cur.GetName();
        Change.m_OldIdx = OldIdx;
        Change.m_NewIdx = Idx;
        Change.m_ElemAt = Front;
        Change.m_OldElemCnt = OldCnt - Front - Back;
        Change.m_NewElemCnt = Cnt - Front - Back;
        for (int Elem = Front; Elem < OldCnt - Back; ++Elem)
            Change.m_Elems.emplace_back(Old.GetChunkAt(Elem));
        m_Out.push_back(std::move(Change));
    }

    // True when the image's chunk Old is kept in the document as Cur: the same chunk, or an equal
    // one (a text page's store makes new chunks of the same text).
    bool IsKept(const kvx_CUtilSnkChunk* pOld, const kvx_CUtilSnkChunk* pCur) const {
        return IsSameChunk(pOld, pCur) || kvx_CUtilSnkWork::IsChunkEqual(pOld, pCur);
    }

    // The chunk path of a node: the start's path and the fields below it.
    const kvx_CUtilStr& PathOf(int Node) {
        if (Node == m_CachedNode)
            return m_CachedPath;
        std::vector<int> Chain;
        for (int At = Node; At > 0; At = m_Nodes[std::size_t(At)].m_Parent)
            Chain.push_back(At);
        std::string Path(m_Base.GetView());
        for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
            const SPathNode& Step = m_Nodes[std::size_t(*It)];
            kvx_CUtilStr Part = kvx_EditChunkPathJoin(kvx_CUtilStr(), *Step.m_pName, Step.m_Elem);
            Path.append(Path.empty() ? "" : "/").append(Part.GetView());
        }
        m_CachedNode = Node;
        m_CachedPath = kvx_CUtilStr(Path);
        return m_CachedPath;
    }

    void Add(int Path, const kvx_CUtilStr& Name, int OldIdx, int NewIdx,
             const kvx_CUtilSnkField* pOld, const kvx_CUtilSnkField* pNew) {
        kvx_SEditFieldChange Change;
        Change.m_ChunkPath = PathOf(Path);
        Change.m_Name = Name;
        Change.m_OldIdx = pOld ? OldIdx : -1;
        Change.m_NewIdx = pNew ? NewIdx : -1;
        Change.m_pOld = pOld ? kvx_EditCloneField(pOld) : nullptr;
        Change.m_pNew = pNew ? kvx_EditCloneField(pNew) : nullptr;
        m_Out.push_back(std::move(Change));
    }

    kvx_CUtilStr m_Base;
    std::vector<SPathNode> m_Nodes;
    int m_CachedNode = -1;
    kvx_CUtilStr m_CachedPath;
    CChanges& m_Out;
    const TOrigins& m_Origins;
};

// The side of a change that a step leads to.
struct SSide {
    int m_Idx;
    const kvx_CUtilSnkField* m_pField;
};

SSide SideOf(const kvx_SEditFieldChange& Change, bool ToNew) {
    return ToNew ? SSide{Change.m_NewIdx, Change.m_pNew.Get()}
                 : SSide{Change.m_OldIdx, Change.m_pOld.Get()};
}

using CGroup = std::vector<const kvx_SEditFieldChange*>;

// True when every change of the group replaces a field's value where it stands, which is the
// common case (one value edited) and needs no reordering.
bool IsInPlace(const kvx_CUtilSnkChunk& Chunk, const CGroup& Group) {
    for (const kvx_SEditFieldChange* p : Group) {
        if (!p->m_pOld || !p->m_pNew || p->m_OldIdx != p->m_NewIdx)
            return false;
        const kvx_CUtilSnkField* pField = Chunk.GetFieldAt(p->m_NewIdx);
        if (!pField || pField->GetName() != p->m_Name)
            return false;
    }
    return true;
}

// The fields the group names leave the chunk; the kept ones stay in their order and the side's
// fields go to their own positions. The step's copies stay private: the chunk gets copies of them.
void RebuildChunk(kvx_CUtilSnkChunk& Chunk, const CGroup& Group, bool ToNew) {
    std::unordered_set<std::string_view> Named;
    for (const kvx_SEditFieldChange* p : Group)
        Named.insert(p->m_Name.GetView());
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkField>> Kept;
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx)
        if (!Named.count(Chunk.GetFieldAt(Idx)->GetName().GetView()))
            Kept.emplace_back(Chunk.GetFieldAt(Idx));
    std::vector<std::pair<int, kvx_CUtilPtr<kvx_CUtilSnkField>>> Placed;
    for (const kvx_SEditFieldChange* p : Group) {
        SSide Side = SideOf(*p, ToNew);
        if (Side.m_pField)
            Placed.emplace_back(Side.m_Idx, kvx_EditCloneField(Side.m_pField));
    }
    std::stable_sort(Placed.begin(), Placed.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    Chunk.RemoveAll();
    std::size_t NextKept = 0, NextPlaced = 0;
    for (int Pos = 0; NextKept < Kept.size() || NextPlaced < Placed.size(); ++Pos) {
        bool TakePlaced = NextPlaced < Placed.size() &&
                          (Placed[NextPlaced].first <= Pos || NextKept == Kept.size());
        Chunk.AddField(TakePlaced ? Placed[NextPlaced++].second : Kept[NextKept++]);
    }
}

// The elements the change keeps take the place of the document's, which the change keeps in
// their turn: applying it again goes back.
void SwapElems(kvx_CUtilSnkChunk& Chunk, kvx_SEditFieldChange& Change, bool ToNew) {
    kvx_CUtilSnkField* pField = Chunk.FindField(Change.m_Name);
    int InDoc = ToNew ? Change.m_OldElemCnt : Change.m_NewElemCnt;
    wxCHECK_RET(pField && pField->GetType() == kvx_EUtilSnkType::ChunkArray &&
                    Change.m_ElemAt + InDoc <= pField->GetChunkCnt(),
                "undo: a chunk array of the step no longer has the elements it changed: " +
                    kvx_GuiUtilWxOf(Change.m_Name));
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Arr = pField->ModChunkArr();
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>> Taken;
    for (int Elem = Change.m_ElemAt; Elem < Change.m_ElemAt + InDoc; ++Elem)
        Taken.push_back(Arr.FetchAt(Elem));
    if (Taken.size() + Change.m_Elems.size() <= 2) {
        // One chunk inserted, deleted or moved: the array shifts once.
        Arr.Remove(Change.m_ElemAt, InDoc);
        for (std::size_t Idx = 0; Idx < Change.m_Elems.size(); ++Idx)
            Arr.InsertAt(Change.m_ElemAt + int(Idx), Change.m_Elems[Idx]);
    } else {
        // Many: the array is laid out anew once instead of shifting once per chunk.
        std::vector<kvx_CUtilPtr<kvx_CUtilSnkChunk>> All;
        All.reserve(std::size_t(Arr.GetCnt()) + Change.m_Elems.size());
        for (int Elem = 0; Elem < Change.m_ElemAt; ++Elem)
            All.push_back(Arr.FetchAt(Elem));
        All.insert(All.end(), Change.m_Elems.begin(), Change.m_Elems.end());
        for (int Elem = Change.m_ElemAt + InDoc; Elem < Arr.GetCnt(); ++Elem)
            All.push_back(Arr.FetchAt(Elem));
        Arr.Clear();
        Arr.Reserve(int(All.size()));
        for (auto& pElem : All)
            Arr.InsertBack(std::move(pElem));
    }
    Change.m_Elems = std::move(Taken);
}

void ApplyGroup(kvx_CUtilSnkChunk& Chunk, kvx_SEditFieldChange* pBegin,
                kvx_SEditFieldChange* pEnd, bool ToNew) {
    CGroup Fields;
    for (kvx_SEditFieldChange* p = pBegin; p != pEnd; ++p)
        if (p->IsElemChange())
            SwapElems(Chunk, *p, ToNew);
        else
            Fields.push_back(p);
    if (Fields.empty())
        return;
    if (!IsInPlace(Chunk, Fields)) {
        RebuildChunk(Chunk, Fields, ToNew);
        return;
    }
    for (const kvx_SEditFieldChange* p : Fields)
        kvx_CUtilSnkWork::CopyFieldRec(Chunk.GetFieldAt(p->m_NewIdx), SideOf(*p, ToNew).m_pField);
}

// The path of the chunk at Path below the chunk at Base; false when it does not lie there.
bool RelPath(const kvx_CUtilStr& Base, const kvx_CUtilStr& Path, kvx_CUtilStr& Rel) {
    if (Base.IsEmpty() || Path == Base) {
        Rel = Path == Base ? kvx_CUtilStr() : Path;
        return true;
    }
    if (kvx_EditChunkPathCommon({Base, Path}) != Base)
        return false;
    Rel = Path.GetTail(Base.GetLen() + 1);
    return true;
}

// Applies the changes one chunk at a time; a chunk's changes come before its sub-chunks' (see
// CDiff), so every path still names its chunk when its turn comes. Undoing goes through the
// groups in reverse, so that sub-chunks are restored before their parents are.
void ApplyChanges(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Base, CChanges& Changes,
                  bool ToNew) {
    std::vector<std::pair<std::size_t, std::size_t>> Groups;
    for (std::size_t Begin = 0; Begin < Changes.size();) {
        std::size_t End = Begin + 1;
        while (End < Changes.size() && Changes[End].m_ChunkPath == Changes[Begin].m_ChunkPath)
            ++End;
        Groups.emplace_back(Begin, End);
        Begin = End;
    }
    if (!ToNew)
        std::reverse(Groups.begin(), Groups.end());
    for (const auto& Group : Groups) {
        kvx_CUtilStr Rel;
        kvx_CUtilSnkChunk* pChunk =
            RelPath(Base, Changes[Group.first].m_ChunkPath, Rel) ? kvx_EditChunkAt(pRoot, Rel)
                                                                 : nullptr;
        // Every step was made from this very history, so its chunks are there when it applies;
        // a missing one means the document changed behind the history's back.
        wxCHECK2_MSG(pChunk, continue,
                     "undo: a chunk of the step has vanished from the document: " +
                         kvx_GuiUtilWxOf(Changes[Group.first].m_ChunkPath));
        ApplyGroup(*pChunk, Changes.data() + Group.first, Changes.data() + Group.second, ToNew);
    }
}

long long ArrayBytes(const kvx_CUtilSnkField& Field) {
    switch (Field.GetType()) {
        case kvx_EUtilSnkType::IntArray:
            return Field.GetIntArr().GetCapacity() * TBytes(sizeof(int));
        case kvx_EUtilSnkType::FloatArray:
            return Field.GetFloatArr().GetCapacity() * TBytes(sizeof(float));
        case kvx_EUtilSnkType::StrArray: {
            const kvx_CUtilArray<kvx_CUtilStr>& Arr = Field.GetStrArr();
            long long Bytes = Arr.GetCapacity() * TBytes(sizeof(kvx_CUtilStr));
            for (int Idx = 0; Idx < Arr.GetCnt(); ++Idx)
                Bytes += Arr[Idx].GetLen();
            return Bytes;
        }
        default:
            return 0;
    }
}

}  // namespace

namespace {

// A field's own bytes, without the sub-chunks it holds.
long long OwnFieldBytes(const kvx_CUtilSnkField& Field) {
    long long Bytes = TBytes(sizeof(kvx_CUtilSnkField)) + Field.GetName().GetLen();
    switch (Field.GetType()) {
        case kvx_EUtilSnkType::Str:
            return Bytes + TBytes(sizeof(kvx_CUtilStr)) + Field.GetStrVal().GetLen();
        case kvx_EUtilSnkType::Chunk:
        case kvx_EUtilSnkType::ChunkArray:
            return Bytes + Field.GetChunkCnt() * TBytes(sizeof(void*));
        default:
            return Bytes + ArrayBytes(Field);
    }
}

// The bytes of the chunks on the stack and all below them; a stack, not a call per level, so
// that a tree of any depth is measured.
long long TreeBytes(std::vector<const kvx_CUtilSnkChunk*> Todo) {
    long long Bytes = 0;
    while (!Todo.empty()) {
        const kvx_CUtilSnkChunk* pChunk = Todo.back();
        Todo.pop_back();
        Bytes += TBytes(sizeof(kvx_CUtilSnkChunk));
        for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(Idx);
            Bytes += TBytes(sizeof(void*)) + OwnFieldBytes(*pField);
            for (int Sub = 0; Sub < pField->GetChunkCnt(); ++Sub)
                Todo.push_back(pField->GetChunkAt(Sub));
        }
    }
    return Bytes;
}

// The chunks an element change keeps, counted whole: they may be shared with the document (a
// moved chunk), so this is what the step holds at most.
long long ElemBytes(const kvx_SEditFieldChange& Change) {
    std::vector<const kvx_CUtilSnkChunk*> Chunks;
    for (const auto& pChunk : Change.m_Elems)
        Chunks.push_back(pChunk.Get());
    return TBytes(Change.m_Elems.capacity() * sizeof(void*)) + TreeBytes(std::move(Chunks));
}

}  // namespace

long long kvx_EditFieldBytes(const kvx_CUtilSnkField* pField) {
    if (!pField)
        return 0;
    std::vector<const kvx_CUtilSnkChunk*> Subs;
    for (int Sub = 0; Sub < pField->GetChunkCnt(); ++Sub)
        Subs.push_back(pField->GetChunkAt(Sub));
    return OwnFieldBytes(*pField) + TreeBytes(std::move(Subs));
}

long long kvx_EditChunkBytes(const kvx_CUtilSnkChunk* pChunk) {
    return pChunk ? TreeBytes({pChunk}) : 0;
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditCloneField(const kvx_CUtilSnkField* pField) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pCopy(new kvx_CUtilSnkField(pField->GetName()));
    kvx_CUtilSnkWork::CopyFieldRec(pCopy.Get(), pField);
    return pCopy;
}

bool kvx_CEditUndoStep::ChangesChunks() const {
    for (const kvx_SEditFieldChange& Change : m_Changes)
        if (Change.IsElemChange() || kvx_EditFieldHoldsChunks(Change.m_pOld.Get()) ||
            kvx_EditFieldHoldsChunks(Change.m_pNew.Get()))
            return true;
    return false;
}

long long kvx_CEditUndoStep::GetBytes() const {
    long long Bytes = TBytes(sizeof(*this)) + m_ChunkPath.GetLen() + m_Name.GetLen();
    for (const kvx_SEditFieldChange& Change : m_Changes)
        Bytes += TBytes(sizeof(Change)) + Change.m_ChunkPath.GetLen() + Change.m_Name.GetLen() +
                 kvx_EditFieldBytes(Change.m_pOld.Get()) + kvx_EditFieldBytes(Change.m_pNew.Get()) +
                 ElemBytes(Change);
    return Bytes;
}

bool kvx_CEditUndoStep::Continue(std::vector<kvx_SEditFieldChange>&& Later) {
    bool ChangesSome = false;
    for (std::size_t Idx = 0; Idx < m_Changes.size(); ++Idx) {
        kvx_SEditFieldChange& Change = m_Changes[Idx];
        Change.m_pNew = std::move(Later[Idx].m_pNew);
        Change.m_NewIdx = Later[Idx].m_NewIdx;
        ChangesSome = ChangesSome || Change.m_OldIdx != Change.m_NewIdx ||
                      !kvx_CUtilSnkWork::IsFieldEqual(Change.m_pOld.Get(), Change.m_pNew.Get());
    }
    return ChangesSome;
}

struct kvx_CEditUndo::SImage {
    std::vector<kvx_CUtilStr> m_Watched;  // as the caller named them
    kvx_CUtilStr m_Base;                  // the chunk that holds them all
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pRoot;  // the image of the chunk at m_Base
    TOrigins m_Origins;
};

kvx_CEditUndo::kvx_CEditUndo() = default;
kvx_CEditUndo::~kvx_CEditUndo() = default;

void kvx_CEditUndo::Reset(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pDoc) {
    m_pDoc = pDoc;
    m_Steps.clear();
    m_Pos = 0;
    m_SavedPos = 0;
    m_Open = false;
    m_pJoined = nullptr;
    m_pImage = nullptr;
    Watch({kvx_CUtilStr()});
}

kvx_CUtilStr kvx_CEditUndo::NameOf(const kvx_CUtilStr& Path, const kvx_CUtilStr& Name,
                                   const CChanges& Changes) const {
    if (!Name.IsEmpty())
        return Name;
    kvx_CUtilStr Named = m_Namer ? m_Namer(Path, Changes) : kvx_CUtilStr();
    return Named.IsEmpty() ? Changes.front().m_Name : Named;
}

// The same fields, in the same chunks, as the open last step, and no step to redo in between.
bool kvx_CEditUndo::CanContinue(const kvx_CUtilStr& Path, const CChanges& Changes) const {
    if (!m_Open || m_Pos == 0 || m_Pos != GetStepCnt())
        return false;
    const kvx_CEditUndoStep& Last = *m_Steps.back();
    if (Last.GetChunkPath() != Path || Last.GetChanges().size() != Changes.size())
        return false;
    for (std::size_t Idx = 0; Idx < Changes.size(); ++Idx) {
        const kvx_SEditFieldChange& Was = Last.GetChanges()[Idx];
        if (Was.m_ChunkPath != Changes[Idx].m_ChunkPath || Was.m_Name != Changes[Idx].m_Name ||
            Was.IsElemChange() || Changes[Idx].IsElemChange())
            return false;
    }
    return true;
}

const kvx_CEditUndoStep* kvx_CEditUndo::Record(const kvx_CUtilStr& ChunkPath,
                                               const kvx_CUtilStr& Name, kvx_EEditStepJoin Join) {
    if (!m_pDoc || !m_pImage)
        return nullptr;
    const kvx_CUtilStr& Base = m_pImage->m_Base;
    kvx_CUtilSnkChunk* pCur = kvx_EditChunkAt(m_pDoc.Get(), Base);
    // The top of the watched chunks holds what the edit changed; an edit never takes it away.
    wxCHECK_MSG(pCur, nullptr,
                "undo: the watched chunk has vanished from the document: " +
                    kvx_GuiUtilWxOf(Base));
    CChanges Changes;
    CDiff(Changes, m_pImage->m_Origins).Chunk(*pCur, *m_pImage->m_pRoot, Base);
    if (Changes.empty())
        return nullptr;
    kvx_CUtilStr Path = kvx_EditChunkAt(m_pDoc.Get(), ChunkPath) ? ChunkPath : Base;
    bool Joins = Join == kvx_EEditStepJoin::Continue && CanContinue(Path, Changes);
    m_Open = Join == kvx_EEditStepJoin::Continue;
    m_pJoined = std::make_unique<kvx_CEditUndoStep>(Path, NameOf(Path, Name, Changes),
                                                    std::move(Changes));
    FollowInImage(m_pJoined->GetChanges());
    if (Joins) {
        CChanges Later = m_pJoined->GetChanges();
        if (!m_Steps.back()->Continue(std::move(Later))) {
            // Typed back to where the step began: the step goes, and the state before it is the
            // last one again (the saved one, when it was).
            m_Steps.pop_back();
            --m_Pos;
            m_Open = false;
        }
        return m_pJoined.get();
    }
    m_Steps.resize(std::size_t(m_Pos));
    if (m_SavedPos > m_Pos)
        m_SavedPos = -1;
    m_Steps.push_back(std::move(m_pJoined));
    ++m_Pos;
    return m_Steps.back().get();
}

const kvx_CEditUndoStep* kvx_CEditUndo::Move(bool ToNew) {
    if (ToNew ? !CanRedo() : !CanUndo())
        return nullptr;
    Seal();
    kvx_CEditUndoStep* pStep = m_Steps[std::size_t(ToNew ? m_Pos++ : --m_Pos)].get();
    ApplyChanges(m_pDoc.Get(), kvx_CUtilStr(), pStep->ModChanges(), ToNew);
    if (m_pImage)
        TakeImage(m_pImage->m_Watched);
    return pStep;
}

const kvx_CEditUndoStep* kvx_CEditUndo::Undo() {
    return Move(false);
}

const kvx_CEditUndoStep* kvx_CEditUndo::Redo() {
    return Move(true);
}

long long kvx_CEditUndo::GetBytes() const {
    long long Bytes = 0;
    for (const auto& pStep : m_Steps)
        Bytes += pStep->GetBytes();
    return Bytes;
}

// The image ---------------------------------------------------------------------------------------

namespace {

// Arrays of more chunks than this are shared with the document below a watched chunk, not copied:
// an edit in a chunk's form changes the chunk's own fields and its few sub-chunks, while a text
// page's store or a command that changes such an array makes new chunks or moves the old ones,
// which leaves the shared chunks as they were.
constexpr int kShareFrom = 256;

// How many elements ahead a shared array's chunks are asked for.
constexpr int kAhead = 16;

// A chunk that is copied, with where it goes and whether it lies in a watched chunk.
struct SCopyTodo {
    const kvx_CUtilSnkChunk* m_pFrom;
    kvx_CUtilSnkChunk* m_pTo;
    bool m_Inside;
};

class CImageMaker {
public:
    CImageMaker(const std::unordered_set<const kvx_CUtilSnkChunk*>& OnWay,
                const std::unordered_set<const kvx_CUtilSnkChunk*>& Watched, TOrigins& Origins)
        : m_OnWay(OnWay), m_Watched(Watched), m_Origins(Origins) {}

    // A stack, not a call per level, so that a tree of any depth is copied.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> Make(const kvx_CUtilSnkChunk& Top) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pTop = NewCopy(Top);
        std::vector<SCopyTodo> Todo{{&Top, pTop.Get(), m_Watched.count(&Top) > 0}};
        while (!Todo.empty()) {
            SCopyTodo One = Todo.back();
            Todo.pop_back();
            for (int Idx = 0; Idx < One.m_pFrom->GetFieldCnt(); ++Idx)
                One.m_pTo->AddField(CopyField(*One.m_pFrom->GetFieldAt(Idx), One.m_Inside, Todo));
        }
        return pTop;
    }

private:
    kvx_CUtilPtr<kvx_CUtilSnkChunk> NewCopy(const kvx_CUtilSnkChunk& From) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pTo(new kvx_CUtilSnkChunk());
        pTo->SetPlaceAs(From);
        m_Origins[pTo.Get()] = &From;
        return pTo;
    }

    // A chunk is copied when it is watched or on the way to one, or lies in a watched chunk and
    // not in a large array; any other is the document's own.
    kvx_CUtilPtr<kvx_CUtilSnkField> CopyField(const kvx_CUtilSnkField& From, bool Inside,
                                             std::vector<SCopyTodo>& Todo) {
        if (!kvx_EditFieldHoldsChunks(&From))
            return kvx_EditCloneField(&From);
        kvx_CUtilPtr<kvx_CUtilSnkField> pTo(new kvx_CUtilSnkField(From.GetName()));
        pTo->SetPlaceAs(From);
        bool CopyAll = Inside && From.GetChunkCnt() <= kShareFrom;
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Chunks;
        Chunks.Reserve(From.GetChunkCnt());
        for (int Elem = 0; Elem < From.GetChunkCnt(); ++Elem) {
            // A shared element costs a count taken on it, a load of a chunk seldom in the cache
            // (a document's array of a million chunks is taken when the image of the root is):
            // asked for ahead, the loads overlap.
            if (Elem + kAhead < From.GetChunkCnt())
                __builtin_prefetch(From.GetChunkAt(Elem + kAhead));
            const kvx_CUtilSnkChunk* pElem = From.GetChunkAt(Elem);
            if (!CopyAll && !m_OnWay.count(pElem)) {
                Chunks.InsertBack(kvx_CUtilPtr<kvx_CUtilSnkChunk>(From.GetChunkAt(Elem)));
                continue;
            }
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = NewCopy(*pElem);
            Todo.push_back({pElem, pCopy.Get(), Inside || m_Watched.count(pElem) > 0});
            Chunks.InsertBack(std::move(pCopy));
        }
        if (From.GetType() == kvx_EUtilSnkType::Chunk)
            pTo->SetChunk(Chunks.FetchAt(0));
        else
            pTo->SetChunkArray(Chunks);
        pTo->SetPlaceAs(From);
        return pTo;
    }

    const std::unordered_set<const kvx_CUtilSnkChunk*>& m_OnWay;
    const std::unordered_set<const kvx_CUtilSnkChunk*>& m_Watched;
    TOrigins& m_Origins;
};

}  // namespace

void kvx_CEditUndo::Watch(const std::vector<kvx_CUtilStr>& Paths) {
    // Every edit is recorded and every step renews the image: the image of the same chunks is
    // the current one.
    if (!m_pImage || m_pImage->m_Watched != Paths)
        TakeImage(Paths);
}

void kvx_CEditUndo::FollowInImage(const std::vector<kvx_SEditFieldChange>& Changes) {
    // A step of values in the image's own copies is made there too, which costs what the step
    // does; a step that changes chunks, or one in chunks the image shares, takes the image anew.
    for (const kvx_SEditFieldChange& Change : Changes) {
        kvx_CUtilStr Rel;
        const kvx_CUtilSnkChunk* pChunk =
            RelPath(m_pImage->m_Base, Change.m_ChunkPath, Rel)
                ? kvx_EditChunkAt(m_pImage->m_pRoot.Get(), Rel)
                : nullptr;
        if (Change.IsElemChange() || kvx_EditFieldHoldsChunks(Change.m_pOld.Get()) ||
            kvx_EditFieldHoldsChunks(Change.m_pNew.Get()) || !m_pImage->m_Origins.count(pChunk)) {
            TakeImage(m_pImage->m_Watched);
            return;
        }
    }
    CChanges Copy = Changes;
    ApplyChanges(m_pImage->m_pRoot.Get(), m_pImage->m_Base, Copy, true);
}

void kvx_CEditUndo::TakeImage(const std::vector<kvx_CUtilStr>& Paths) {
    auto pImage = std::make_unique<SImage>();
    pImage->m_Watched = Paths;
    if (!m_pDoc) {
        m_pImage = std::move(pImage);
        return;
    }
    std::vector<kvx_CUtilStr> Existing;
    for (const kvx_CUtilStr& Path : Paths)
        Existing.push_back(kvx_EditChunkPathExisting(m_pDoc.Get(), Path));
    pImage->m_Base = kvx_EditChunkPathCommon(Existing);
    std::unordered_set<const kvx_CUtilSnkChunk*> OnWay, Watched;
    for (const kvx_CUtilStr& Path : Existing) {
        Watched.insert(kvx_EditChunkAt(m_pDoc.Get(), Path));
        for (kvx_CUtilStr At = Path; At != pImage->m_Base; At = kvx_EditChunkPathParent(At))
            OnWay.insert(kvx_EditChunkAt(m_pDoc.Get(), At));
    }
    const kvx_CUtilSnkChunk* pBase = kvx_EditChunkAt(m_pDoc.Get(), pImage->m_Base);
    pImage->m_pRoot = CImageMaker(OnWay, Watched, pImage->m_Origins).Make(*pBase);
    m_pImage = std::move(pImage);
}

const kvx_CUtilSnkChunk* kvx_CEditUndo::GetImageOf(const kvx_CUtilStr& Path) const {
    kvx_CUtilStr Rel;
    if (!m_pImage || !m_pImage->m_pRoot || !RelPath(m_pImage->m_Base, Path, Rel))
        return nullptr;
    const kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_pImage->m_pRoot.Get(), Rel);
    return m_pImage->m_Origins.count(pChunk) ? pChunk : nullptr;
}

long long kvx_CEditUndo::GetImageBytes() const {
    if (!m_pImage || !m_pImage->m_pRoot)
        return 0;
    // The copies are measured as chunks with their own fields; a shared chunk is one reference.
    long long Bytes = 0;
    for (const auto& Copy : m_pImage->m_Origins) {
        const kvx_CUtilSnkChunk* pChunk = Copy.first;
        Bytes += TBytes(sizeof(kvx_CUtilSnkChunk)) + TBytes(sizeof(Copy));
        for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx)
            Bytes += TBytes(sizeof(void*)) + OwnFieldBytes(*pChunk->GetFieldAt(Idx));
    }
    return Bytes;
}
