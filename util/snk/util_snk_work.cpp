// Whole-tree copies, comparisons and info searches.

#include "util/snk/util_snk_work.h"

#include <cmath>

namespace {

// Holds a reference to an object during an operation that could drop its last other one (a source
// inside the destination's sub-tree). An object nobody holds lives on the stack or as a member, so
// it is left alone: taking and dropping a reference would delete it.
template <class T>
kvx_CUtilPtr<T> HoldIfCounted(const T* p) {
    return p && p->RefGetCnt() > 0 ? kvx_CUtilPtr<T>(const_cast<T*>(p)) : kvx_CUtilPtr<T>();
}

void CopyValue(kvx_CUtilSnkField& Dest, const kvx_CUtilSnkField& Source);

kvx_CUtilPtr<kvx_CUtilSnkField> CloneField(const kvx_CUtilSnkField& Source) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pCopy(new kvx_CUtilSnkField(Source.GetName()));
    CopyValue(*pCopy, Source);
    pCopy->SetSpan(Source.GetSpan());
    return pCopy;
}

void CopyFields(kvx_CUtilSnkChunk& Dest, const kvx_CUtilSnkChunk& Source) {
    for (int Idx = 0; Idx < Source.GetFieldCnt(); ++Idx)
        Dest.AddField(CloneField(*Source.GetFieldAt(Idx)));
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> CloneChunkOrEmpty(const kvx_CUtilSnkChunk* pSource) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy(new kvx_CUtilSnkChunk);
    if (pSource) {
        pCopy->SetInfo(pSource->GetInfoRef());
        pCopy->SetSpan(pSource->GetSpan());
        CopyFields(*pCopy, *pSource);
    }
    return pCopy;
}

// Dest takes a deep copy of Source's value and info. Dest must not lie in Source's sub-tree and
// vice versa unless the caller holds Source (CopyFieldRec does); the sub-chunks are cloned before
// Dest lets go of its own.
void CopyValue(kvx_CUtilSnkField& Dest, const kvx_CUtilSnkField& Source) {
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
        Dest.SetChunk(CloneChunkOrEmpty(Source.GetChunk()));
        break;
    case kvx_EUtilSnkType::ChunkArray: {
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Chunks;
        Chunks.Reserve(Source.GetChunkCnt());
        for (int Idx = 0; Idx < Source.GetChunkCnt(); ++Idx)
            Chunks.InsertBack(CloneChunkOrEmpty(Source.GetChunkAt(Idx)));
        Dest.SetChunkArray(Chunks);
        break;
    }
    }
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

// Elements of chunk arrays: two missing elements are alike, unlike the public test of nulls.
bool IsElemEqual(const kvx_CUtilSnkChunk* pA, const kvx_CUtilSnkChunk* pB) {
    if (!pA || !pB)
        return pA == pB;
    return kvx_CUtilSnkWork::IsChunkEqual(pA, pB);
}

bool IsValueEqual(const kvx_CUtilSnkField& A, const kvx_CUtilSnkField& B) {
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
        for (int Idx = 0; Idx < A.GetChunkCnt(); ++Idx)
            if (!IsElemEqual(A.GetChunkAt(Idx), B.GetChunkAt(Idx)))
                return false;
        return true;
    }
    return false;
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
    pDest->SetInfo(pCopy->GetInfoRef());
    pDest->SetSpan(pCopy->GetSpan());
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
    if (pA == pB)
        return true;
    if (pA->GetFieldCnt() != pB->GetFieldCnt())
        return false;
    for (int Idx = 0; Idx < pA->GetFieldCnt(); ++Idx)
        if (!IsFieldEqual(pA->GetFieldAt(Idx), pB->GetFieldAt(Idx)))
            return false;
    return true;
}

bool kvx_CUtilSnkWork::IsFieldEqual(const kvx_CUtilSnkField* pA, const kvx_CUtilSnkField* pB) {
    if (!pA || !pB)
        return false;
    if (pA == pB)
        return true;
    return pA->GetName() == pB->GetName() && pA->GetType() == pB->GetType() &&
           IsValueEqual(*pA, *pB);
}

bool kvx_CUtilSnkWork::FieldHasInfo(const kvx_CUtilSnkField* pField, const kvx_CUtilStr& Info) {
    return pField && !Info.IsEmpty() && pField->GetInfoRef().IsText(Info);
}

kvx_CUtilSnkField* kvx_CUtilSnkWork::FindFieldWithInfo(const kvx_CUtilSnkChunk* pChunk,
                                                       const kvx_CUtilStr& Info) {
    if (!pChunk || Info.IsEmpty())
        return nullptr;
    for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx) {
        kvx_CUtilSnkField* pField = pChunk->GetFieldAt(Idx);
        if (FieldHasInfo(pField, Info))
            return pField;
        for (int Elem = 0; Elem < pField->GetChunkCnt(); ++Elem)
            if (kvx_CUtilSnkField* pFound = FindFieldWithInfo(pField->GetChunkAt(Elem), Info))
                return pFound;
    }
    return nullptr;
}
