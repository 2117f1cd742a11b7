#include "edit_check.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_ilk.h"

namespace {

using EType = kvx_EUtilSnkType;
using Clock = std::chrono::steady_clock;
using SStep = kvx_CEditChunkOrderWalk::SStep;

// A chunk that references may name: its name, where it stands in the document and its kind. The
// views are the document's own strings, which stay while the check runs.
struct SRefTarget {
    std::string_view m_Name;
    int m_Order;
    std::string_view m_Ilk;
    // Of the name, taken while the walk has it at hand.
    std::size_t m_Hash;
    // The chunk before it of the same name, once the names that references use are linked (null
    // ends).
    const SRefTarget* m_pNextSame = nullptr;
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
    // By name number: whether some row reads the field of that name (the first name of its path);
    // "ilk" is read too.
    std::vector<char> m_Reads;

    bool Reads(int Id) const { return std::size_t(Id) < m_Reads.size() && m_Reads[std::size_t(Id)]; }
};

// The first field Name of a chunk, by a scan: the walks of a check run on several threads at once,
// and a chunk's own lookup may build its index of names, which only one thread may do.
const kvx_CUtilSnkField* ScanField(const kvx_CUtilSnkChunk& Chunk, std::string_view Name) {
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx)
        if (Chunk.GetFieldAt(Idx)->GetName().GetView() == Name)
            return Chunk.GetFieldAt(Idx);
    return nullptr;
}

// What every walk of one check reads and none changes: the plans of all the kinds, made on the
// GUI thread before any walk starts (the kinds work out their rows when first asked), and small
// numbers for the field names the rows read, so that a chunk's fields are matched to its kind's
// rows without comparing names. Every name that no row reads has the one number GetOtherId.
class CPlans {
public:
    explicit CPlans(const kvx_CEditIlkTable& Ilks)
        : m_IlkId(IdOfNew(kvx_EditIlkField)),
          m_NameId(IdOfNew(kvx_EditNameField)),
          m_DocumentPath(kvx_UtilTr("(document)")) {
        for (int Idx = 0; Idx < Ilks.GetCnt(); ++Idx) {
            // Of kinds of one name the one the table finds counts.
            kvx_CEditIlk* pIlk = Ilks.Find(Ilks.GetAt(Idx)->GetName());
            if (pIlk && !m_Plans.count(pIlk->GetName().GetView()))
                m_Plans.emplace(pIlk->GetName().GetView(), MakePlan(pIlk));
        }
    }

    // The plan of the kind Name; null for no known kind.
    const SIlkPlan* Find(std::string_view Name) const {
        auto Found = m_Plans.find(Name);
        return Found == m_Plans.end() ? nullptr : Found->second.get();
    }
    int IdOfText(std::string_view Text) const {
        auto Found = m_Ids.find(Text);
        return Found == m_Ids.end() ? GetOtherId() : Found->second;
    }
    int GetOtherId() const noexcept { return int(m_Ids.size()); }
    int GetIlkId() const noexcept { return m_IlkId; }
    int GetNameId() const noexcept { return m_NameId; }
    // How a problem of the root chunk names its place.
    const kvx_CUtilStr& ShownPath(const kvx_CUtilStr& Path) const {
        return Path.IsEmpty() ? m_DocumentPath : Path;
    }

private:
    // Text stays as long as the check.
    int IdOfNew(std::string_view Text) {
        return m_Ids.try_emplace(Text, int(m_Ids.size())).first->second;
    }

    std::unique_ptr<SIlkPlan> MakePlan(kvx_CEditIlk* pIlk) {
        const kvx_CEditIlk& Ilk = *pIlk;
        auto pPlan = std::make_unique<SIlkPlan>();
        pPlan->m_pIlk = pIlk;
        std::vector<int> ReadIds{m_IlkId};
        for (const kvx_SEditIlkRow& Row : Ilk.GetRows()) {
            std::vector<std::string_view> Path = SplitPath(Row.m_FieldPath.GetView());
            const int FirstId = IdOfNew(Path.front());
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
        // Names numbered later are read by none of this kind's rows.
        pPlan->m_Reads.resize(m_Ids.size());
        for (int Id : ReadIds)
            pPlan->m_Reads[std::size_t(Id)] = true;
        return pPlan;
    }

    std::unordered_map<std::string_view, int> m_Ids;
    const int m_IlkId;
    const int m_NameId;
    const kvx_CUtilStr m_DocumentPath;
    std::unordered_map<std::string_view, std::unique_ptr<SIlkPlan>> m_Plans;
};

// What one thread keeps for its walks: the numbers of names found by the field's name object (the
// reader gives all the fields of one name in a document the same object, so a chunk's names are
// nearly always found there, without a look at the name itself), the kinds met last, and the
// fields of the chunk being visited.
class CWalker {
public:
    explicit CWalker(const CPlans& Plans) : m_Plans(Plans) {
        m_FirstOf.assign(std::size_t(Plans.GetOtherId()) + 1, -1);
    }

    const CPlans& GetPlans() const noexcept { return m_Plans; }

    int IdOf(const kvx_CUtilSnkField& Field) {
        const std::uint32_t Number = Field.GetNameSlot();
        SSlot& Slot = m_Slots[(Number ^ (Number >> 10)) & (kSlots - 1)];
        if (Slot.m_Number != Number) {
            Slot.m_Number = Number;
            Slot.m_Id = m_Plans.IdOfText(Field.GetName().GetView());
        }
        return Slot.m_Id;
    }
    // A document's chunks are of a few kinds, met in turns (an item, its stats, the next item): a
    // short list of the last ones beats hashing the name.
    const SIlkPlan* PlanOf(std::string_view Name) {
        if (Name.empty())
            return nullptr;
        for (const SRecentPlan& Recent : m_RecentPlans)
            if (Recent.m_Name == Name)
                return Recent.m_pPlan;
        const SIlkPlan* pPlan = m_Plans.Find(Name);
        std::rotate(m_RecentPlans.rbegin(), m_RecentPlans.rbegin() + 1, m_RecentPlans.rend());
        m_RecentPlans.front() = {Name, pPlan};
        return pPlan;
    }

    // Of the chunk being visited: its fields' name numbers, and by number its first field of that
    // name (-1: none; back to -1 after each chunk).
    std::vector<int> m_FieldIds;
    std::vector<int> m_FirstOf;

private:
    static constexpr std::size_t kSlots = 1024;
    struct SSlot {
        std::uint32_t m_Number = 0;  // no name has 0
        int m_Id = -1;
    };
    struct SRecentPlan {
        std::string_view m_Name;  // the document's string
        const SIlkPlan* m_pPlan = nullptr;
    };

    const CPlans& m_Plans;
    std::vector<SSlot> m_Slots = std::vector<SSlot>(kSlots);
    std::array<SRecentPlan, 4> m_RecentPlans{};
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
    // The way to its chunk, in its part's store of ways.
    std::uint32_t m_WayAt;
    std::uint32_t m_WayLen;
    // The number of its name among the names its part's references use.
    int m_Group;
};

// Memory straight from the system, given back to it when freed: for what the walks of a check
// store. Those walks run on helper threads too, and the memory a helper takes from malloc stays
// with the process after the check (malloc keeps a thread's arena, and does not trim it).
class CSystemMemory : public std::pmr::memory_resource {
    void* do_allocate(std::size_t Bytes, std::size_t) override {
        void* pMem =
            ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMem == MAP_FAILED)
            throw std::bad_alloc();
        return pMem;
    }
    void do_deallocate(void* pMem, std::size_t Bytes, std::size_t) override {
        ::munmap(pMem, Bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& Other) const noexcept override {
        return this == &Other;
    }
};

CSystemMemory g_SystemMemory;

// A piece of the document order: one chunk alone, or the chunks of a run of elements of one field
// (a Chunk field's chunk, or the elements [m_Begin, m_End) of a chunk array) with all their
// sub-chunks. The parts of a check, one after the other, are the walk of the whole document; each
// keeps what the walk found in it (orders and message places counted from its own start), so
// that parts can be walked on several threads at once and joined in order afterwards.
struct SPart {
    const kvx_CUtilSnkChunk* m_pChunk = nullptr;
    int m_Field = -1;  // -1: m_pChunk alone
    int m_Begin = 0;
    int m_End = 0;
    std::vector<SStep> m_Way;  // to m_pChunk

    // Where its walk stands: the next element of the run, the walk below the element before it,
    // and the way to that element.
    int m_Next = 0;
    kvx_CEditChunkOrderWalk m_Walk;
    std::vector<SStep> m_Prefix;
    bool m_Visited = false;  // of a chunk alone
    // Whether a thread is walking it now.
    bool m_Taken = false;

    // What it found: the chunks visited, the problems (in document order), the chunks references
    // may name, the references and the ways to their chunks. The stores only grow until the
    // check is done, and then go at once: their memory is taken in blocks that grow, from the
    // system.
    int m_Chunks = 0;
    int m_Cnt = 0;
    kvx_CUtilMsgHandlerRecord m_Walked;
    std::pmr::monotonic_buffer_resource m_Memory{std::size_t(8) << 10, &g_SystemMemory};
    std::pmr::deque<SRefTarget> m_Targets{&m_Memory};
    std::pmr::deque<SRefUse> m_Refs{&m_Memory};
    std::pmr::deque<SStep> m_Ways{&m_Memory};
    // The names its references use, numbered in the order met, and the references noted last
    // that had no earlier one of their name among them.
    std::pmr::unordered_map<std::string_view, int> m_GroupOf{&m_Memory};
    std::pmr::vector<std::string_view> m_GroupNames{&m_Memory};
    std::array<int, 4> m_RecentRefs{-1, -1, -1, -1};
    // Set when the parts are joined: the document order of its first chunk, and by the number of
    // a name in the part, its number among all the names the references use.
    int m_OrderBase = 0;
    std::pmr::vector<int> m_GlobalGroup{&m_Memory};
    // After the walk: where the part stands in the list a phase goes through (its chunks that
    // references may name, its references), its chunks whose names references use (with the
    // number of the name), and its references that name nothing they may, in document order.
    std::size_t m_Pos = 0;
    struct SNamed {
        SRefTarget* m_pTarget;
        int m_Group;
    };
    std::pmr::vector<SNamed> m_Named{&m_Memory};
    std::pmr::vector<const SRefUse*> m_Unnamed{&m_Memory};

    bool IsRun() const noexcept { return m_Field >= 0; }
    int GetLen() const noexcept { return m_End - m_Begin; }
    bool IsDone() const noexcept {
        return IsRun() ? m_Next == m_End && m_Walk.IsDone() : m_Visited;
    }
};

using TParts = std::vector<std::unique_ptr<SPart>>;

std::unique_ptr<SPart> ChunkAlone(const kvx_CUtilSnkChunk& Chunk, const std::vector<SStep>& Way) {
    auto pPart = std::make_unique<SPart>();
    pPart->m_pChunk = &Chunk;
    pPart->m_Way = Way;
    pPart->m_Prefix = Way;
    return pPart;
}

// The chunk at Way alone, then a run for each of its fields that holds chunks: its walk.
void AppendOpened(TParts& Parts, const kvx_CUtilSnkChunk& Chunk, const std::vector<SStep>& Way) {
    Parts.push_back(ChunkAlone(Chunk, Way));
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
        const int Cnt = Chunk.GetFieldAt(Idx)->GetChunkCnt();
        if (Cnt == 0)
            continue;
        auto pRun = ChunkAlone(Chunk, Way);
        pRun->m_Field = Idx;
        pRun->m_End = Cnt;
        Parts.push_back(std::move(pRun));
    }
}

// Cuts the walk of Root into about Cnt parts: the longest run is halved, and a run of one element
// becomes that chunk and the runs of its fields, until there are enough parts or none can be cut.
// How many chunks lie below a run is not known without walking it; its elements are taken to be
// alike, and the threads take parts as they are free, so that unlike ones even out.
TParts SplitWalk(const kvx_CUtilSnkChunk& Root, std::size_t Cnt) {
    TParts Parts;
    AppendOpened(Parts, Root, {});
    for (std::size_t Round = 0; Parts.size() < Cnt && Round < 4 * Cnt; ++Round) {
        auto Longest = Parts.end();
        for (auto It = Parts.begin(); It != Parts.end(); ++It)
            if ((*It)->IsRun() && (Longest == Parts.end() || (*It)->GetLen() > (*Longest)->GetLen()))
                Longest = It;
        if (Longest == Parts.end())
            break;
        SPart& Run = **Longest;
        if (Run.GetLen() > 1) {
            auto pRest = ChunkAlone(*Run.m_pChunk, Run.m_Way);
            pRest->m_Field = Run.m_Field;
            pRest->m_Begin = pRest->m_Next = Run.m_Begin + Run.GetLen() / 2;
            pRest->m_End = Run.m_End;
            Run.m_End = pRest->m_Begin;
            Parts.insert(Longest + 1, std::move(pRest));
            continue;
        }
        const kvx_CUtilSnkField& Field = *Run.m_pChunk->GetFieldAt(Run.m_Field);
        std::vector<SStep> Way = Run.m_Way;
        Way.push_back({&Field.GetName(), Field.GetType() == EType::Chunk ? -1 : Run.m_Begin});
        TParts Opened;
        AppendOpened(Opened, *Field.GetChunkAt(Run.m_Begin), Way);
        const std::size_t At = std::size_t(Longest - Parts.begin());
        Parts.erase(Longest);
        Parts.insert(Parts.begin() + std::ptrdiff_t(At), std::make_move_iterator(Opened.begin()),
                     std::make_move_iterator(Opened.end()));
    }
    return Parts;
}

// The visit of one part's chunks by one thread: each chunk's fields are looked up once (their
// name numbers, the first field of each name), the chunk is gathered if references may name it,
// and it is checked against its kind. Problems are noted in the part; the part's references are
// looked up after the walk.
class CVisit {
public:
    CVisit(CWalker& Walker, SPart& Part, std::mutex& ReportLock)
        : m_Walker(Walker), m_Plans(Walker.GetPlans()), m_Part(Part), m_ReportLock(ReportLock) {}

    // Visits the next chunk of the part, which is not done.
    void VisitNext() {
        SPart& Part = m_Part;
        if (!Part.IsRun()) {
            Part.m_Visited = true;
            VisitChunk(*Part.m_pChunk, Part.m_Chunks++);
            return;
        }
        if (Part.m_Walk.IsDone())
            StartElem(Part.m_Next++);
        Part.m_Walk.VisitNext([&](const kvx_CUtilSnkChunk& Chunk, int) {
            VisitChunk(Chunk, Part.m_Chunks++);
            return true;
        });
    }

private:
    void StartElem(int Elem) {
        SPart& Part = m_Part;
        const kvx_CUtilSnkField& Field = *Part.m_pChunk->GetFieldAt(Part.m_Field);
        Part.m_Prefix = Part.m_Way;
        Part.m_Prefix.push_back({&Field.GetName(), Field.GetType() == EType::Chunk ? -1 : Elem});
        Part.m_Walk.Start(*Field.GetChunkAt(Elem));
    }

    void VisitChunk(const kvx_CUtilSnkChunk& Chunk, int Order) {
        CWalker& Walker = m_Walker;
        const int Cnt = Chunk.GetFieldCnt();
        // Grown only: chunks of a few field counts take turns.
        if (Walker.m_FieldIds.size() < std::size_t(Cnt))
            Walker.m_FieldIds.resize(std::size_t(Cnt));
        for (int Idx = 0; Idx < Cnt; ++Idx)
            Walker.m_FieldIds[std::size_t(Idx)] = Walker.IdOf(*Chunk.GetFieldAt(Idx));
        for (int Idx = Cnt - 1; Idx >= 0; --Idx)
            Walker.m_FirstOf[std::size_t(Walker.m_FieldIds[std::size_t(Idx)])] = Idx;
        const std::string_view Ilk = FirstStrView(Chunk, Walker.m_FirstOf, m_Plans.GetIlkId());
        const std::string_view Name = FirstStrView(Chunk, Walker.m_FirstOf, m_Plans.GetNameId());
        if (!Name.empty())
            m_Part.m_Targets.push_back({Name, Order, Ilk, std::hash<std::string_view>()(Name)});
        if (const SIlkPlan* pPlan = Walker.PlanOf(Ilk))
            CheckChunk(Chunk, *pPlan, Order);
        for (int Idx = 0; Idx < Cnt; ++Idx)
            Walker.m_FirstOf[std::size_t(Walker.m_FieldIds[std::size_t(Idx)])] = -1;
    }

    // The field a row reads in the chunk being visited: its path's first name among the chunk's
    // fields, then on through Chunk fields; null when it is not there.
    const kvx_CUtilSnkField* FieldOf(const kvx_CUtilSnkChunk& Chunk, const SRowPlan& Row) const {
        const int Idx = m_Walker.m_FirstOf[std::size_t(Row.m_FirstId)];
        const kvx_CUtilSnkField* pField = Idx < 0 ? nullptr : Chunk.GetFieldAt(Idx);
        for (std::size_t Step = 1; pField && Step < Row.m_Path.size(); ++Step) {
            const kvx_CUtilSnkChunk* pSub =
                pField->GetType() == EType::Chunk ? pField->GetChunk() : nullptr;
            pField = pSub ? ScanField(*pSub, Row.m_Path[Step]) : nullptr;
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
                !Plan.Reads(m_Walker.m_FieldIds[std::size_t(Idx)]))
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
        SPart& Part = m_Part;
        const std::vector<SStep>& Below = Part.m_Walk.GetWay();
        Part.m_Refs.push_back({Name, &Plan, &Field, Order, Part.m_Walked.GetCnt(),
                               std::uint32_t(Part.m_Ways.size()),
                               std::uint32_t(Part.m_Prefix.size() + Below.size()), GroupOf(Name)});
        Part.m_Ways.insert(Part.m_Ways.end(), Part.m_Prefix.begin(), Part.m_Prefix.end());
        Part.m_Ways.insert(Part.m_Ways.end(), Below.begin(), Below.end());
    }

    // The number of the name among those the part's references use, told while its text is at
    // hand: most references name a few chunks again and again, so the last few references are
    // asked first, and only a name none of them uses is hashed. A reference noted with a name
    // hashed becomes one of the last few.
    int GroupOf(std::string_view Name) {
        SPart& Part = m_Part;
        for (int Idx : Part.m_RecentRefs)
            if (Idx >= 0 && Part.m_Refs[std::size_t(Idx)].m_Name == Name)
                return Part.m_Refs[std::size_t(Idx)].m_Group;
        std::rotate(Part.m_RecentRefs.rbegin(), Part.m_RecentRefs.rbegin() + 1,
                    Part.m_RecentRefs.rend());
        Part.m_RecentRefs.front() = int(Part.m_Refs.size());
        auto Placed = Part.m_GroupOf.try_emplace(Name, int(Part.m_GroupNames.size()));
        if (Placed.second)
            Part.m_GroupNames.push_back(Name);
        return Placed.first->second;
    }

    // The path of the chunk being visited, as a problem names it.
    kvx_CUtilStr PathText() const {
        std::vector<SStep> Way = m_Part.m_Prefix;
        const std::vector<SStep>& Below = m_Part.m_Walk.GetWay();
        Way.insert(Way.end(), Below.begin(), Below.end());
        return m_Plans.ShownPath(kvx_CEditChunkOrderWalk::PathOf(Way.begin(), Way.end()));
    }

    // The walk's problems wait until the references are looked up, to be told in document order.
    // The field's info names the document's source by a count that is not made for threads: one
    // thread at a time takes it.
    void Report(const char* pId, const char* pText, const kvx_CUtilSnkField& Field,
                std::initializer_list<kvx_CUtilStr> Params) {
        std::lock_guard<std::mutex> Lock(m_ReportLock);
        ++m_Part.m_Cnt;
        kvx_UtilMsgReport(&m_Part.m_Walked, kvx_UtilMsgLevelWarning, pId, pText, Field.GetInfo(),
                          Params);
    }

    CWalker& m_Walker;
    const CPlans& m_Plans;
    SPart& m_Part;
    std::mutex& m_ReportLock;
};

// Threads that walk parts of a check beside the GUI thread during its slices only: the GUI thread
// walks too and waits for them at the end of each slice, so the document never changes while
// they read it, and nothing of the check runs between slices.
class CCrew {
public:
    using FWork = std::function<void(int Walker, Clock::time_point End)>;

    // Up to HelperCnt threads (fewer when the system gives fewer).
    CCrew(int HelperCnt, FWork Work) : m_Work(std::move(Work)) {
        try {
            for (int Idx = 1; Idx <= HelperCnt; ++Idx)
                m_Threads.emplace_back([this, Idx] { Serve(Idx); });
        } catch (const std::system_error&) {
        }
    }
    ~CCrew() {
        {
            std::lock_guard<std::mutex> Lock(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_all();
        for (std::thread& Thread : m_Threads)
            Thread.join();
    }
    CCrew(const CCrew&) = delete;
    CCrew& operator=(const CCrew&) = delete;

    int GetHelperCnt() const noexcept { return int(m_Threads.size()); }
    // Work(Walker, End) on every helper (walkers 1 on) and on the calling thread (walker 0);
    // returns once all of them have. What a helper threw is thrown here.
    void Run(Clock::time_point End) {
        {
            std::lock_guard<std::mutex> Lock(m_Lock);
            m_End = End;
            m_Busy = int(m_Threads.size());
            ++m_Round;
        }
        m_Wake.notify_all();
        std::exception_ptr pError;
        try {
            m_Work(0, End);
        } catch (...) {
            pError = std::current_exception();
        }
        std::unique_lock<std::mutex> Lock(m_Lock);
        m_Idle.wait(Lock, [this] { return m_Busy == 0; });
        if (!pError)
            std::swap(pError, m_pError);
        m_pError = nullptr;
        if (pError)
            std::rethrow_exception(pError);
    }

private:
    void Serve(int Idx) {
        unsigned Seen = 0;
        for (;;) {
            Clock::time_point End;
            {
                std::unique_lock<std::mutex> Lock(m_Lock);
                m_Wake.wait(Lock, [&] { return m_Stop || m_Round != Seen; });
                if (m_Stop)
                    return;
                Seen = m_Round;
                End = m_End;
            }
            std::exception_ptr pError;
            try {
                m_Work(Idx, End);
            } catch (...) {
                pError = std::current_exception();
            }
            std::lock_guard<std::mutex> Lock(m_Lock);
            if (pError && !m_pError)
                m_pError = pError;
            if (--m_Busy == 0)
                m_Idle.notify_one();
        }
    }

    FWork m_Work;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    unsigned m_Round = 0;
    int m_Busy = 0;
    bool m_Stop = false;
    Clock::time_point m_End;
    std::exception_ptr m_pError;
    std::vector<std::thread> m_Threads;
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
        : m_pMsgHandler(pMsgHandler), m_Plans(Ilks) {
        m_Walkers.push_back(std::make_unique<CWalker>(m_Plans));
    }

    // Starts on the document Root: one walk over its chunks in parts, which checks each and
    // gathers the chunks references may name and the references, then the references are looked
    // up.
    void Start(const kvx_CUtilSnkChunk& Root) {
        m_Phase = EPhase::Walk;
        m_Parts = SplitWalk(Root, kParts);
    }
    // Whether the phase under way goes part by part, on several threads if there are.
    bool IsByParts() const noexcept {
        return m_Phase == EPhase::Walk || m_Phase == EPhase::Mark || m_Phase == EPhase::Resolve;
    }
    // Takes the parts of the phase under way (IsByParts) on the helper threads and on this one,
    // until End or until every part is through it.
    void RunBeside(Clock::time_point End) {
        if (!m_pCrew) {
            m_pCrew = std::make_unique<CCrew>(HelperCnt(), [this](int Walker, Clock::time_point To) {
                RunParts(*m_Walkers[std::size_t(Walker)], To);
            });
            while (int(m_Walkers.size()) <= m_pCrew->GetHelperCnt())
                m_Walkers.push_back(std::make_unique<CWalker>(m_Plans));
        }
        m_pCrew->Run(End);
    }
    // Takes the next small piece of the check on this thread (a chunk, a reference, a message);
    // false when the whole check is done.
    bool VisitNext() {
        switch (m_Phase) {
        case EPhase::Walk:
        case EPhase::Mark:
        case EPhase::Resolve:
            while (m_PartAt < m_Parts.size() && IsThrough(*m_Parts[m_PartAt]))
                ++m_PartAt;
            if (m_PartAt == m_Parts.size())
                return NextPhase(EPhase(int(m_Phase) + 1));
            StepPart(*m_Parts[m_PartAt], *m_Walkers.front());
            return true;
        case EPhase::Group: {
            SPart* pPart = nullptr;
            std::string_view* pName = NextOf(&SPart::m_GroupNames, pPart);
            if (!pName)
                return NextPhase(EPhase::Mark);
            GroupName(*pName, *pPart);
            return true;
        }
        case EPhase::Link: {
            SPart* pPart = nullptr;
            SPart::SNamed* pNamed = NextOf(&SPart::m_Named, pPart);
            if (!pNamed)
                return NextPhase(EPhase::Resolve);
            LinkTarget(*pNamed, *pPart);
            return true;
        }
        case EPhase::Tell:
            return TellNext();
        }
        return false;
    }
    int GetCnt() const noexcept { return m_Cnt; }

private:
    // In this order. The walk, the marking of the chunks whose names references use, and the
    // look-up of the references go part by part; the others join what the parts found.
    enum class EPhase { Walk, Group, Mark, Link, Resolve, Tell };

    // The walk's parts: enough for the threads to take turns at them and finish together.
    static constexpr std::size_t kParts = 64;
    // Steps a thread takes between two looks at the clock: most take far less than a look.
    static constexpr int kStepsPerLook = 64;

    // Beside the GUI thread; none on a machine of one core.
    static int HelperCnt() {
        const int Cores = int(std::thread::hardware_concurrency());
        return std::clamp(Cores - 1, 0, 3);
    }

    // Whether the part is through the phase under way (one that goes part by part).
    bool IsThrough(const SPart& Part) const {
        switch (m_Phase) {
        case EPhase::Walk:
            return Part.IsDone();
        case EPhase::Mark:
            return Part.m_Pos == Part.m_Targets.size();
        default:
            return Part.m_Pos == Part.m_Refs.size();
        }
    }
    // The next small piece of the phase under way in the part, which is not through it: a chunk
    // visited, a chunk marked, a reference looked up.
    void StepPart(SPart& Part, CWalker& Walker) {
        switch (m_Phase) {
        case EPhase::Walk:
            CVisit(Walker, Part, m_ReportLock).VisitNext();
            return;
        case EPhase::Mark:
            MarkTarget(Part.m_Targets[Part.m_Pos++], Part);
            return;
        default:
            ResolveRef(Part.m_Refs[Part.m_Pos++], Part);
            return;
        }
    }

    // The first part that is neither through the phase nor taken, taken; null when there is none.
    SPart* TakePart() {
        std::lock_guard<std::mutex> Lock(m_TakeLock);
        for (const std::unique_ptr<SPart>& pPart : m_Parts)
            if (!pPart->m_Taken && !IsThrough(*pPart)) {
                pPart->m_Taken = true;
                return pPart.get();
            }
        return nullptr;
    }
    void GiveBack(SPart& Part) {
        std::lock_guard<std::mutex> Lock(m_TakeLock);
        Part.m_Taken = false;
    }

    // One thread's share of a slice: parts, one after the other, until End.
    void RunParts(CWalker& Walker, Clock::time_point End) {
        while (Clock::now() < End) {
            SPart* pPart = TakePart();
            if (!pPart)
                return;
            for (int Cnt = 1; !IsThrough(*pPart); ++Cnt) {
                StepPart(*pPart, Walker);
                if (Cnt % kStepsPerLook == 0 && Clock::now() >= End)
                    break;
            }
            GiveBack(*pPart);
        }
    }

    bool NextPhase(EPhase Phase) {
        m_Phase = Phase;
        m_At = SCursor();
        m_PartAt = 0;
        for (const std::unique_ptr<SPart>& pPart : m_Parts)
            pPart->m_Pos = 0;
        if (Phase == EPhase::Group)
            JoinParts();
        if (Phase == EPhase::Mark)
            MakeGroupBits();
        if (Phase == EPhase::Link)
            m_FirstTarget.assign(m_Groups.size(), nullptr);
        return true;
    }

    // The parts' orders and message places are counted from their own starts: each gets the
    // counts of the parts before it.
    void JoinParts() {
        int Order = 0;
        std::size_t Names = 0;
        for (const std::unique_ptr<SPart>& pPart : m_Parts) {
            pPart->m_OrderBase = Order;
            Order += pPart->m_Chunks;
            m_Cnt += pPart->m_Cnt;
            Names += pPart->m_GroupNames.size();
        }
        // Room made once for all: a map grown name by name would now and then rehash every name
        // at once, a pause far longer than a slice.
        m_Groups.reserve(Names);
        // From this many (a few MB), the map's heap is worth giving back; the parts' stores go
        // back to the system by themselves.
        if (Names >= 50000)
            m_GiveBack.Want();
    }

    // Where a phase after the walk stands: a part and a place in one of its lists.
    struct SCursor {
        std::size_t m_Part = 0;
        std::size_t m_Pos = 0;
    };
    // The next element of the parts' lists List, in document order, with its part; null after
    // the last.
    template <class TList>
    typename TList::value_type* NextOf(TList SPart::*pList, SPart*& pPart) {
        for (; m_At.m_Part < m_Parts.size(); m_At = {m_At.m_Part + 1, 0}) {
            SPart& Part = *m_Parts[m_At.m_Part];
            if (m_At.m_Pos < (Part.*pList).size()) {
                pPart = &Part;
                return &(Part.*pList)[m_At.m_Pos++];
            }
        }
        return nullptr;
    }

    // The names the parts' references use get numbers among all of them; only the chunks of
    // those names are kept (most references of a document name a few chunks again and again).
    void GroupName(std::string_view Name, SPart& Part) {
        Part.m_GlobalGroup.push_back(
            m_Groups.try_emplace(Name, int(m_Groups.size())).first->second);
    }

    // A bit for each name the references use, at its hash: a chunk whose hash has no bit is
    // passed over without its name read or a hash table asked.
    void MakeGroupBits() {
        std::size_t Bits = 64;
        while (Bits < 8 * m_Groups.size())
            Bits *= 2;
        m_GroupBits.assign(Bits / 64, 0);
        for (const auto& Group : m_Groups)
            SetGroupBit(std::hash<std::string_view>()(Group.first));
    }
    void SetGroupBit(std::size_t Hash) {
        const std::size_t Bit = Hash & (m_GroupBits.size() * 64 - 1);
        m_GroupBits[Bit / 64] |= std::uint64_t(1) << (Bit % 64);
    }
    bool HasGroupBit(std::size_t Hash) const {
        const std::size_t Bit = Hash & (m_GroupBits.size() * 64 - 1);
        return (m_GroupBits[Bit / 64] >> (Bit % 64) & 1) != 0;
    }

    // A chunk whose name a reference uses is noted in its part with the number of the name.
    void MarkTarget(SRefTarget& Target, SPart& Part) const {
        if (!HasGroupBit(Target.m_Hash))
            return;
        auto Found = m_Groups.find(Target.m_Name);
        if (Found != m_Groups.end())
            Part.m_Named.push_back({&Target, Found->second});
    }

    // The chunks of each name the references use, linked; each gets its place in the document
    // order.
    void LinkTarget(const SPart::SNamed& Named, const SPart& Part) {
        SRefTarget& Target = *Named.m_pTarget;
        Target.m_Order += Part.m_OrderBase;
        const SRefTarget*& pFirst = m_FirstTarget[std::size_t(Named.m_Group)];
        Target.m_pNextSame = pFirst;
        pFirst = &Target;
    }

    // Whether the list of the reference would offer its name: a chunk of that name, of a kind the
    // kinds file allows, and under "only_before" one that comes before the reference's chunk.
    void ResolveRef(const SRefUse& Ref, SPart& Part) const {
        const SRowPlan& Plan = *Ref.m_pRow;
        const int Order = Part.m_OrderBase + Ref.m_Order;
        auto Offered = [&](const SRefTarget& Target) {
            return (!Plan.m_OnlyBefore || Target.m_Order < Order) &&
                   (!Plan.m_pRefIlks ||
                    std::any_of(Plan.m_pRefIlks->begin(), Plan.m_pRefIlks->end(),
                                [&](const kvx_CUtilStr& Ilk) { return Ilk.GetView() == Target.m_Ilk; }));
        };
        bool Found = false;
        const int Group = Part.m_GlobalGroup[std::size_t(Ref.m_Group)];
        for (const SRefTarget* pTarget = m_FirstTarget[std::size_t(Group)];
             pTarget && !Found; pTarget = pTarget->m_pNextSame)
            Found = Offered(*pTarget);
        if (!Found)
            Part.m_Unnamed.push_back(&Ref);
    }

    // Passes on the next message in document order: the walk's, part by part, with those of the
    // references that name nothing in their places; false when all are told.
    bool TellNext() {
        for (; m_At.m_Part < m_Parts.size(); m_At = {m_At.m_Part + 1, 0}, m_UnnamedAt = 0) {
            const SPart& Part = *m_Parts[m_At.m_Part];
            if (m_UnnamedAt < Part.m_Unnamed.size() &&
                std::size_t(Part.m_Unnamed[m_UnnamedAt]->m_MsgPos) <= m_At.m_Pos) {
                TellRef(*Part.m_Unnamed[m_UnnamedAt++], Part);
                return true;
            }
            const std::vector<kvx_SUtilMsgEntry>& Walked = Part.m_Walked.GetEntries();
            if (m_At.m_Pos < Walked.size()) {
                const kvx_SUtilMsgEntry& Entry = Walked[m_At.m_Pos++];
                m_pMsgHandler->Report(Entry.m_Level, Entry.m_Msg);
                return true;
            }
        }
        return false;
    }

    void TellRef(const SRefUse& Ref, const SPart& Part) {
        const std::pmr::deque<SStep>& Ways = Part.m_Ways;
        const kvx_SEditIlkRow& Row = *Ref.m_pRow->m_pRow;
        ++m_Cnt;
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "edit/check.ref",
            KVX_TRANSLATE("[1]: the reference \"[2]\" in the field \"[3]\" names no chunk that "
                          "\"[4]\" may name here; it is kept as it is"),
            Ref.m_pField->GetInfo(),
            {m_Plans.ShownPath(kvx_CEditChunkOrderWalk::PathOf(
                 Ways.begin() + Ref.m_WayAt, Ways.begin() + Ref.m_WayAt + Ref.m_WayLen)),
             kvx_CUtilStr(Ref.m_Name), Row.m_FieldPath, Row.m_Label});
    }

    CGiveBackHeap m_GiveBack;
    kvx_CUtilMsgHandler* m_pMsgHandler;
    CPlans m_Plans;
    // One for each thread that walks: this one first.
    std::vector<std::unique_ptr<CWalker>> m_Walkers;

    EPhase m_Phase = EPhase::Walk;
    TParts m_Parts;
    // In a phase that goes part by part, the first part this thread may not have taken through it.
    std::size_t m_PartAt = 0;
    std::mutex m_TakeLock;
    std::mutex m_ReportLock;
    // The names of the references, numbered, with bits of their hashes; by number, the last of
    // the chunks of that name (each links to the one of that name before it).
    std::unordered_map<std::string_view, int> m_Groups;
    std::vector<std::uint64_t> m_GroupBits;
    std::vector<const SRefTarget*> m_FirstTarget;
    SCursor m_At;
    // Of the part being told, its reference to tell next.
    std::size_t m_UnnamedAt = 0;
    int m_Cnt = 0;
    // Last: its threads stop before anything they use goes.
    std::unique_ptr<CCrew> m_pCrew;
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
    bool m_Stepped = false;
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
    auto End = Clock::now() + Budget;
    CCheck& Check = m_pState->m_Check;
    try {
        // The first slice is this thread's alone: a document checked within it starts no thread.
        const bool Beside = m_pState->m_Stepped && Budget > Clock::duration::zero();
        m_pState->m_Stepped = true;
        do {
            if (Beside && Check.IsByParts())
                Check.RunBeside(End);
            for (int Idx = 0; Idx < std::max(MinChunks, 1); ++Idx)
                if (!Check.VisitNext())
                    return m_Result = EResult::Done;
        } while (Clock::now() < End);
    } catch (...) {
        // Cut off in the middle of a chunk, the walk cannot go on: the owner starts a new check.
        m_pState.reset();
        m_Result = EResult::Stale;
        throw;
    }
    return m_Result;
}

const std::vector<kvx_SUtilMsgEntry>& kvx_CEditCheckRun::GetFound() const {
    static const std::vector<kvx_SUtilMsgEntry> kNone;
    return m_Result == EResult::Done && m_pState ? m_pState->m_Found.GetEntries() : kNone;
}
