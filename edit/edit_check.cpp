#include "edit_check.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_ilk.h"

namespace {

using EType = kvx_EUtilSnkType;

// A chunk that others can refer to: where it stands in the document and its kind.
struct SRefTarget {
    int m_Order;
    kvx_CUtilStr m_Ilk;
};

// The field at Path ("a/b/c") below pChunk, through Chunk fields; null when it is not there.
const kvx_CUtilSnkField* FieldAt(const kvx_CUtilSnkChunk* pChunk, std::string_view Path) {
    while (pChunk) {
        std::size_t Slash = Path.find('/');
        const kvx_CUtilSnkField* pField = pChunk->FindField(kvx_CUtilStr(Path.substr(0, Slash)));
        if (Slash == std::string_view::npos || !pField)
            return pField;
        pChunk = pField->GetType() == EType::Chunk ? pField->GetChunk() : nullptr;
        Path.remove_prefix(Slash + 1);
    }
    return nullptr;
}

// The value types a row of kind Ident reads (element rows read an array of the element's type);
// an empty list when the kind is not known here.
std::vector<EType> TypesRead(const kvx_SEditIlkRow& Row) {
    const kvx_CUtilStr& Id = Row.m_Ident;
    bool Elem = Row.m_ValIdx >= 0;
    if (Id == "prop_bool" || Id == "prop_int")
        return {Elem ? EType::IntArray : EType::Int};
    if (Id == "prop_float")
        return Elem ? std::vector<EType>{EType::FloatArray, EType::IntArray}
                    : std::vector<EType>{EType::Float, EType::Int};
    if (Id == "prop_floatvec" || Id == "prop_color")
        return {EType::FloatArray, EType::IntArray};
    if (Id == "prop_str" || Id == "prop_ref" || Id == "prop_res" || Id == "prop_choice")
        return {Elem ? EType::StrArray : EType::Str};
    if (Id == "prop_strarray")
        return {EType::StrArray};
    return {};
}

// The string a row shows: the element of an array row, the value without a "val_prefix"; false
// when there is none (an element past the end, a value without the prefix).
bool ShownStr(const kvx_SEditIlkRow& Row, const kvx_CUtilSnkField& Field, kvx_CUtilStr& Shown) {
    if (Row.m_ValIdx >= 0) {
        if (Field.GetType() != EType::StrArray || Row.m_ValIdx >= Field.GetStrArr().GetCnt())
            return false;
        Shown = Field.GetStrArr()[Row.m_ValIdx];
    } else if (Field.GetType() == EType::Str) {
        Shown = Field.GetStrVal();
    } else {
        return false;
    }
    std::string_view Prefix = kvx_EditDescStr(Row.m_pDesc, "val_prefix").GetView();
    if (Shown.GetView().substr(0, Prefix.size()) != Prefix)
        return false;
    Shown = kvx_CUtilStr(Shown.GetView().substr(Prefix.size()));
    return true;
}

class CCheck {
public:
    CCheck(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks)
        : m_pMsgHandler(pMsgHandler), m_Ilks(Ilks) {}

    int Run(kvx_CUtilSnkChunk* pRoot) {
        CollectTargets(pRoot);
        int Order = 0;
        kvx_EditChunkWalk(pRoot, [&](const kvx_SEditChunkNode& Node) {
            if (const kvx_CEditIlk* pIlk = m_Ilks.OfChunk(Node.m_pChunk))
                CheckChunk(*Node.m_pChunk, Node.m_Path, *pIlk, Order);
            ++Order;
            return true;
        });
        return m_Cnt;
    }

private:
    void CollectTargets(kvx_CUtilSnkChunk* pRoot) {
        int Order = 0;
        kvx_EditChunkWalk(pRoot, [&](const kvx_SEditChunkNode& Node) {
            kvx_CUtilStr Name = kvx_EditChunkStr(Node.m_pChunk, kvx_EditNameField);
            if (!Name.IsEmpty())
                m_Targets[std::string(Name.GetView())].push_back(
                    {Order, kvx_EditChunkStr(Node.m_pChunk, kvx_EditIlkField)});
            ++Order;
            return true;
        });
    }

    void CheckChunk(const kvx_CUtilSnkChunk& Chunk, const kvx_CUtilStr& Path,
                    const kvx_CEditIlk& Ilk, int Order) {
        std::unordered_set<std::string_view> Read{kvx_EditIlkField};
        for (const kvx_SEditIlkRow& Row : Ilk.GetRows()) {
            std::string_view FieldPath = Row.m_FieldPath.GetView();
            Read.insert(FieldPath.substr(0, FieldPath.find('/')));
            const kvx_CUtilSnkField* pField = FieldAt(&Chunk, FieldPath);
            if (pField && !Row.m_CopyTarget)
                CheckRow(Row, *pField, Path, Ilk, Order);
        }
        for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = Chunk.GetFieldAt(Idx);
            if (!kvx_EditFieldHoldsChunks(pField) && !Read.count(pField->GetName().GetView()))
                Report("edit/check.unread",
                       "[1]: no row of the kind \"[2]\" reads the field \"[3]\"; it is kept as it "
                       "is",
                       *pField, {PathText(Path), Ilk.GetName(), pField->GetName()});
        }
    }

    void CheckRow(const kvx_SEditIlkRow& Row, const kvx_CUtilSnkField& Field,
                  const kvx_CUtilStr& Path, const kvx_CEditIlk& Ilk, int Order) {
        std::vector<EType> Types = TypesRead(Row);
        if (!Types.empty() && std::find(Types.begin(), Types.end(), Field.GetType()) == Types.end()) {
            Report("edit/check.type",
                   "[1]: the field \"[2]\" holds a [3], but its row \"[4]\" reads a [5]; the row "
                   "shows its default",
                   Field,
                   {PathText(Path), Row.m_FieldPath, kvx_UtilSnkTypeName(Field.GetType()),
                    Row.m_Label, kvx_UtilSnkTypeName(Types.front())});
            return;
        }
        kvx_CUtilStr Shown;
        if (Row.m_Ident == "prop_choice" && ShownStr(Row, Field, Shown) && !IsChoice(Row, Shown))
            Report("edit/check.choice",
                   "[1]: \"[2]\" in the field \"[3]\" is none of the choices of \"[4]\"", Field,
                   {PathText(Path), Shown, Row.m_FieldPath, Row.m_Label});
        if (Row.m_Ident == "prop_ref" && ShownStr(Row, Field, Shown) && !Shown.IsEmpty() &&
            !IsRefTarget(Row, Shown, Ilk, Order))
            Report("edit/check.ref",
                   "[1]: the reference \"[2]\" in the field \"[3]\" names no chunk that \"[4]\" may "
                   "name here; it is kept as it is",
                   Field, {PathText(Path), Shown, Row.m_FieldPath, Row.m_Label});
    }

    static bool IsChoice(const kvx_SEditIlkRow& Row, const kvx_CUtilStr& Val) {
        const kvx_CUtilSnkField* pElems = Row.m_pDesc ? Row.m_pDesc->FindField("elem_array") : nullptr;
        if (!pElems || pElems->GetType() != EType::StrArray)
            return true;
        const kvx_CUtilArray<kvx_CUtilStr>& Elems = pElems->GetStrArr();
        return std::find(Elems.GetData(), Elems.GetData() + Elems.GetCnt(), Val) !=
               Elems.GetData() + Elems.GetCnt();
    }

    // Whether the list of the reference would offer Name: a chunk of that name, of a kind the
    // kinds file allows, and under "only_before" one that comes before this chunk.
    bool IsRefTarget(const kvx_SEditIlkRow& Row, const kvx_CUtilStr& Name, const kvx_CEditIlk& Ilk,
                     int Order) const {
        auto Found = m_Targets.find(std::string(Name.GetView()));
        if (Found == m_Targets.end())
            return false;
        bool OnlyBefore = kvx_EditDescInt(Row.m_pDesc, "only_before", 0) != 0;
        const std::vector<kvx_CUtilStr>* pIlks = Ilk.GetRefIlks(Row.m_FieldPath);
        for (const SRefTarget& Target : Found->second)
            if ((!OnlyBefore || Target.m_Order < Order) &&
                (!pIlks || std::find(pIlks->begin(), pIlks->end(), Target.m_Ilk) != pIlks->end()))
                return true;
        return false;
    }

    static kvx_CUtilStr PathText(const kvx_CUtilStr& Path) {
        return Path.IsEmpty() ? kvx_CUtilStr("(document)") : Path;
    }

    void Report(const char* pId, const char* pText, const kvx_CUtilSnkField& Field,
                std::initializer_list<kvx_CUtilStr> Params) {
        ++m_Cnt;
        kvx_UtilMsgReport(m_pMsgHandler, kvx_UtilMsgLevelWarning, pId, pText, Field.GetInfo(),
                          Params);
    }

    kvx_CUtilMsgHandler* m_pMsgHandler;
    const kvx_CEditIlkTable& m_Ilks;
    std::unordered_map<std::string, std::vector<SRefTarget>> m_Targets;
    int m_Cnt = 0;
};

}  // namespace

int kvx_EditCheckDocument(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks,
                          kvx_CUtilSnkChunk* pRoot) {
    return pRoot ? CCheck(pMsgHandler, Ilks).Run(pRoot) : 0;
}
