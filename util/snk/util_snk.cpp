// The data tree: infos, fields and chunks with their name index.

#include "util/snk/util_snk.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "util/str/util_strutil.h"
#include "util_snk_intern.h"
#include "util_snk_pool.h"

// ---------------------------------------------------------------------------------------------
// Infos

kvx_CUtilSnkSource::~kvx_CUtilSnkSource() = default;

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

// The head of a block; objects follow it, 16-aligned.
struct kvx_SUtilSnkPoolBlock {
    // Objects alive in the block, plus one while a pool still fills it.
    long long m_Live;
    std::size_t m_Size;
    std::size_t m_Used;
};

namespace {

constexpr std::size_t kPoolAlign = 16;
constexpr std::size_t kPoolHead =
    (sizeof(kvx_SUtilSnkPoolBlock) + kPoolAlign - 1) / kPoolAlign * kPoolAlign;
constexpr std::size_t kPoolMaxBlockSize = 65536;

void ReleasePoolBlock(kvx_SUtilSnkPoolBlock* pBlock) noexcept {
    if (--pBlock->m_Live == 0)
        kvx_SysDeleteFunc(pBlock);
}

// The field's value storage is made both on the heap and in pool blocks, and released by the
// unique_ptr's delete either way. A prefix before the object tells which: the block, or null. The
// storage needs no more than pointer alignment.
constexpr std::size_t kPrefix = sizeof(void*);

kvx_SUtilSnkPoolBlock*& PrefixOf(void* pObj) noexcept {
    return *reinterpret_cast<kvx_SUtilSnkPoolBlock**>(static_cast<char*>(pObj) - kPrefix);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields

// Everything that does not fit in the number slot: the storage of the field's type, and nothing
// else, so that a document's many fields stay small. A scalar field read as an array keeps that
// one-element array here as a cache (an int array for an int, and so on; a string keeps it beside
// the string).
struct kvx_CUtilSnkField::SArrays {
    static void* operator new(std::size_t Size) {
        char* pMem = static_cast<char*>(kvx_SysNewFunc(Size + kPrefix)) + kPrefix;
        PrefixOf(pMem) = nullptr;
        return pMem;
    }
    static void operator delete(void* pMem) noexcept {
        if (!pMem)
            return;
        if (kvx_SUtilSnkPoolBlock* pBlock = PrefixOf(pMem))
            ReleasePoolBlock(pBlock);
        else
            kvx_SysDeleteFunc(static_cast<char*>(pMem) - kPrefix);
    }
    static void* operator new(std::size_t, void* pWhere) noexcept { return pWhere; }
    static void operator delete(void*, void*) noexcept {}

    struct SStr {
        kvx_CUtilStr m_Str;
        kvx_CUtilArray<kvx_CUtilStr> m_Cache;
    };
    using TChunks = kvx_CUtilPtrArray<kvx_CUtilSnkChunk>;
    std::variant<std::monostate, SStr, kvx_CUtilArray<int>, kvx_CUtilArray<float>,
                 kvx_CUtilArray<kvx_CUtilStr>, kvx_CUtilPtr<kvx_CUtilSnkChunk>, TChunks>
        m_Val;

    // The storage of type T, made (empty) when another one is held.
    template <class T>
    T& Get() {
        if (T* p = std::get_if<T>(&m_Val))
            return *p;
        return m_Val.template emplace<T>();
    }
    // Holds Val from now on. Val is a value of its own: anything taken from this storage was
    // copied or moved out before the call.
    template <class T>
    T& Take(T&& Val) {
        return m_Val.template emplace<std::decay_t<T>>(std::forward<T>(Val));
    }
};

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

kvx_CUtilSnkField::kvx_CUtilSnkField(const kvx_CUtilStr& Name) : m_Name(Name) {}
kvx_CUtilSnkField::kvx_CUtilSnkField(kvx_CUtilStr&& Name) : m_Name(std::move(Name)) {}
kvx_CUtilSnkField::~kvx_CUtilSnkField() = default;

namespace {

// Renames of fields so far, for the chunks' name indexes (util_snk.h). Atomic only so that trees
// on other threads may rename too; the count orders nothing else.
std::atomic<unsigned long long> g_RenameCnt{0};

unsigned long long RenameCnt() noexcept {
    return g_RenameCnt.load(std::memory_order_relaxed);
}

}  // namespace

void kvx_CUtilSnkField::SetNameUnlinked(const kvx_CUtilStr& Name) {
    m_Name = Name;
    g_RenameCnt.fetch_add(1, std::memory_order_relaxed);
}

void kvx_CUtilSnkField::RefCntGotDownToZero() {
    kvx_SUtilSnkPoolBlock* pBlock = m_pPoolBlock;
    if (!pBlock) {
        delete this;
        return;
    }
    this->~kvx_CUtilSnkField();
    ReleasePoolBlock(pBlock);
}

kvx_CUtilSnkField::SArrays& kvx_CUtilSnkField::Arrays() {
    if (!m_pArrays)
        m_pArrays.reset(new SArrays);
    return *m_pArrays;
}

void kvx_CUtilSnkField::SetType(kvx_EUtilSnkType Type) {
    m_Type = Type;
}

const kvx_CUtilStr& kvx_CUtilSnkField::GetStrVal() const noexcept {
    static const kvx_CUtilStr s_Empty;
    return m_Type == kvx_EUtilSnkType::Str ? std::get<SArrays::SStr>(m_pArrays->m_Val).m_Str
                                           : s_Empty;
}

void kvx_CUtilSnkField::SetInt(int Val) {
    m_pArrays.reset();
    SetType(kvx_EUtilSnkType::Int);
    m_Num.m_Int = Val;
}

void kvx_CUtilSnkField::SetFloat(float Val) {
    m_pArrays.reset();
    SetType(kvx_EUtilSnkType::Float);
    m_Num.m_Float = Val;
}

// The setters copy their argument before they replace the storage: it may be the field's own
// value (a string set from GetStrVal, an array from GetIntArr).
void kvx_CUtilSnkField::SetStr(const kvx_CUtilStr& Val) {
    SetStr(kvx_CUtilStr(Val));
}

void kvx_CUtilSnkField::SetStr(kvx_CUtilStr&& Val) {
    SArrays::SStr Str{std::move(Val), {}};
    Arrays().Take(std::move(Str));
    SetType(kvx_EUtilSnkType::Str);
}

void kvx_CUtilSnkField::SetIntArray(const kvx_CUtilArray<int>& Val) {
    Arrays().Take(kvx_CUtilArray<int>(Val));
    SetType(kvx_EUtilSnkType::IntArray);
}

void kvx_CUtilSnkField::SetFloatArray(const kvx_CUtilArray<float>& Val) {
    Arrays().Take(kvx_CUtilArray<float>(Val));
    SetType(kvx_EUtilSnkType::FloatArray);
}

void kvx_CUtilSnkField::SetStrArray(const kvx_CUtilArray<kvx_CUtilStr>& Val) {
    Arrays().Take(kvx_CUtilArray<kvx_CUtilStr>(Val));
    SetType(kvx_EUtilSnkType::StrArray);
}

void kvx_CUtilSnkField::SetChunk(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pChunk) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pHold = pChunk;
    if (!pHold)
        pHold = new kvx_CUtilSnkChunk;
    Arrays().Take(std::move(pHold));
    SetType(kvx_EUtilSnkType::Chunk);
}

void kvx_CUtilSnkField::SetChunkArray(const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Chunks) {
    // Null elements become empty chunks, so that every element of a chunk array is a chunk.
    SArrays::TChunks Copy = Chunks;
    for (int Idx = 0; Idx < Copy.GetCnt(); ++Idx)
        if (!Copy.GetAt(Idx))
            Copy.SetAt(Idx, new kvx_CUtilSnkChunk);
    Arrays().Take(std::move(Copy));
    SetType(kvx_EUtilSnkType::ChunkArray);
}

void kvx_CUtilSnkField::Clear() {
    m_pArrays.reset();
    SetType(kvx_EUtilSnkType::None);
    m_Num.m_Int = 0;
}

// The scalar-as-array reads fill the cache of a field that is not const in fact: fields live on
// the heap, so the cast never reaches a const object.
const kvx_CUtilArray<int>& kvx_CUtilSnkField::GetIntArr() const {
    if (m_Type == kvx_EUtilSnkType::IntArray)
        return std::get<kvx_CUtilArray<int>>(m_pArrays->m_Val);
    if (m_Type != kvx_EUtilSnkType::Int)
        return EmptyArray<int>();
    auto& Cache = const_cast<kvx_CUtilSnkField*>(this)->Arrays().Get<kvx_CUtilArray<int>>();
    Cache.SetCnt(1);
    Cache[0] = m_Num.m_Int;
    return Cache;
}

const kvx_CUtilArray<float>& kvx_CUtilSnkField::GetFloatArr() const {
    if (m_Type == kvx_EUtilSnkType::FloatArray)
        return std::get<kvx_CUtilArray<float>>(m_pArrays->m_Val);
    if (m_Type != kvx_EUtilSnkType::Float)
        return EmptyArray<float>();
    auto& Cache = const_cast<kvx_CUtilSnkField*>(this)->Arrays().Get<kvx_CUtilArray<float>>();
    Cache.SetCnt(1);
    Cache[0] = m_Num.m_Float;
    return Cache;
}

const kvx_CUtilArray<kvx_CUtilStr>& kvx_CUtilSnkField::GetStrArr() const {
    if (m_Type == kvx_EUtilSnkType::StrArray)
        return std::get<kvx_CUtilArray<kvx_CUtilStr>>(m_pArrays->m_Val);
    if (m_Type != kvx_EUtilSnkType::Str)
        return EmptyArray<kvx_CUtilStr>();
    SArrays::SStr& Str = std::get<SArrays::SStr>(m_pArrays->m_Val);
    Str.m_Cache.SetCnt(1);
    Str.m_Cache[0] = Str.m_Str;
    return Str.m_Cache;
}

kvx_CUtilArray<int>& kvx_CUtilSnkField::ModIntArr() {
    if (m_Type == kvx_EUtilSnkType::IntArray)
        return std::get<kvx_CUtilArray<int>>(m_pArrays->m_Val);
    kvx_CUtilArray<int> Ints;
    if (m_Type == kvx_EUtilSnkType::Int) {
        Ints.InsertBack(m_Num.m_Int);
    } else if (m_Type == kvx_EUtilSnkType::Float) {
        Ints.InsertBack(IntOfFloatTrunc(m_Num.m_Float));
    } else if (m_Type == kvx_EUtilSnkType::FloatArray) {
        const kvx_CUtilArray<float>& Floats = GetFloatArr();
        Ints.SetCnt(Floats.GetCnt());
        for (int Idx = 0; Idx < Floats.GetCnt(); ++Idx)
            Ints.GetData()[Idx] = IntOfFloatTrunc(Floats.GetData()[Idx]);
    }
    SetType(kvx_EUtilSnkType::IntArray);
    return Arrays().Take(std::move(Ints));
}

kvx_CUtilArray<float>& kvx_CUtilSnkField::ModFloatArr() {
    if (m_Type == kvx_EUtilSnkType::FloatArray)
        return std::get<kvx_CUtilArray<float>>(m_pArrays->m_Val);
    kvx_CUtilArray<float> Floats;
    if (m_Type == kvx_EUtilSnkType::Float) {
        Floats.InsertBack(m_Num.m_Float);
    } else if (m_Type == kvx_EUtilSnkType::Int) {
        Floats.InsertBack(float(m_Num.m_Int));
    } else if (m_Type == kvx_EUtilSnkType::IntArray) {
        const kvx_CUtilArray<int>& Ints = GetIntArr();
        Floats.SetCnt(Ints.GetCnt());
        for (int Idx = 0; Idx < Ints.GetCnt(); ++Idx)
            Floats.GetData()[Idx] = float(Ints.GetData()[Idx]);
    }
    SetType(kvx_EUtilSnkType::FloatArray);
    return Arrays().Take(std::move(Floats));
}

kvx_CUtilArray<kvx_CUtilStr>& kvx_CUtilSnkField::ModStrArr() {
    if (m_Type == kvx_EUtilSnkType::StrArray)
        return std::get<kvx_CUtilArray<kvx_CUtilStr>>(m_pArrays->m_Val);
    kvx_CUtilArray<kvx_CUtilStr> Strs;
    if (m_Type == kvx_EUtilSnkType::Str)
        Strs.InsertBack(GetStrVal());
    SetType(kvx_EUtilSnkType::StrArray);
    return Arrays().Take(std::move(Strs));
}

kvx_CUtilSnkChunk* kvx_CUtilSnkField::GetChunk() const noexcept {
    if (m_Type != kvx_EUtilSnkType::Chunk)
        return nullptr;
    return std::get_if<kvx_CUtilPtr<kvx_CUtilSnkChunk>>(&m_pArrays->m_Val)->Get();
}

int kvx_CUtilSnkField::GetChunkCnt() const noexcept {
    if (m_Type == kvx_EUtilSnkType::Chunk)
        return 1;
    if (m_Type != kvx_EUtilSnkType::ChunkArray)
        return 0;
    return std::get_if<SArrays::TChunks>(&m_pArrays->m_Val)->GetCnt();
}

kvx_CUtilSnkChunk* kvx_CUtilSnkField::GetChunkAt(int Idx) const noexcept {
    if (m_Type == kvx_EUtilSnkType::Chunk)
        return Idx == 0 ? GetChunk() : nullptr;
    if (m_Type != kvx_EUtilSnkType::ChunkArray)
        return nullptr;
    return std::get_if<SArrays::TChunks>(&m_pArrays->m_Val)->GetAt(Idx);
}

kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& kvx_CUtilSnkField::ModChunkArr() {
    if (m_Type == kvx_EUtilSnkType::ChunkArray)
        return std::get<SArrays::TChunks>(m_pArrays->m_Val);
    SArrays::TChunks Chunks;
    if (m_Type == kvx_EUtilSnkType::Chunk)
        Chunks.InsertBack(GetChunk());
    SetType(kvx_EUtilSnkType::ChunkArray);
    return Arrays().Take(std::move(Chunks));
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

kvx_CUtilSnkChunk::kvx_CUtilSnkChunk() = default;
kvx_CUtilSnkChunk::~kvx_CUtilSnkChunk() = default;

void kvx_CUtilSnkChunk::RefCntGotDownToZero() {
    kvx_SUtilSnkPoolBlock* pBlock = m_pPoolBlock;
    if (!pBlock) {
        delete this;
        return;
    }
    this->~kvx_CUtilSnkChunk();
    ReleasePoolBlock(pBlock);
}

void kvx_CUtilSnkChunk::IndexAll() const {
    if (!m_pIndex)
        m_pIndex.reset(new SIndex);
    m_pIndex->Reset(GetFieldCnt());
    m_pIndex->m_RenameCnt = RenameCnt();
    for (int Idx = 0; Idx < GetFieldCnt(); ++Idx)
        m_pIndex->Insert(HashOfName(m_Fields.GetAt(Idx)->GetName().GetView()), Idx);
}

int kvx_CUtilSnkChunk::FindFieldIdx(kvx_CUtilCoStr Name) const {
    std::string_view View = Name.GetView();
    int Cnt = GetFieldCnt();
    if (Cnt <= kvx_UtilSnkScanMaxFields) {
        for (int Idx = 0; Idx < Cnt; ++Idx)
            if (kvx_UtilSnkIsSameName(m_Fields.GetAt(Idx)->GetName().GetView(), View))
                return Idx;
        return -1;
    }
    if (!m_pIndex || m_pIndex->m_RenameCnt != RenameCnt())
        IndexAll();
    return m_pIndex->Find(HashOfName(View), [&](int Idx) {
        return m_Fields.GetAt(Idx)->GetName().GetView() == View;
    });
}

kvx_CUtilSnkField* kvx_CUtilSnkChunk::FindField(kvx_CUtilCoStr Name) const {
    int Idx = FindFieldIdx(Name);
    return Idx < 0 ? nullptr : m_Fields.GetAt(Idx);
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
    m_Fields.InsertBack(pField);
    if (m_pIndex)
        m_pIndex->Insert(HashOfName(pField->GetName().GetView()), GetFieldCnt() - 1);
    return true;
}

bool kvx_CUtilSnkChunk::RemoveField(kvx_CUtilCoStr Name) {
    int Idx = FindFieldIdx(Name);
    if (Idx < 0)
        return false;
    if (m_pIndex) {
        m_pIndex->Erase(HashOfName(Name.GetView()), Idx);
        m_pIndex->CloseGapAt(Idx);
    }
    m_Fields.Remove(Idx);
    return true;
}

bool kvx_CUtilSnkChunk::RenameField(int Idx, const kvx_CUtilStr& NewName) {
    kvx_CUtilSnkField* pField = m_Fields.GetAt(Idx);
    if (!pField)
        return false;
    if (pField->GetName() == NewName)
        return true;
    if (FindFieldIdx(NewName) >= 0)
        return false;
    // The index follows this rename itself; it stays current when it was before.
    bool Current = m_pIndex && m_pIndex->m_RenameCnt == RenameCnt();
    if (m_pIndex)
        m_pIndex->Erase(HashOfName(pField->GetName().GetView()), Idx);
    pField->SetNameUnlinked(NewName);
    if (m_pIndex)
        m_pIndex->Insert(HashOfName(NewName.GetView()), Idx);
    if (Current)
        m_pIndex->m_RenameCnt = RenameCnt();
    return true;
}

void kvx_CUtilSnkChunk::RemoveAll() {
    m_Fields.Clear();
    m_pIndex.reset();
}

// ---------------------------------------------------------------------------------------------
// Pools

kvx_CUtilSnkPool::~kvx_CUtilSnkPool() {
    if (m_pBlock)
        ReleasePoolBlock(m_pBlock);
}

void* kvx_CUtilSnkPool::Alloc(std::size_t Size) {
    Size = (Size + kPoolAlign - 1) / kPoolAlign * kPoolAlign;
    if (!m_pBlock || m_pBlock->m_Used + Size > m_pBlock->m_Size) {
        // Blocks grow, so that a small description takes little and a large document few blocks.
        std::size_t BlockSize = m_NextBlockSize;
        while (BlockSize < kPoolHead + Size)
            BlockSize *= 2;
        auto* pNew = static_cast<kvx_SUtilSnkPoolBlock*>(kvx_SysNewFunc(BlockSize));
        *pNew = kvx_SUtilSnkPoolBlock{1, BlockSize, kPoolHead};
        if (m_pBlock)
            ReleasePoolBlock(m_pBlock);
        m_pBlock = pNew;
        if (m_NextBlockSize < kPoolMaxBlockSize)
            m_NextBlockSize *= 2;
    }
    void* pMem = reinterpret_cast<char*>(m_pBlock) + m_pBlock->m_Used;
    m_pBlock->m_Used += Size;
    return pMem;
}

// Each object counts in its block only once it is built: a constructor that throws leaves the
// count as it was (its bytes stay unused until the block goes).
kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CUtilSnkPool::NewField(kvx_CUtilStr&& Name) {
    auto* pField = new (Alloc(sizeof(kvx_CUtilSnkField))) kvx_CUtilSnkField(std::move(Name));
    pField->m_pPoolBlock = m_pBlock;
    ++m_pBlock->m_Live;
    return pField;
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkPool::NewChunk() {
    auto* pChunk = new (Alloc(sizeof(kvx_CUtilSnkChunk))) kvx_CUtilSnkChunk;
    pChunk->m_pPoolBlock = m_pBlock;
    ++m_pBlock->m_Live;
    return pChunk;
}

void kvx_CUtilSnkPool::GiveArrays(kvx_CUtilSnkField& Field) {
    if (Field.m_pArrays)
        return;
    char* pMem = static_cast<char*>(Alloc(kPrefix + sizeof(kvx_CUtilSnkField::SArrays))) + kPrefix;
    PrefixOf(pMem) = m_pBlock;
    Field.m_pArrays.reset(new (pMem) kvx_CUtilSnkField::SArrays);
    ++m_pBlock->m_Live;
}

void kvx_CUtilSnkPool::AppendUnique(kvx_CUtilSnkChunk& Chunk,
                                    const kvx_CUtilPtr<kvx_CUtilSnkField>* pFields,
                                    std::size_t Cnt) {
    Chunk.m_Fields.Reserve(Chunk.GetFieldCnt() + int(Cnt));
    for (std::size_t Idx = 0; Idx < Cnt; ++Idx) {
        Chunk.m_Fields.InsertBack(pFields[Idx]);
        if (Chunk.m_pIndex)
            Chunk.m_pIndex->Insert(HashOfName(pFields[Idx]->GetName().GetView()),
                                   Chunk.GetFieldCnt() - 1);
    }
}
