// The host's 8-bit string: a length-counted byte string that holds any byte, NUL included. It is the
// type of every description and document string. Text is taken as UTF-8 where it is UTF-8, but the
// string itself never interprets its bytes.
#pragma once

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <utility>

#include "sys/sys_alloc.h"
#include "util/base/util_lender.h"

// A string takes 16 bytes wherever it is held (a document holds one in every field): up to 15
// bytes stand in the object itself, longer texts in a block of the host's allocation hooks, so that
// they count in kvx_SysLiveAllocCount, or in memory that another allocator lends (AdoptLent). A
// string is at most INT_MAX bytes long; growing it beyond that throws std::bad_alloc, as running
// out of memory does.
class kvx_CUtilStr {
public:
    // The longest text that stands in the string itself.
    static constexpr int kInlineCap = 15;

    kvx_CUtilStr() noexcept : m_Bytes{} { m_Bytes[kTag] = kInlineCap; }
    // From a zero-terminated text; null gives the empty string.
    kvx_CUtilStr(const char* pText) : kvx_CUtilStr() {
        if (pText)
            Init(std::string_view(pText));
    }
    kvx_CUtilStr(const char* pData, int Len) : kvx_CUtilStr() {
        if (Len > 0)
            Init(std::string_view(pData, std::size_t(Len)));
    }
    explicit kvx_CUtilStr(std::string_view Text) : kvx_CUtilStr() { Init(Text); }
    kvx_CUtilStr(const kvx_CUtilStr& Other) : kvx_CUtilStr() { Init(Other.GetView()); }
    // A moved-from string is empty.
    kvx_CUtilStr(kvx_CUtilStr&& Other) noexcept : kvx_CUtilStr() { TakeOver(Other); }
    kvx_CUtilStr& operator=(const kvx_CUtilStr& Other) {
        if (this != &Other)
            Assign(Other.GetView());
        return *this;
    }
    kvx_CUtilStr& operator=(kvx_CUtilStr&& Other) noexcept {
        if (this != &Other) {
            Release();
            TakeOver(Other);
        }
        return *this;
    }
    ~kvx_CUtilStr() { Release(); }

    bool IsEmpty() const noexcept { return GetLen() == 0; }
    int GetLen() const noexcept { return InBlock() ? int(BlockLen()) : kInlineCap - m_Bytes[kTag]; }
    // Bytes the string holds without a new block (a lent text's own length: it is never
    // changed where it stands).
    int GetCapacity() const noexcept {
        return InBlock() ? int(IsLent() ? BlockLen() : BlockCap()) : kInlineCap;
    }
    // The bytes, always followed by a terminating zero (which is not part of the length).
    const char* GetStr() const noexcept {
        return InBlock() ? BlockData() : reinterpret_cast<const char*>(m_Bytes);
    }
    char operator[](int Idx) const noexcept { return GetStr()[Idx]; }
    std::string_view GetView() const noexcept { return {GetStr(), std::size_t(GetLen())}; }

    // True when Other stands at byte position Pos of this string (an empty Other always matches at
    // a position within 0 ... length).
    bool IsEqualAt(int Pos, const kvx_CUtilStr& Other) const noexcept {
        if (Pos < 0 || Pos > GetLen())
            return false;
        return GetView().substr(std::size_t(Pos), std::size_t(Other.GetLen())) == Other.GetView();
    }
    // The part after the first N bytes; the whole string for N <= 0, "" for N >= length.
    kvx_CUtilStr GetTail(int N) const {
        if (N <= 0)
            return *this;
        if (N >= GetLen())
            return {};
        return kvx_CUtilStr(GetView().substr(std::size_t(N)));
    }
    // Bytes Pos ... Pos + Len - 1, clipped to the string.
    kvx_CUtilStr GetSub(int Pos, int Len) const {
        if (Pos < 0)
            Pos = 0;
        if (Len <= 0 || Pos >= GetLen())
            return {};
        return kvx_CUtilStr(GetView().substr(std::size_t(Pos), std::size_t(Len)));
    }
    // Position of the first Ch (or the first Text) at or after From; -1 when there is none. An
    // empty Text is found at From when From is within 0 ... length.
    int Find(char Ch, int From = 0) const noexcept {
        return PosOf(GetView().find(Ch, std::size_t(From < 0 ? 0 : From)));
    }
    int Find(std::string_view Text, int From = 0) const noexcept {
        return PosOf(GetView().find(Text, std::size_t(From < 0 ? 0 : From)));
    }

    // Appending takes amortised constant time per byte: a string that outgrows its block moves
    // into one at least twice as large. Text may be a view of this string itself.
    void Append(std::string_view Text) {
        if (char* pAt = FittingRoom(Text.size())) {
            if (!Text.empty())
                std::memcpy(pAt, Text.data(), Text.size());
            return;
        }
        AppendGrowing(Text, 0);
    }
    void AppendChar(char Ch) {
        if (char* pAt = FittingRoom(1))
            *pAt = Ch;
        else
            AppendGrowing(std::string_view(&Ch, 1), 0);
    }
    // Appends Cnt zero bytes and gives their place, to be filled in (by a read, for example)
    // before the string is changed again.
    char* AppendRoom(std::size_t Cnt) {
        char* pAt = FittingRoom(Cnt);
        if (!pAt)
            pAt = AppendGrowing({}, Cnt);
        // The zeros fill the room whole (a file's read then fills it again): fresh pages come in
        // one step, before the zeros touch them one by one.
        if (Cnt >= kPrefaultMin)
            kvx_SysPrefault(pAt, Cnt);
        std::memset(pAt, 0, Cnt);
        return pAt;
    }
    kvx_CUtilStr& operator+=(const kvx_CUtilStr& Other) {
        Append(Other.GetView());
        return *this;
    }
    // Makes room for Cap bytes in all, so that appending up to them allocates nothing.
    void Reserve(std::size_t Cap) {
        if (Cap > std::size_t(GetCapacity()))
            MoveToBlock(Cap);
    }
    // Cuts the string to its first Len bytes (nothing when it is no longer); a block of its own
    // stays. A lent text is copied first (a text of more than kInlineCap bytes to the heap, which
    // may throw std::bad_alloc).
    void Truncate(int Len) {
        if (Len < 0 || Len >= GetLen())
            return;
        if (IsLent())
            ReplaceLent(GetView().substr(0, std::size_t(Len)));
        else
            SetLen(Len);
    }
    // The empty string; a block of its own stays, for the next text to fill.
    void Clear() noexcept {
        if (IsLent()) {
            Release();
            SetEmpty();
        } else {
            SetLen(0);
        }
    }

    // The room a lent text of Len bytes takes (AdoptLent): the text and the terminating zero.
    static constexpr std::size_t GetLentSize(std::size_t Len) noexcept { return Len + 1; }
    // Copies Text, longer than kInlineCap, into pMem, GetLentSize(Text.size()) bytes of lent
    // storage (kvx_SUtilLender: their page tells their lender), and makes it the string's text in
    // place of its own. A data tree's reader lends its blocks, so that its strings cost no heap
    // call to make or release. A lent text is never changed where it stands, so that several
    // strings may hold it (ShareLent): any change of the string (an append, a truncation, an
    // assignment, a reserve beyond the text) gives the string a text of its own first, on the
    // heap or inline, and lets go of the lent one. Each string that holds a lent text holds one
    // count of its lender and gives it back (the lender's m_pRelease) when it lets go. A copy is
    // the heap's; a move takes the lent text along, and with it the lender's count, which is a
    // plain one like every count of the data tree: a lent text moved out of a tree stays on the
    // tree's thread (hand a copy to another thread, not the text itself).
    void AdoptLent(void* pMem, std::string_view Text) noexcept {
        char* pData = static_cast<char*>(pMem);
        std::memcpy(pData, Text.data(), Text.size());
        pData[Text.size()] = 0;
        ShareLent({pData, Text.size()});
    }
    // Makes Lent, a text that AdoptLent made (for this string or another), the string's text in
    // place of its own. The caller has taken the count of Lent's lender that the string now holds.
    void ShareLent(std::string_view Lent) noexcept {
        assert(Lent.size() > std::size_t(kInlineCap) &&
               "kvx_CUtilStr::ShareLent: a text this short stands in the string itself");
        Release();
        PointAt(const_cast<char*>(Lent.data()), Lent.size(), kLentTag);
    }
    // True when the text stands in lent memory (AdoptLent).
    bool IsLent() const noexcept { return m_Bytes[kTag] == kLentTag; }

    friend kvx_CUtilStr operator+(kvx_CUtilStr Left, const kvx_CUtilStr& Right) {
        Left += Right;
        return Left;
    }
    friend bool operator==(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return A.GetView() == B.GetView();
    }
    friend bool operator!=(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return !(A == B);
    }
    // Byte-wise order, bytes taken as unsigned; a prefix sorts first.
    friend bool operator<(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return A.GetView() < B.GetView();
    }
    friend bool operator==(const kvx_CUtilStr& A, const char* pB) noexcept {
        return A.GetView() == std::string_view(pB ? pB : "");
    }
    friend bool operator!=(const kvx_CUtilStr& A, const char* pB) noexcept { return !(A == pB); }

private:
    // The object's 16 bytes are either the inline text (bytes 0 ... 14) with the tag in byte 15,
    // or a pointer to the text in a block (bytes 0 ... 7) and its 32-bit length (bytes 8 ... 11).
    // The tag of an inline text is 15 minus its length, so a text of 15 bytes ends in the zero
    // that terminates it; a text in a block has kHeapTag, or kLentTag when the block is lent. A
    // heap block starts with its capacity (the bytes it holds without the terminating zero), then
    // the text; a lent text is its bytes and their zero alone.
    static constexpr int kTag = 15;
    static constexpr unsigned char kHeapTag = 0x80;
    static constexpr unsigned char kLentTag = 0x81;
    static constexpr unsigned char kBlockBit = 0x80;
    static constexpr std::size_t kMaxLen = std::size_t(INT_MAX);
    using THeadCap = std::uint32_t;

    static int PosOf(std::size_t Pos) noexcept {
        return Pos == std::string_view::npos ? -1 : int(Pos);
    }
    bool InBlock() const noexcept { return (m_Bytes[kTag] & kBlockBit) != 0; }
    char* BlockData() const noexcept {
        char* pData;
        std::memcpy(&pData, m_Bytes, sizeof pData);
        return pData;
    }
    std::uint32_t BlockLen() const noexcept {
        std::uint32_t Len;
        std::memcpy(&Len, m_Bytes + sizeof(char*), sizeof Len);
        return Len;
    }
    THeadCap BlockCap() const noexcept {
        THeadCap Cap;
        std::memcpy(&Cap, BlockData() - sizeof Cap, sizeof Cap);
        return Cap;
    }
    char* ModData() noexcept { return const_cast<char*>(GetStr()); }
    void SetInlineLen(int Len) noexcept {
        m_Bytes[Len] = 0;
        m_Bytes[kTag] = static_cast<unsigned char>(kInlineCap - Len);
    }
    void StoreBlockLen(std::size_t Len) noexcept {
        const auto Len32 = std::uint32_t(Len);
        std::memcpy(m_Bytes + sizeof(char*), &Len32, sizeof Len32);
    }
    // The length of the text in the block pData, terminated there.
    void SetBlockLen(char* pData, std::size_t Len) noexcept {
        StoreBlockLen(Len);
        pData[Len] = 0;
    }
    // The text of Len bytes at pData, terminated already.
    void PointAt(char* pData, std::size_t Len, unsigned char Tag) noexcept {
        std::memcpy(m_Bytes, &pData, sizeof pData);
        m_Bytes[kTag] = Tag;
        StoreBlockLen(Len);
    }
    void SetHeap(char* pData, std::size_t Len) noexcept {
        PointAt(pData, Len, kHeapTag);
        pData[Len] = 0;
    }
    // Sets the length within the capacity and terminates the text there.
    void SetLen(int Len) noexcept {
        if (InBlock())
            SetBlockLen(BlockData(), std::size_t(Len));
        else
            SetInlineLen(Len);
    }
    // The place of Add more bytes at the end, the length and the terminating zero already set for
    // them; null when they do not fit in the capacity, and for a lent text, which takes no bytes
    // where it stands.
    char* FittingRoom(std::size_t Add) noexcept {
        const unsigned char Tag = m_Bytes[kTag];
        if (Tag == kHeapTag) {
            char* pData = BlockData();
            const std::size_t Len = BlockLen();
            if (Add > BlockCap() - Len)
                return nullptr;
            SetBlockLen(pData, Len + Add);
            return pData + Len;
        }
        if (Tag & kBlockBit)  // lent: an append of nothing leaves it where it is
            return Add == 0 ? BlockData() + BlockLen() : nullptr;
        const int Len = kInlineCap - Tag;
        if (Add > std::size_t(kInlineCap - Len))
            return nullptr;
        SetInlineLen(Len + int(Add));
        return reinterpret_cast<char*>(m_Bytes) + Len;
    }
    void Release() noexcept {
        if (InBlock())
            ReleaseBlock();
    }
    void ReleaseBlock() noexcept {
        char* pData = BlockData();
        if (IsLent())
            kvx_UtilReleaseLent(pData);
        else
            kvx_SysDeleteFunc(pData - sizeof(THeadCap));
    }
    // Text (which may view the lent text) in place of the lent text, inline or in a heap block of
    // its own size; the lent text is let go once Text is copied.
    void ReplaceLent(std::string_view Text) {
        kvx_CUtilStr Own(Text);
        Release();
        TakeOver(Own);
    }
    // Takes Other's text as it is, block included, and leaves Other empty; this string holds no
    // block.
    void TakeOver(kvx_CUtilStr& Other) noexcept {
        std::memcpy(m_Bytes, Other.m_Bytes, sizeof m_Bytes);
        Other.SetEmpty();
    }
    // The empty string, whatever the bytes held (a block already let go).
    void SetEmpty() noexcept {
        std::memset(m_Bytes, 0, sizeof m_Bytes);
        m_Bytes[kTag] = kInlineCap;
    }
    // Text in place of the empty string just made: inline, or in a block of its own size.
    void Init(std::string_view Text) {
        if (Text.size() <= std::size_t(kInlineCap)) {
            if (!Text.empty())
                std::memcpy(m_Bytes, Text.data(), Text.size());
            SetInlineLen(int(Text.size()));
            return;
        }
        SetHeap(NewBlockOf(Text), Text.size());
    }
    // Text (not a view of this string) in place of the string's; a text that does not fit gets a
    // block of its own size, as copies keep no room to grow, and so does one that would replace a
    // lent text.
    void Assign(std::string_view Text) {
        if (IsLent()) {
            ReplaceLent(Text);
            return;
        }
        if (Text.size() > std::size_t(GetCapacity())) {
            char* pData = NewBlockOf(Text);
            Release();
            SetHeap(pData, Text.size());
            return;
        }
        if (!Text.empty())
            std::memcpy(ModData(), Text.data(), Text.size());
        SetLen(int(Text.size()));
    }
    // A block of Text's size holding a copy of it; its terminating zero still to be written.
    static char* NewBlockOf(std::string_view Text) {
        char* pData = NewBlock(Text.size());
        // A copy of a document's text fills fresh pages whole: they come in one step.
        if (Text.size() >= kPrefaultMin)
            kvx_SysPrefault(pData, Text.size());
        std::memcpy(pData, Text.data(), Text.size());
        return pData;
    }
    // Copies from this size on are worth the look at their pages (kvx_SysPrefault).
    static constexpr std::size_t kPrefaultMin = std::size_t(1) << 20;
    // A block for Cap bytes and the terminating zero; its text still to be written.
    static char* NewBlock(std::size_t Cap) {
        if (Cap > kMaxLen)
            throw std::bad_alloc();
        auto* pBlock = static_cast<char*>(kvx_SysNewFunc(sizeof(THeadCap) + Cap + 1));
        const auto HeadCap = THeadCap(Cap);
        std::memcpy(pBlock, &HeadCap, sizeof HeadCap);
        return pBlock + sizeof HeadCap;
    }
    // Moves the text into a new block of capacity Cap (at least its length), adding Extra (which
    // may view the old text) after it; gives the place right after the old text.
    char* MoveToBlock(std::size_t Cap, std::string_view Extra = {}) {
        const std::size_t Len = std::size_t(GetLen());
        char* pData = NewBlock(Cap);
        std::memcpy(pData, GetStr(), Len);
        if (!Extra.empty())
            std::memcpy(pData + Len, Extra.data(), Extra.size());
        Release();
        SetHeap(pData, Len + Extra.size());
        return pData + Len;
    }
    // Appends Extra's bytes (which may view this string) and Room bytes left as they are, in a
    // new block at least twice as large as the old capacity; gives the place after the old text.
    // Kept out of line, so that the appends that fit stay small enough to inline.
    [[gnu::noinline]] char* AppendGrowing(std::string_view Extra, std::size_t Room) {
        const std::size_t Len = std::size_t(GetLen());
        const std::size_t Add = Extra.size() + Room;
        if (Add > kMaxLen - Len)
            throw std::bad_alloc();
        const std::size_t NewLen = Len + Add;
        const std::size_t Doubled = std::size_t(GetCapacity()) * 2;
        char* pAt =
            MoveToBlock(NewLen > Doubled ? NewLen : Doubled < kMaxLen ? Doubled : kMaxLen, Extra);
        SetBlockLen(BlockData(), NewLen);
        return pAt;
    }

    alignas(8) unsigned char m_Bytes[16];
};

static_assert(sizeof(kvx_CUtilStr) == 16, "a string is held in every field of a document");

struct kvx_CUtilStrHash {
    std::size_t operator()(const kvx_CUtilStr& Str) const noexcept {
        return std::hash<std::string_view>()(Str.GetView());
    }
    std::size_t operator()(std::string_view Str) const noexcept {
        return std::hash<std::string_view>()(Str);
    }
};

// A read-only view of a name: the field-name argument of the extractions and accesses. It is made
// from a literal or from a string without copying, and must not outlive what it views.
class kvx_CUtilCoStr {
public:
    kvx_CUtilCoStr(const char* pText) : m_View(pText ? pText : "") {}
    kvx_CUtilCoStr(const kvx_CUtilStr& Str) : m_View(Str.GetView()) {}
    kvx_CUtilCoStr(std::string_view View) : m_View(View) {}
    std::string_view GetView() const noexcept { return m_View; }
    kvx_CUtilStr GetStr() const { return kvx_CUtilStr(m_View); }

private:
    std::string_view m_View;
};

// Builder of strings.
class kvx_CUtilStrBuf {
public:
    kvx_CUtilStrBuf() = default;
    explicit kvx_CUtilStrBuf(const kvx_CUtilStr& Start) : m_Str(Start) {}

    void Append(const kvx_CUtilStr& Str) { m_Str += Str; }
    void Append(const char* pData, int Len) {
        if (Len > 0)
            m_Str.Append(std::string_view(pData, std::size_t(Len)));
    }
    void Append(std::string_view View) { m_Str.Append(View); }
    void AppendChar(char Ch) { m_Str.AppendChar(Ch); }
    // Replaces every occurrence of Pattern, scanning left to right without overlaps; returns the
    // number replaced. An empty Pattern replaces nothing.
    int Replace(const kvx_CUtilStr& Pattern, const kvx_CUtilStr& Replacement);
    bool IsEmpty() const noexcept { return m_Str.IsEmpty(); }
    int GetLen() const noexcept { return m_Str.GetLen(); }
    void Clear() noexcept { m_Str.Clear(); }
    const kvx_CUtilStr& GetStr() const noexcept { return m_Str; }
    operator const kvx_CUtilStr&() const noexcept { return m_Str; }

private:
    kvx_CUtilStr m_Str;
};

inline int kvx_CUtilStrBuf::Replace(const kvx_CUtilStr& Pattern, const kvx_CUtilStr& Replacement) {
    if (Pattern.IsEmpty())
        return 0;
    int Pos = m_Str.Find(Pattern.GetView());
    if (Pos < 0)
        return 0;
    // One pass into a new string: each byte is copied once, however many are replaced.
    const std::string_view Old = m_Str.GetView();
    kvx_CUtilStr Out;
    int Count = 0;
    int Done = 0;
    for (; Pos >= 0; Pos = m_Str.Find(Pattern.GetView(), Done)) {
        Out.Append(Old.substr(std::size_t(Done), std::size_t(Pos - Done)));
        Out += Replacement;
        Done = Pos + Pattern.GetLen();
        ++Count;
    }
    Out.Append(Old.substr(std::size_t(Done)));
    m_Str = std::move(Out);
    return Count;
}
