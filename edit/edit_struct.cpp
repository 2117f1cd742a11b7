/*
 * Edits a document's tree of chunks by path. Paths are first resolved to pointers, the tree is
 * changed, and the new paths are then found by walking it again, since an insert or removal shifts
 * the indexes of later elements. InsertSlot and DropSlot choose a place; NewChunk or
 * ChunksOfClipText give chunks for Put, while MoveTo carries existing ones to a slot. Duplicate,
 * Delete, Move, MoveTo and ClipText first pass their selection through Normalise, so no chunk is
 * handled twice or together with its holder. The edits share the root pointer and a reference to
 * the kinds table, both of which must outlive the editor.
 */
#include "edit_struct.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

using CChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;

// A chunk of the document with the array that holds it, resolved before an edit changes paths.
struct SPlaced {
    // Not owned: it stays usable during an edit because Normalise leaves out a chunk whose holder
    // goes too.
    kvx_CUtilSnkChunk* m_pHolder = nullptr;
    kvx_CUtilStr m_Field;
    // Holds the chunk after it has left its array, so that MoveTo can insert the same object
    // again.
    CChunkPtr m_pChunk;
};

// Compares addresses, not contents, so two equal chunks in one array are told apart. A null field
// or a chunk that is not there gives -1.
int IndexIn(const kvx_CUtilSnkField* pField, const kvx_CUtilSnkChunk* pChunk) {
    for (int Idx = 0; pField && Idx < pField->GetChunkCnt(); ++Idx)
        if (pField->GetChunkAt(Idx) == pChunk)
            return Idx;
    return -1;
}

// Fails for the root, whose empty path has no last step to split, so the root cannot be removed,
// moved or duplicated. Placed may be partly filled when the result is false.
bool Resolve(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path, SPlaced& Placed) {
    kvx_CUtilStr Holder;
    int Idx = -1;
    if (!kvx_EditChunkPathSplit(Path, Holder, Placed.m_Field, Idx))
        return false;
    Placed.m_pHolder = kvx_EditChunkAt(pRoot, Holder);
    Placed.m_pChunk = kvx_EditChunkAt(pRoot, Path);
    return Placed.m_pHolder && Placed.m_pChunk;
}

// The paths of the chunks, found in one walk of the document (a chunk no longer in it: "").
std::vector<kvx_CUtilStr> PathsOf(kvx_CUtilSnkChunk* pRoot,
                                  const std::vector<const kvx_CUtilSnkChunk*>& Chunks) {
    // The result runs parallel to Chunks: entry 2 is the path of chunk 2, in whatever order the
    // walk meets them.
    std::vector<kvx_CUtilStr> Paths(Chunks.size());
    std::size_t Left = Chunks.size();
    if (Left == 0)
        return Paths;
    kvx_EditChunkWalk(pRoot, [&](const kvx_SEditChunkNode& Node) {
        for (std::size_t Idx = 0; Idx < Chunks.size(); ++Idx)
            if (Chunks[Idx] == Node.m_pChunk) {
                Paths[Idx] = Node.m_Path;
                // Counts the chunks still to be found; at zero the callback returns false and the
                // rest of a large document is not walked.
                --Left;
            }
        return Left > 0;
    });
    return Paths;
}

std::vector<const kvx_CUtilSnkChunk*> ChunksOf(const std::vector<SPlaced>& Placed) {
    std::vector<const kvx_CUtilSnkChunk*> Chunks;
    for (const SPlaced& One : Placed)
        Chunks.push_back(One.m_pChunk.Get());
    return Chunks;
}

// The chunk-array field Field of pHolder for inserting, made when missing; null when the field
// holds something else.
kvx_CUtilPtrArray<kvx_CUtilSnkChunk>* ArrayFor(kvx_CUtilSnkChunk* pHolder, const kvx_CUtilStr& Field) {
    // Fetching makes a missing field with type None, which is why None is accepted below and
    // becomes a chunk array.
    kvx_CUtilSnkField* pField = pHolder->FetchField(Field);
    kvx_EUtilSnkType Type = pField->GetType();
    if (Type != kvx_EUtilSnkType::None && !kvx_EditFieldHoldsChunks(pField))
        return nullptr;
    return &pField->ModChunkArr();
}

// The index is searched at the moment of removal because earlier removals shift it: with elements
// 1 and 3 to go, the second stands at 2 once the first is out.
void RemoveFromHolder(const SPlaced& Placed) {
    kvx_CUtilSnkField* pField = Placed.m_pHolder->FindField(Placed.m_Field);
    if (!pField)
        return;
    // A Chunk field is its chunk, so the whole field goes. An array that loses its last element
    // stays in the holder as an empty array.
    if (pField->GetType() == kvx_EUtilSnkType::Chunk) {
        Placed.m_pHolder->RemoveField(Placed.m_Field);
        return;
    }
    pField->ModChunkArr().Remove(IndexIn(pField, Placed.m_pChunk.Get()));
}

// Cuts a final underscore and digits: "item_7" gives "item", "a_1_2" gives "a_1", while "item_"
// and "item_7b" come back unchanged.
kvx_CUtilStr StripNumber(const kvx_CUtilStr& Name) {
    std::string_view View = Name.GetView();
    std::size_t Under = View.rfind('_');
    if (Under == std::string_view::npos || Under + 1 == View.size() ||
        View.find_first_not_of("0123456789", Under + 1) != std::string_view::npos)
        return Name;
    return kvx_CUtilStr(View.substr(0, Under));
}

// A snapshot of the names in the document; chunks without a name are left out. A caller that hands
// out names must add them to the set itself.
std::unordered_set<std::string> NamesOf(kvx_CUtilSnkChunk* pRoot) {
    std::unordered_set<std::string> Names;
    kvx_EditChunkWalk(pRoot, [&Names](const kvx_SEditChunkNode& Node) {
        kvx_CUtilStr Name = kvx_EditChunkStr(Node.m_pChunk, kvx_EditNameField);
        if (!Name.IsEmpty())
            Names.insert(std::string(Name.GetView()));
        return true;
    });
    return Names;
}

}  // namespace

bool kvx_EditChunkPathSplit(const kvx_CUtilStr& Path, kvx_CUtilStr& Holder, kvx_CUtilStr& Field,
                            int& Idx) {
    if (Path.IsEmpty())
        return false;
    kvx_CUtilStr Last = kvx_EditChunkPathLast(Path);
    std::string_view Rest = Last.GetView();
    kvx_SUtilSnkPathComp Comp;
    // The scanner takes what it reads off the front of Rest, so text left over means the step is
    // malformed.
    if (kvx_UtilSnkScanPathComp(Rest, Comp) || !Rest.empty())
        return false;
    Holder = kvx_EditChunkPathParent(Path);
    Field = Comp.m_Name;
    Idx = Comp.m_Elem;
    return !Field.IsEmpty();
}

// Starts from the first path and drops last steps until each path equals it or goes on below it.
// The test for '/' keeps whole steps apart: "a/b" is a text prefix of "a/bc", but the next
// character is 'c', so the common path becomes "a". DropSlot also uses this to ask whether one
// path lies below another.
kvx_CUtilStr kvx_EditChunkPathCommon(const std::vector<kvx_CUtilStr>& Paths) {
    if (Paths.empty())
        return kvx_CUtilStr();
    kvx_CUtilStr Common = Paths.front();
    for (const kvx_CUtilStr& Path : Paths)
        while (!Common.IsEmpty() &&
               !(Path == Common || (Path.IsEqualAt(0, Common) && Path.GetLen() > Common.GetLen() &&
                                    Path[Common.GetLen()] == '/')))
            Common = kvx_EditChunkPathParent(Common);
    return Common;
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditRowDefault(const kvx_SEditIlkRow& Row) {
    kvx_CUtilPtr<kvx_CUtilSnkField> pVal(new kvx_CUtilSnkField(Row.m_FieldPath));
    // "default" wins when both are given. A row without a description falls through to the zero
    // values.
    const kvx_CUtilSnkField* pDefault = Row.m_pDesc ? Row.m_pDesc->FindField("default") : nullptr;
    if (!pDefault && Row.m_pDesc)
        pDefault = Row.m_pDesc->FindField("default_array");
    const kvx_CUtilStr& Ident = Row.m_Ident;
    if (Ident == "prop_float") {
        // A whole number written as the default is still a float.
        pVal->SetFloat(pDefault ? kvx_CUtilSnkAccess::GetFloat(nullptr, pDefault, 0.0f) : 0.0f);
        return pVal;
    }
    if (pDefault) {
        kvx_CUtilSnkWork::CopyFieldRec(pVal.Get(), pDefault);
        // The source field has a name of its own, so the row's name is set after the copy.
        pVal->SetNameUnlinked(Row.m_FieldPath);
        return pVal;
    }
    // Reached only without a default. An ident not listed here gets an empty string, and static
    // text gets null because it stores nothing.
    if (Ident == "prop_int" || Ident == "prop_bool")
        pVal->SetInt(0);
    else if (Ident == "prop_strarray")
        pVal->SetStrArray({});
    else if (Ident == "prop_floatvec" || Ident == "prop_color")
        pVal->SetFloatArray({});
    else if (Ident == "prop_statictext")
        return nullptr;
    else
        pVal->SetStr(kvx_CUtilStr());
    return pVal;
}

// Target may differ from Old and keeps what the edit did not touch. With Old {a=1 b=2}, Cur {a=5}
// and Target {a=9 b=2 c=3}, b is removed, a becomes 5 and c stays 3.
void kvx_EditCopyChanges(const kvx_CUtilSnkChunk& Cur, const kvx_CUtilSnkChunk& Old,
                         kvx_CUtilSnkChunk& Target) {
    // Runs over Old's fields rather than Target's, so a field that only Target has is not taken
    // for a deleted one.
    for (int Idx = 0; Idx < Old.GetFieldCnt(); ++Idx) {
        const kvx_CUtilStr& Name = Old.GetFieldAt(Idx)->GetName();
        if (!Cur.FindField(Name))
            Target.RemoveField(Name);
    }
    for (int Idx = 0; Idx < Cur.GetFieldCnt(); ++Idx) {
        const kvx_CUtilSnkField* pCur = Cur.GetFieldAt(Idx);
        const kvx_CUtilSnkField* pOld = Old.FindField(pCur->GetName());
        if (pOld && kvx_CUtilSnkWork::IsFieldEqual(pCur, pOld))
            continue;
        kvx_CUtilSnkField* pTarget = Target.FindField(pCur->GetName());
        // Going inside needs a Chunk on the three sides. In other cases the field is copied whole,
        // so a changed chunk array replaces Target's array with its elements.
        if (pOld && pCur->GetType() == kvx_EUtilSnkType::Chunk &&
            pOld->GetType() == kvx_EUtilSnkType::Chunk && pTarget &&
            pTarget->GetType() == kvx_EUtilSnkType::Chunk) {
            kvx_EditCopyChanges(*pCur->GetChunk(), *pOld->GetChunk(), *pTarget->GetChunk());
            continue;
        }
        kvx_CUtilSnkWork::CopyFieldRec(Target.FetchField(pCur->GetName()), pCur);
    }
}

kvx_CUtilStr kvx_EditValueText(const kvx_CUtilSnkField* pField, int ElemIdx) {
    if (!pField)
        return kvx_CUtilStr();
    // The value goes into a throwaway chunk with one field, so that the text writer does the
    // quoting and brackets.
    CChunkPtr pOne(new kvx_CUtilSnkChunk());
    kvx_CUtilSnkField* pVal = pOne->FetchField("v");
    // A negative index means the whole value. Otherwise a single Int or Str is read through its
    // array getter like an array, and a type that is neither integer nor string is read as floats.
    if (ElemIdx < 0) {
        kvx_CUtilSnkWork::CopyFieldRec(pVal, pField);
    } else if (pField->GetType() == kvx_EUtilSnkType::IntArray ||
               pField->GetType() == kvx_EUtilSnkType::Int) {
        if (ElemIdx >= pField->GetIntArr().GetCnt())
            return kvx_CUtilStr();
        pVal->SetInt(pField->GetIntArr()[ElemIdx]);
    } else if (pField->GetType() == kvx_EUtilSnkType::StrArray ||
               pField->GetType() == kvx_EUtilSnkType::Str) {
        if (ElemIdx >= pField->GetStrArr().GetCnt())
            return kvx_CUtilStr();
        pVal->SetStr(pField->GetStrArr()[ElemIdx]);
    } else {
        if (ElemIdx >= pField->GetFloatArr().GetCnt())
            return kvx_CUtilStr();
        pVal->SetFloat(pField->GetFloatArr()[ElemIdx]);
    }
    std::string Text(kvx_CUtilSnkText::Write(pOne.Get()).GetView());
    // "v = <value>\n": the value alone.
    std::size_t Start = Text.find('=');
    // The first '=' is the one after the name, so an '=' inside a string value is kept. "v =
    // 120\n" is cut from the '1' to the last '0' and gives "120".
    Start = Text.find_first_not_of(' ', Start == std::string::npos ? 0 : Start + 1);
    std::size_t End = Text.find_last_not_of(" \n");
    return Start == std::string::npos || End < Start
               ? kvx_CUtilStr()
               : kvx_CUtilStr(Text.substr(Start, End + 1 - Start).c_str());
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_EditValueOfText(kvx_CUtilMsgHandler* pMsgHandler,
                                                    const kvx_CUtilStr& Text,
                                                    const kvx_CUtilStr& Name) {
    // The reverse of kvx_EditValueText: the value is put behind a field name so that the ordinary
    // reader can parse it.
    std::string Line = "v = " + std::string(Text.GetView()) + "\n";
    CChunkPtr pRead = kvx_CUtilSnkText::Read(pMsgHandler, "clipboard", Line);
    // Text that goes on with another field, such as "1 w = 2", reads as two fields and is refused
    // instead of being cut to its first value.
    if (!pRead || pRead->GetFieldCnt() != 1)
        return nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkField> pVal(new kvx_CUtilSnkField(Name));
    kvx_CUtilSnkWork::CopyFieldRec(pVal.Get(), pRead->GetFieldAt(0));
    pVal->SetNameUnlinked(Name);
    return pVal;
}

const kvx_CEditIlk* kvx_CEditStruct::KindOf(const kvx_CUtilSnkChunk* pChunk) const {
    return m_Ilks.OfChunk(pChunk);
}

// Follows the holder's kind to its "holds" chunk and on to the list named after the field. A link
// missing on the way gives an empty list, which callers take as no restriction.
std::vector<kvx_CUtilStr> kvx_CEditStruct::KindsFor(const kvx_CUtilSnkChunk* pHolder,
                                                    const kvx_CUtilStr& Field) const {
    std::vector<kvx_CUtilStr> Kinds;
    const kvx_CEditIlk* pKind = KindOf(pHolder);
    const kvx_CUtilSnkChunk* pHolds = pKind ? pKind->GetHolds() : nullptr;
    const kvx_CUtilSnkField* pList = pHolds ? pHolds->FindField(Field) : nullptr;
    if (!pList)
        return Kinds;
    const kvx_CUtilArray<kvx_CUtilStr>& Names = pList->GetStrArr();
    for (int Idx = 0; Idx < Names.GetCnt(); ++Idx)
        Kinds.push_back(Names[Idx]);
    return Kinds;
}

// A chunk without a kind compares as an empty name, so it fits an unrestricted field but not one
// whose list names only real kinds.
bool kvx_CEditStruct::Fits(const kvx_CUtilSnkChunk* pHolder, const kvx_CUtilStr& Field,
                           const kvx_CUtilSnkChunk* pChunk) const {
    std::vector<kvx_CUtilStr> Kinds = KindsFor(pHolder, Field);
    kvx_CUtilStr Kind = kvx_EditChunkStr(pChunk, kvx_EditIlkField);
    return Kinds.empty() || std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

std::vector<kvx_CUtilStr> kvx_CEditStruct::KindsForNew(const kvx_SEditSlot& Slot) const {
    kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(m_pRoot, Slot.m_Holder);
    std::vector<kvx_CUtilStr> Kinds = KindsFor(pHolder, Slot.m_Field);
    // A list from the kinds file is returned in its own order; the neighbour's kind is put first
    // only when the field is unrestricted.
    if (!Kinds.empty())
        return Kinds;
    const kvx_CUtilSnkField* pField = pHolder ? pHolder->FindField(Slot.m_Field) : nullptr;
    // Looks at the element before the slot, or at the first element for slot 0: slot 3 takes its
    // kind from element 2.
    const kvx_CUtilSnkChunk* pNear =
        pField ? pField->GetChunkAt(Slot.m_Idx > 0 ? Slot.m_Idx - 1 : 0) : nullptr;
    kvx_CUtilStr NearKind = kvx_EditChunkStr(pNear, kvx_EditIlkField);
    // A neighbour whose kind is not in the table is not offered, as NewChunk would find no rows
    // for it.
    if (m_Ilks.Find(NearKind))
        Kinds.push_back(NearKind);
    for (int Idx = 0; Idx < m_Ilks.GetCnt(); ++Idx)
        if (m_Ilks.GetAt(Idx)->GetName() != NearKind)
            Kinds.push_back(m_Ilks.GetAt(Idx)->GetName());
    return Kinds;
}

bool kvx_CEditStruct::InsertSlot(const kvx_CUtilStr& Path, kvx_SEditSlot& Slot,
                                 kvx_CUtilStr& Why) const {
    int Idx = -1;
    // The index is negative for a Chunk field, so the root and chunks held that way go on to the
    // search inside the chunk.
    if (kvx_EditChunkPathSplit(Path, Slot.m_Holder, Slot.m_Field, Idx) && Idx >= 0) {
        Slot.m_Idx = Idx + 1;
        return true;
    }
    kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(m_pRoot, Path);
    if (!pChunk) {
        Why = kvx_UtilTr("the selected chunk is no longer in the document");
        return false;
    }
    // Overwrites the holder that the split may have stored: from here on the selected chunk is
    // itself the holder.
    Slot.m_Holder = Path;
    for (int FieldIdx = 0; FieldIdx < pChunk->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(FieldIdx);
        if (pField->GetType() == kvx_EUtilSnkType::ChunkArray) {
            Slot.m_Field = pField->GetName();
            Slot.m_Idx = pField->GetChunkCnt();
            return true;
        }
    }
    const kvx_CEditIlk* pKind = KindOf(pChunk);
    const kvx_CUtilSnkChunk* pHolds = pKind ? pKind->GetHolds() : nullptr;
    // No chunk array exists in this chunk by now, so a named field that is present with a type
    // holds something else and is passed over.
    for (int FieldIdx = 0; pHolds && FieldIdx < pHolds->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pHeld = pChunk->FindField(pHolds->GetFieldAt(FieldIdx)->GetName());
        if (pHeld && pHeld->GetType() != kvx_EUtilSnkType::None)
            continue;  // a field of another type: nothing goes in
        Slot.m_Field = pHolds->GetFieldAt(FieldIdx)->GetName();
        Slot.m_Idx = 0;
        return true;
    }
    Why = kvx_UtilTr("the selected chunk is in no chunk array and holds none");
    return false;
}

bool kvx_CEditStruct::DropSlot(const std::vector<kvx_CUtilStr>& Paths, const kvx_CUtilStr& Target,
                               bool After, kvx_SEditSlot& Slot) const {
    // Pointers are collected in the order of Paths. A path that finds nothing gives null, which
    // AllFit turns down later, so one stale path makes the whole drop fail.
    std::vector<const kvx_CUtilSnkChunk*> Chunks;
    for (const kvx_CUtilStr& Path : Paths) {
        // Path is refused when the common path equals it: moving "a/b" onto "a/b/c" has the common
        // path "a/b". The root is refused the same way, as its empty path is above everything.
        kvx_CUtilStr Holder, Field;
        int Idx = -1;
        // Nothing goes into itself or below itself.
        if (kvx_EditChunkPathCommon({Path, Target}) == Path ||
            !kvx_EditChunkPathSplit(Path, Holder, Field, Idx))
            return false;
        Chunks.push_back(kvx_EditChunkAt(m_pRoot, Path));
    }
    auto AllFit = [&](const kvx_CUtilSnkChunk* pHolder, const kvx_CUtilStr& Field) {
        return std::all_of(Chunks.begin(), Chunks.end(), [&](const kvx_CUtilSnkChunk* pChunk) {
            return pChunk && Fits(pHolder, Field, pChunk);
        });
    };
    int Idx = -1;
    if (kvx_EditChunkPathSplit(Target, Slot.m_Holder, Slot.m_Field, Idx) && Idx >= 0 &&
        AllFit(kvx_EditChunkAt(m_pRoot, Slot.m_Holder), Slot.m_Field)) {
        // The index counts the dragged chunks still in their places; MoveTo allows for this when
        // it takes them out.
        Slot.m_Idx = After ? Idx + 1 : Idx;
        return true;
    }
    kvx_CUtilSnkChunk* pTarget = kvx_EditChunkAt(m_pRoot, Target);
    if (!pTarget)
        return false;
    // Arrays the target already has are tried first, then fields its kind names but it lacks. The
    // first that takes the whole selection wins; a selection is not split between fields.
    std::vector<kvx_CUtilStr> Fields;
    for (int FieldIdx = 0; FieldIdx < pTarget->GetFieldCnt(); ++FieldIdx)
        if (pTarget->GetFieldAt(FieldIdx)->GetType() == kvx_EUtilSnkType::ChunkArray)
            Fields.push_back(pTarget->GetFieldAt(FieldIdx)->GetName());
    const kvx_CEditIlk* pKind = KindOf(pTarget);
    const kvx_CUtilSnkChunk* pHolds = pKind ? pKind->GetHolds() : nullptr;
    for (int FieldIdx = 0; pHolds && FieldIdx < pHolds->GetFieldCnt(); ++FieldIdx)
        if (!pTarget->FindField(pHolds->GetFieldAt(FieldIdx)->GetName()))
            Fields.push_back(pHolds->GetFieldAt(FieldIdx)->GetName());
    for (const kvx_CUtilStr& Field : Fields)
        if (AllFit(pTarget, Field)) {
            const kvx_CUtilSnkField* pField = pTarget->FindField(Field);
            // Chunks go to the end of an existing array, or to index 0 of a field that Put or
            // MoveTo will make.
            Slot = {Target, Field, pField ? pField->GetChunkCnt() : 0};
            return true;
        }
    return false;
}

// Counts up from First to the first free number: with "item_7" taken, base "item" and First 7 give
// "item_8". The loop ends because the document has finitely many names.
kvx_CUtilStr kvx_CEditStruct::FreshName(const kvx_CUtilStr& Base, int First) const {
    std::unordered_set<std::string> Names = NamesOf(m_pRoot);
    for (int Num = First;; ++Num) {
        std::string Name = std::string(Base.GetView()) + "_" + std::to_string(Num);
        if (!Names.count(Name))
            return kvx_CUtilStr(Name.c_str());
    }
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CEditStruct::NewChunk(const kvx_CUtilStr& Kind) const {
    CChunkPtr pChunk(new kvx_CUtilSnkChunk());
    // An empty kind gives a chunk with no fields, and a kind unknown to the table gives one with
    // only its kind field.
    if (Kind.IsEmpty())
        return pChunk;
    pChunk->FetchField(kvx_EditIlkField)->SetStr(Kind);
    const kvx_CEditIlk* pKind = m_Ilks.Find(Kind);
    if (!pKind)
        return pChunk;
    for (const kvx_SEditIlkRow& Row : pKind->GetRows()) {
        // The name is filled even when its row is not marked as required; other rows need "req" to
        // be non-zero.
        bool IsName = Row.m_FieldPath == kvx_EditNameField;
        // A row that edits one element, or a copy's target, leaves the field to the others.
        if (Row.m_ValIdx >= 0 || Row.m_CopyTarget || pChunk->FindField(Row.m_FieldPath) ||
            (!IsName && kvx_EditDescInt(Row.m_pDesc, "req", 0) == 0))
            continue;
        if (IsName) {
            // Starts numbering after the chunks of this kind already there: six items give
            // "item_7". FreshName moves on when deletions or renames have left that number in use.
            int Cnt = 0;
            kvx_EditChunkWalk(m_pRoot, [&](const kvx_SEditChunkNode& Node) {
                Cnt += kvx_EditChunkStr(Node.m_pChunk, kvx_EditIlkField) == Kind ? 1 : 0;
                return true;
            });
            pChunk->FetchField(kvx_EditNameField)->SetStr(FreshName(Kind, Cnt + 1));
            continue;
        }
        // Null for a row that stores no value, and then no field is added.
        kvx_CUtilPtr<kvx_CUtilSnkField> pDefault = kvx_EditRowDefault(Row);
        // A path into a sub-chunk is left to the form.
        if (pDefault && Row.m_FieldPath.GetView().find('/') == std::string_view::npos)
            pChunk->AddField(pDefault);
    }
    return pChunk;
}

// Must run before the chunks enter the document, or each would find its own name there and be
// renamed. Only the name of each given chunk is looked at, not those of chunks inside it.
void kvx_CEditStruct::GiveFreshNames(const std::vector<CChunkPtr>& Chunks) const {
    // The names of a large document are gathered only when there is a name to compare.
    if (std::all_of(Chunks.begin(), Chunks.end(), [](const CChunkPtr& pChunk) {
            return kvx_EditChunkStr(pChunk.Get(), kvx_EditNameField).IsEmpty();
        }))
        return;
    std::unordered_set<std::string> Names = NamesOf(m_pRoot);
    for (const CChunkPtr& pChunk : Chunks) {
        kvx_CUtilStr Name = kvx_EditChunkStr(pChunk.Get(), kvx_EditNameField);
        if (Name.IsEmpty())
            continue;
        if (Names.count(std::string(Name.GetView()))) {
            // The old number is dropped first, so a copy of "sword_7" becomes "sword_2" if that is
            // free, and not "sword_7_2".
            kvx_CUtilStr Base = StripNumber(Name);
            for (int Num = 2;; ++Num) {
                std::string Fresh = std::string(Base.GetView()) + "_" + std::to_string(Num);
                if (!Names.count(Fresh)) {
                    Name = kvx_CUtilStr(Fresh.c_str());
                    break;
                }
            }
            pChunk->FindField(kvx_EditNameField)->SetStr(Name);
        }
        // Makes later chunks of the same batch avoid this name: two pasted chunks called "orb"
        // become "orb" and "orb_2" when the document has neither.
        Names.insert(std::string(Name.GetView()));
    }
}

std::vector<kvx_CUtilStr> kvx_CEditStruct::Put(const kvx_SEditSlot& Slot,
                                               const std::vector<CChunkPtr>& Chunks) {
    kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(m_pRoot, Slot.m_Holder);
    // With nothing to put, the field is not fetched, so an empty call leaves no new field behind.
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>* pArray =
        pHolder && !Chunks.empty() ? ArrayFor(pHolder, Slot.m_Field) : nullptr;
    if (!pArray)
        return {};
    GiveFreshNames(Chunks);
    // An index beyond the array means its end: 9 in an array of three becomes 3.
    int Idx = std::clamp(Slot.m_Idx, 0, pArray->GetCnt());
    std::vector<kvx_CUtilStr> Paths;
    for (const CChunkPtr& pChunk : Chunks) {
        pArray->InsertAt(Idx, pChunk);
        // The paths can be built at once, without a walk, because each later chunk goes in behind
        // the earlier ones and does not shift them.
        Paths.push_back(kvx_EditChunkPathJoin(Slot.m_Holder, Slot.m_Field, Idx++));
    }
    return Paths;
}

std::vector<kvx_CUtilStr> kvx_CEditStruct::Normalise(const std::vector<kvx_CUtilStr>& Paths) const {
    std::vector<std::pair<int, kvx_CUtilStr>> Ordered;
    // A set of addresses, so a chunk named twice in the selection counts once.
    std::unordered_set<const kvx_CUtilSnkChunk*> Wanted;
    for (const kvx_CUtilStr& Path : Paths)
        if (!Path.IsEmpty())
            Wanted.insert(kvx_EditChunkAt(m_pRoot, Path));
    // Paths that lead to no chunk have put a null in the set; left there, it would keep the walk
    // going to the end.
    Wanted.erase(nullptr);
    // One walk gives document order; a chunk below a wanted one is skipped with it.
    std::vector<kvx_CUtilStr> Kept;
    // Depth of the chunk last kept, or -1. After one is kept at depth 2, nodes at depth 3 and more
    // are passed over until one at depth 2 or less comes. This relies on the walk visiting a
    // holder before what it holds.
    int SkipDepth = -1;
    kvx_EditChunkWalk(m_pRoot, [&](const kvx_SEditChunkNode& Node) {
        if (SkipDepth >= 0 && Node.m_Depth > SkipDepth)
            return true;
        SkipDepth = -1;
        if (Wanted.erase(Node.m_pChunk)) {
            Kept.push_back(Node.m_Path);
            SkipDepth = Node.m_Depth;
        }
        // Once nothing is wanted, the walk stops at the first node outside the last kept chunk.
        return !Wanted.empty() || SkipDepth >= 0;
    });
    return Kept;
}

std::vector<kvx_CUtilStr> kvx_CEditStruct::Duplicate(const std::vector<kvx_CUtilStr>& Paths) {
    std::vector<SPlaced> Originals;
    for (const kvx_CUtilStr& Path : Normalise(Paths)) {
        SPlaced Placed;
        // A Chunk field has room for one chunk only, so a chunk held that way is passed over.
        if (Resolve(m_pRoot, Path, Placed) &&
            Placed.m_pHolder->FindField(Placed.m_Field)->GetType() == kvx_EUtilSnkType::ChunkArray)
            Originals.push_back(Placed);
    }
    std::vector<SPlaced> Copies;
    std::vector<CChunkPtr> Fresh;
    for (const SPlaced& Original : Originals) {
        SPlaced Copy = Original;
        Copy.m_pChunk = kvx_CUtilSnkWork::CloneChunk(Original.m_pChunk.Get());
        Copies.push_back(Copy);
        Fresh.push_back(Copy.m_pChunk);
    }
    // The copies are named as one batch, so they differ from each other as well as from the
    // originals.
    GiveFreshNames(Fresh);
    // The copies of one array follow its last duplicated chunk, in the order of the originals.
    auto SameArray = [](const SPlaced& A, const SPlaced& B) {
        return A.m_pHolder == B.m_pHolder && A.m_Field == B.m_Field;
    };
    for (std::size_t Idx = 0; Idx < Copies.size(); ++Idx) {
        const kvx_CUtilSnkChunk* pAnchor = nullptr;
        int Offset = 0;
        // The anchor ends as the last original in the same array, and the offset counts copies
        // already placed there. For A B C D with A and C duplicated, the anchor is C: the first
        // copy goes to 2+1+0 = 3, the second to 2+1+1 = 4, giving A B C A C D.
        for (std::size_t Other = 0; Other < Originals.size(); ++Other)
            if (SameArray(Originals[Other], Copies[Idx])) {
                pAnchor = Originals[Other].m_pChunk.Get();
                Offset += Other < Idx ? 1 : 0;
            }
        kvx_CUtilSnkField* pField = Copies[Idx].m_pHolder->FindField(Copies[Idx].m_Field);
        pField->ModChunkArr().InsertAt(IndexIn(pField, pAnchor) + 1 + Offset, Copies[Idx].m_pChunk);
    }
    return PathsOf(m_pRoot, ChunksOf(Copies));
}

kvx_CUtilStr kvx_CEditStruct::Delete(const std::vector<kvx_CUtilStr>& Paths) {
    std::vector<kvx_CUtilStr> Kept = Normalise(Paths);
    if (Kept.empty())
        return kvx_CUtilStr();
    // The first chunk's holder, field and index are noted before the removals, as they decide what
    // is selected afterwards.
    SPlaced First;
    Resolve(m_pRoot, Kept.front(), First);
    kvx_CUtilStr Holder, Field;
    int FirstIdx = -1;
    kvx_EditChunkPathSplit(Kept.front(), Holder, Field, FirstIdx);
    // Resolved in full before the first removal, because each removal can make the remaining paths
    // point at other chunks.
    std::vector<SPlaced> Gone;
    for (const kvx_CUtilStr& Path : Kept) {
        SPlaced Placed;
        if (Resolve(m_pRoot, Path, Placed))
            Gone.push_back(Placed);
    }
    for (const SPlaced& Placed : Gone)
        RemoveFromHolder(Placed);
    // What stands where the first one was, else the one before it, else the holder.
    kvx_CUtilStr HolderPath = PathsOf(m_pRoot, {First.m_pHolder}).front();
    if (First.m_pHolder == m_pRoot)
        HolderPath = kvx_CUtilStr();
    const kvx_CUtilSnkField* pField = First.m_pHolder ? First.m_pHolder->FindField(Field) : nullptr;
    if (!pField || FirstIdx < 0 || pField->GetChunkCnt() == 0)
        return HolderPath;
    // Deleting elements 1 and 2 of four leaves two and selects min(1, 1) = 1, the former element
    // 3. Deleting the last of four selects min(3, 2) = 2, the one before it.
    int Idx = std::min(FirstIdx, pField->GetChunkCnt() - 1);
    return kvx_EditChunkPathJoin(HolderPath, Field, Idx);
}

std::vector<kvx_CUtilStr> kvx_CEditStruct::Move(const std::vector<kvx_CUtilStr>& Paths, int Step) {
    std::vector<SPlaced> Moved;
    for (const kvx_CUtilStr& Path : Normalise(Paths)) {
        SPlaced Placed;
        kvx_CUtilStr Holder, Field;
        int Idx = -1;
        if (!kvx_EditChunkPathSplit(Path, Holder, Field, Idx) || Idx < 0 ||
            !Resolve(m_pRoot, Path, Placed))
            return {};
        Moved.push_back(Placed);
    }
    // Chunks next to each other move together: the first in the direction of the move goes first.
    std::vector<SPlaced> Order = Moved;
    // For B and C in A B C moving up, B goes first and gives B A C, then C gives B C A. Moving
    // down takes the lower chunk first for the same reason.
    if (Step > 0)
        std::reverse(Order.begin(), Order.end());
    // Every move is checked and noted before the first swap, so a refusal leaves the document
    // untouched. The noted indexes stay right because, with a step of one, a swap does not shift
    // the chunks still waiting.
    std::vector<std::pair<kvx_CUtilSnkField*, int>> Swaps;
    for (const SPlaced& Placed : Order) {
        kvx_CUtilSnkField* pField = Placed.m_pHolder->FindField(Placed.m_Field);
        int Idx = IndexIn(pField, Placed.m_pChunk.Get());
        if (Idx + Step < 0 || Idx + Step >= pField->GetChunkCnt())
            return {};
        Swaps.emplace_back(pField, Idx);
    }
    for (const auto& Swap : Swaps) {
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Array = Swap.first->ModChunkArr();
        // Keeps hold of the first chunk while its place is overwritten by its neighbour.
        CChunkPtr pA = Array.FetchAt(Swap.second);
        Array.SetAt(Swap.second, Array.FetchAt(Swap.second + Step));
        Array.SetAt(Swap.second + Step, pA);
    }
    return PathsOf(m_pRoot, ChunksOf(Moved));
}

// Expects a slot outside the moved chunks, as DropSlot gives. The holder is looked up before
// anything leaves, since removals can change what its path leads to.
std::vector<kvx_CUtilStr> kvx_CEditStruct::MoveTo(const std::vector<kvx_CUtilStr>& Paths,
                                                  const kvx_SEditSlot& Slot) {
    kvx_CUtilSnkChunk* pHolder = kvx_EditChunkAt(m_pRoot, Slot.m_Holder);
    if (!pHolder)
        return {};
    const kvx_CUtilSnkField* pTarget = pHolder->FindField(Slot.m_Field);
    // The chunk the moved ones go before (null: the end), found again after they left.
    CChunkPtr pBefore(pTarget ? pTarget->GetChunkAt(Slot.m_Idx) : nullptr);
    std::vector<SPlaced> Moved;
    std::unordered_set<const kvx_CUtilSnkChunk*> MovedSet;
    for (const kvx_CUtilStr& Path : Normalise(Paths)) {
        SPlaced Placed;
        if (Resolve(m_pRoot, Path, Placed)) {
            Moved.push_back(Placed);
            MovedSet.insert(Placed.m_pChunk.Get());
        }
    }
    // Dropped before one of the moved chunks: before the next one that stays.
    while (pBefore && MovedSet.count(pBefore.Get())) {
        int Idx = IndexIn(pTarget, pBefore.Get());
        pBefore = CChunkPtr(pTarget->GetChunkAt(Idx + 1));
    }
    for (const SPlaced& Placed : Moved)
        RemoveFromHolder(Placed);
    // Fetched only after the removals: taking out a Chunk field removes the field itself, which is
    // then made anew as an array.
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>* pArray = ArrayFor(pHolder, Slot.m_Field);
    if (!pArray)
        return {};
    // The slot's own index may be out of date by now. Moving A before D in A B C D starts with
    // slot 3, but D stands at 2 once A is gone, and inserting there gives B C A D.
    int Idx = pBefore ? IndexIn(pHolder->FindField(Slot.m_Field), pBefore.Get()) : pArray->GetCnt();
    for (const SPlaced& Placed : Moved)
        pArray->InsertAt(Idx++, Placed.m_pChunk);
    return PathsOf(m_pRoot, ChunksOf(Moved));
}

kvx_CUtilStr kvx_CEditStruct::ClipText(const std::vector<kvx_CUtilStr>& Paths) const {
    std::vector<kvx_CUtilStr> Kept = Normalise(Paths);
    if (Kept.empty())
        return kvx_CUtilStr();
    kvx_CUtilStr Holder, Field;
    int Idx = -1;
    // Only the first chunk decides the field name; chunks from other arrays are written under it
    // too.
    kvx_EditChunkPathSplit(Kept.front(), Holder, Field, Idx);
    CChunkPtr pWrap(new kvx_CUtilSnkChunk());
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Array = pWrap->FetchField(Field)->ModChunkArr();
    // Clones are wrapped, so the document's own chunks do not end up in a second holder.
    for (const kvx_CUtilStr& Path : Kept)
        Array.InsertBack(kvx_CUtilSnkWork::CloneChunk(kvx_EditChunkAt(m_pRoot, Path)));
    return kvx_CUtilSnkText::Write(pWrap.Get());
}

std::vector<CChunkPtr> kvx_CEditStruct::ChunksOfClipText(kvx_CUtilMsgHandler* pMsgHandler,
                                                         const kvx_CUtilStr& Text) {
    CChunkPtr pRead = kvx_CUtilSnkText::Read(pMsgHandler, "clipboard", Text.GetView());
    std::vector<CChunkPtr> Chunks;
    if (!pRead || pRead->GetFieldCnt() == 0)
        return Chunks;
    // Several fields, or one that holds no chunks, mean the text is the inside of a single chunk:
    // "a = 1 b = 2" gives one chunk with two fields, while "items = [ { a = 1 } { a = 2 } ]" gives
    // two chunks.
    const kvx_CUtilSnkField* pOnly = pRead->GetFieldCnt() == 1 ? pRead->GetFieldAt(0) : nullptr;
    if (pOnly && kvx_EditFieldHoldsChunks(pOnly)) {
        // The chunks are held by pointers of their own, so they outlast the wrapper they were read
        // in.
        for (int Idx = 0; Idx < pOnly->GetChunkCnt(); ++Idx)
            Chunks.emplace_back(pOnly->GetChunkAt(Idx));
        return Chunks;
    }
    Chunks.push_back(pRead);
    return Chunks;
}
