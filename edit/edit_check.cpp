#include "edit_check.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

// A chunk that references may name: its name, where it stands in the document and its kind. The
// views are the document's own strings, which stay while the check runs.
struct SRefTarget {
    std::string_view m_Name;
    int m_Order;
    std::string_view m_Ilk;
    // Of the name, taken while the walk has it at hand.
    std::size_t m_Hash;
};

// The string field of name id Id in a chunk whose fields were looked up (FirstOf: the first
// field of each id) as a view of the document's string; "" when there is none.
std::string_view FirstStrView(const kvx_CUtilSnkChunk& Chunk, const std::vector<int>& FirstOf,
                              int Id) {
    const int Idx = FirstOf[std::size_t(Id)];
    const kvx_CUtilSnkField* pField = Idx < 0 ? nullptr : Chunk.GetFieldAt(Idx);
    return pField && pField->GetType() == EType::Str ? pField->GetStrVal().GetView()
                                                     : std::string_view();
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

// The string a row shows, as a view of the document's string: the element of an array row, the
// value without a "val_prefix"; false when there is none (an element past the end, a value
// without the prefix).
bool ShownStr(const kvx_SEditIlkRow& Row, std::string_view Prefix, const kvx_CUtilSnkField& Field,
              std::string_view& Shown) {
    if (Row.m_ValIdx >= 0) {
        if (Field.GetType() != EType::StrArray || Row.m_ValIdx >= Field.GetStrArr().GetCnt())
            return false;
        Shown = Field.GetStrArr()[Row.m_ValIdx].GetView();
    } else if (Field.GetType() == EType::Str) {
        Shown = Field.GetStrVal().GetView();
    } else {
        return false;
    }
    if (Shown.substr(0, Prefix.size()) != Prefix)
        return false;
    Shown.remove_prefix(Prefix.size());
    return true;
}

// The field names of a document as small numbers, so that a chunk's fields are matched to its
// kind's rows without comparing names. A name is found first by the number of the field's name
// object (the reader gives all the fields of one name in a document the same object, so a chunk's
// names are nearly always found there, without a look at the name itself), then by its text. The
// check holds the document as it is, so a number names the same name throughout.
class CNameIds {
public:
    int IdOf(const kvx_CUtilSnkField& Field) {
        const std::uint32_t Number = Field.GetNameSlot();
        SSlot& Slot = m_Slots[(Number ^ (Number >> 10)) & (kSlots - 1)];
        if (Slot.m_Number != Number) {
            Slot.m_Number = Number;
            Slot.m_Id = IdOfText(Field.GetName().GetView());
        }
        return Slot.m_Id;
    }
    // Text stays as long as the check.
    int IdOfText(std::string_view Text) {
        return m_Ids.try_emplace(Text, int(m_Ids.size())).first->second;
    }
    std::size_t GetCnt() const noexcept { return m_Ids.size(); }

private:
    static constexpr std::size_t kSlots = 1024;
    struct SSlot {
        std::uint32_t m_Number = 0;  // no name has 0
        int m_Id = -1;
    };
    std::vector<SSlot> m_Slots = std::vector<SSlot>(kSlots);
    std::unordered_map<std::string_view, int> m_Ids;
};

// What the check needs of one row, worked out once per kind rather than once per chunk.
struct SRowPlan {
    const kvx_SEditIlkRow* m_pRow;
    std::vector<std::string_view> m_Path;
    int m_FirstId;
    std::vector<EType> m_Types;
    kvx_CUtilStr m_Prefix;
    bool m_OnlyBefore;
    const std::vector<kvx_CUtilStr>* m_pRefIlks;
    bool m_IsRef;
    // Of a choice row: its choices, or null when it offers any string.
    bool m_IsChoice;
    const kvx_CUtilArray<kvx_CUtilStr>* m_pChoices;
    // m_Types as a set of bits, for the test every row takes in every chunk (0: any type).
    unsigned m_TypeBits = 0;

    bool Reads(EType Type) const noexcept {
        return m_TypeBits == 0 || (m_TypeBits >> unsigned(Type) & 1u) != 0;
    }
};

// The choices a row of "prop_choice" offers ("elem_array"); null when it names none.
const kvx_CUtilArray<kvx_CUtilStr>* ChoicesOf(const kvx_SEditIlkRow& Row) {
    const kvx_CUtilSnkField* pElems = Row.m_pDesc ? Row.m_pDesc->FindField("elem_array") : nullptr;
    return pElems && pElems->GetType() == EType::StrArray ? &pElems->GetStrArr() : nullptr;
}

struct SIlkPlan {
    // Held: the rows and rules the plan points into stay while a check in slices holds the plan,
    // even if the kinds are loaded anew meanwhile.
    kvx_CUtilPtr<kvx_CEditIlk> m_pIlk;
    std::vector<SRowPlan> m_Rows;
    // By name id: whether some row reads the field of that name (the first name of its path);
    // "ilk" is read too. Ids of names met after the plan was made are read by no row.
    std::vector<char> m_Reads;

    bool Reads(int Id) const { return std::size_t(Id) < m_Reads.size() && m_Reads[std::size_t(Id)]; }
};

// A reference the check found in a chunk, looked up once every chunk that may be named is known:
// a reference may name a chunk further on. Its message, if it names nothing, goes where the walk
// found it (after m_MsgPos of the walk's messages).
struct SRefUse {
    std::string_view m_Name;
    const SRowPlan* m_pRow;
    const kvx_CUtilSnkField* m_pField;
    int m_Order;
    int m_MsgPos;
    // The way to its chunk, in the check's store of ways.
    std::uint32_t m_WayAt;
    std::uint32_t m_WayLen;
    // An earlier reference of the same name (-1: none met shortly before), and the number of
    // the name.
    int m_SameAs;
    int m_Group;
};

// Gives the heap that a big check freed back to the system once the check has gone: its stores are
// made of many small blocks, which malloc would otherwise keep for the process, tens of MB on a
// big document. A member declared first, so it goes after all the others.
class CGiveBackHeap {
public:
    CGiveBackHeap() = default;
    CGiveBackHeap(const CGiveBackHeap&) = delete;
    CGiveBackHeap& operator=(const CGiveBackHeap&) = delete;
    ~CGiveBackHeap() {
#ifdef __GLIBC__
        if (m_Wanted)
            ::malloc_trim(0);
#endif
    }
    void Want() noexcept { m_Wanted = true; }

private:
    bool m_Wanted = false;
};

class CCheck {
public:
    CCheck(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks)
        : m_pMsgHandler(pMsgHandler),
          m_Ilks(Ilks),
          m_IlkId(m_Names.IdOfText(kvx_EditIlkField)),
          m_NameId(m_Names.IdOfText(kvx_EditNameField)) {}

    // Starts on the document Root: one walk over its chunks, which checks each and gathers the
    // chunks references may name and the references, then the references are looked up.
    void Start(const kvx_CUtilSnkChunk& Root) {
        m_Phase = EPhase::Walk;
        m_Walk.Start(Root);
    }
    // Takes the next small piece of the check (a chunk, a reference, a message); false when the
    // whole check is done.
    bool VisitNext() {
        switch (m_Phase) {
        case EPhase::Walk:
            if (m_Walk.IsDone())
                return NextPhase(EPhase::Group);
            m_Walk.VisitNext([&](const kvx_CUtilSnkChunk& Chunk, int Order) {
                VisitChunk(Chunk, Order);
                return true;
            });
            return true;
        case EPhase::Group:
            if (m_Pos == m_Refs.size())
                return NextPhase(EPhase::Link);
            if (m_Pos + kAhead < m_Refs.size() && m_Refs[m_Pos + kAhead].m_SameAs < 0)
                __builtin_prefetch(m_Refs[m_Pos + kAhead].m_Name.data());
            GroupRef(m_Refs[m_Pos++]);
            return true;
        case EPhase::Link:
            if (m_Pos == m_Targets.size())
                return NextPhase(EPhase::Resolve);
            LinkTarget(m_Pos++);
            return true;
        case EPhase::Resolve:
            if (m_Pos == m_Refs.size())
                return NextPhase(EPhase::Tell);
            ResolveRef(m_Refs[m_Pos++]);
            return true;
        case EPhase::Tell:
            return TellNext();
        }
        return false;
    }
    int GetCnt() const noexcept { return m_Cnt; }

private:
    enum class EPhase { Walk, Group, Link, Resolve, Tell };

    // The names of the references lie all over the document, long out of the cache when they are
    // numbered after the walk: each is asked for this many turns ahead, so that the loads
    // overlap instead of waiting one after the other.
    static constexpr std::size_t kAhead = 16;

    bool NextPhase(EPhase Phase) {
        m_Phase = Phase;
        m_Pos = 0;
        // From this many, the stores are worth giving back (a few MB).
        if (Phase == EPhase::Group && m_Targets.size() + m_Refs.size() >= 50000)
            m_GiveBack.Want();
        if (Phase == EPhase::Link) {
            m_FirstTarget.assign(m_Groups.size(), -1);
            m_NextTarget.assign(m_Targets.size(), -1);
        }
        return true;
    }

    // The plan of the kind Name, made when the kind is first met; null for no known kind.
    const SIlkPlan* PlanOf(std::string_view Name) {
        if (Name.empty())
            return nullptr;
        for (const SRecentPlan& Recent : m_RecentPlans)
            if (Recent.m_pName && Name == *Recent.m_pName)
                return Recent.m_pPlan;
        auto Found = m_Plans.find(Name);
        if (Found == m_Plans.end()) {
            kvx_CEditIlk* pIlk = m_Ilks.Find(kvx_CUtilStr(Name));
            Found = m_Plans.emplace(Name, pIlk ? MakePlan(pIlk) : nullptr).first;
        }
        std::rotate(m_RecentPlans.rbegin(), m_RecentPlans.rbegin() + 1, m_RecentPlans.rend());
        m_RecentPlans.front() = {&Found->first, Found->second.get()};
        return Found->second.get();
    }

    std::unique_ptr<SIlkPlan> MakePlan(kvx_CEditIlk* pIlk) {
        const kvx_CEditIlk& Ilk = *pIlk;
        auto pPlan = std::make_unique<SIlkPlan>();
        pPlan->m_pIlk = pIlk;
        std::vector<int> ReadIds{m_IlkId};
        for (const kvx_SEditIlkRow& Row : Ilk.GetRows()) {
            std::vector<std::string_view> Path = SplitPath(Row.m_FieldPath.GetView());
            const int FirstId = m_Names.IdOfText(Path.front());
            SRowPlan One{&Row,
                         std::move(Path),
                         FirstId,
                         TypesRead(Row),
                         kvx_EditDescStr(Row.m_pDesc, "val_prefix"),
                         kvx_EditDescInt(Row.m_pDesc, "only_before", 0) != 0,
                         Ilk.GetRefIlks(Row.m_FieldPath),
                         Row.m_Ident == "prop_ref",
                         Row.m_Ident == "prop_choice",
                         ChoicesOf(Row)};
            for (EType Type : One.m_Types)
                One.m_TypeBits |= 1u << unsigned(Type);
            ReadIds.push_back(FirstId);
            pPlan->m_Rows.push_back(std::move(One));
        }
        pPlan->m_Reads.resize(m_Names.GetCnt());
        for (int Id : ReadIds)
            pPlan->m_Reads[std::size_t(Id)] = true;
        return pPlan;
    }

    // Looks up the chunk's fields once (their name ids, the first field of each name), gathers
    // the chunk if references may name it, and checks it against its kind.
    void VisitChunk(const kvx_CUtilSnkChunk& Chunk, int Order) {
        const int Cnt = Chunk.GetFieldCnt();
        // Grown only: chunks of a few field counts take turns.
        if (m_FieldIds.size() < std::size_t(Cnt))
            m_FieldIds.resize(std::size_t(Cnt));
        for (int Idx = 0; Idx < Cnt; ++Idx)
            m_FieldIds[std::size_t(Idx)] = m_Names.IdOf(*Chunk.GetFieldAt(Idx));
        m_FirstOf.resize(m_Names.GetCnt(), -1);
        for (int Idx = Cnt - 1; Idx >= 0; --Idx)
            m_FirstOf[std::size_t(m_FieldIds[std::size_t(Idx)])] = Idx;
        const std::string_view Ilk = FirstStrView(Chunk, m_FirstOf, m_IlkId);
        const std::string_view Name = FirstStrView(Chunk, m_FirstOf, m_NameId);
        if (!Name.empty())
            m_Targets.push_back({Name, Order, Ilk, std::hash<std::string_view>()(Name)});
        if (const SIlkPlan* pPlan = PlanOf(Ilk)) {
            // A new kind's rows may have named fields no chunk had yet.
            m_FirstOf.resize(m_Names.GetCnt(), -1);
            CheckChunk(Chunk, *pPlan, Order);
        }
        for (int Idx = 0; Idx < Cnt; ++Idx)
            m_FirstOf[std::size_t(m_FieldIds[std::size_t(Idx)])] = -1;
    }

    // The field a row reads in the chunk being visited: its path's first name among the chunk's
    // fields, then on through Chunk fields; null when it is not there.
    const kvx_CUtilSnkField* FieldOf(const kvx_CUtilSnkChunk& Chunk, const SRowPlan& Row) const {
        const int Idx = m_FirstOf[std::size_t(Row.m_FirstId)];
        const kvx_CUtilSnkField* pField = Idx < 0 ? nullptr : Chunk.GetFieldAt(Idx);
        for (std::size_t Step = 1; pField && Step < Row.m_Path.size(); ++Step) {
            const kvx_CUtilSnkChunk* pSub =
                pField->GetType() == EType::Chunk ? pField->GetChunk() : nullptr;
            pField = pSub ? pSub->FindField(Row.m_Path[Step]) : nullptr;
        }
        return pField;
    }

    void CheckChunk(const kvx_CUtilSnkChunk& Chunk, const SIlkPlan& Plan, int Order) {
        // Most rows ask for no more than their field's type: that test is made here, the rest
        // only for the rows that read a string.
        for (const SRowPlan& Row : Plan.m_Rows) {
            const kvx_CUtilSnkField* pField = FieldOf(Chunk, Row);
            if (!pField || Row.m_pRow->m_CopyTarget)
                continue;
            if (!Row.Reads(pField->GetType()))
                ReportType(Row, *pField);
            else if (Row.m_IsChoice || Row.m_IsRef)
                CheckStr(Row, *pField, Order);
        }
        for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = Chunk.GetFieldAt(Idx);
            const EType Type = pField->GetType();
            if (Type != EType::Chunk && Type != EType::ChunkArray &&
                !Plan.Reads(m_FieldIds[std::size_t(Idx)]))
                Report(
                    "edit/check.unread",
                    KVX_TRANSLATE(
                        "[1]: no row of the kind \"[2]\" reads the field \"[3]\"; it is kept as it "
                        "is"),
                    *pField, {PathText(), Plan.m_pIlk->GetName(), pField->GetName()});
        }
    }

    void ReportType(const SRowPlan& Plan, const kvx_CUtilSnkField& Field) {
        const kvx_SEditIlkRow& Row = *Plan.m_pRow;
        Report("edit/check.type",
               KVX_TRANSLATE(
                   "[1]: the field \"[2]\" holds a [3], but its row \"[4]\" reads a [5]; the row "
                   "shows its default"),
               Field,
               {PathText(), Row.m_FieldPath, kvx_UtilSnkTypeName(Field.GetType()), Row.m_Label,
                kvx_UtilSnkTypeName(Plan.m_Types.front())});
    }

    // The string of a choice or reference row whose field is of a type the row reads.
    void CheckStr(const SRowPlan& Plan, const kvx_CUtilSnkField& Field, int Order) {
        const kvx_SEditIlkRow& Row = *Plan.m_pRow;
        std::string_view Shown;
        std::string_view Prefix = Plan.m_Prefix.GetView();
        if (Plan.m_IsChoice && ShownStr(Row, Prefix, Field, Shown) && !IsChoice(Plan, Shown))
            Report("edit/check.choice",
                   KVX_TRANSLATE(
                       "[1]: \"[2]\" in the field \"[3]\" is none of the choices of \"[4]\""),
                   Field, {PathText(), kvx_CUtilStr(Shown), Row.m_FieldPath, Row.m_Label});
        if (Plan.m_IsRef && ShownStr(Row, Prefix, Field, Shown) && !Shown.empty())
            NoteRef(Plan, Field, Shown, Order);
    }

    static bool IsChoice(const SRowPlan& Plan, std::string_view Val) {
        const kvx_CUtilArray<kvx_CUtilStr>* pElems = Plan.m_pChoices;
        return !pElems ||
               std::any_of(pElems->GetData(), pElems->GetData() + pElems->GetCnt(),
                           [&](const kvx_CUtilStr& Elem) { return Elem.GetView() == Val; });
    }

    void NoteRef(const SRowPlan& Plan, const kvx_CUtilSnkField& Field, std::string_view Name,
                 int Order) {
        const std::vector<kvx_CEditChunkOrderWalk::SStep>& Way = m_Walk.GetWay();
        m_Refs.push_back({Name, &Plan, &Field, Order, m_Walked.GetCnt(),
                          std::uint32_t(m_Ways.size()), std::uint32_t(Way.size()),
                          SameAsRecent(Name), -1});
        m_Ways.insert(m_Ways.end(), Way.begin(), Way.end());
    }

    // An earlier reference of the name among the last few (most references name a few chunks
    // again and again), told while its text is at hand; the reference just noted becomes one of
    // them if none is.
    int SameAsRecent(std::string_view Name) {
        for (int Idx : m_RecentRefs)
            if (Idx >= 0 && m_Refs[std::size_t(Idx)].m_Name == Name)
                return Idx;
        std::rotate(m_RecentRefs.rbegin(), m_RecentRefs.rbegin() + 1, m_RecentRefs.rend());
        m_RecentRefs.front() = int(m_Refs.size());
        return -1;
    }

    // The names of the references are numbered first, and only the chunks of those names kept
    // (most references of a document name a few chunks again and again); the map has room made
    // once for all, since one grown name by name would now and then rehash every name at once, a
    // pause far longer than a slice.
    void GroupRef(SRefUse& Ref) {
        if (Ref.m_SameAs >= 0) {
            Ref.m_Group = m_Refs[std::size_t(Ref.m_SameAs)].m_Group;
            return;
        }
        if (m_Groups.empty()) {
            m_Groups.reserve(m_Refs.size());
            m_GroupHashes.reserve(m_Refs.size());
        }
        auto Placed = m_Groups.try_emplace(Ref.m_Name, int(m_Groups.size()));
        if (Placed.second)
            m_GroupHashes.insert(std::hash<std::string_view>()(Ref.m_Name));
        Ref.m_Group = Placed.first->second;
    }

    // A chunk whose name no reference uses is passed over by its hash, without its name read.
    void LinkTarget(std::size_t Idx) {
        if (!m_GroupHashes.count(m_Targets[Idx].m_Hash))
            return;
        auto Found = m_Groups.find(m_Targets[Idx].m_Name);
        if (Found == m_Groups.end())
            return;
        int& First = m_FirstTarget[std::size_t(Found->second)];
        m_NextTarget[Idx] = First;
        First = int(Idx);
    }

    // Whether the list of the reference would offer its name: a chunk of that name, of a kind the
    // kinds file allows, and under "only_before" one that comes before the reference's chunk.
    void ResolveRef(SRefUse& Ref) {
        const SRowPlan& Plan = *Ref.m_pRow;
        auto Offered = [&](const SRefTarget& Target) {
            return (!Plan.m_OnlyBefore || Target.m_Order < Ref.m_Order) &&
                   (!Plan.m_pRefIlks ||
                    std::any_of(Plan.m_pRefIlks->begin(), Plan.m_pRefIlks->end(),
                                [&](const kvx_CUtilStr& Ilk) { return Ilk.GetView() == Target.m_Ilk; }));
        };
        bool Found = false;
        for (int Idx = m_FirstTarget[std::size_t(Ref.m_Group)]; Idx >= 0 && !Found;
             Idx = m_NextTarget[std::size_t(Idx)])
            Found = Offered(m_Targets[std::size_t(Idx)]);
        if (!Found)
            m_Unnamed.push_back(&Ref);
    }

    // Passes on the next message in document order: the walk's, with those of the references
    // that name nothing in their places; false when all are told.
    bool TellNext() {
        const std::vector<kvx_SUtilMsgEntry>& Walked = m_Walked.GetEntries();
        if (m_RefPos < m_Unnamed.size() && std::size_t(m_Unnamed[m_RefPos]->m_MsgPos) <= m_Pos) {
            TellRef(*m_Unnamed[m_RefPos++]);
            return true;
        }
        if (m_Pos == Walked.size())
            return false;
        const kvx_SUtilMsgEntry& Entry = Walked[m_Pos++];
        m_pMsgHandler->Report(Entry.m_Level, Entry.m_Msg);
        return true;
    }

    void TellRef(const SRefUse& Ref) {
        const kvx_SEditIlkRow& Row = *Ref.m_pRow->m_pRow;
        ++m_Cnt;
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "edit/check.ref",
            KVX_TRANSLATE("[1]: the reference \"[2]\" in the field \"[3]\" names no chunk that "
                          "\"[4]\" may name here; it is kept as it is"),
            Ref.m_pField->GetInfo(),
            {ShownPath(kvx_CEditChunkOrderWalk::PathOf(m_Ways.begin() + Ref.m_WayAt,
                                                      m_Ways.begin() + Ref.m_WayAt + Ref.m_WayLen)),
             kvx_CUtilStr(Ref.m_Name), Row.m_FieldPath, Row.m_Label});
    }

    static kvx_CUtilStr ShownPath(const kvx_CUtilStr& Path) {
        return Path.IsEmpty() ? kvx_UtilTr("(document)") : Path;
    }

    kvx_CUtilStr PathText() const { return ShownPath(m_Walk.PathNow()); }

    // The walk's problems wait until the references are looked up, to be told in document order.
    void Report(const char* pId, const char* pText, const kvx_CUtilSnkField& Field,
                std::initializer_list<kvx_CUtilStr> Params) {
        ++m_Cnt;
        kvx_UtilMsgReport(&m_Walked, kvx_UtilMsgLevelWarning, pId, pText, Field.GetInfo(), Params);
    }

    CGiveBackHeap m_GiveBack;
    kvx_CUtilMsgHandler* m_pMsgHandler;
    const kvx_CEditIlkTable& m_Ilks;
    CNameIds m_Names;
    const int m_IlkId;
    const int m_NameId;
    std::unordered_map<std::string_view, std::unique_ptr<SIlkPlan>> m_Plans;
    // The plans of the kinds met last, newest first: a document's chunks are of a few kinds, met
    // in turns (an item, its stats, the next item), and a short list beats hashing the name.
    struct SRecentPlan {
        const std::string_view* m_pName = nullptr;
        const SIlkPlan* m_pPlan = nullptr;
    };
    std::array<SRecentPlan, 4> m_RecentPlans{};

    EPhase m_Phase = EPhase::Walk;
    kvx_CEditChunkOrderWalk m_Walk;
    // Of the chunk being visited: its fields' name ids, and by name id its first field of that
    // name (-1: none; back to -1 after each chunk).
    std::vector<int> m_FieldIds;
    std::vector<int> m_FirstOf;
    kvx_CUtilMsgHandlerRecord m_Walked;
    // Deques: no copy of all of them at once when they grow, which would be a pause.
    std::deque<SRefTarget> m_Targets;
    std::deque<SRefUse> m_Refs;
    std::deque<kvx_CEditChunkOrderWalk::SStep> m_Ways;
    // The references noted last that had no earlier one of their name among them.
    std::array<int, 4> m_RecentRefs{-1, -1, -1, -1};
    // The names of the references, numbered, with their hashes; by number, the first of the
    // chunks of that name, and by chunk the next one of the same name (-1 ends).
    std::unordered_map<std::string_view, int> m_Groups;
    std::unordered_set<std::size_t> m_GroupHashes;
    std::vector<int> m_FirstTarget;
    std::vector<int> m_NextTarget;
    // The references that name nothing they may, in document order.
    std::vector<const SRefUse*> m_Unnamed;
    // Where the phase after the walk stands, and the reference to tell next.
    std::size_t m_Pos = 0;
    std::size_t m_RefPos = 0;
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
