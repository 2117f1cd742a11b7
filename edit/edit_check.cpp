#include "edit_check.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_ilk.h"

namespace {

using EType = kvx_EUtilSnkType;

// A chunk that others can refer to: where it stands in the document and its kind. The views are
// the document's own strings, which stay while the check runs.
struct SRefTarget {
    int m_Order;
    std::string_view m_Ilk;
};

// The chunks of one name: most names name one chunk, which costs no list of its own.
struct SRefTargets {
    SRefTarget m_First;
    std::vector<SRefTarget> m_More;
};

// A chunk that references may name, in document order, as the check gathers them.
struct SNamed {
    std::string_view m_Name;
    SRefTarget m_Target;
};

// The string field Name of a chunk as a view of the document's string; "" when there is none.
std::string_view ChunkStrView(const kvx_CUtilSnkChunk& Chunk, const char* pName) {
    const kvx_CUtilSnkField* pField = Chunk.FindField(pName);
    return pField && pField->GetType() == EType::Str ? pField->GetStrVal().GetView()
                                                     : std::string_view();
}

// The field at the path Path (the names of "a/b/c") below pChunk, through Chunk fields; null when
// it is not there.
const kvx_CUtilSnkField* FieldAt(const kvx_CUtilSnkChunk* pChunk,
                                 const std::vector<std::string_view>& Path) {
    const kvx_CUtilSnkField* pField = nullptr;
    for (std::string_view Name : Path) {
        if (!pChunk)
            return nullptr;
        pField = pChunk->FindField(Name);
        if (!pField)
            return nullptr;
        pChunk = pField->GetType() == EType::Chunk ? pField->GetChunk() : nullptr;
    }
    return pField;
}

std::vector<std::string_view> SplitPath(std::string_view Path) {
    std::vector<std::string_view> Names;
    for (std::size_t Slash; (Slash = Path.find('/')) != std::string_view::npos;) {
        Names.push_back(Path.substr(0, Slash));
        Path.remove_prefix(Slash + 1);
    }
    Names.push_back(Path);
    return Names;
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
bool ShownStr(const kvx_SEditIlkRow& Row, std::string_view Prefix, const kvx_CUtilSnkField& Field,
              kvx_CUtilStr& Shown) {
    if (Row.m_ValIdx >= 0) {
        if (Field.GetType() != EType::StrArray || Row.m_ValIdx >= Field.GetStrArr().GetCnt())
            return false;
        Shown = Field.GetStrArr()[Row.m_ValIdx];
    } else if (Field.GetType() == EType::Str) {
        Shown = Field.GetStrVal();
    } else {
        return false;
    }
    if (Shown.GetView().substr(0, Prefix.size()) != Prefix)
        return false;
    Shown = kvx_CUtilStr(Shown.GetView().substr(Prefix.size()));
    return true;
}

// What the check needs of one row, worked out once per kind rather than once per chunk.
struct SRowPlan {
    const kvx_SEditIlkRow* m_pRow;
    std::vector<std::string_view> m_Path;
    std::vector<EType> m_Types;
    kvx_CUtilStr m_Prefix;
    bool m_OnlyBefore;
    const std::vector<kvx_CUtilStr>* m_pRefIlks;
};

struct SIlkPlan {
    // Held: the rows and rules the plan points into stay while a check in slices holds the plan,
    // even if the kinds are loaded anew meanwhile.
    kvx_CUtilPtr<kvx_CEditIlk> m_pIlk;
    std::vector<SRowPlan> m_Rows;
    // The names of the fields some row reads (the first name of each path), and "ilk".
    std::unordered_set<std::string_view> m_Read;
};

class CCheck {
public:
    CCheck(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks)
        : m_pMsgHandler(pMsgHandler), m_Ilks(Ilks) {}

    // Starts over on the document Root: first its chunks that references may name, then the
    // check of every chunk.
    void Start(const kvx_CUtilSnkChunk& Root) {
        m_pRoot = &Root;
        m_Phase = EPhase::Collect;
        m_Walk.Start(Root);
    }
    // Takes the next small piece of the check (a chunk, a name); false when the whole check is
    // done.
    bool VisitNext() {
        switch (m_Phase) {
        case EPhase::Collect:
            if (m_Walk.IsDone())
                return StartIndex();
            m_Walk.VisitNext([&](const kvx_CUtilSnkChunk& Chunk, int Order) {
                CollectTarget(Chunk, Order);
                return true;
            });
            return true;
        case EPhase::Index:
            if (m_Named.empty())
                return StartChecks();
            IndexTarget(m_Named.front());
            m_Named.pop_front();
            return true;
        case EPhase::Check:
            if (m_Walk.IsDone())
                return false;
            m_Walk.VisitNext([&](const kvx_CUtilSnkChunk& Chunk, int Order) {
                if (const SIlkPlan* pPlan = PlanOf(Chunk))
                    CheckChunk(Chunk, *pPlan, Order);
                return true;
            });
            return true;
        }
        return false;
    }
    int GetCnt() const noexcept { return m_Cnt; }

private:
    // The plan of the chunk's kind, made when the kind is first met; null for a chunk of no known
    // kind.
    const SIlkPlan* PlanOf(const kvx_CUtilSnkChunk& Chunk) {
        std::string_view Name = ChunkStrView(Chunk, kvx_EditIlkField);
        if (Name.empty())
            return nullptr;
        auto Found = m_Plans.find(Name);
        if (Found != m_Plans.end())
            return Found->second.get();
        kvx_CEditIlk* pIlk = m_Ilks.Find(kvx_CUtilStr(Name));
        std::unique_ptr<SIlkPlan>& pPlan = m_Plans[Name];
        if (pIlk)
            pPlan = MakePlan(pIlk);
        return pPlan.get();
    }

    static std::unique_ptr<SIlkPlan> MakePlan(kvx_CEditIlk* pIlk) {
        const kvx_CEditIlk& Ilk = *pIlk;
        auto pPlan = std::make_unique<SIlkPlan>();
        pPlan->m_pIlk = pIlk;
        pPlan->m_Read.insert(kvx_EditIlkField);
        for (const kvx_SEditIlkRow& Row : Ilk.GetRows()) {
            SRowPlan One{&Row, SplitPath(Row.m_FieldPath.GetView()), TypesRead(Row),
                         kvx_EditDescStr(Row.m_pDesc, "val_prefix"),
                         kvx_EditDescInt(Row.m_pDesc, "only_before", 0) != 0,
                         Ilk.GetRefIlks(Row.m_FieldPath)};
            pPlan->m_Read.insert(One.m_Path.front());
            pPlan->m_Rows.push_back(std::move(One));
        }
        return pPlan;
    }

    // The names are gathered first and put in the map afterwards, with room made once for all:
    // a map grown name by name would now and then rehash every name at once, a pause far longer
    // than a slice on a big document.
    void CollectTarget(const kvx_CUtilSnkChunk& Chunk, int Order) {
        std::string_view Name = ChunkStrView(Chunk, kvx_EditNameField);
        if (!Name.empty())
            m_Named.push_back({Name, {Order, ChunkStrView(Chunk, kvx_EditIlkField)}});
    }

    bool StartIndex() {
        m_Targets.reserve(m_Named.size());
        m_Phase = EPhase::Index;
        return true;
    }

    void IndexTarget(const SNamed& Named) {
        auto Placed = m_Targets.try_emplace(Named.m_Name, SRefTargets{Named.m_Target, {}});
        if (!Placed.second)
            Placed.first->second.m_More.push_back(Named.m_Target);
    }

    bool StartChecks() {
        m_Phase = EPhase::Check;
        m_Walk.Start(*m_pRoot);
        return true;
    }

    void CheckChunk(const kvx_CUtilSnkChunk& Chunk, const SIlkPlan& Plan, int Order) {
        for (const SRowPlan& Row : Plan.m_Rows) {
            const kvx_CUtilSnkField* pField = FieldAt(&Chunk, Row.m_Path);
            if (pField && !Row.m_pRow->m_CopyTarget)
                CheckRow(Row, *pField, Order);
        }
        for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = Chunk.GetFieldAt(Idx);
            if (!kvx_EditFieldHoldsChunks(pField) && !Plan.m_Read.count(pField->GetName().GetView()))
                Report(
                    "edit/check.unread",
                    KVX_TRANSLATE(
                        "[1]: no row of the kind \"[2]\" reads the field \"[3]\"; it is kept as it "
                        "is"),
                    *pField, {PathText(), Plan.m_pIlk->GetName(), pField->GetName()});
        }
    }

    void CheckRow(const SRowPlan& Plan, const kvx_CUtilSnkField& Field, int Order) {
        const kvx_SEditIlkRow& Row = *Plan.m_pRow;
        const std::vector<EType>& Types = Plan.m_Types;
        if (!Types.empty() && std::find(Types.begin(), Types.end(), Field.GetType()) == Types.end()) {
            Report(
                "edit/check.type",
                KVX_TRANSLATE(
                    "[1]: the field \"[2]\" holds a [3], but its row \"[4]\" reads a [5]; the row "
                    "shows its default"),
                Field,
                {PathText(), Row.m_FieldPath, kvx_UtilSnkTypeName(Field.GetType()), Row.m_Label,
                 kvx_UtilSnkTypeName(Types.front())});
            return;
        }
        kvx_CUtilStr Shown;
        std::string_view Prefix = Plan.m_Prefix.GetView();
        if (Row.m_Ident == "prop_choice" && ShownStr(Row, Prefix, Field, Shown) &&
            !IsChoice(Row, Shown))
            Report("edit/check.choice",
                   KVX_TRANSLATE(
                       "[1]: \"[2]\" in the field \"[3]\" is none of the choices of \"[4]\""),
                   Field, {PathText(), Shown, Row.m_FieldPath, Row.m_Label});
        if (Row.m_Ident == "prop_ref" && ShownStr(Row, Prefix, Field, Shown) && !Shown.IsEmpty() &&
            !IsRefTarget(Plan, Shown, Order))
            Report("edit/check.ref",
                   KVX_TRANSLATE("[1]: the reference \"[2]\" in the field \"[3]\" names no chunk "
                                 "that \"[4]\" may "
                                 "name here; it is kept as it is"),
                   Field, {PathText(), Shown, Row.m_FieldPath, Row.m_Label});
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
    bool IsRefTarget(const SRowPlan& Plan, const kvx_CUtilStr& Name, int Order) const {
        auto Found = m_Targets.find(Name.GetView());
        if (Found == m_Targets.end())
            return false;
        auto Offered = [&](const SRefTarget& Target) {
            return (!Plan.m_OnlyBefore || Target.m_Order < Order) &&
                   (!Plan.m_pRefIlks ||
                    std::any_of(Plan.m_pRefIlks->begin(), Plan.m_pRefIlks->end(),
                                [&](const kvx_CUtilStr& Ilk) { return Ilk.GetView() == Target.m_Ilk; }));
        };
        const SRefTargets& Targets = Found->second;
        return Offered(Targets.m_First) ||
               std::any_of(Targets.m_More.begin(), Targets.m_More.end(), Offered);
    }

    kvx_CUtilStr PathText() const {
        kvx_CUtilStr Path = m_Walk.PathNow();
        return Path.IsEmpty() ? kvx_UtilTr("(document)") : Path;
    }

    void Report(const char* pId, const char* pText, const kvx_CUtilSnkField& Field,
                std::initializer_list<kvx_CUtilStr> Params) {
        ++m_Cnt;
        kvx_UtilMsgReport(m_pMsgHandler, kvx_UtilMsgLevelWarning, pId, pText, Field.GetInfo(),
                          Params);
    }

    kvx_CUtilMsgHandler* m_pMsgHandler;
    const kvx_CEditIlkTable& m_Ilks;
    std::unordered_map<std::string_view, SRefTargets> m_Targets;
    std::unordered_map<std::string_view, std::unique_ptr<SIlkPlan>> m_Plans;
    enum class EPhase { Collect, Index, Check };

    const kvx_CUtilSnkChunk* m_pRoot = nullptr;
    EPhase m_Phase = EPhase::Collect;
    // A deque: no copy of all the names when it grows.
    std::deque<SNamed> m_Named;
    kvx_CEditChunkOrderWalk m_Walk;
    int m_Cnt = 0;
};

}  // namespace

int kvx_EditCheckDocument(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks,
                          kvx_CUtilSnkChunk* pRoot) {
    if (!pRoot)
        return 0;
    CCheck Check(pMsgHandler, Ilks);
    Check.Start(*pRoot);
    while (Check.VisitNext()) {
    }
    return Check.GetCnt();
}

// The check with what it found so far; the messages wait in Found until the check is done.
struct kvx_CEditCheckRun::SState {
    SState(const kvx_CEditIlkTable& Ilks) : m_Check(&m_Found, Ilks) {}
    kvx_CUtilMsgHandlerRecord m_Found;
    CCheck m_Check;
};

kvx_CEditCheckRun::kvx_CEditCheckRun(const kvx_CEditIlkTable& Ilks, const kvx_CEditDoc& Doc)
    : m_Doc(Doc),
      m_pRoot(Doc.GetRootPtr()),
      m_ChangeCnt(Doc.GetChangeCnt()),
      m_pState(std::make_unique<SState>(Ilks)) {
    if (m_pRoot)
        m_pState->m_Check.Start(*m_pRoot);
    else
        m_Result = EResult::Done;
}

kvx_CEditCheckRun::~kvx_CEditCheckRun() = default;

kvx_CEditCheckRun::EResult kvx_CEditCheckRun::Step(std::chrono::steady_clock::duration Budget,
                                                   int MinChunks) {
    if (m_Result != EResult::Going)
        return m_Result;
    if (m_Doc.GetChangeCnt() != m_ChangeCnt) {
        // What the walk holds may point into chunks and strings that are gone: read none of it.
        m_pState.reset();
        return m_Result = EResult::Stale;
    }
    // The clock is read every MinChunks chunks only: most chunks take far less than a reading.
    auto End = std::chrono::steady_clock::now() + Budget;
    do {
        for (int Idx = 0; Idx < std::max(MinChunks, 1); ++Idx)
            if (!m_pState->m_Check.VisitNext())
                return m_Result = EResult::Done;
    } while (std::chrono::steady_clock::now() < End);
    return m_Result;
}

const std::vector<kvx_SUtilMsgEntry>& kvx_CEditCheckRun::GetFound() const {
    static const std::vector<kvx_SUtilMsgEntry> kNone;
    return m_Result == EResult::Done && m_pState ? m_pState->m_Found.GetEntries() : kNone;
}
