// Memory for the trees the text reader builds. A document of many megabytes holds hundreds of
// thousands of fields and chunks; taking each from the heap on its own costs more than reading
// it. The reader takes them from blocks instead (each block whole pages of the host's allocation
// hooks, kvx_SysNewPagesFunc, so that every object finds its block from its page), and a block
// goes back to the heap when the last object in it is released. Objects in a block behave
// like any others: they are reference-counted one by one and may outlive the reader and each
// other; a block merely stays while any of its objects lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <new>
#include <vector>

#include "util/snk/util_snk.h"

// A quick hash for the reader's names and the texts it shares, which are mostly short: the length
// and the first and last eight bytes (Head and Tail), mixed by one multiplication. Texts that
// share those bytes meet in the probe run or the slot and are told apart there.
inline std::uint32_t kvx_UtilSnkQuickHash(std::uint64_t Head, std::uint64_t Tail,
                                          std::size_t Len) noexcept {
    const std::uint64_t Mix =
        (Head ^ (Tail * 0x9E3779B97F4A7C15ull) ^ Len) * 0xFF51AFD7ED558CCDull;
    return std::uint32_t(Mix >> 32);
}

class kvx_CUtilSnkPool {
public:
    // A pool for what is read from pSource's body: every block holds a reference of it, which the
    // places as read of the objects in the block name (SetAsRead).
    explicit kvx_CUtilSnkPool(kvx_CUtilSnkSource* pSource) noexcept : m_pSource(pSource) {}
    // Lets go of the block being filled and of the texts kept for sharing; a block is freed here
    // when nothing else holds it.
    ~kvx_CUtilSnkPool();
    kvx_CUtilSnkPool(const kvx_CUtilSnkPool&) = delete;
    kvx_CUtilSnkPool& operator=(const kvx_CUtilSnkPool&) = delete;

    // A field without a value, named Name; fields of one pool that have the same name share its
    // name object. pHint, a name of this pool or null, is tried first and set to the field's name.
    //
    // A Pending field is one of the first fields of a chunk, which will take it with the others
    // through AppendUnique once they are all read. Such fields wait in a stack of their own, and
    // the chunk takes them as a run: moved side by side into the current block, where they need
    // no list of pointers (kvx_CUtilSnkChunk's run). The fields of the chunk read last are on
    // top of that stack: the reader takes them in (AppendUnique) or lets them go (DropField) in
    // the order it made them, innermost chunk first.
    kvx_CUtilPtr<kvx_CUtilSnkField> NewField(std::string_view Name, kvx_SUtilSnkName*& pHint,
                                             bool Pending = false);
    // Lets go of a field that no chunk took (its name was taken), Pending or not.
    void DropField(kvx_CUtilPtr<kvx_CUtilSnkField>& pField) noexcept;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> NewChunk();

    // The place as read of an object that the pool made and that has no place yet: its span is
    // Begin to End of the source's body (Begin at most kvx_CUtilSnkPlace::kAsReadBeginMax), and its
    // info names the source with the line of Begin, as the reader counts it (a chunk's: the line
    // of its '{', at Begin - 1, or line 1 for a document's top chunk at Begin 0).
    template <class T>
    static void SetAsRead(T& Object, std::uint32_t Begin, std::uint32_t End) noexcept {
        Object.m_Place.SetAsRead(Begin, End);
    }

    // Moves Cnt fields into Chunk (leaving the pointers null) without looking for their names:
    // the caller has made sure that they differ from each other and from the chunk's fields. A
    // chunk without fields takes pending fields from the top of their stack as its run; other
    // pending fields move into the current block one by one.
    void AppendUnique(kvx_CUtilSnkChunk& Chunk, kvx_CUtilPtr<kvx_CUtilSnkField>* pFields,
                      std::size_t Cnt);

    // Arrays up to this size in bytes are made in the blocks; longer ones go to the heap, where
    // they do not take a block of their own.
    static constexpr std::size_t kLendMax = 2048;
    // Lent texts up to this length are shared; longer ones rarely repeat, and cost more to hash
    // and compare than they would save.
    static constexpr std::size_t kShareMax = 128;

    // The Cnt elements at pFrom moved into lent storage for kvx_CUtilArray::AdoptLent (Cnt at
    // least one, Cnt * sizeof(T) at most kLendMax).
    template <class T>
    T* LendArray(T* pFrom, std::size_t Cnt) {
        T* pElems = static_cast<T*>(AllocLent(Cnt * sizeof(T)));
        for (std::size_t Idx = 0; Idx < Cnt; ++Idx)
            new (pElems + Idx) T(std::move(pFrom[Idx]));
        return pElems;
    }

    // Text as a string: up to 15 bytes in the string itself, up to kLendMax lent by a block
    // (kvx_CUtilStr::AdoptLent), where it costs no heap call to make or to release. Documents
    // repeat their long texts (paths, class names, comments), so the strings of one pool with a
    // text of up to kShareMax bytes that a recent one had share that string's lent text
    // (kvx_CUtilStr::ShareLent), in whichever block it lies.
    // The text's hash and its look at the slot are inline, as most such texts share.
    kvx_CUtilStr NewStr(std::string_view Text) {
        if (!IsLentStr(Text.size()))
            return kvx_CUtilStr(Text);
        kvx_CUtilStr Str;
        if (Text.size() > kShareMax || !m_pShared || !TakeShared(Str, Text))
            NewLentStr(Str, Text);
        return Str;
    }
    // The same for a string made already: kept as it is where it would not be lent.
    kvx_CUtilStr NewStr(kvx_CUtilStr&& Str) {
        return IsLentStr(std::size_t(Str.GetLen())) ? NewStr(Str.GetView()) : std::move(Str);
    }

private:
    static bool IsLentStr(std::size_t Len) noexcept {
        return Len > std::size_t(kvx_CUtilStr::kInlineCap) && Len <= kLendMax;
    }
    // Text (longer than kInlineCap) as Str's lent text: a new one in the current block, which a
    // text of up to kShareMax bytes leaves in its slot for the strings after it.
    void NewLentStr(kvx_CUtilStr& Str, std::string_view Text);
    // Whether the slot of Text (at most kShareMax bytes, longer than kInlineCap) holds it; Str
    // then takes it, with a count of its block.
    bool TakeShared(kvx_CUtilStr& Str, std::string_view Text) noexcept {
        const std::uint32_t Hash = HashOfLent(Text);
        const SSharedText& Slot = m_pShared[Hash & (kSharedSlots - 1)];
        if (Slot.m_Hash != Hash || Slot.m_Len != Text.size() ||
            std::memcmp(Slot.m_pText, Text.data(), Text.size()) != 0)
            return false;
        ++Slot.m_pBlock->m_Live;
        Str.ShareLent({Slot.m_pText, Text.size()});
        return true;
    }
    // The quick hash of a text longer than kInlineCap (kvx_UtilSnkQuickHash), its ends loaded
    // whole.
    static std::uint32_t HashOfLent(std::string_view Text) noexcept {
        std::uint64_t Head, Tail;
        std::memcpy(&Head, Text.data(), sizeof Head);
        std::memcpy(&Tail, Text.data() + Text.size() - sizeof Tail, sizeof Tail);
        return kvx_UtilSnkQuickHash(Head, Tail, Text.size());
    }
    // Room for Size bytes (aligned for any field or chunk) in the current page, which may be the
    // next one or a new block's first; never across a page's end.
    void* Alloc(std::size_t Size);
    // Moves on to the next page of the block, or to a new block after the last.
    void NextPage();
    void NewBlock();
    // A slot for a pending field, null when the stack is full.
    void* TakePendingSlot();
    // Where the stack's top would be without the pending ones of the Cnt fields at pFields (All:
    // every one of them is pending), or null when they are not the top of the stack, in order.
    char* TopPendingOf(const kvx_CUtilPtr<kvx_CUtilSnkField>* pFields, std::size_t Cnt,
                       bool All) const noexcept;
    bool IsPending(const kvx_CUtilSnkField* pField) const noexcept;
    // Moves the field out of the stack to pTo, in the current block; pField names it there.
    void MovePending(kvx_CUtilPtr<kvx_CUtilSnkField>& pField, void* pTo) noexcept;
    // Room for Size bytes (at least one) that count in their block until they come back.
    void* AllocLent(std::size_t Size);
    // The pool's name object for Name (a new reference), made on the first use of the name.
    kvx_SUtilSnkName* Intern(std::string_view Name);
    kvx_SUtilSnkName* NewName(std::string_view Name);

    kvx_CUtilSnkSource* const m_pSource;
    kvx_SUtilSnkPoolBlock* m_pBlock = nullptr;
    // The pending fields' block (NewField), made on the first; its slots are used from the
    // bottom up, to the top (the next slot to take), until the top is at m_pPendingFull.
    kvx_SUtilSnkPoolBlock* m_pPending = nullptr;
    char* m_pPendingBottom = nullptr;
    char* m_pPendingTop = nullptr;
    char* m_pPendingFull = nullptr;
    // The room left in the current page, and where the block's room ends.
    char* m_pFree = nullptr;
    char* m_pPageEnd = nullptr;
    char* m_pBlockEnd = nullptr;
    std::size_t m_NextBlockPages = 1;
    // New blocks still to take without a look at their pages (NewBlock).
    int m_BlocksUnlooked = 0;
    // The names made so far, by hash: open addressing, at most half full. Each slot keeps a
    // reference of its name, so the table lives no longer than the pool.
    struct SNameSlot {
        std::uint32_t m_Hash;
        kvx_SUtilSnkName* m_pName;
    };
    std::vector<SNameSlot, kvx_CUtilAllocator<SNameSlot>> m_Names;
    std::size_t m_NameCnt = 0;
    // The lent texts made last for sharing (NewStr), by hash, direct-mapped: a text takes the slot
    // of the one before it with the same hash, which keeps the slots cheap to look at and the
    // texts of a document's repeating fields in them. A slot holds a count of its text's block,
    // so that the text stays while the slot names it even when every string of it is gone (a
    // field dropped in the read). Made with the first text to share (kSharedSlots of them).
    struct SSharedText {
        const char* m_pText;
        kvx_SUtilSnkPoolBlock* m_pBlock;  // the text's
        std::uint32_t m_Len;
        std::uint32_t m_Hash;
    };
    static constexpr std::size_t kSharedSlots = 512;
    SSharedText* m_pShared = nullptr;
    void NewShared();
};
