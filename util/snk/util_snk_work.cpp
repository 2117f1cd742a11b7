// Whole-tree copies, comparisons and info searches.

#include "util/snk/util_snk_work.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Holds a reference to an object during an operation that could drop its last other one (a source
// inside the destination's sub-tree). An object nobody holds lives on the stack or as a member, so
// it is left alone: taking and dropping a reference would delete it.
template <class T>
kvx_CUtilPtr<T> HoldIfCounted(const T* p) {
    return p && p->RefGetCnt() > 0 ? kvx_CUtilPtr<T>(const_cast<T*>(p)) : kvx_CUtilPtr<T>();
}

// Every walk over a tree below keeps its own list of what is left to do instead of recursing: a
// program can build trees far deeper than the stack (a field path of 100,000 components makes
// 100,000 nested chunks).

// A chunk still to be filled with copies of another's fields.
using TCopies = std::vector<std::pair<const kvx_CUtilSnkChunk*, kvx_CUtilSnkChunk*>>;

// A new chunk for pSource (empty for null), listed in Todo to be filled. It takes pSource's info
// and span once it holds its fields (FillCopies): a field added to a chunk with a span counts as
// an edit of the text the span names, which is the original's.
kvx_CUtilPtr<kvx_CUtilSnkChunk> ChunkToFill(const kvx_CUtilSnkChunk* pSource, TCopies& Todo) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy(new kvx_CUtilSnkChunk);
    if (pSource && pSource->GetFieldCnt() > 0)
        Todo.emplace_back(pSource, pCopy.Get());
    else if (pSource)
        pCopy->SetPlaceAs(*pSource);
    return pCopy;
}

// Dest takes Source's value (its callers give it the info and the span after it); its sub-chunks
// are new, empty chunks listed in Todo.
void CopyValueShallow(kvx_CUtilSnkField& Dest, const kvx_CUtilSnkField& Source, TCopies& Todo) {
    switch (Source.GetType()) {
    case kvx_EUtilSnkType::None:
        Dest.Clear();
        break;
    case kvx_EUtilSnkType::Int:
        Dest.SetInt(Source.GetIntVal());
        break;
    case kvx_EUtilSnkType::Float:
        Dest.SetFloat(Source.GetFloatVal());
        break;
    case kvx_EUtilSnkType::Str:
        Dest.SetStr(Source.GetStrVal());
        break;
    case kvx_EUtilSnkType::IntArray:
        Dest.SetIntArray(Source.GetIntArr());
        break;
    case kvx_EUtilSnkType::FloatArray:
        Dest.SetFloatArray(Source.GetFloatArr());
        break;
    case kvx_EUtilSnkType::StrArray:
        Dest.SetStrArray(Source.GetStrArr());
        break;
    case kvx_EUtilSnkType::Chunk:
        Dest.SetChunk(ChunkToFill(Source.GetChunk(), Todo));
        break;
    case kvx_EUtilSnkType::ChunkArray: {
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Chunks;
        Chunks.Reserve(Source.GetChunkCnt());
        for (int Idx = 0; Idx < Source.GetChunkCnt(); ++Idx)
            Chunks.InsertBack(ChunkToFill(Source.GetChunkAt(Idx), Todo));
        Dest.SetChunkArray(Chunks);
        break;
    }
    }
}

void FillCopies(TCopies& Todo) {
    while (!Todo.empty()) {
        auto [pSource, pDest] = Todo.back();
        Todo.pop_back();
        pDest->ReserveFields(pSource->GetFieldCnt());
        for (int Idx = 0; Idx < pSource->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *pSource->GetFieldAt(Idx);
            kvx_CUtilPtr<kvx_CUtilSnkField> pCopy = kvx_CUtilSnkField::NewNamedAs(Field);
            CopyValueShallow(*pCopy, Field, Todo);
            pCopy->SetPlaceAs(Field);
            pDest->AddField(pCopy);
        }
        pDest->SetPlaceAs(*pSource);
    }
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> CloneChunkOrEmpty(const kvx_CUtilSnkChunk* pSource) {
    TCopies Todo;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = ChunkToFill(pSource, Todo);
    FillCopies(Todo);
    return pCopy;
}

// Dest takes a deep copy of Source's value and info. The copy is made in full before Dest changes:
// either may lie in the other's sub-tree (the caller holds Source).
void CopyValue(kvx_CUtilSnkField& Dest, const kvx_CUtilSnkField& Source) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pCopy = kvx_CUtilSnkField::NewNamedAs(Source);
    TCopies Todo;
    CopyValueShallow(*pCopy, Source, Todo);
    FillCopies(Todo);
    if (pCopy->GetType() == kvx_EUtilSnkType::Chunk)
        Dest.SetChunk(pCopy->GetChunk());
    else if (pCopy->GetType() == kvx_EUtilSnkType::ChunkArray)
        Dest.SetChunkArray(pCopy->ModChunkArr());
    else
        CopyValueShallow(Dest, *pCopy, Todo);
    Dest.SetInfo(Source.GetInfoRef());
}

bool IsFloatEqual(float A, float B) {
    return A == B || (std::isnan(A) && std::isnan(B));
}

bool IsFloatArrayEqual(const kvx_CUtilArray<float>& A, const kvx_CUtilArray<float>& B) {
    if (A.GetCnt() != B.GetCnt())
        return false;
    for (int Idx = 0; Idx < A.GetCnt(); ++Idx)
        if (!IsFloatEqual(A.GetData()[Idx], B.GetData()[Idx]))
            return false;
    return true;
}

// Chunks still to compare.
using TPairs = std::vector<std::pair<const kvx_CUtilSnkChunk*, const kvx_CUtilSnkChunk*>>;

// Name, type and value of two fields; their sub-chunks are listed in Todo for comparison. Two
// missing elements of chunk arrays are alike.
bool IsFieldEqualShallow(const kvx_CUtilSnkField& A, const kvx_CUtilSnkField& B, TPairs& Todo) {
    if (A.GetName() != B.GetName() || A.GetType() != B.GetType())
        return false;
    switch (A.GetType()) {
    case kvx_EUtilSnkType::None:
        return true;
    case kvx_EUtilSnkType::Int:
        return A.GetIntVal() == B.GetIntVal();
    case kvx_EUtilSnkType::Float:
        return IsFloatEqual(A.GetFloatVal(), B.GetFloatVal());
    case kvx_EUtilSnkType::Str:
        return A.GetStrVal() == B.GetStrVal();
    case kvx_EUtilSnkType::IntArray:
        return A.GetIntArr() == B.GetIntArr();
    case kvx_EUtilSnkType::FloatArray:
        return IsFloatArrayEqual(A.GetFloatArr(), B.GetFloatArr());
    case kvx_EUtilSnkType::StrArray:
        return A.GetStrArr() == B.GetStrArr();
    case kvx_EUtilSnkType::Chunk:
    case kvx_EUtilSnkType::ChunkArray:
        if (A.GetChunkCnt() != B.GetChunkCnt())
            return false;
        for (int Idx = 0; Idx < A.GetChunkCnt(); ++Idx) {
            const kvx_CUtilSnkChunk* pA = A.GetChunkAt(Idx);
            const kvx_CUtilSnkChunk* pB = B.GetChunkAt(Idx);
            if (!pA || !pB) {
                if (pA != pB)
                    return false;
            } else if (pA != pB) {
                Todo.emplace_back(pA, pB);
            }
        }
        return true;
    }
    return false;
}

bool ArePairsEqual(TPairs& Todo) {
    while (!Todo.empty()) {
        auto [pA, pB] = Todo.back();
        Todo.pop_back();
        if (pA->GetFieldCnt() != pB->GetFieldCnt())
            return false;
        for (int Idx = 0; Idx < pA->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pFieldA = pA->GetFieldAt(Idx);
            const kvx_CUtilSnkField* pFieldB = pB->GetFieldAt(Idx);
            if (pFieldA != pFieldB && !IsFieldEqualShallow(*pFieldA, *pFieldB, Todo))
                return false;
        }
    }
    return true;
}

}  // namespace

void kvx_CUtilSnkWork::CopyChunkRef(kvx_CUtilSnkChunk* pDest, const kvx_CUtilSnkChunk* pSource) {
    if (!pDest || !pSource || pDest == pSource)
        return;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pHold = HoldIfCounted(pSource);
    // The copy is made in full before pDest changes: pSource may lie in pDest's sub-tree, and
    // pDest in pSource's.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = CloneChunkOrEmpty(pSource);
    pDest->RemoveAll();
    pDest->SetPlaceAs(*pCopy);
    for (int Idx = 0; Idx < pCopy->GetFieldCnt(); ++Idx)
        pDest->AddField(pCopy->GetFieldAt(Idx));
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkWork::CloneChunk(const kvx_CUtilSnkChunk* pSource) {
    return pSource ? CloneChunkOrEmpty(pSource) : nullptr;
}

void kvx_CUtilSnkWork::CopyFieldRec(kvx_CUtilSnkField* pDest, const kvx_CUtilSnkField* pSource) {
    if (!pDest || !pSource || pDest == pSource)
        return;
    kvx_CUtilPtr<kvx_CUtilSnkField> pHold = HoldIfCounted(pSource);
    CopyValue(*pDest, *pSource);
}

bool kvx_CUtilSnkWork::IsChunkEqual(const kvx_CUtilSnkChunk* pA, const kvx_CUtilSnkChunk* pB) {
    if (!pA || !pB)
        return false;
    TPairs Todo{{pA, pB}};
    return pA == pB || ArePairsEqual(Todo);
}

bool kvx_CUtilSnkWork::IsFieldEqual(const kvx_CUtilSnkField* pA, const kvx_CUtilSnkField* pB) {
    if (!pA || !pB)
        return false;
    if (pA == pB)
        return true;
    TPairs Todo;
    return IsFieldEqualShallow(*pA, *pB, Todo) && ArePairsEqual(Todo);
}

bool kvx_CUtilSnkWork::FieldHasInfo(const kvx_CUtilSnkField* pField, const kvx_CUtilStr& Info) {
    return pField && !Info.IsEmpty() && pField->GetInfoRef().IsText(Info);
}

kvx_CUtilSnkField* kvx_CUtilSnkWork::FindFieldWithInfo(const kvx_CUtilSnkChunk* pChunk,
                                                       const kvx_CUtilStr& Info) {
    if (!pChunk || Info.IsEmpty())
        return nullptr;
    // Depth first, in field order: each level keeps the field and the element it is at.
    struct SLevel {
        const kvx_CUtilSnkChunk* m_pChunk;
        int m_Field;
        int m_Elem;  // -1: the field itself is still to be tested
    };
    std::vector<SLevel> Stack{{pChunk, 0, -1}};
    while (!Stack.empty()) {
        SLevel& Level = Stack.back();
        if (Level.m_Field >= Level.m_pChunk->GetFieldCnt()) {
            Stack.pop_back();
            continue;
        }
        kvx_CUtilSnkField* pField = Level.m_pChunk->GetFieldAt(Level.m_Field);
        if (Level.m_Elem < 0) {
            if (FieldHasInfo(pField, Info))
                return pField;
            Level.m_Elem = 0;
        }
        if (Level.m_Elem < pField->GetChunkCnt()) {
            const kvx_CUtilSnkChunk* pElem = pField->GetChunkAt(Level.m_Elem++);
            if (pElem)
                Stack.push_back({pElem, 0, -1});
            continue;
        }
        ++Level.m_Field;
        Level.m_Elem = -1;
    }
    return nullptr;
}
