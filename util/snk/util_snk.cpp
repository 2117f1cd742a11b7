// The data tree: infos, fields and chunks with their name index.

#include "util/snk/util_snk.h"

#include <atomic>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/str/util_strutil.h"
#include "util_snk_intern.h"
#include "util_snk_lex.h"
#include "util_snk_pool.h"

// ---------------------------------------------------------------------------------------------
// The places' targets

kvx_CUtilSnkPlaceTarget::TSlots kvx_CUtilSnkPlaceTarget::s_Slots;
// The text below names the table's size.
static_assert(kvx_CUtilSnkPlaceTarget::TSlots::kSlotCnt - 1 == 1073741823,
              "the text of a full table of sources names another size");

kvx_CUtilSnkPlaceTarget::kvx_CUtilSnkPlaceTarget()
    : m_Slot(s_Slots.Take(this, "no room for another source or origin of infos: "
                                "1,073,741,823 are in use")) {}

kvx_CUtilSnkPlaceTarget::~kvx_CUtilSnkPlaceTarget() {
    s_Slots.GiveBack(m_Slot);
}

// ---------------------------------------------------------------------------------------------
// Infos

// The lines of a body (LineAt): for every 4 KB page the line its first byte is on, and for every
// 128 bytes the lines from its page's start, so that a question counts at most 127 bytes: 68 bytes
// per 4 KB of body.
struct kvx_CUtilSnkSource::SLineIndex : kvx_CSysHeapObj {
    static constexpr std::size_t kStep = 128;
    static constexpr std::size_t kStepsPerPage = 32;
    // A body up to this size is counted from its start, without an index.
    static constexpr std::size_t kCountedMax = 4096;

    std::vector<std::uint32_t, kvx_CUtilAllocator<std::uint32_t>> m_PageLines;
    std::vector<std::uint16_t, kvx_CUtilAllocator<std::uint16_t>> m_StepLines;
};

kvx_CUtilSnkSource::~kvx_CUtilSnkSource() {
    delete m_pLines.load(std::memory_order_acquire);
}

int kvx_CUtilSnkSource::LineAt(std::uint32_t Pos) const noexcept {
    const std::string_view Body = GetBody();
    const std::size_t At = std::min<std::size_t>(Pos, Body.size());
    std::size_t From = 0;
    std::uint32_t Line = 1;
    if (Body.size() > SLineIndex::kCountedMax) {
        // Without the memory for the index, the count from the start is as right, only slower.
        if (const SLineIndex* pLines = IndexLines()) {
            const std::size_t Step = At / SLineIndex::kStep;
            From = Step * SLineIndex::kStep;
            Line = pLines->m_PageLines[Step / SLineIndex::kStepsPerPage] + pLines->m_StepLines[Step];
        }
    }
    return int(Line + std::uint32_t(kvx_UtilSnkCountLineEnds(Body.substr(From, At - From))));
}

// Two threads that ask at once may both count the body; the first index set is the one kept.
const kvx_CUtilSnkSource::SLineIndex* kvx_CUtilSnkSource::IndexLines() const noexcept {
    if (const SLineIndex* pLines = m_pLines.load(std::memory_order_acquire))
        return pLines;
    const std::string_view Body = GetBody();
    std::unique_ptr<SLineIndex> pNew;
    try {
        pNew.reset(new SLineIndex);
        const std::size_t Steps = Body.size() / SLineIndex::kStep + 1;
        pNew->m_StepLines.resize(Steps);
        pNew->m_PageLines.resize((Steps + SLineIndex::kStepsPerPage - 1) / SLineIndex::kStepsPerPage);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::uint32_t Line = 1, PageLine = 1;
    for (std::size_t Step = 0; Step < pNew->m_StepLines.size(); ++Step) {
        if (Step % SLineIndex::kStepsPerPage == 0)
            pNew->m_PageLines[Step / SLineIndex::kStepsPerPage] = PageLine = Line;
        pNew->m_StepLines[Step] = std::uint16_t(Line - PageLine);
        Line += std::uint32_t(
            kvx_UtilSnkCountLineEnds(Body.substr(Step * SLineIndex::kStep, SLineIndex::kStep)));
    }
    const SLineIndex* pKept = nullptr;
    if (m_pLines.compare_exchange_strong(pKept, pNew.get(), std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return pNew.release();
    return pKept;
}

namespace {

// More notes than this and every part counts as edited: a program that changes most of a big
// document gains nothing from the notes, and they would cost it memory.
constexpr std::size_t kMaxEditNotes = std::size_t(1) << 20;
// More infos set than this on fields without an edit (a part moved, or many jumps), and the saves
// look at every field again: a save visits each noted field on its own, which costs more than the
// walk of them all once they are many.
constexpr std::size_t kMaxInfoNotes = std::size_t(1) << 16;

std::uint64_t EditKey(std::uint32_t Pos, bool OfChunk) noexcept {
    return std::uint64_t(Pos) * 2 + (OfChunk ? 1 : 0);
}

}  // namespace

bool kvx_CUtilSnkSource::SNotes::Add(std::uint64_t Key, std::size_t Max) noexcept {
    // Typing and dragging change one field again and again.
    if (!m_Keys.empty() && m_Keys.back() == Key)
        return true;
    if (m_Keys.size() >= Max) {
        Sort();
        if (m_Keys.size() >= Max / 2)
            return false;
    }
    try {
        m_Keys.push_back(Key);
    } catch (...) {
        return false;
    }
    return true;
}

void kvx_CUtilSnkSource::SNotes::Drop() noexcept {
    std::vector<std::uint64_t, kvx_CUtilAllocator<std::uint64_t>>().swap(m_Keys);
    m_SortedCnt = 0;
}

void kvx_CUtilSnkSource::SNotes::Sort() const noexcept {
    if (m_SortedCnt == m_Keys.size())
        return;
    std::sort(m_Keys.begin() + long(m_SortedCnt), m_Keys.end());
    std::inplace_merge(m_Keys.begin(), m_Keys.begin() + long(m_SortedCnt), m_Keys.end());
    m_Keys.erase(std::unique(m_Keys.begin(), m_Keys.end()), m_Keys.end());
    m_SortedCnt = m_Keys.size();
}

bool kvx_CUtilSnkSource::SNotes::AnyWithin(std::uint32_t Begin, std::uint32_t End) const noexcept {
    Sort();
    // An empty chunk's span is empty; its own notes count.
    auto It = std::lower_bound(m_Keys.begin(), m_Keys.end(), EditKey(Begin, false));
    return It != m_Keys.end() && *It < std::max(EditKey(End, false), EditKey(Begin, true) + 1);
}

std::uint32_t kvx_CUtilSnkSource::SNotes::FirstFrom(std::uint32_t Pos) const noexcept {
    Sort();
    auto It = std::lower_bound(m_Keys.begin(), m_Keys.end(), EditKey(Pos, false));
    return It == m_Keys.end() ? UINT32_MAX : std::uint32_t(*It / 2);
}

bool kvx_CUtilSnkSource::SNotes::Has(std::uint64_t Key) const noexcept {
    Sort();
    return std::binary_search(m_Keys.begin(), m_Keys.end(), Key);
}

void kvx_CUtilSnkSource::NoteEdit(std::uint32_t Pos, bool OfChunk) noexcept {
    if (m_AllEdited || m_Edits.Add(EditKey(Pos, OfChunk), kMaxEditNotes))
        return;
    m_AllEdited = true;
    m_Edits.Drop();
}

bool kvx_CUtilSnkSource::IsEditedWithin(std::uint32_t Begin, std::uint32_t End) const noexcept {
    return m_AllEdited || m_Edits.AnyWithin(Begin, End);
}

std::uint32_t kvx_CUtilSnkSource::FirstEditFrom(std::uint32_t Pos) const noexcept {
    return m_AllEdited ? Pos : m_Edits.FirstFrom(Pos);
}

bool kvx_CUtilSnkSource::IsEditedAt(std::uint32_t Pos, bool OfChunk) const noexcept {
    return m_AllEdited || m_Edits.Has(EditKey(Pos, OfChunk));
}

bool kvx_CUtilSnkSource::IsTouchedWithin(std::uint32_t Begin, std::uint32_t End) const noexcept {
    return IsEditedWithin(Begin, End) || m_InfoSets.AnyWithin(Begin, End);
}

std::uint32_t kvx_CUtilSnkSource::FirstTouchFrom(std::uint32_t Pos) const noexcept {
    return std::min(FirstEditFrom(Pos), m_InfoSets.FirstFrom(Pos));
}

void kvx_CUtilSnkSource::NoteInfoSet(std::uint32_t Begin, std::uint32_t End, bool OfChunk) noexcept {
    // Edits are never taken back: an object with one in its range is visited by every save. The
    // notes of infos set are not looked at here, which would sort them at every info a save sets;
    // a note taken again goes when they are sorted.
    if (!m_InfosAsRead || IsEditedWithin(Begin, End) ||
        m_InfoSets.Add(EditKey(Begin, OfChunk), kMaxInfoNotes))
        return;
    m_InfosAsRead = false;
    m_InfoSets.Drop();
}

void kvx_CUtilSnkSource::SetSavedAs(kvx_CUtilSnkSource* pFile,
                                    const std::vector<SLineShift>& Shifts) {
    m_SavedShifts.assign(Shifts.begin(), Shifts.end());
    m_pSavedAs = pFile;
}

kvx_CUtilSnkInfo kvx_CUtilSnkSource::InfoAsSaved(std::uint32_t Pos, int Line) const noexcept {
    auto It = std::upper_bound(
        m_SavedShifts.begin(), m_SavedShifts.end(), Pos,
        [](std::uint32_t At, const SLineShift& Shift) { return At < Shift.m_Begin; });
    // Between runs (text the save wrote anew, such as the '{' of a chunk whose fields changed),
    // the lines are as far ahead as at the end of the run before.
    return kvx_CUtilSnkInfo(m_pSavedAs,
                            It == m_SavedShifts.begin() ? Line : Line + std::prev(It)->m_Lines);
}

namespace {

// A source lists this many origins at most; beyond them an origin is made for each object that
// asks, as if each had its own info source. A document has one after a save; only a program that
// gives the fields of one read text many different info sources gets here.
constexpr std::size_t kMaxListedOrigins = 16;

}  // namespace

kvx_CUtilPtr<kvx_CUtilSnkOrigin> kvx_CUtilSnkOrigin::Of(kvx_CUtilSnkSource* pInfoSource,
                                                       kvx_CUtilSnkSource* pSpanSource) {
    auto& Listed = pSpanSource->m_Origins;
    for (kvx_CUtilSnkOrigin* pOrigin : Listed)
        if (pOrigin->Is(pInfoSource, pSpanSource))
            return pOrigin;
    kvx_CUtilPtr<kvx_CUtilSnkOrigin> pNew(new kvx_CUtilSnkOrigin(pInfoSource, pSpanSource));
    if (Listed.size() < kMaxListedOrigins) {
        // Without memory for the entry the origin stays unlisted: not shared, and as good.
        try {
            Listed.push_back(pNew.Get());
            pNew->m_Listed = true;
        } catch (...) {
        }
    }
    return pNew;
}

kvx_CUtilSnkOrigin::~kvx_CUtilSnkOrigin() = default;

void kvx_CUtilSnkOrigin::RefCntGotDownToZero() {
    if (m_Listed) {
        auto& Listed = m_pSpanSource->m_Origins;
        Listed.erase(std::find(Listed.begin(), Listed.end(), this));
    }
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Places

namespace {

// The places' records come from pages of their own (kvx_SysNewPagesFunc): a record is 20 bytes,
// which the heap would make 64 with the allocation hooks' header and its own rounding, and a copy
// of a tree read from text takes one for every object. A page begins with this head; a free slot
// holds the address of the next. A page goes back as soon as its last record does, so that the
// records hold no memory after them. The pages serve every thread (trees are read and copied on
// workers too), under one lock.
struct SRecordPage {
    static constexpr std::size_t kSlot = 24;
    SRecordPage* m_pPrev;  // in the list of pages with a free slot
    SRecordPage* m_pNext;
    void* m_pFree;          // the first free slot handed out before; null: none
    std::uint32_t m_Fresh;  // slots from here on never handed out yet (by index)
    std::uint32_t m_Live;
    bool m_HasRoom;         // listed
};

static_assert(sizeof(kvx_CUtilSnkPlace::SRecord) <= SRecordPage::kSlot &&
                  alignof(kvx_CUtilSnkPlace::SRecord) <= alignof(SRecordPage),
              "a record does not fit its slot");
constexpr std::size_t kRecordHead =
    (sizeof(SRecordPage) + SRecordPage::kSlot - 1) / SRecordPage::kSlot * SRecordPage::kSlot;
constexpr std::uint32_t kRecordsPerPage =
    std::uint32_t((kvx_SysPagesRoom(1) - kRecordHead) / SRecordPage::kSlot);

struct SRecordPages {
    std::mutex m_Lock;
    SRecordPage* m_pWithRoom = nullptr;
    std::size_t m_Live = 0;
};

SRecordPages& RecordPages() {
    // Never destroyed: places may outlive the statics of this library.
    static SRecordPages* s_pPages = new SRecordPages;
    return *s_pPages;
}

void ListWithRoom(SRecordPages& Pages, SRecordPage* pPage) noexcept {
    pPage->m_pPrev = nullptr;
    pPage->m_pNext = Pages.m_pWithRoom;
    if (Pages.m_pWithRoom)
        Pages.m_pWithRoom->m_pPrev = pPage;
    Pages.m_pWithRoom = pPage;
    pPage->m_HasRoom = true;
}

void UnlistWithRoom(SRecordPages& Pages, SRecordPage* pPage) noexcept {
    (pPage->m_pPrev ? pPage->m_pPrev->m_pNext : Pages.m_pWithRoom) = pPage->m_pNext;
    if (pPage->m_pNext)
        pPage->m_pNext->m_pPrev = pPage->m_pPrev;
    pPage->m_HasRoom = false;
}

// Room for a record; std::bad_alloc without the memory for a page.
void* NewRecordSlot() {
    SRecordPages& Pages = RecordPages();
    std::lock_guard<std::mutex> Guard(Pages.m_Lock);
    SRecordPage* pPage = Pages.m_pWithRoom;
    if (!pPage) {
        pPage = static_cast<SRecordPage*>(kvx_SysNewPagesFunc(1));
        *pPage = SRecordPage{nullptr, nullptr, nullptr, 0, 0, false};
        ListWithRoom(Pages, pPage);
    }
    void* pSlot = pPage->m_pFree;
    if (pSlot)
        pPage->m_pFree = *static_cast<void**>(pSlot);
    else
        pSlot = reinterpret_cast<char*>(pPage) + kRecordHead + pPage->m_Fresh++ * SRecordPage::kSlot;
    if (++pPage->m_Live == kRecordsPerPage)
        UnlistWithRoom(Pages, pPage);
    ++Pages.m_Live;
    return pSlot;
}

void DeleteRecordSlot(void* pSlot) noexcept {
    auto* pPage = reinterpret_cast<SRecordPage*>(reinterpret_cast<std::uintptr_t>(pSlot) &
                                                 ~std::uintptr_t(kvx_kSysPageSize - 1));
    SRecordPages& Pages = RecordPages();
    std::lock_guard<std::mutex> Guard(Pages.m_Lock);
    --Pages.m_Live;
    if (--pPage->m_Live == 0) {
        if (pPage->m_HasRoom)
            UnlistWithRoom(Pages, pPage);
        kvx_SysDeletePagesFunc(pPage);
        return;
    }
    *static_cast<void**>(pSlot) = pPage->m_pFree;
    pPage->m_pFree = pSlot;
    if (!pPage->m_HasRoom)
        ListWithRoom(Pages, pPage);
}

}  // namespace

std::size_t kvx_CUtilSnkPlace::GetRecordCnt() noexcept {
    SRecordPages& Pages = RecordPages();
    std::lock_guard<std::mutex> Guard(Pages.m_Lock);
    return Pages.m_Live;
}

void kvx_CUtilSnkPlace::SetOrigin(SRecord& Rec, kvx_CUtilSnkSource* pInfoSource,
                                  kvx_CUtilSnkSource* pSpanSource) {
    if (Tag(Rec) == kOrigin && Rec.m_Sources &&
        static_cast<kvx_CUtilSnkOrigin*>(Target(Rec))->Is(pInfoSource, pSpanSource))
        return;
    kvx_CUtilPtr<kvx_CUtilSnkOrigin> pOrigin = kvx_CUtilSnkOrigin::Of(pInfoSource, pSpanSource);
    Point(Rec, pOrigin.Get(), pOrigin->GetSlot() << kTagBits | kOrigin);
}

kvx_CUtilSnkPlace::SRecord& kvx_CUtilSnkPlace::OwnNew() {
    auto* pNew = static_cast<SRecord*>(NewRecordSlot());
    SRecord* pOld = Record();
    if (IsAsRead()) {
        kvx_CUtilSnkSource* pSource = ReadSource();
        *pNew = SRecord{1, pSource->GetSlot() << kTagBits | kBoth, 0, AsReadBegin(), AsReadEnd(),
                        true};
        kvx_CUtilPtrBase::RefAddOf(pSource);
    } else if (pOld) {
        *pNew = *pOld;
        pNew->m_RefCnt = 1;
        kvx_CUtilPtrBase::RefAddOf(Target(*pNew));
        ReleaseRecord(pOld);
    } else {
        *pNew = SRecord{1, 0, 0, 0, 0, false};
    }
    m_Bits = reinterpret_cast<std::uintptr_t>(pNew);
    return *pNew;
}

void kvx_CUtilSnkPlace::ReleaseRecord(SRecord* pRec) noexcept {
    if (--pRec->m_RefCnt != 0)
        return;
    kvx_CUtilPtrBase* pTarget = Target(*pRec);
    DeleteRecordSlot(pRec);
    kvx_CUtilPtrBase::RefReleaseOf(pTarget);
}

void kvx_CUtilSnkPlace::CopyFrom(const kvx_CUtilSnkPlace& Other) {
    if (&Other == this)
        return;
    if (Other.IsAsRead()) {
        // Both in blocks of one read: the same form serves.
        if (IsAsRead() && ReadSource() == Other.ReadSource()) {
            m_Bits = Other.m_Bits;
            return;
        }
        SRecord& Rec = Own();
        kvx_CUtilSnkSource* pSource = Other.ReadSource();
        Point(Rec, pSource, pSource->GetSlot() << kTagBits | kBoth);
        Rec.m_Line = 0;
        Rec.m_LineOfBegin = true;
        Rec.m_Begin = Other.AsReadBegin();
        Rec.m_End = Other.AsReadEnd();
        return;
    }
    SRecord* pShared = Other.Record();
    if (pShared == Record())
        return;
    if (pShared)
        ++pShared->m_RefCnt;
    if (SRecord* pOld = Record())
        ReleaseRecord(pOld);
    m_Bits = reinterpret_cast<std::uintptr_t>(pShared);
}

kvx_CUtilSnkInfo::kvx_CUtilSnkInfo(const kvx_CUtilStr& Text)
    : m_pSource(new kvx_CUtilSnkSource(Text)) {}

kvx_CUtilStr kvx_CUtilSnkInfo::GetText() const {
    kvx_CUtilStr Text = m_pSource ? m_pSource->GetText() : kvx_CUtilStr();
    if (m_Line == 0)
        return Text;
    return Text + ":" + kvx_CUtilStrUtil::StrOfIntps(m_Line, 0, 10);
}

bool kvx_CUtilSnkInfo::IsText(const kvx_CUtilStr& Text) const {
    std::string_view Want = Text.GetView();
    std::string_view Source = m_pSource ? m_pSource->GetText().GetView() : std::string_view();
    if (m_Line == 0)
        return Want == Source;
    if (Want.size() <= Source.size() + 1 || Want.substr(0, Source.size()) != Source ||
        Want[Source.size()] != ':')
        return false;
    // Digits only, so that "f:007" is no text of line 7.
    return Want.substr(Source.size() + 1) == kvx_CUtilStrUtil::StrOfIntps(m_Line, 0, 10).GetView();
}

const char* kvx_UtilSnkTypeName(kvx_EUtilSnkType Type) noexcept {
    switch (Type) {
    case kvx_EUtilSnkType::None:
        return "none";
    case kvx_EUtilSnkType::Int:
        return "int";
    case kvx_EUtilSnkType::Float:
        return "float";
    case kvx_EUtilSnkType::Str:
        return "str";
    case kvx_EUtilSnkType::IntArray:
        return "int array";
    case kvx_EUtilSnkType::FloatArray:
        return "float array";
    case kvx_EUtilSnkType::StrArray:
        return "str array";
    case kvx_EUtilSnkType::Chunk:
        return "chunk";
    case kvx_EUtilSnkType::ChunkArray:
        return "chunk array";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------------------------
// Pool blocks (util_snk_pool.h)

namespace {

// Fields and chunks hold pointers and ints, nothing wider: a finer grain than the heap's 16 bytes
// spares the padding of every object.
constexpr std::size_t kPoolAlign = alignof(void*);
static_assert(alignof(kvx_CUtilSnkField) <= kPoolAlign && alignof(kvx_CUtilSnkChunk) <= kPoolAlign,
              "pool objects need a wider alignment");
constexpr std::size_t kPoolHead =
    (sizeof(kvx_SUtilSnkPoolBlock) + kPoolAlign - 1) / kPoolAlign * kPoolAlign;
// Each page after the first begins with the pointer to the block's lender.
constexpr std::size_t kPoolPageHead = sizeof(kvx_SUtilLender*);
constexpr std::size_t kPoolPage = kvx_kSysPageSize;
// Large enough that a big document's blocks cost few calls (each new one is looked at once for
// kvx_SysPrefault), small enough that one object still held keeps little memory alive.
constexpr std::size_t kPoolMaxBlockPages = 16;

void ReleasePoolBlock(kvx_SUtilSnkPoolBlock* pBlock) noexcept {
    if (--pBlock->m_Live != 0)
        return;
    kvx_CUtilSnkSource* pSource = pBlock->m_pSource;
    kvx_SysDeletePagesFunc(pBlock);
    kvx_CUtilPtrBase::RefReleaseOf(pSource);
}

// The largest thing a block holds, a lent array or string of kLendMax bytes, fits in the first
// page after the block's head, and so in every page.
static_assert(kPoolHead + kvx_CUtilStr::GetLentSize(kvx_CUtilSnkPool::kLendMax) <=
                  kvx_SysPagesRoom(1),
              "a lent array or string would not fit in a page of a block");
// A document holds millions of fields and chunks: they carry no vtable, and their members leave
// no padding. A field is a count and a word of its name's slot, its type and two flags (8 bytes),
// a place (8: as read, the span's two positions; otherwise a record's address) and the value: a
// string, an array or a pointer (16); 32 bytes in all. A chunk is its count and a word of its
// flags and its fields' count (8), a place and a pointer to its run or its list (8); 24 bytes.
// Neither keeps where its block is: the block, and with it the source of a place as read, is
// found from the object's page.
static_assert(!std::is_polymorphic_v<kvx_CUtilSnkField> && !std::is_polymorphic_v<kvx_CUtilSnkChunk>,
              "fields and chunks are counted without a vtable");
static_assert(sizeof(kvx_CUtilSnkPlace) == 8, "a place is two 32-bit positions or an address");
static_assert(sizeof(kvx_CUtilSnkField) ==
                  16 + std::max({sizeof(kvx_CUtilStr), sizeof(kvx_CUtilArray<int>),
                                 sizeof(kvx_CUtilPtrArray<kvx_CUtilSnkChunk>)}),
              "a field grew beyond its head and its value");
static_assert(sizeof(kvx_CUtilSnkChunk) == 24,
              "a chunk grew beyond its head, its place and the pointer to its run or list");
static_assert(sizeof(kvx_CUtilArray<int>) == 16 && sizeof(kvx_CUtilPtrArray<kvx_CUtilSnkChunk>) == 16,
              "the arrays of a field's value are a pointer and two counts");

// Gives back the lent storage of an array or string made by the reader (kvx_CUtilSnkPool).
void ReleaseLent(kvx_SUtilLender* pLender) noexcept {
    ReleasePoolBlock(kvx_SUtilSnkPoolBlock::OfLender(pLender));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields

namespace {

// Truncation toward zero that stays defined for every float: NaN gives 0, values beyond the int
// range give its ends.
int IntOfFloatTrunc(float Val) {
    if (std::isnan(Val))
        return 0;
    if (Val >= 2147483648.0f)
        return INT_MAX;
    if (Val <= -2147483648.0f)
        return INT_MIN;
    return int(Val);
}

template <class T>
const kvx_CUtilArray<T>& EmptyArray() {
    static const kvx_CUtilArray<T> s_Empty;
    return s_Empty;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

kvx_SUtilSnkName::TSlots kvx_SUtilSnkName::s_Slots;

namespace {

// The text of the error when every name's slot is in use.
constexpr const char* kNamesFull =
    "no room for another field name: 67,108,863 are in use (a name stays while a field has it)";
static_assert(kvx_SUtilSnkName::TSlots::kSlotCnt - 1 == 67108863,
              "the text of a full table of names names another size");

kvx_SUtilSnkName* NewHeapName(kvx_CUtilStr&& Str) {
    void* pMem = kvx_SysNewFunc(sizeof(kvx_SUtilSnkName));
    std::uint32_t Slot;
    try {
        Slot = kvx_SUtilSnkName::s_Slots.Take(pMem, kNamesFull);
    } catch (...) {
        kvx_SysDeleteFunc(pMem);
        throw;
    }
    return new (pMem) kvx_SUtilSnkName{1, Slot, false, std::move(Str)};
}

void ReleaseName(kvx_SUtilSnkName* pName) noexcept {
    if (--pName->m_RefCnt != 0)
        return;
    kvx_SUtilSnkName::s_Slots.GiveBack(pName->m_Slot);
    const bool InBlock = pName->m_InBlock;
    pName->~kvx_SUtilSnkName();
    if (InBlock)
        ReleasePoolBlock(kvx_SUtilSnkPoolBlock::Of(pName));
    else
        kvx_SysDeleteFunc(pName);
}

void ReleaseNameOfSlot(std::uint32_t Slot) noexcept {
    ReleaseName(&kvx_SUtilSnkName::OfSlot(Slot));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scalar views

namespace {

// The one-element arrays of the scalar fields that were read as arrays, by field. Few fields are
// ever read so, and keeping the array in every field would cost each of them its size. Fields of
// trees on other threads use the map too, hence the lock.
struct SScalarViews {
    struct SView {
        kvx_CUtilArray<int> m_Ints;
        kvx_CUtilArray<float> m_Floats;
        kvx_CUtilArray<kvx_CUtilStr> m_Strs;
    };
    std::mutex m_Lock;
    std::unordered_map<const void*, SView, std::hash<const void*>, std::equal_to<const void*>,
                       kvx_CUtilAllocator<std::pair<const void* const, SView>>>
        m_Views;
};

SScalarViews& ScalarViews() {
    // Never destroyed: fields may outlive the statics of this library.
    static SScalarViews* s_pViews = new SScalarViews;
    return *s_pViews;
}

template <class T>
kvx_CUtilArray<T>& ArrayOfView(SScalarViews::SView& View);
template <>
kvx_CUtilArray<int>& ArrayOfView(SScalarViews::SView& View) {
    return View.m_Ints;
}
template <>
kvx_CUtilArray<float>& ArrayOfView(SScalarViews::SView& View) {
    return View.m_Floats;
}
template <>
kvx_CUtilArray<kvx_CUtilStr>& ArrayOfView(SScalarViews::SView& View) {
    return View.m_Strs;
}

void DropScalarView(const void* pField) noexcept {
    SScalarViews& Views = ScalarViews();
    std::lock_guard<std::mutex> Guard(Views.m_Lock);
    Views.m_Views.erase(pField);
    // An empty map gives its buckets back, so that the views leave no block behind.
    if (Views.m_Views.empty())
        decltype(Views.m_Views)().swap(Views.m_Views);
}

}  // namespace

// The view is filled anew on every read, so it shows the value even when it was made for
// another scalar of the same field. The flag lives in a field that is not const in fact: fields
// live on the heap or in the reader's blocks, so the cast never reaches a const object.
template <class T>
const kvx_CUtilArray<T>& kvx_CUtilSnkField::ScalarView(const T& Val) const {
    SScalarViews& Views = ScalarViews();
    std::lock_guard<std::mutex> Guard(Views.m_Lock);
    kvx_CUtilArray<T>& Arr = ArrayOfView<T>(Views.m_Views[this]);
    const_cast<kvx_CUtilSnkField*>(this)->m_Head |= kFlagHasView;
    Arr.SetCnt(1);
    Arr[0] = Val;
    return Arr;
}

// ---------------------------------------------------------------------------------------------
// Fields

kvx_CUtilSnkField::kvx_CUtilSnkField(const kvx_CUtilStr& Name)
    : kvx_CUtilSnkField(*NewHeapName(kvx_CUtilStr(Name))) {}
kvx_CUtilSnkField::kvx_CUtilSnkField(kvx_CUtilStr&& Name)
    : kvx_CUtilSnkField(*NewHeapName(std::move(Name))) {}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CUtilSnkField::NewNamedAs(const kvx_CUtilSnkField& Other) {
    kvx_SUtilSnkName& Name = kvx_SUtilSnkName::OfSlot(Other.GetNameSlot());
    kvx_CUtilPtr<kvx_CUtilSnkField> pField(new kvx_CUtilSnkField(Name));
    ++Name.m_RefCnt;
    return pField;
}

kvx_CUtilSnkField::~kvx_CUtilSnkField() {
    DestroyVal();
    ReleaseNameOfSlot(GetNameSlot());
}

void kvx_CUtilSnkField::DestroyLiveVal() noexcept {
    kvx_EUtilSnkType Type = GetType();
    SetType(kvx_EUtilSnkType::None);
    if (m_Head & kFlagHasView) {
        m_Head &= ~kFlagHasView;
        DropScalarView(this);
    }
    switch (Type) {
    case kvx_EUtilSnkType::None:
    case kvx_EUtilSnkType::Int:
    case kvx_EUtilSnkType::Float:
        break;
    case kvx_EUtilSnkType::Str:
        m_Val.m_Str.~kvx_CUtilStr();
        break;
    case kvx_EUtilSnkType::IntArray:
        m_Val.m_Ints.~kvx_CUtilArray();
        break;
    case kvx_EUtilSnkType::FloatArray:
        m_Val.m_Floats.~kvx_CUtilArray();
        break;
    case kvx_EUtilSnkType::StrArray:
        m_Val.m_Strs.~kvx_CUtilArray();
        break;
    case kvx_EUtilSnkType::Chunk:
        m_Val.m_pChunk.~kvx_CUtilPtr();
        break;
    case kvx_EUtilSnkType::ChunkArray:
        m_Val.m_Chunks.~TChunks();
        break;
    }
}

namespace {

// Renames of fields so far, for the chunks' name indexes (util_snk.h). Atomic only so that trees
// on other threads may rename too; the count orders nothing else.
std::atomic<unsigned long long> g_RenameCnt{0};

unsigned long long RenameCnt() noexcept {
    return g_RenameCnt.load(std::memory_order_relaxed);
}

}  // namespace

void kvx_CUtilSnkField::SetNameUnlinked(const kvx_CUtilStr& Name) {
    NoteEdit();
    const std::uint32_t New = NewHeapName(kvx_CUtilStr(Name))->m_Slot;
    const std::uint32_t Old = GetNameSlot();
    SetNameSlot(New);
    ReleaseNameOfSlot(Old);
    g_RenameCnt.fetch_add(1, std::memory_order_relaxed);
}

void kvx_CUtilSnkField::RefCntGotDownToZero() {
    if (!(m_Head & kFlagInBlock)) {
        delete this;
        return;
    }
    this->~kvx_CUtilSnkField();
    ReleasePoolBlock(kvx_SUtilSnkPoolBlock::Of(this));
}

namespace {

// Makes Slot, a member of the field's value union that is not live, live with Val.
template <class T>
T& BuildAt(T& Slot, T&& Val) noexcept {
    return *new (&Slot) T(std::move(Val));
}

}  // namespace

const kvx_CUtilStr& kvx_CUtilSnkField::GetStrVal() const noexcept {
    static const kvx_CUtilStr s_Empty;
    return GetType() == kvx_EUtilSnkType::Str ? m_Val.m_Str : s_Empty;
}

void kvx_CUtilSnkField::SetInt(int Val) {
    NoteEdit();
    DestroyVal();
    m_Val.m_Int = Val;
    SetType(kvx_EUtilSnkType::Int);
}

void kvx_CUtilSnkField::SetFloat(float Val) {
    NoteEdit();
    DestroyVal();
    m_Val.m_Float = Val;
    SetType(kvx_EUtilSnkType::Float);
}

// The setters copy their argument before they end the old value: it may be the field's own
// value (a string set from GetStrVal, an array from GetIntArr).
void kvx_CUtilSnkField::SetStr(const kvx_CUtilStr& Val) {
    SetStr(kvx_CUtilStr(Val));
}

void kvx_CUtilSnkField::SetStr(kvx_CUtilStr&& Val) {
    NoteEdit();
    if (GetType() == kvx_EUtilSnkType::None) {
        // Nothing to end, so Val cannot be the field's own: built in place, moved once.
        BuildAt(m_Val.m_Str, std::move(Val));
        SetType(kvx_EUtilSnkType::Str);
        return;
    }
    kvx_CUtilStr Str(std::move(Val));
    DestroyVal();
    BuildAt(m_Val.m_Str, std::move(Str));
    SetType(kvx_EUtilSnkType::Str);
}

void kvx_CUtilSnkField::SetIntArray(const kvx_CUtilArray<int>& Val) {
    NoteEdit();
    kvx_CUtilArray<int> Copy(Val);
    DestroyVal();
    BuildAt(m_Val.m_Ints, std::move(Copy));
    SetType(kvx_EUtilSnkType::IntArray);
}

void kvx_CUtilSnkField::SetFloatArray(const kvx_CUtilArray<float>& Val) {
    NoteEdit();
    kvx_CUtilArray<float> Copy(Val);
    DestroyVal();
    BuildAt(m_Val.m_Floats, std::move(Copy));
    SetType(kvx_EUtilSnkType::FloatArray);
}

void kvx_CUtilSnkField::SetStrArray(const kvx_CUtilArray<kvx_CUtilStr>& Val) {
    NoteEdit();
    kvx_CUtilArray<kvx_CUtilStr> Copy(Val);
    DestroyVal();
    BuildAt(m_Val.m_Strs, std::move(Copy));
    SetType(kvx_EUtilSnkType::StrArray);
}

void kvx_CUtilSnkField::SetChunk(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pChunk) {
    NoteEdit();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pHold = pChunk;
    if (!pHold)
        pHold = new kvx_CUtilSnkChunk;
    DestroyVal();
    BuildAt(m_Val.m_pChunk, std::move(pHold));
    SetType(kvx_EUtilSnkType::Chunk);
}

void kvx_CUtilSnkField::SetChunkArray(const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Chunks) {
    NoteEdit();
    // Null elements become empty chunks, so that every element of a chunk array is a chunk.
    TChunks Copy = Chunks;
    for (int Idx = 0; Idx < Copy.GetCnt(); ++Idx)
        if (!Copy.GetAt(Idx))
            Copy.SetAt(Idx, new kvx_CUtilSnkChunk);
    DestroyVal();
    BuildAt(m_Val.m_Chunks, std::move(Copy));
    SetType(kvx_EUtilSnkType::ChunkArray);
}

void kvx_CUtilSnkField::Clear() {
    NoteEdit();
    DestroyVal();
}

const kvx_CUtilArray<int>& kvx_CUtilSnkField::GetIntArr() const {
    if (GetType() == kvx_EUtilSnkType::IntArray)
        return m_Val.m_Ints;
    if (GetType() != kvx_EUtilSnkType::Int)
        return EmptyArray<int>();
    return ScalarView(m_Val.m_Int);
}

const kvx_CUtilArray<float>& kvx_CUtilSnkField::GetFloatArr() const {
    if (GetType() == kvx_EUtilSnkType::FloatArray)
        return m_Val.m_Floats;
    if (GetType() != kvx_EUtilSnkType::Float)
        return EmptyArray<float>();
    return ScalarView(m_Val.m_Float);
}

const kvx_CUtilArray<kvx_CUtilStr>& kvx_CUtilSnkField::GetStrArr() const {
    if (GetType() == kvx_EUtilSnkType::StrArray)
        return m_Val.m_Strs;
    if (GetType() != kvx_EUtilSnkType::Str)
        return EmptyArray<kvx_CUtilStr>();
    return ScalarView(m_Val.m_Str);
}

kvx_CUtilArray<int>& kvx_CUtilSnkField::ModIntArr() {
    NoteEdit();
    if (GetType() == kvx_EUtilSnkType::IntArray)
        return m_Val.m_Ints;
    kvx_CUtilArray<int> Ints;
    if (GetType() == kvx_EUtilSnkType::Int) {
        Ints.InsertBack(m_Val.m_Int);
    } else if (GetType() == kvx_EUtilSnkType::Float) {
        Ints.InsertBack(IntOfFloatTrunc(m_Val.m_Float));
    } else if (GetType() == kvx_EUtilSnkType::FloatArray) {
        const kvx_CUtilArray<float>& Floats = m_Val.m_Floats;
        Ints.SetCnt(Floats.GetCnt());
        for (int Idx = 0; Idx < Floats.GetCnt(); ++Idx)
            Ints.GetData()[Idx] = IntOfFloatTrunc(Floats.GetData()[Idx]);
    }
    DestroyVal();
    SetType(kvx_EUtilSnkType::IntArray);
    return BuildAt(m_Val.m_Ints, std::move(Ints));
}

kvx_CUtilArray<float>& kvx_CUtilSnkField::ModFloatArr() {
    NoteEdit();
    if (GetType() == kvx_EUtilSnkType::FloatArray)
        return m_Val.m_Floats;
    kvx_CUtilArray<float> Floats;
    if (GetType() == kvx_EUtilSnkType::Float) {
        Floats.InsertBack(m_Val.m_Float);
    } else if (GetType() == kvx_EUtilSnkType::Int) {
        Floats.InsertBack(float(m_Val.m_Int));
    } else if (GetType() == kvx_EUtilSnkType::IntArray) {
        const kvx_CUtilArray<int>& Ints = m_Val.m_Ints;
        Floats.SetCnt(Ints.GetCnt());
        for (int Idx = 0; Idx < Ints.GetCnt(); ++Idx)
            Floats.GetData()[Idx] = float(Ints.GetData()[Idx]);
    }
    DestroyVal();
    SetType(kvx_EUtilSnkType::FloatArray);
    return BuildAt(m_Val.m_Floats, std::move(Floats));
}

kvx_CUtilArray<kvx_CUtilStr>& kvx_CUtilSnkField::ModStrArr() {
    NoteEdit();
    if (GetType() == kvx_EUtilSnkType::StrArray)
        return m_Val.m_Strs;
    kvx_CUtilArray<kvx_CUtilStr> Strs;
    if (GetType() == kvx_EUtilSnkType::Str)
        Strs.InsertBack(m_Val.m_Str);
    DestroyVal();
    SetType(kvx_EUtilSnkType::StrArray);
    return BuildAt(m_Val.m_Strs, std::move(Strs));
}

kvx_CUtilSnkChunk* kvx_CUtilSnkField::GetChunk() const noexcept {
    return GetType() == kvx_EUtilSnkType::Chunk ? m_Val.m_pChunk.Get() : nullptr;
}

int kvx_CUtilSnkField::GetChunkCnt() const noexcept {
    if (GetType() == kvx_EUtilSnkType::Chunk)
        return 1;
    return GetType() == kvx_EUtilSnkType::ChunkArray ? m_Val.m_Chunks.GetCnt() : 0;
}

kvx_CUtilSnkChunk* kvx_CUtilSnkField::GetChunkAt(int Idx) const noexcept {
    if (GetType() == kvx_EUtilSnkType::Chunk)
        return Idx == 0 ? GetChunk() : nullptr;
    return GetType() == kvx_EUtilSnkType::ChunkArray ? m_Val.m_Chunks.GetAt(Idx) : nullptr;
}

kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& kvx_CUtilSnkField::ModChunkArr() {
    NoteEdit();
    if (GetType() == kvx_EUtilSnkType::ChunkArray)
        return m_Val.m_Chunks;
    TChunks Chunks;
    if (GetType() == kvx_EUtilSnkType::Chunk)
        Chunks.InsertBack(m_Val.m_pChunk);
    DestroyVal();
    SetType(kvx_EUtilSnkType::ChunkArray);
    return BuildAt(m_Val.m_Chunks, std::move(Chunks));
}

// ---------------------------------------------------------------------------------------------
// The name index: open addressing over (hash, position) slots, at most half full, with linear
// probing and backward-shift deletion (no tombstones, so lookups stay short however many fields
// come and go).

namespace {

std::uint32_t HashOfName(std::string_view Name) noexcept {
    std::size_t Hash = std::hash<std::string_view>()(Name);
    return std::uint32_t(Hash ^ (Hash >> 32));
}

}  // namespace

struct kvx_CUtilSnkChunk::SIndex : kvx_CSysHeapObj {
    struct SSlot {
        std::uint32_t m_Hash;
        int m_Idx;  // -1: free
    };
    std::vector<SSlot, kvx_CUtilAllocator<SSlot>> m_Slots;
    int m_Used = 0;
    unsigned long long m_RenameCnt = 0;  // the renames it has seen

    std::uint32_t Mask() const noexcept { return std::uint32_t(m_Slots.size() - 1); }

    void Reset(int FieldCnt) {
        std::size_t Size = 16;
        while (Size < std::size_t(FieldCnt) * 2 + 2)
            Size *= 2;
        m_Slots.assign(Size, SSlot{0, -1});
        m_Used = 0;
    }

    void Insert(std::uint32_t Hash, int Idx) {
        if (std::size_t(m_Used + 1) * 2 > m_Slots.size())
            Grow();
        std::uint32_t Pos = Hash & Mask();
        while (m_Slots[Pos].m_Idx >= 0)
            Pos = (Pos + 1) & Mask();
        m_Slots[Pos] = SSlot{Hash, Idx};
        ++m_Used;
    }

    void Grow() {
        std::vector<SSlot, kvx_CUtilAllocator<SSlot>> Old;
        Old.swap(m_Slots);
        m_Slots.assign(Old.size() * 2, SSlot{0, -1});
        m_Used = 0;
        for (const SSlot& Slot : Old)
            if (Slot.m_Idx >= 0)
                Insert(Slot.m_Hash, Slot.m_Idx);
    }

    // Position of the field named Name; IsName(Idx, Name) confirms a candidate.
    template <class FIsName>
    int Find(std::uint32_t Hash, FIsName IsName) const {
        for (std::uint32_t Pos = Hash & Mask();; Pos = (Pos + 1) & Mask()) {
            const SSlot& Slot = m_Slots[Pos];
            if (Slot.m_Idx < 0)
                return -1;
            if (Slot.m_Hash == Hash && IsName(Slot.m_Idx))
                return Slot.m_Idx;
        }
    }

    void Erase(std::uint32_t Hash, int Idx) {
        std::uint32_t Pos = Hash & Mask();
        while (m_Slots[Pos].m_Idx != Idx) {
            if (m_Slots[Pos].m_Idx < 0)
                return;
            Pos = (Pos + 1) & Mask();
        }
        // Move later members of the probe run back into the gap, so no run is broken.
        std::uint32_t Gap = Pos;
        for (std::uint32_t Next = (Gap + 1) & Mask(); m_Slots[Next].m_Idx >= 0;
             Next = (Next + 1) & Mask()) {
            std::uint32_t Home = m_Slots[Next].m_Hash & Mask();
            bool HomeAfterGap = ((Next - Home) & Mask()) < ((Next - Gap) & Mask());
            if (HomeAfterGap)
                continue;
            m_Slots[Gap] = m_Slots[Next];
            Gap = Next;
        }
        m_Slots[Gap].m_Idx = -1;
        --m_Used;
    }

    // Positions above Removed move down by one once that field is gone.
    void CloseGapAt(int Removed) {
        for (SSlot& Slot : m_Slots)
            if (Slot.m_Idx > Removed)
                --Slot.m_Idx;
    }
};

// ---------------------------------------------------------------------------------------------
// Chunks

namespace {

// Asks for the cache lines of an object about to be destroyed. A tree being released is cold:
// loading each object's count on its turn would cost one memory round trip after the other.
void PrefetchObj(const void* pObj, std::size_t Size) noexcept {
    for (std::size_t Ofs = 0; Ofs < Size; Ofs += 64)
        __builtin_prefetch(static_cast<const char*>(pObj) + Ofs, 1);
}

}  // namespace

kvx_CUtilSnkChunk::kvx_CUtilSnkChunk() = default;

// A run's fields stand where its list would, one step ahead; their values a step later, where
// a list's fields would be. Fields in a list were made beside their values, a run's apart.
void kvx_CUtilSnkChunk::PrefetchFieldList() const noexcept {
    if (IsRun())
        PrefetchObj(m_pRun, std::size_t(GetFieldCnt()) * sizeof(kvx_CUtilSnkField));
    else if (m_pList)
        PrefetchObj(m_pList, SFieldList::SizeFor(std::size_t(GetFieldCnt())));
}

void kvx_CUtilSnkChunk::PrefetchFields() const noexcept {
    const int Cnt = GetFieldCnt();
    if (IsRun()) {
        for (int Idx = 0; Idx < Cnt; ++Idx)
            if (const void* pVal = m_pRun[Idx].ValStorage()) {
                __builtin_prefetch(pVal, 1);
                // The head of the value's page, which names the block that lent it.
                __builtin_prefetch(kvx_UtilLentPageOf(pVal));
            }
        return;
    }
    for (int Idx = 0; Idx < Cnt; ++Idx)
        PrefetchObj(m_pList->Fields()[Idx], sizeof(kvx_CUtilSnkField));
}

kvx_CUtilSnkChunk::~kvx_CUtilSnkChunk() {
    // All the fields at once, so that their loads overlap (a chunk released from the list of
    // doomed chunks has had them asked for already, and finds them in the cache).
    if (IsRun())
        PrefetchFieldList();
    PrefetchFields();
    ReleaseFields();
}

void kvx_CUtilSnkChunk::AdoptRun(kvx_CUtilSnkField* pFirst, int Cnt) noexcept {
    m_pRun = pFirst;
    m_Head |= kFlagRun;
    SetFieldCnt(Cnt);
}

void kvx_CUtilSnkChunk::AdoptList(SFieldList* pList, int Cnt) noexcept {
    m_pList = pList;
    SetFieldCnt(Cnt);
}

kvx_CUtilSnkChunk::SFieldList* kvx_CUtilSnkChunk::SFieldList::New(int Cap) {
    return new (kvx_SysNewFunc(SizeFor(std::size_t(Cap)))) SFieldList{std::uint32_t(Cap), 0, 0};
}

void kvx_CUtilSnkChunk::SFieldList::Free(SFieldList* pList) noexcept {
    if (pList->m_Lent)
        kvx_UtilReleaseLent(pList);
    else
        kvx_SysDeleteFunc(pList);
}

void kvx_CUtilSnkChunk::RunToList() {
    const int Cnt = GetFieldCnt();
    // Room for the field that is most likely added next, too.
    SFieldList* pList = SFieldList::New(Cnt + 1);
    // The run's references pass to the list.
    for (int Idx = 0; Idx < Cnt; ++Idx)
        pList->Fields()[Idx] = m_pRun + Idx;
    m_Head &= ~kFlagRun;
    m_pList = pList;
}

void kvx_CUtilSnkChunk::ReserveList(int Cnt) {
    const int Cap = m_pList ? int(m_pList->m_Cap) : 0;
    if (Cnt <= Cap)
        return;
    // A chunk of that many fields would take 32 GB for them alone.
    if (Cnt > kMaxFields)
        throw std::bad_alloc();
    const int Twice = Cap > kMaxFields / 2 ? kMaxFields : 2 * Cap;
    SFieldList* pNew = SFieldList::New(Twice > Cnt ? Twice : Cnt);
    if (m_pList) {
        std::memcpy(pNew->Fields(), m_pList->Fields(),
                    std::size_t(GetFieldCnt()) * sizeof(kvx_CUtilSnkField*));
        pNew->m_IndexSlot = m_pList->m_IndexSlot;
        SFieldList::Free(m_pList);
    }
    m_pList = pNew;
}

inline void kvx_CUtilSnkChunk::PushField(kvx_CUtilPtr<kvx_CUtilSnkField> pField) noexcept {
    m_pList->Fields()[GetFieldCnt()] = pField.Detach();
    m_Head += std::uint32_t(1) << kCntShift;
}

void kvx_CUtilSnkChunk::ReleaseFields() noexcept {
    // Most chunks have none: no call.
    if (IndexSlot())
        DropIndex();
    const int Cnt = GetFieldCnt();
    kvx_CUtilSnkField* const pRun = IsRun() ? m_pRun : nullptr;
    SFieldList* const pList = IsRun() ? nullptr : m_pList;
    // The chunk is empty before the first field goes, whatever a field's release reaches.
    m_Head &= kFlagInBlock;
    m_pList = nullptr;
    // From the last, as a list went.
    for (int Idx = Cnt; Idx-- > 0;)
        kvx_CUtilPtrPlainBase::RefReleaseOf(pRun ? pRun + Idx : pList->Fields()[Idx]);
    if (pList)
        SFieldList::Free(pList);
}
namespace {

// The chunks whose last reference went while another chunk was being destroyed, and which the
// outermost release destroys one after the other. Destroying a chunk inside the destruction of
// the one that held it would take stack in proportion to the tree's depth, and a program can
// build trees far deeper than the stack.
thread_local std::vector<kvx_CUtilSnkChunk*, kvx_CUtilAllocator<kvx_CUtilSnkChunk*>>* t_pDoomed =
    nullptr;

}  // namespace

void kvx_CUtilSnkChunk::RefCntGotDownToZero() {
    if (t_pDoomed) {
        try {
            t_pDoomed->push_back(this);
            return;
        } catch (...) {
            // No memory for the list: this one is destroyed here, a level deeper.
        }
        Destroy();
        return;
    }
    std::vector<kvx_CUtilSnkChunk*, kvx_CUtilAllocator<kvx_CUtilSnkChunk*>> Doomed;
    t_pDoomed = &Doomed;
    Destroy();
    while (!Doomed.empty()) {
        kvx_CUtilSnkChunk* pNext = Doomed.back();
        Doomed.pop_back();
        // Three chunks ahead the chunk itself, two ahead its list of fields, one ahead the
        // fields: each load needs the one before it, asked for a round earlier, and has a
        // chunk's time to arrive.
        std::size_t Left = Doomed.size();
        if (Left >= 3)
            PrefetchObj(Doomed[Left - 3], sizeof(kvx_CUtilSnkChunk));
        if (Left >= 2)
            Doomed[Left - 2]->PrefetchFieldList();
        if (Left >= 1)
            Doomed[Left - 1]->PrefetchFields();
        pNext->Destroy();
    }
    t_pDoomed = nullptr;
}

void kvx_CUtilSnkChunk::Destroy() noexcept {
    if (!(m_Head & kFlagInBlock)) {
        delete this;
        return;
    }
    this->~kvx_CUtilSnkChunk();
    ReleasePoolBlock(kvx_SUtilSnkPoolBlock::Of(this));
}

kvx_CUtilSnkChunk::TIndexSlots kvx_CUtilSnkChunk::s_IndexSlots;

void kvx_CUtilSnkChunk::DropIndex() const noexcept {
    if (!IndexSlot())
        return;
    delete Index();
    s_IndexSlots.GiveBack(IndexSlot());
    m_pList->m_IndexSlot = 0;
}

kvx_CUtilSnkChunk::SIndex* kvx_CUtilSnkChunk::IndexAll() const noexcept {
    try {
        if (!IndexSlot()) {
            std::unique_ptr<SIndex> pNew(new SIndex);
            m_pList->m_IndexSlot =
                s_IndexSlots.Take(pNew.get(), "no room for another chunk's name index");
            pNew.release();
        }
        SIndex* pIndex = Index();
        pIndex->Reset(GetFieldCnt());
        pIndex->m_RenameCnt = RenameCnt();
        for (int Idx = 0; Idx < GetFieldCnt(); ++Idx)
            pIndex->Insert(HashOfName(GetFieldAt(Idx)->GetName().GetView()), Idx);
        return pIndex;
    } catch (const std::bad_alloc&) {
        DropIndex();
        return nullptr;
    }
}

void kvx_CUtilSnkChunk::IndexInsert(std::string_view Name, int Idx) noexcept {
    SIndex* pIndex = Index();
    if (!pIndex)
        return;
    try {
        pIndex->Insert(HashOfName(Name), Idx);
    } catch (const std::bad_alloc&) {
        DropIndex();
    }
}

// Inline, so that a lookup in a small chunk makes no call (a member function of the library's
// interface is called through its table of symbols otherwise).
inline int kvx_CUtilSnkChunk::ScanFieldIdx(std::string_view Name) const noexcept {
    for (int Idx = 0, Cnt = GetFieldCnt(); Idx < Cnt; ++Idx)
        if (kvx_UtilSnkIsSameName(GetFieldAt(Idx)->GetName().GetView(), Name))
            return Idx;
    return -1;
}

int kvx_CUtilSnkChunk::FindFieldIdx(kvx_CUtilCoStr Name) const {
    std::string_view View = Name.GetView();
    // A run has no index: it is small, and a lookup scans it.
    if (IsRun() || GetFieldCnt() <= kvx_UtilSnkScanMaxFields)
        return ScanFieldIdx(View);
    SIndex* pIndex = Index();
    if (!pIndex || pIndex->m_RenameCnt != RenameCnt())
        pIndex = IndexAll();
    if (!pIndex)
        return ScanFieldIdx(View);
    return pIndex->Find(HashOfName(View), [&](int Idx) {
        return GetFieldAt(Idx)->GetName().GetView() == View;
    });
}

kvx_CUtilSnkField* kvx_CUtilSnkChunk::FindField(kvx_CUtilCoStr Name) const {
    int Idx = FindFieldIdx(Name);
    return Idx < 0 ? nullptr : GetFieldAt(Idx);
}

kvx_CUtilSnkField* kvx_CUtilSnkChunk::FetchField(kvx_CUtilCoStr Name) {
    if (kvx_CUtilSnkField* pField = FindField(Name))
        return pField;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField(new kvx_CUtilSnkField(Name.GetStr()));
    AddField(pField);
    return pField.Get();
}

bool kvx_CUtilSnkChunk::AddField(const kvx_CUtilPtr<kvx_CUtilSnkField>& pField) {
    if (!pField || FindFieldIdx(pField->GetName()) >= 0)
        return false;
    LeaveRun();
    ReserveList(GetFieldCnt() + 1);
    NoteEdit();
    PushField(pField);
    IndexInsert(pField->GetName().GetView(), GetFieldCnt() - 1);
    return true;
}

bool kvx_CUtilSnkChunk::RemoveField(kvx_CUtilCoStr Name) {
    int Idx = FindFieldIdx(Name);
    if (Idx < 0)
        return false;
    LeaveRun();
    NoteEdit();
    if (SIndex* pIndex = Index()) {
        pIndex->Erase(HashOfName(Name.GetView()), Idx);
        pIndex->CloseGapAt(Idx);
    }
    kvx_CUtilSnkField** pFields = m_pList->Fields();
    kvx_CUtilSnkField* pGone = pFields[Idx];
    std::memmove(pFields + Idx, pFields + Idx + 1,
                 std::size_t(GetFieldCnt() - Idx - 1) * sizeof(kvx_CUtilSnkField*));
    m_Head -= std::uint32_t(1) << kCntShift;
    kvx_CUtilPtrPlainBase::RefReleaseOf(pGone);
    return true;
}

bool kvx_CUtilSnkChunk::RenameField(int Idx, const kvx_CUtilStr& NewName) {
    kvx_CUtilSnkField* pField = GetFieldAt(Idx);
    if (!pField)
        return false;
    if (pField->GetName() == NewName)
        return true;
    if (FindFieldIdx(NewName) >= 0)
        return false;
    NoteEdit();
    SIndex* pIndex = Index();
    // The index follows this rename itself; it stays current when it was before.
    const bool Current = pIndex && pIndex->m_RenameCnt == RenameCnt();
    // The new name is made first: without the memory or a slot for it, nothing has changed.
    const std::uint32_t OldHash = HashOfName(pField->GetName().GetView());
    pField->SetNameUnlinked(NewName);
    if (pIndex) {
        pIndex->Erase(OldHash, Idx);
        IndexInsert(NewName.GetView(), Idx);
        if (Current && Index())
            pIndex->m_RenameCnt = RenameCnt();
    }
    return true;
}

void kvx_CUtilSnkChunk::RemoveAll() {
    NoteEdit();
    ReleaseFields();
}

// ---------------------------------------------------------------------------------------------
// Pools

namespace {

// A block of Pages pages, counted for the pool that fills it; it holds a reference of pSource,
// the source of the places as read of its objects.
kvx_SUtilSnkPoolBlock* NewPoolBlock(std::size_t Pages, kvx_CUtilSnkSource* pSource) {
    auto* pNew = static_cast<kvx_SUtilSnkPoolBlock*>(kvx_SysNewPagesFunc(Pages));
    *pNew = kvx_SUtilSnkPoolBlock{&pNew->m_Lender, {&ReleaseLent}, pSource, 1};
    kvx_CUtilPtrBase::RefAddOf(pSource);
    return pNew;
}

// The stack of pending fields: enough for chunks nested a few dozen deep, each with the fields
// that it keeps pending (kvx_UtilSnkScanMaxFields and one), in a block small enough to stay in
// the cache. Deeper nests make their fields in the current block, as chunks of many fields do.
// Each page holds the same slots after the block's head (on the first page) or the lender's
// pointer; the last page, whose room ends short of the page (kvx_SysPagesRoom), holds none: the
// top of a full stack points to where its first slot would be.
constexpr std::size_t kPendingPages = 8;
// One byte short of the page, so that the end of a page's slots is never the next page's start.
constexpr std::size_t kPendingPerPage = (kPoolPage - kPoolHead - 1) / sizeof(kvx_CUtilSnkField);
constexpr std::size_t kPendingSlotEnd = kPoolHead + kPendingPerPage * sizeof(kvx_CUtilSnkField);
static_assert(kPendingSlotEnd < kPoolPage, "a page's last slot would end at the next page");

std::size_t OffsetInPage(const char* p) noexcept {
    return reinterpret_cast<std::uintptr_t>(p) & (kPoolPage - 1);
}

// The slot after p, the next page's first after a page's last.
char* NextPendingSlot(char* p) noexcept {
    p += sizeof(kvx_CUtilSnkField);
    return OffsetInPage(p) == kPendingSlotEnd ? p - kPendingSlotEnd + kPoolPage + kPoolHead : p;
}

char* PrevPendingSlot(char* p) noexcept {
    return OffsetInPage(p) == kPoolHead
               ? p - kPoolHead - kPoolPage + kPendingSlotEnd - sizeof(kvx_CUtilSnkField)
               : p - sizeof(kvx_CUtilSnkField);
}

}  // namespace

kvx_CUtilSnkPool::~kvx_CUtilSnkPool() {
    for (const SNameSlot& Slot : m_Names)
        if (Slot.m_pName)
            ReleaseName(Slot.m_pName);
    if (m_pShared) {
        for (std::size_t Idx = 0; Idx < kSharedSlots; ++Idx)
            if (m_pShared[Idx].m_pBlock)
                ReleasePoolBlock(m_pShared[Idx].m_pBlock);
        kvx_SysDeleteFunc(m_pShared);
    }
    if (m_pBlock)
        ReleasePoolBlock(m_pBlock);
    if (m_pPending)
        ReleasePoolBlock(m_pPending);
}

void* kvx_CUtilSnkPool::Alloc(std::size_t Size) {
    Size = (Size + kPoolAlign - 1) / kPoolAlign * kPoolAlign;
    if (std::size_t(m_pPageEnd - m_pFree) < Size)
        NextPage();
    void* pMem = m_pFree;
    m_pFree += Size;
    return pMem;
}

// Out of line: the objects made in a page's room, many per page, pay nothing for it. What the
// page has left is lost (a few bytes on average, since most objects are small).
[[gnu::noinline]] void kvx_CUtilSnkPool::NextPage() {
    char* pPage = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(m_pPageEnd) +
                                           kPoolPage - 1) & ~std::uintptr_t(kPoolPage - 1));
    if (!m_pBlock || pPage >= m_pBlockEnd) {
        NewBlock();
        return;
    }
    *reinterpret_cast<kvx_SUtilLender**>(pPage) = &m_pBlock->m_Lender;
    m_pFree = pPage + kPoolPageHead;
    m_pPageEnd = std::min(pPage + kPoolPage, m_pBlockEnd);
}

void kvx_CUtilSnkPool::NewBlock() {
    // Blocks grow, so that a small description takes little and a large document few blocks.
    const std::size_t Pages = m_NextBlockPages;
    const std::size_t Room = kvx_SysPagesRoom(Pages);
    kvx_SUtilSnkPoolBlock* pNew = NewPoolBlock(Pages, m_pSource);
    // The block fills up at once: fresh pages come in one step, not a fault at a time. The blocks
    // that a tree before gave back come in runs, all in use: after one of them the next few are
    // taken without a look, which costs a call of the system.
    if (m_BlocksUnlooked > 0)
        --m_BlocksUnlooked;
    else if (!kvx_SysPrefault(pNew, Room))
        m_BlocksUnlooked = 7;
    if (m_pBlock)
        ReleasePoolBlock(m_pBlock);
    m_pBlock = pNew;
    char* pBegin = reinterpret_cast<char*>(pNew);
    m_pFree = pBegin + kPoolHead;
    m_pBlockEnd = pBegin + Room;
    m_pPageEnd = std::min(pBegin + kPoolPage, m_pBlockEnd);
    if (m_NextBlockPages < kPoolMaxBlockPages)
        m_NextBlockPages *= 2;
}

inline void* kvx_CUtilSnkPool::TakePendingSlot() {
    if (!m_pPending) {
        m_pPending = NewPoolBlock(kPendingPages, m_pSource);
        char* pBegin = reinterpret_cast<char*>(m_pPending);
        for (std::size_t Page = 1; Page < kPendingPages; ++Page)
            *reinterpret_cast<kvx_SUtilLender**>(pBegin + Page * kPoolPage) = &m_pPending->m_Lender;
        m_pPendingBottom = m_pPendingTop = pBegin + kPoolHead;
        m_pPendingFull = pBegin + (kPendingPages - 1) * kPoolPage + kPoolHead;
    }
    if (m_pPendingTop == m_pPendingFull)
        return nullptr;
    void* pSlot = m_pPendingTop;
    m_pPendingTop = NextPendingSlot(m_pPendingTop);
    return pSlot;
}

// Each object counts in its block only once it is built: a constructor that throws leaves the
// count as it was (its bytes stay unused until the block goes).
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CUtilSnkPool::NewField(std::string_view Name,
                                                           kvx_SUtilSnkName*& pHint,
                                                           bool Pending) {
    void* pMem = Pending ? TakePendingSlot() : nullptr;
    kvx_SUtilSnkPoolBlock* pBlock = m_pPending;
    if (!pMem) {
        pMem = Alloc(sizeof(kvx_CUtilSnkField));
        pBlock = m_pBlock;
    }
    try {
        if (pHint && kvx_UtilSnkIsSameName(pHint->m_Str.GetView(), Name))
            ++pHint->m_RefCnt;
        else
            pHint = Intern(Name);
    } catch (...) {
        // The slot goes back, so that the stack stays in the order of the fields.
        if (pBlock == m_pPending)
            m_pPendingTop = PrevPendingSlot(m_pPendingTop);
        throw;
    }
    auto* pField = new (pMem) kvx_CUtilSnkField(*pHint);
    pField->m_Head |= kvx_CUtilSnkField::kFlagInBlock;
    ++pBlock->m_Live;
    return pField;
}

bool kvx_CUtilSnkPool::IsPending(const kvx_CUtilSnkField* pField) const noexcept {
    return m_pPending && (pField->m_Head & kvx_CUtilSnkField::kFlagInBlock) &&
           kvx_SUtilSnkPoolBlock::Of(pField) == m_pPending;
}

char* kvx_CUtilSnkPool::TopPendingOf(const kvx_CUtilPtr<kvx_CUtilSnkField>* pFields,
                                     std::size_t Cnt, bool All) const noexcept {
    char* pSlot = m_pPendingTop;
    for (std::size_t Idx = Cnt; Idx-- > 0;) {
        if (!All && !IsPending(pFields[Idx].Get()))
            continue;
        if (pSlot == m_pPendingBottom)
            return nullptr;
        pSlot = PrevPendingSlot(pSlot);
        if (reinterpret_cast<char*>(pFields[Idx].Get()) != pSlot)
            return nullptr;
    }
    return pSlot;
}

void kvx_CUtilSnkPool::MovePending(kvx_CUtilPtr<kvx_CUtilSnkField>& pField, void* pTo) noexcept {
    // A field is moved as its bytes: nothing else points to it yet (the pending list holds its
    // only reference), and nothing in it points into itself.
    kvx_CUtilSnkField* pFrom = pField.Detach();
    std::memcpy(pTo, static_cast<void*>(pFrom), sizeof(kvx_CUtilSnkField));
    --m_pPending->m_Live;
    ++m_pBlock->m_Live;
    pField = kvx_CUtilPtr<kvx_CUtilSnkField>::Adopt(static_cast<kvx_CUtilSnkField*>(pTo));
}

void kvx_CUtilSnkPool::DropField(kvx_CUtilPtr<kvx_CUtilSnkField>& pField) noexcept {
    char* pTop = m_pPendingTop != m_pPendingBottom ? PrevPendingSlot(m_pPendingTop) : nullptr;
    const bool OnTop = pTop && reinterpret_cast<char*>(pField.Get()) == pTop;
    pField = nullptr;
    if (OnTop)
        m_pPendingTop = pTop;
}

namespace {

// Names are mostly short: their ends are loaded as far as they go.
std::uint32_t QuickHashOfName(std::string_view Name) noexcept {
    std::uint64_t Head = 0, Tail = 0;
    std::size_t Len = Name.size();
    if (Len > 0)
        std::memcpy(&Head, Name.data(), Len < 8 ? Len : 8);
    if (Len > 8)
        std::memcpy(&Tail, Name.data() + Len - 8, 8);
    return kvx_UtilSnkQuickHash(Head, Tail, Len);
}

}  // namespace

kvx_SUtilSnkName* kvx_CUtilSnkPool::Intern(std::string_view Name) {
    if ((m_NameCnt + 1) * 2 > m_Names.size()) {
        std::vector<SNameSlot, kvx_CUtilAllocator<SNameSlot>> Old(
            std::max<std::size_t>(64, m_Names.size() * 2), SNameSlot{0, nullptr});
        Old.swap(m_Names);
        const std::uint32_t Mask = std::uint32_t(m_Names.size() - 1);
        for (const SNameSlot& Slot : Old) {
            if (!Slot.m_pName)
                continue;
            std::uint32_t Pos = Slot.m_Hash & Mask;
            while (m_Names[Pos].m_pName)
                Pos = (Pos + 1) & Mask;
            m_Names[Pos] = Slot;
        }
    }
    const std::uint32_t Hash = QuickHashOfName(Name);
    const std::uint32_t Mask = std::uint32_t(m_Names.size() - 1);
    std::uint32_t Pos = Hash & Mask;
    for (; m_Names[Pos].m_pName; Pos = (Pos + 1) & Mask) {
        kvx_SUtilSnkName* pName = m_Names[Pos].m_pName;
        if (m_Names[Pos].m_Hash == Hash && kvx_UtilSnkIsSameName(pName->m_Str.GetView(), Name)) {
            ++pName->m_RefCnt;
            return pName;
        }
    }
    kvx_SUtilSnkName* pName = NewName(Name);
    m_Names[Pos] = SNameSlot{Hash, pName};
    ++m_NameCnt;
    ++pName->m_RefCnt;
    return pName;
}

kvx_SUtilSnkName* kvx_CUtilSnkPool::NewName(std::string_view Name) {
    void* pMem = Alloc(sizeof(kvx_SUtilSnkName));
    kvx_CUtilStr Str(Name);
    const std::uint32_t Slot = kvx_SUtilSnkName::s_Slots.Take(pMem, kNamesFull);
    auto* pName = new (pMem) kvx_SUtilSnkName{1, Slot, true, std::move(Str)};
    ++m_pBlock->m_Live;
    return pName;
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkPool::NewChunk() {
    auto* pChunk = new (Alloc(sizeof(kvx_CUtilSnkChunk))) kvx_CUtilSnkChunk;
    pChunk->m_Head |= kvx_CUtilSnkChunk::kFlagInBlock;
    ++m_pBlock->m_Live;
    return pChunk;
}

void kvx_CUtilSnkPool::AppendUnique(kvx_CUtilSnkChunk& Chunk,
                                    kvx_CUtilPtr<kvx_CUtilSnkField>* pFields, std::size_t Cnt) {
    if (Cnt == 0)
        return;
    Chunk.LeaveRun();
    // No list: no fields, no index.
    const bool Fresh = !Chunk.m_pList;
    char* pFrom = nullptr;
    if (Fresh && Cnt * sizeof(kvx_CUtilSnkField) <= kLendMax &&
        (pFrom = TopPendingOf(pFields, Cnt, true))) {
        // The fields of a chunk read whole: its run, in the current block, whose references the
        // chunk takes over.
        auto* pRun = static_cast<kvx_CUtilSnkField*>(Alloc(Cnt * sizeof(kvx_CUtilSnkField)));
        for (std::size_t Idx = 0; Idx < Cnt; ++Idx) {
            MovePending(pFields[Idx], pRun + Idx);
            pFields[Idx].Detach();
        }
        m_pPendingTop = pFrom;
        Chunk.AdoptRun(pRun, int(Cnt));
        return;
    }
    pFrom = TopPendingOf(pFields, Cnt, false);
    for (std::size_t Idx = 0; Idx < Cnt; ++Idx)
        if (IsPending(pFields[Idx].Get()))
            MovePending(pFields[Idx], Alloc(sizeof(kvx_CUtilSnkField)));
    // Slots below others that are still in use stay taken until the pool goes.
    if (pFrom)
        m_pPendingTop = pFrom;
    using SFieldList = kvx_CUtilSnkChunk::SFieldList;
    if (Fresh && SFieldList::SizeFor(Cnt) <= kLendMax) {
        // The fields of a chunk read whole: a list of their size in the block.
        auto* pList = new (AllocLent(SFieldList::SizeFor(Cnt)))
            SFieldList{std::uint32_t(Cnt), 1, 0};
        for (std::size_t Idx = 0; Idx < Cnt; ++Idx)
            pList->Fields()[Idx] = pFields[Idx].Detach();
        Chunk.AdoptList(pList, int(Cnt));
        return;
    }
    Chunk.ReserveList(Chunk.GetFieldCnt() + int(Cnt));
    for (std::size_t Idx = 0; Idx < Cnt; ++Idx) {
        kvx_CUtilSnkField& Field = *pFields[Idx];
        Chunk.PushField(std::move(pFields[Idx]));
        if (Chunk.IndexSlot())
            Chunk.IndexInsert(Field.GetName().GetView(), Chunk.GetFieldCnt() - 1);
    }
}

void kvx_CUtilSnkPool::NewLentStr(kvx_CUtilStr& Str, std::string_view Text) {
    const bool Share = Text.size() <= kShareMax;
    if (Share && !m_pShared)
        NewShared();
    Str.AdoptLent(AllocLent(kvx_CUtilStr::GetLentSize(Text.size())), Text);
    if (!Share)
        return;
    const std::uint32_t Hash = HashOfLent(Text);
    SSharedText& Slot = m_pShared[Hash & (kSharedSlots - 1)];
    if (Slot.m_pBlock)
        ReleasePoolBlock(Slot.m_pBlock);
    ++m_pBlock->m_Live;
    Slot = SSharedText{Str.GetStr(), m_pBlock, std::uint32_t(Text.size()), Hash};
}

void kvx_CUtilSnkPool::NewShared() {
    m_pShared = static_cast<SSharedText*>(kvx_SysNewFunc(kSharedSlots * sizeof(SSharedText)));
    std::memset(static_cast<void*>(m_pShared), 0, kSharedSlots * sizeof(SSharedText));
}

void* kvx_CUtilSnkPool::AllocLent(std::size_t Size) {
    void* pMem = Alloc(Size);
    ++m_pBlock->m_Live;
    return pMem;
}
