/*
 * Flattens a kind's form description into rows, one per field or vector element, and uses those
 * rows to find a label for an edit step. kvx_EditIlkRows walks nested descriptions and appends
 * rows in form order; kvx_EditStepLabel maps field changes back to a row by relative path and
 * changed element. Rows keep plain pointers into the description, so that must outlive them.
 * Missing or wrongly typed description fields are treated as absent, without a report.
 */
#include "edit_ilk_rows.h"

#include <algorithm>
#include <string>
#include <utility>

#include "edit_undo.h"

namespace {

// Callers may use the getter for Type without a further check, since a field of another type comes
// back as null, as it does for a null pDesc.
const kvx_CUtilSnkField* DescField(const kvx_CUtilSnkChunk* pDesc, const char* pName,
                                   kvx_EUtilSnkType Type) {
    const kvx_CUtilSnkField* pField = pDesc ? pDesc->FindField(pName) : nullptr;
    return pField && pField->GetType() == Type ? pField : nullptr;
}

const kvx_CUtilSnkChunk* DescChunk(const kvx_CUtilSnkChunk* pDesc, const char* pName) {
    const kvx_CUtilSnkField* pField = DescField(pDesc, pName, kvx_EUtilSnkType::Chunk);
    return pField ? pField->GetChunk() : nullptr;
}

void AddRow(const kvx_CUtilStr& Ident, const kvx_CUtilSnkChunk* pDesc,
            std::vector<kvx_SEditIlkRow>& Rows) {
    kvx_SEditIlkRow Row;
    Row.m_Ident = Ident;
    Row.m_FieldPath = kvx_EditDescStr(pDesc, "field_path");
    Row.m_Label = kvx_EditDescStr(pDesc, "label");
    // Without a val_idx the row gets -1, which is also what FirstDiffElem gives for a scalar
    // change, so the two match in RowOfChange.
    Row.m_ValIdx = kvx_EditDescInt(pDesc, "val_idx", -1);
    Row.m_pDesc = pDesc;
    if (!Row.m_FieldPath.IsEmpty())
        Rows.push_back(std::move(Row));
}

// One row per element of the vector, each with its own label.
void AddVectorRows(const kvx_CUtilStr& Ident, const kvx_CUtilSnkChunk* pDesc,
                   std::vector<kvx_SEditIlkRow>& Rows) {
    const kvx_CUtilSnkField* pLabels = DescField(pDesc, "label_array", kvx_EUtilSnkType::StrArray);
    kvx_CUtilStr FieldPath = kvx_EditDescStr(pDesc, "field_path");
    if (!pLabels || FieldPath.IsEmpty())
        return;
    // The labels set the number of rows: ["X", "Y", "Z"] gives three rows with the same path and
    // the indices 0, 1 and 2.
    for (int Idx = 0; Idx < pLabels->GetStrArr().GetCnt(); ++Idx) {
        kvx_SEditIlkRow Row;
        Row.m_Ident = Ident;
        Row.m_FieldPath = FieldPath;
        Row.m_Label = pLabels->GetStrArr()[Idx];
        Row.m_ValIdx = Idx;
        Row.m_pDesc = pDesc;
        Rows.push_back(std::move(Row));
    }
}

// The copy's targets are written by the child's row, under its label.
void AddCopyTargets(const kvx_CUtilSnkChunk* pDesc, const kvx_CUtilStr& Label,
                    std::vector<kvx_SEditIlkRow>& Rows) {
    const kvx_CUtilSnkField* pTargets =
        DescField(pDesc, "to_field_path_array", kvx_EUtilSnkType::StrArray);
    for (int Idx = 0; pTargets && Idx < pTargets->GetStrArr().GetCnt(); ++Idx) {
        kvx_SEditIlkRow Row;
        Row.m_Ident = "prop_copy";
        Row.m_FieldPath = pTargets->GetStrArr()[Idx];
        Row.m_Label = Label;
        Row.m_pDesc = pDesc;
        Row.m_CopyTarget = true;
        if (!Row.m_FieldPath.IsEmpty())
            Rows.push_back(std::move(Row));
    }
}

}  // namespace

kvx_CUtilStr kvx_EditDescStr(const kvx_CUtilSnkChunk* pDesc, const char* pName) {
    const kvx_CUtilSnkField* pField = DescField(pDesc, pName, kvx_EUtilSnkType::Str);
    return pField ? pField->GetStrVal() : kvx_CUtilStr();
}

int kvx_EditDescInt(const kvx_CUtilSnkChunk* pDesc, const char* pName, int Default) {
    const kvx_CUtilSnkField* pField = DescField(pDesc, pName, kvx_EUtilSnkType::Int);
    return pField ? pField->GetIntVal() : Default;
}

void kvx_EditIlkRows(const kvx_CUtilStr& Ident, const kvx_CUtilSnkChunk* pDesc,
                     std::vector<kvx_SEditIlkRow>& Rows) {
    // Composites nest as deep as a description goes: a stack of what is still to read, the next
    // in form order on top, instead of a call per level.
    struct STodo {
        kvx_CUtilStr m_Ident;
        const kvx_CUtilSnkChunk* m_pDesc;
        bool m_CopyTargets;  // the targets of the copy m_pDesc, after its child's rows
    };
    std::vector<STodo> Todo{{Ident, pDesc, false}};
    while (!Todo.empty()) {
        // Copied before the pop, because pop_back destroys the entry and the pushes below may move
        // the vector's storage.
        STodo Cur = Todo.back();
        Todo.pop_back();
        if (Cur.m_CopyTargets) {
            AddCopyTargets(Cur.m_pDesc, kvx_EditDescStr(DescChunk(Cur.m_pDesc, "child_param"), "label"),
                           Rows);
        } else if (Cur.m_Ident == "prop_multi") {
            const kvx_CUtilSnkField* pChildren =
                DescField(Cur.m_pDesc, "child_array", kvx_EUtilSnkType::ChunkArray);
            // Pushed last to first so that the first child is popped first: A, B, C go on as C, B,
            // A. Without a child_array, Idx starts at -1 and nothing is pushed.
            for (int Idx = pChildren ? pChildren->GetChunkCnt() - 1 : -1; Idx >= 0; --Idx) {
                const kvx_CUtilSnkChunk* pChild = pChildren->GetChunkAt(Idx);
                Todo.push_back({kvx_EditDescStr(pChild, "ident"), DescChunk(pChild, "param"), false});
            }
        } else if (Cur.m_Ident == "prop_copy") {
            // The marker goes under the child, so that the child's whole subtree is read before
            // the targets. Its flag sends it to AddCopyTargets next time instead of back into this
            // branch, which would never end.
            Todo.push_back({Cur.m_Ident, Cur.m_pDesc, true});
            Todo.push_back({kvx_EditDescStr(Cur.m_pDesc, "child_ident"),
                            DescChunk(Cur.m_pDesc, "child_param"), false});
        } else if (Cur.m_Ident == "prop_floatvec") {
            AddVectorRows(Cur.m_Ident, Cur.m_pDesc, Rows);
        } else if (Cur.m_Ident != "prop_statictext" && Cur.m_Ident != "prop_chunk") {
            // An unknown or empty ident lands here too, and AddRow drops it if it has no
            // field_path.
            AddRow(Cur.m_Ident, Cur.m_pDesc, Rows);
        }
    }
}

namespace {

template <class T>
int FirstDiffIn(const kvx_CUtilArray<T>& A, const kvx_CUtilArray<T>& B) {
    // Running to the longer length makes an added or removed element count: [1, 2] against [1, 2,
    // 5] gives 2, equal arrays give -1. The bounds tests come first, so neither array is read past
    // its end.
    int Cnt = std::max(A.GetCnt(), B.GetCnt());
    for (int Idx = 0; Idx < Cnt; ++Idx)
        if (Idx >= A.GetCnt() || Idx >= B.GetCnt() || !(A[Idx] == B[Idx]))
            return Idx;
    return -1;
}

// The first element in which two sides of a value array differ; -1 when that cannot be told (a
// side missing or of another type).
int FirstDiffElem(const kvx_CUtilSnkField* pOld, const kvx_CUtilSnkField* pNew) {
    if (!pOld || !pNew || pOld->GetType() != pNew->GetType())
        return -1;
    switch (pNew->GetType()) {
        case kvx_EUtilSnkType::IntArray:
            return FirstDiffIn(pOld->GetIntArr(), pNew->GetIntArr());
        case kvx_EUtilSnkType::FloatArray:
            return FirstDiffIn(pOld->GetFloatArr(), pNew->GetFloatArr());
        case kvx_EUtilSnkType::StrArray:
            return FirstDiffIn(pOld->GetStrArr(), pNew->GetStrArr());
        default:
            return -1;
    }
}

// The change's field as a path below the chunk at ChunkPath; false when it lies outside it.
bool RelFieldPath(const kvx_CUtilStr& ChunkPath, const kvx_SEditFieldChange& Change,
                  kvx_CUtilStr& Rel) {
    std::string_view Path = Change.m_ChunkPath.GetView();
    std::string_view Base = ChunkPath.GetView();
    if (!Base.empty()) {
        // substr stops at the end of a shorter Path, which then differs from Base.
        if (Path.substr(0, Base.size()) != Base)
            return false;
        Path.remove_prefix(Base.size());
        // A shared prefix must end at a path separator: below "items/3", "items/30" leaves "0" and
        // is refused, while "items/3/pos" goes on as "pos".
        if (!Path.empty() && Path.front() != '/')
            return false;
        if (!Path.empty())
            Path.remove_prefix(1);
    }
    Rel = Path.empty() ? Change.m_Name
                       : kvx_CUtilStr(std::string(Path) + "/" + std::string(Change.m_Name.GetView()));
    return true;
}

const kvx_SEditIlkRow* RowOfChange(const std::vector<kvx_SEditIlkRow>& Rows,
                                   const kvx_CUtilStr& ChunkPath,
                                   const kvx_SEditFieldChange& Change) {
    kvx_CUtilStr Rel;
    if (!RelFieldPath(ChunkPath, Change, Rel))
        return nullptr;
    int Elem = FirstDiffElem(Change.m_pOld.Get(), Change.m_pNew.Get());
    const kvx_SEditIlkRow* pFound = nullptr;
    for (const kvx_SEditIlkRow& Row : Rows) {
        if (Row.m_FieldPath != Rel)
            continue;
        // The row for the changed element wins; otherwise the first row of the field is used. If
        // element 1 of a vector changed, its second row is returned; if Elem is -1 and no row has
        // that index, the first is.
        if (Row.m_ValIdx == Elem)
            return &Row;
        if (!pFound)
            pFound = &Row;
    }
    return pFound;
}

}  // namespace

kvx_CUtilStr kvx_EditStepLabel(const std::vector<kvx_SEditIlkRow>& Rows,
                               const kvx_CUtilStr& ChunkPath,
                               const std::vector<kvx_SEditFieldChange>& Changes) {
    // Later changes matter only when the earlier ones have no row. A row without a label gives its
    // change's field name, and if no change has a row, the first change's name is used.
    for (const kvx_SEditFieldChange& Change : Changes)
        if (const kvx_SEditIlkRow* pRow = RowOfChange(Rows, ChunkPath, Change))
            return pRow->m_Label.IsEmpty() ? Change.m_Name : pRow->m_Label;
    return Changes.empty() ? kvx_CUtilStr() : Changes.front().m_Name;
}
