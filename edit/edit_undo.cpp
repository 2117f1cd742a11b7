#include "edit_undo.h"

#include <algorithm>
#include <unordered_set>

#include <wx/debug.h>
#include <wx/string.h>

#include "edit_chunkpath.h"
#include "util/snk/util_snk_work.h"

namespace {

using CChanges = std::vector<kvx_SEditFieldChange>;
using TBytes = long long;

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
    explicit CDiff(CChanges& Out) : m_Out(Out) {}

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
        kvx_EUtilSnkType Type = pCur->GetType();
        bool SameShape = pOld->GetType() == Type && pCur->GetChunkCnt() == pOld->GetChunkCnt();
        if (SameShape && kvx_EditFieldHoldsChunks(pCur)) {
            for (int Elem = 0; Elem < pCur->GetChunkCnt(); ++Elem) {
                m_Nodes.push_back(
                    {Path, &pCur->GetName(), Type == kvx_EUtilSnkType::Chunk ? -1 : Elem});
                Subs.push_back({pCur->GetChunkAt(Elem), pOld->GetChunkAt(Elem),
                                int(m_Nodes.size()) - 1});
            }
            return;
        }
        if (!kvx_CUtilSnkWork::IsFieldEqual(pCur, pOld))
            Add(Path, pCur->GetName(), OldIdx, Idx, pOld, pCur);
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

// True when every change of the group replaces a field's value where it stands, which is the
// common case (one value edited) and needs no reordering.
bool IsInPlace(const kvx_CUtilSnkChunk& Chunk, const kvx_SEditFieldChange* pBegin,
               const kvx_SEditFieldChange* pEnd) {
    for (const kvx_SEditFieldChange* p = pBegin; p != pEnd; ++p) {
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
void RebuildChunk(kvx_CUtilSnkChunk& Chunk, const kvx_SEditFieldChange* pBegin,
                  const kvx_SEditFieldChange* pEnd, bool ToNew) {
    std::unordered_set<std::string_view> Named;
    for (const kvx_SEditFieldChange* p = pBegin; p != pEnd; ++p)
        Named.insert(p->m_Name.GetView());
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkField>> Kept;
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx)
        if (!Named.count(Chunk.GetFieldAt(Idx)->GetName().GetView()))
            Kept.emplace_back(Chunk.GetFieldAt(Idx));
    std::vector<std::pair<int, kvx_CUtilPtr<kvx_CUtilSnkField>>> Placed;
    for (const kvx_SEditFieldChange* p = pBegin; p != pEnd; ++p) {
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

void ApplyGroup(kvx_CUtilSnkChunk& Chunk, const kvx_SEditFieldChange* pBegin,
                const kvx_SEditFieldChange* pEnd, bool ToNew) {
    if (!IsInPlace(Chunk, pBegin, pEnd)) {
        RebuildChunk(Chunk, pBegin, pEnd, ToNew);
        return;
    }
    for (const kvx_SEditFieldChange* p = pBegin; p != pEnd; ++p)
        kvx_CUtilSnkWork::CopyFieldRec(Chunk.GetFieldAt(p->m_NewIdx), SideOf(*p, ToNew).m_pField);
}

// Applies the changes one chunk at a time; a chunk's changes come before its sub-chunks' (see
// CDiff), so every path still names its chunk when its turn comes. Undoing goes through the
// groups in reverse, so that sub-chunks are restored before their parents are.
void ApplyChanges(kvx_CUtilSnkChunk* pRoot, const CChanges& Changes, bool ToNew) {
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
        kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(pRoot, Changes[Group.first].m_ChunkPath);
        // Every step was made from this very history, so its chunks are there when it applies;
        // a missing one means the document changed behind the history's back.
        wxCHECK2_MSG(pChunk, continue,
                     "undo: a chunk of the step has vanished from the document: " +
                         wxString::FromUTF8(std::string(Changes[Group.first].m_ChunkPath.GetView())));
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
        if (kvx_EditFieldHoldsChunks(Change.m_pOld.Get()) ||
            kvx_EditFieldHoldsChunks(Change.m_pNew.Get()))
            return true;
    return false;
}

long long kvx_CEditUndoStep::GetBytes() const {
    long long Bytes = TBytes(sizeof(*this)) + m_ChunkPath.GetLen() + m_Name.GetLen();
    for (const kvx_SEditFieldChange& Change : m_Changes)
        Bytes += TBytes(sizeof(Change)) + Change.m_ChunkPath.GetLen() + Change.m_Name.GetLen() +
                 kvx_EditFieldBytes(Change.m_pOld.Get()) + kvx_EditFieldBytes(Change.m_pNew.Get());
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

void kvx_CEditUndo::Reset(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pDoc) {
    m_pDoc = pDoc;
    m_pShadow = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());
    m_Steps.clear();
    m_Pos = 0;
    m_SavedPos = 0;
    m_Open = false;
    m_pJoined = nullptr;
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
        if (Was.m_ChunkPath != Changes[Idx].m_ChunkPath || Was.m_Name != Changes[Idx].m_Name)
            return false;
    }
    return true;
}

const kvx_CEditUndoStep* kvx_CEditUndo::Record(const kvx_CUtilStr& ChunkPath,
                                               const kvx_CUtilStr& Name, kvx_EEditStepJoin Join) {
    if (!m_pDoc || !m_pShadow)
        return nullptr;
    kvx_CUtilStr Path = ChunkPath;
    kvx_CUtilSnkChunk* pCur = kvx_EditChunkAt(m_pDoc.Get(), Path);
    kvx_CUtilSnkChunk* pOld = kvx_EditChunkAt(m_pShadow.Get(), Path);
    if (!pCur || !pOld) {
        Path = kvx_CUtilStr();
        pCur = m_pDoc.Get();
        pOld = m_pShadow.Get();
    }
    CChanges Changes;
    CDiff(Changes).Chunk(*pCur, *pOld, Path);
    if (Changes.empty())
        return nullptr;
    bool Joins = Join == kvx_EEditStepJoin::Continue && CanContinue(Path, Changes);
    m_Open = Join == kvx_EEditStepJoin::Continue;
    m_pJoined = std::make_unique<kvx_CEditUndoStep>(Path, NameOf(Path, Name, Changes),
                                                    std::move(Changes));
    ApplyChanges(m_pShadow.Get(), m_pJoined->GetChanges(), true);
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
    const kvx_CEditUndoStep* pStep = m_Steps[std::size_t(ToNew ? m_Pos++ : --m_Pos)].get();
    ApplyChanges(m_pDoc.Get(), pStep->GetChanges(), ToNew);
    ApplyChanges(m_pShadow.Get(), pStep->GetChanges(), ToNew);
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
