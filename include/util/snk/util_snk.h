// The host's data tree. A chunk (kvx_CUtilSnkChunk) holds named fields in order; a field
// (kvx_CUtilSnkField) holds one value: an int, a float (single precision), a string, an array of
// ints, floats or strings, one sub-chunk or an array of sub-chunks. Every field carries an info
// telling where it was written ("file:line"), which messages name and jumps look for.
//
// Within a chunk field names are unique. Lookup by name is a hash lookup once a chunk holds more
// than a handful of fields, so paths resolve in time independent of the chunk size.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sys/sys_export.h"
#include "util/base/util_lender.h"
#include "util/base/util_ptr.h"
#include "util/cont/util_array.h"
#include "util/cont/util_ptrarray.h"
#include "util/snk/util_snk_slots.h"
#include "util/str/util_str.h"

class kvx_CUtilSnkChunk;
class kvx_CUtilSnkInfo;
class kvx_CUtilSnkOrigin;
class kvx_CUtilSnkPool;

// What a place (kvx_CUtilSnkPlace) names: a source or an origin. A place holds a 32-bit slot
// number instead of an 8-byte pointer, so every target takes a slot of one table of the process
// while it lives (kvx_TUtilSnkSlots: a lookup takes no lock; taking and giving back a slot, once
// per source or origin, not per object, does).
class KVX_EXPORT kvx_CUtilSnkPlaceTarget : public kvx_CUtilPtrBase {
public:
    using TSlots = kvx_TUtilSnkSlots<30>;
    // Slot numbers fit in 30 bits, for a place's two bits of tag beside them.
    static constexpr unsigned kSlotBits = TSlots::kSlotBits;

    kvx_CUtilSnkPlaceTarget(const kvx_CUtilSnkPlaceTarget&) = delete;
    kvx_CUtilSnkPlaceTarget& operator=(const kvx_CUtilSnkPlaceTarget&) = delete;

    // Never 0: slot 0 stands for no target.
    std::uint32_t GetSlot() const noexcept { return m_Slot; }
    // The target of a slot other than 0.
    static kvx_CUtilSnkPlaceTarget* OfSlot(std::uint32_t Slot) noexcept {
        return static_cast<kvx_CUtilSnkPlaceTarget*>(s_Slots.At(Slot));
    }

protected:
    // Takes a slot; std::bad_alloc when there is no memory for the table or no slot left.
    kvx_CUtilSnkPlaceTarget();
    // Gives the slot back.
    ~kvx_CUtilSnkPlaceTarget() override;

private:
    static TSlots s_Slots;

    const std::uint32_t m_Slot;
};

// The text that infos name as their source (normally a file name), shared by all the infos of one
// document. Its reference count, like every count in the data tree, is a plain int, not an atomic:
// the tree and its infos belong to the GUI thread and are never shared across threads (a reader on
// another thread hands its finished tree over whole, and no longer touches it).
//
// A source that the text reader made also keeps the text it read (the body), so that a document
// can be written back as it was written: the fields and chunks of the tree hold spans into it.
class KVX_EXPORT kvx_CUtilSnkSource : public kvx_CUtilSnkPlaceTarget {
public:
    explicit kvx_CUtilSnkSource(const kvx_CUtilStr& Text) : m_Text(Text) {}
    kvx_CUtilSnkSource(const kvx_CUtilStr& Text, std::string_view Body)
        : m_Text(Text), m_Body(Body) {}
    // Takes Body over without a copy.
    kvx_CUtilSnkSource(const kvx_CUtilStr& Text, kvx_CUtilStr&& Body)
        : m_Text(Text), m_Body(std::move(Body)) {}
    ~kvx_CUtilSnkSource() override;
    const kvx_CUtilStr& GetText() const noexcept { return m_Text; }
    // The text that was read; empty for a source that names a place only.
    std::string_view GetBody() const noexcept { return m_Body.GetView(); }
    // The line (from 1) of the body that holds position Pos (the body's end for one beyond it),
    // as the reader counts lines: one more than the line ends ('\n') before it. The places as read
    // keep no line and ask here. A body of more than a few pages is indexed on the first question
    // (a line every 128 bytes, about 1.7% of the body), the bytes from the nearest entry counted;
    // threads may ask at once.
    int LineAt(std::uint32_t Pos) const noexcept;

    // Edits of what was read. Every change of a field or a chunk that holds a span of this body
    // notes where the span begins (a field: its value or name; a chunk: its list of fields), so
    // that the writer can tell the parts that are still as they were read, and copy their text in
    // one go, without comparing them value by value. The body never changes, so a note stays: an
    // object that was edited is never taken for unchanged again, even when its value is put back.
    void NoteEdit(std::uint32_t Pos, bool OfChunk) noexcept;
    // True when an edit was noted at a position in [Begin, End), or of the chunk whose span
    // begins at Begin: something read from there (or a copy of it) changed.
    bool IsEditedWithin(std::uint32_t Begin, std::uint32_t End) const noexcept;
    // The first position at or after Pos where an edit was noted (Pos itself when every part
    // counts as edited), or UINT32_MAX when there is none.
    std::uint32_t FirstEditFrom(std::uint32_t Pos) const noexcept;
    // True when the field whose span begins at Pos (OfChunk: the list of fields of the chunk whose
    // span begins there) was edited.
    bool IsEditedAt(std::uint32_t Pos, bool OfChunk) const noexcept;
    // True while every field read from here that holds no edit and no info set since (below)
    // still carries the info the reader gave it (this source and the line of its first character).
    bool AreInfosAsRead() const noexcept { return m_InfosAsRead; }
    // An info was set on the field read at [Begin, End) (OfChunk: on the chunk of that span). It is
    // noted as an edit is, for the saves only: a save visits every field and chunk with an edit or
    // such a note in its range (IsTouchedWithin), which looks at its info, and copies the rest as
    // runs whose infos follow the lines. With too many such notes to keep, AreInfosAsRead is false
    // from then on, and the saves look at every field.
    void NoteInfoSet(std::uint32_t Begin, std::uint32_t End, bool OfChunk) noexcept;
    // IsEditedWithin and FirstEditFrom with the infos set counted as edits.
    bool IsTouchedWithin(std::uint32_t Begin, std::uint32_t End) const noexcept;
    std::uint32_t FirstTouchFrom(std::uint32_t Pos) const noexcept;

    // A save of what was read here, to a file that infos name by pFile: each run of this body
    // that the saved text holds as it was, and by how many lines the saved text is ahead there.
    // An object whose info is still the one the reader gave it (this source and the line of its
    // span's start) then tells the line of its text in the saved file, without a visit of each
    // object at every save; the save gives the fields it writes anew infos of their own. Runs are
    // sorted and do not overlap. Without pFile the infos are those the reader gave again.
    struct SLineShift {
        std::uint32_t m_Begin;
        std::uint32_t m_End;
        std::int32_t m_Lines;
    };
    void SetSavedAs(kvx_CUtilSnkSource* pFile, const std::vector<SLineShift>& Shifts);
    bool IsSaved() const noexcept { return bool(m_pSavedAs); }
    // The info, after the saves, of an object read at Pos on Line.
    kvx_CUtilSnkInfo InfoAsSaved(std::uint32_t Pos, int Line) const noexcept;

private:
    friend class kvx_CUtilSnkOrigin;
    struct SLineIndex;
    // The index of LineAt, made on the first question; null before it, or without the memory.
    const SLineIndex* IndexLines() const noexcept;
    // Positions of the body, each noted once: position * 2, + 1 for a chunk; sorted and without
    // repeats on request (what came after m_SortedCnt).
    struct SNotes {
        mutable std::vector<std::uint64_t, kvx_CUtilAllocator<std::uint64_t>> m_Keys;
        mutable std::size_t m_SortedCnt = 0;

        // False when there is no room for the note (Max notes kept, or no memory).
        bool Add(std::uint64_t Key, std::size_t Max) noexcept;
        void Drop() noexcept;
        bool AnyWithin(std::uint32_t Begin, std::uint32_t End) const noexcept;
        std::uint32_t FirstFrom(std::uint32_t Pos) const noexcept;
        bool Has(std::uint64_t Key) const noexcept;
        void Sort() const noexcept;
    };

    const kvx_CUtilStr m_Text;
    const kvx_CUtilStr m_Body;
    SNotes m_Edits;
    SNotes m_InfoSets;  // NoteInfoSet
    bool m_AllEdited = false;  // too many notes to keep (or no memory for one): all count as edited
    bool m_InfosAsRead = true;
    kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSavedAs;  // SetSavedAs
    std::vector<SLineShift, kvx_CUtilAllocator<SLineShift>> m_SavedShifts;
    // The origins whose span's source this is (kvx_CUtilSnkOrigin), listed while they live: they
    // hold the source, so the list holds no references.
    std::vector<kvx_CUtilSnkOrigin*, kvx_CUtilAllocator<kvx_CUtilSnkOrigin*>> m_Origins;
    // Read-only once set (LineAt).
    mutable std::atomic<const SLineIndex*> m_pLines{nullptr};
};

// Two different sources of one object's info and span, held as one (kvx_CUtilSnkPlace): after
// a save the infos of a document name the saved file while the spans still point into the text
// that was read, and all the objects of the document share one origin of the two. Of gives the
// live origin of a pair when there is one. Like every count in the data tree, the count is a plain
// int (see kvx_CUtilSnkSource): an origin belongs to the thread of its sources.
class KVX_EXPORT kvx_CUtilSnkOrigin : public kvx_CUtilSnkPlaceTarget {
public:
    // The origin of two sources, both set and different.
    static kvx_CUtilPtr<kvx_CUtilSnkOrigin> Of(kvx_CUtilSnkSource* pInfoSource,
                                               kvx_CUtilSnkSource* pSpanSource);
    ~kvx_CUtilSnkOrigin() override;
    kvx_CUtilSnkOrigin(const kvx_CUtilSnkOrigin&) = delete;
    kvx_CUtilSnkOrigin& operator=(const kvx_CUtilSnkOrigin&) = delete;
    // Leaves the list of its span's source before it goes.
    void RefCntGotDownToZero() override;

    kvx_CUtilSnkSource* GetInfoSource() const noexcept { return m_pInfoSource.Get(); }
    kvx_CUtilSnkSource* GetSpanSource() const noexcept { return m_pSpanSource.Get(); }
    bool Is(const kvx_CUtilSnkSource* pInfoSource, const kvx_CUtilSnkSource* pSpanSource) const
        noexcept {
        return m_pInfoSource.Get() == pInfoSource && m_pSpanSource.Get() == pSpanSource;
    }

private:
    kvx_CUtilSnkOrigin(kvx_CUtilSnkSource* pInfoSource, kvx_CUtilSnkSource* pSpanSource)
        : m_pInfoSource(pInfoSource), m_pSpanSource(pSpanSource) {}

    const kvx_CUtilPtr<kvx_CUtilSnkSource> m_pInfoSource;
    // Its list (kvx_CUtilSnkSource) holds the origin while it lives, when there was room.
    const kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSpanSource;
    bool m_Listed = false;
};

// Where a field or a chunk stands in the text it was read from: a range of the source's body.
// A field's span runs from the first character of its name to the last of its value; a chunk's
// is the inside of its braces, or the whole text for a document's top chunk (Begin 0). A tree
// built by a program has no spans; the writer lays such parts out itself.
struct kvx_SUtilSnkSpan {
    kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSource;
    std::uint32_t m_Begin = 0;
    std::uint32_t m_End = 0;

    bool IsSet() const noexcept { return bool(m_pSource); }
    std::string_view GetText() const noexcept {
        return m_pSource ? m_pSource->GetBody().substr(m_Begin, m_End - m_Begin)
                         : std::string_view();
    }
};

// Where a value was written: a shared source text and a line. The text form is "<source>:<line>",
// or the source alone when the line is 0. Many fields share one source, so an info costs a pointer
// and an int, and copying one a plain increment.
class KVX_EXPORT kvx_CUtilSnkInfo {
public:
    kvx_CUtilSnkInfo() = default;
    // An info whose text form is exactly Text.
    explicit kvx_CUtilSnkInfo(const kvx_CUtilStr& Text);
    // The info of line Line of a source (null: no source).
    kvx_CUtilSnkInfo(kvx_CUtilSnkSource* pSource, int Line) : m_pSource(pSource), m_Line(Line) {}
    kvx_CUtilSnkInfo(const kvx_CUtilPtr<kvx_CUtilSnkSource>& pSource, int Line)
        : m_pSource(pSource), m_Line(Line) {}

    kvx_CUtilStr GetText() const;
    bool IsEmpty() const noexcept {
        return !m_pSource || (m_pSource->GetText().IsEmpty() && m_Line == 0);
    }
    // True when GetText() == Text, without building the text.
    bool IsText(const kvx_CUtilStr& Text) const;
    const kvx_CUtilPtr<kvx_CUtilSnkSource>& GetSource() const noexcept { return m_pSource; }
    int GetLine() const noexcept { return m_Line; }

private:
    kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSource;
    int m_Line = 0;
};

// The head of a block of the text reader's pool (kvx_CUtilSnkPool). A block is whole pages
// (kvx_SysNewPagesFunc), each beginning with a pointer to the block's lender (the first page with
// this head, whose first member is that pointer), and nothing in a block crosses a page's end:
// everything in it finds the block from its page (Of) and carries no pointer of its own. Shown
// here for the places (kvx_CUtilSnkPlace) of the objects read, which find their source in it.
struct kvx_SUtilSnkPoolBlock {
    // &m_Lender, as at the start of every page of the block.
    kvx_SUtilLender* m_pPageLender;
    // What the block's lent arrays and strings name to give their storage back.
    kvx_SUtilLender m_Lender;
    // The source of the text read into the block, one counted reference: the places as read of
    // the objects in the block name it.
    kvx_CUtilSnkSource* m_pSource;
    // Objects alive in the block (a lent text once per string that holds it), plus one while a pool
    // still fills it and one for each of its texts that a pool keeps for sharing.
    long long m_Live;

    static kvx_SUtilSnkPoolBlock* OfLender(kvx_SUtilLender* pLender) noexcept {
        return reinterpret_cast<kvx_SUtilSnkPoolBlock*>(reinterpret_cast<char*>(pLender) -
                                                        offsetof(kvx_SUtilSnkPoolBlock, m_Lender));
    }
    // The block that holds pObj, something the pool made.
    static kvx_SUtilSnkPoolBlock* Of(const void* pObj) noexcept {
        return OfLender(kvx_UtilLenderOf(pObj));
    }
};

// What a field or a chunk keeps of its info and its span, in 8 bytes, and hands out as values
// made on request. Two forms, told by the lowest bit:
// - As read (bit set): the span's two positions only (Begin at most kAsReadBeginMax). The object
//   lies in a block of the reader's pool, whose source both the info and the span name, and the
//   info's line is the line of the span's first character, which the source tells from its body
//   (kvx_CUtilSnkSource::LineAt): the common case, every object a document's read makes. Only the
//   pool sets it.
// - A record on the heap (SRecord), shared by copies until one of them changes: the info's line,
//   the span's positions and one counted reference for both sources, a slot of the targets' table
//   (kvx_CUtilSnkPlaceTarget); only two different sources take an origin (kvx_CUtilSnkOrigin),
//   which the objects of one document share. Null: no info and no span at all, the case of most
//   objects a program makes.
// Setting the info or the span, or taking another's place, makes the record form (a place as read
// that takes another of the same read keeps the form as read).
class KVX_EXPORT kvx_CUtilSnkPlace {
public:
    kvx_CUtilSnkPlace() noexcept = default;
    ~kvx_CUtilSnkPlace() {
        if (SRecord* pRec = Record())
            ReleaseRecord(pRec);
    }
    kvx_CUtilSnkPlace(const kvx_CUtilSnkPlace&) = delete;
    kvx_CUtilSnkPlace& operator=(const kvx_CUtilSnkPlace&) = delete;

    // The info; after a save, one as read tells the saved file's line (SetSavedAs). A chunk's
    // info is the line of its '{', just before its span.
    kvx_CUtilSnkInfo GetInfo(bool OfChunk = false) const noexcept {
        if (IsAsRead()) {
            kvx_CUtilSnkSource* pSource = ReadSource();
            const std::uint32_t Begin = AsReadBegin();
            const int Line = pSource->LineAt(Begin);
            if (pSource->IsSaved())
                return pSource->InfoAsSaved(OfChunk && Begin > 0 ? Begin - 1 : Begin, Line);
            return kvx_CUtilSnkInfo(pSource, Line);
        }
        const SRecord* pRec = Record();
        if (!pRec)
            return kvx_CUtilSnkInfo();
        if (pRec->m_Sources && Tag(*pRec) == kBoth) {
            const auto* pSource = static_cast<const kvx_CUtilSnkSource*>(Target(*pRec));
            if (pSource->IsSaved())
                return pSource->InfoAsSaved(
                    OfChunk && pRec->m_Begin > 0 ? pRec->m_Begin - 1 : pRec->m_Begin, LineOf(*pRec));
        }
        return kvx_CUtilSnkInfo(SourceOf(*pRec, true), LineOf(*pRec));
    }
    // True when the info names the span's source: the one the reader gave, or a copy's of it.
    bool IsInfoAsRead() const noexcept {
        if (IsAsRead())
            return true;
        const SRecord* pRec = Record();
        return pRec && pRec->m_Sources && Tag(*pRec) == kBoth;
    }
    // The line as it was set, before any save's shift.
    int GetLineAsSet() const noexcept {
        if (IsAsRead())
            return ReadSource()->LineAt(AsReadBegin());
        const SRecord* pRec = Record();
        return pRec ? LineOf(*pRec) : 0;
    }
    // Takes Other's info and span as they are held, so that a copy follows the saves as its
    // original does. A copy of a place as read takes a record of its own (std::bad_alloc without
    // the memory for it, the place unchanged); a record is shared.
    void CopyFrom(const kvx_CUtilSnkPlace& Other);
    kvx_SUtilSnkSpan GetSpan() const noexcept {
        if (IsAsRead())
            return {ReadSource(), AsReadBegin(), AsReadEnd()};
        const SRecord* pRec = Record();
        if (!pRec)
            return {};
        return {SourceOf(*pRec, false), pRec->m_Begin, pRec->m_End};
    }
    // Both may throw std::bad_alloc (the record, or an origin of two sources), before anything
    // changes.
    void SetInfo(const kvx_CUtilSnkInfo& Info) {
        if (!m_Bits && !Info.GetSource() && Info.GetLine() == 0)
            return;  // nothing set on nothing
        SRecord& Rec = Own();
        SetSources(Rec, Info.GetSource().Get(), SourceOf(Rec, false));
        Rec.m_Line = Info.GetLine();
        Rec.m_LineOfBegin = false;
    }
    void SetSpan(const kvx_SUtilSnkSpan& Span) {
        kvx_CUtilSnkSource* pSource = Span.m_pSource.Get();
        if (!m_Bits && !pSource && Span.m_Begin == 0 && Span.m_End == 0)
            return;
        SRecord& Rec = Own();
        // The line stays as it is where the span goes.
        if (Rec.m_LineOfBegin) {
            Rec.m_Line = LineOf(Rec);
            Rec.m_LineOfBegin = false;
        }
        // A span of the info's own source, told by its slot without a lookup.
        if (pSource && Tag(Rec) == kInfoOnly && Rec.m_Sources >> kTagBits == pSource->GetSlot())
            Rec.m_Sources = (Rec.m_Sources & ~std::uint32_t(kTagMask)) | kBoth;
        else
            SetSources(Rec, SourceOf(Rec, true), pSource);
        Rec.m_Begin = Span.m_Begin;
        Rec.m_End = Span.m_End;
    }
    kvx_CUtilSnkSource* GetInfoSource() const noexcept {
        if (IsAsRead())
            return ReadSource();
        const SRecord* pRec = Record();
        return pRec ? SourceOf(*pRec, true) : nullptr;
    }
    kvx_CUtilSnkSource* GetSpanSource() const noexcept {
        if (IsAsRead())
            return ReadSource();
        const SRecord* pRec = Record();
        return pRec ? SourceOf(*pRec, false) : nullptr;
    }
    std::uint32_t GetSpanBegin() const noexcept {
        if (IsAsRead())
            return AsReadBegin();
        const SRecord* pRec = Record();
        return pRec ? pRec->m_Begin : 0;
    }
    std::uint32_t GetSpanEnd() const noexcept {
        if (IsAsRead())
            return AsReadEnd();
        const SRecord* pRec = Record();
        return pRec ? pRec->m_End : 0;
    }

    // The largest Begin of the form as read; the reader gives the record form beyond it.
    static constexpr std::uint32_t kAsReadBeginMax = (std::uint32_t(1) << 31) - 1;
    // The records alive in the process (all places of the record form, a shared one once).
    static std::size_t GetRecordCnt() noexcept;

    // The record form: the slot of a counted target with its tag (0 for no source at all), the
    // info's line and the span's positions, as counted by the places that share it. A record
    // taken from a place as read has the line of Begin in the span's source (m_LineOfBegin),
    // counted when it is asked for, as the place as read did: a copy of a tree read counts no
    // lines.
    struct SRecord {
        int m_RefCnt;
        std::uint32_t m_Sources;
        int m_Line;
        std::uint32_t m_Begin;
        std::uint32_t m_End;
        bool m_LineOfBegin;
    };

private:
    friend class kvx_CUtilSnkPool;

    bool IsAsRead() const noexcept { return (m_Bits & 1) != 0; }
    std::uint32_t AsReadBegin() const noexcept { return std::uint32_t(m_Bits) >> 1; }
    std::uint32_t AsReadEnd() const noexcept { return std::uint32_t(m_Bits >> 32); }
    // The source of a place as read: its block's.
    kvx_CUtilSnkSource* ReadSource() const noexcept {
        return kvx_SUtilSnkPoolBlock::Of(this)->m_pSource;
    }
    SRecord* Record() const noexcept {
        return (m_Bits & 1) ? nullptr : reinterpret_cast<SRecord*>(std::uintptr_t(m_Bits));
    }
    // The place as read of an object in a block of the pool, from a place that holds nothing.
    void SetAsRead(std::uint32_t Begin, std::uint32_t End) noexcept {
        m_Bits = std::uint64_t(End) << 32 | std::uint64_t(Begin) << 1 | 1;
    }
    static int LineOf(const SRecord& Rec) noexcept {
        return Rec.m_LineOfBegin ? SourceOf(Rec, false)->LineAt(Rec.m_Begin) : Rec.m_Line;
    }
    // A record that this place alone holds, made from what it holds now (as read, shared or
    // nothing) when it has none.
    SRecord& Own() {
        SRecord* pRec = Record();
        return pRec && pRec->m_RefCnt == 1 ? *pRec : OwnNew();
    }
    SRecord& OwnNew();
    static void ReleaseRecord(SRecord* pRec) noexcept;

    // What m_Sources names, told by its two low bits (the slot is above them): an origin of two
    // different sources, or one source for the info, the span or both.
    enum ETag : std::uint32_t { kOrigin, kInfoOnly, kSpanOnly, kBoth, kTagBits = 2, kTagMask = 3 };
    static ETag Tag(const SRecord& Rec) noexcept { return ETag(Rec.m_Sources & kTagMask); }
    static_assert(kvx_CUtilSnkPlaceTarget::kSlotBits + kTagBits <= 32, "no room for a place's tag");
    // Null for no source at all (slot 0).
    static kvx_CUtilSnkPlaceTarget* Target(const SRecord& Rec) noexcept {
        return Rec.m_Sources ? kvx_CUtilSnkPlaceTarget::OfSlot(Rec.m_Sources >> kTagBits) : nullptr;
    }
    static kvx_CUtilSnkSource* SourceOf(const SRecord& Rec, bool OfInfo) noexcept {
        if (!Rec.m_Sources || Tag(Rec) == (OfInfo ? kSpanOnly : kInfoOnly))
            return nullptr;
        if (Tag(Rec) != kOrigin)
            return static_cast<kvx_CUtilSnkSource*>(Target(Rec));
        const auto* pOrigin = static_cast<const kvx_CUtilSnkOrigin*>(Target(Rec));
        return OfInfo ? pOrigin->GetInfoSource() : pOrigin->GetSpanSource();
    }
    static void SetSources(SRecord& Rec, kvx_CUtilSnkSource* pInfoSource,
                           kvx_CUtilSnkSource* pSpanSource) {
        if (pInfoSource && pSpanSource && pInfoSource != pSpanSource) {
            SetOrigin(Rec, pInfoSource, pSpanSource);
            return;
        }
        kvx_CUtilSnkSource* pSource = pSpanSource ? pSpanSource : pInfoSource;
        const ETag NewTag = pInfoSource == pSpanSource ? kBoth : pSpanSource ? kSpanOnly : kInfoOnly;
        Point(Rec, pSource, pSource ? pSource->GetSlot() << kTagBits | NewTag : 0);
    }
    // The origin of two different sources.
    static void SetOrigin(SRecord& Rec, kvx_CUtilSnkSource* pInfoSource,
                          kvx_CUtilSnkSource* pSpanSource);
    // Names pTarget, New being its slot with the tag.
    static void Point(SRecord& Rec, kvx_CUtilSnkPlaceTarget* pTarget, std::uint32_t New) noexcept {
        // The same target, or none before and after: the reference stays, the tag may change.
        if ((New ^ Rec.m_Sources) >> kTagBits == 0) {
            Rec.m_Sources = New;
            return;
        }
        kvx_CUtilPtrBase* pOld = Target(Rec);
        kvx_CUtilPtrBase::RefAddOf(pTarget);
        Rec.m_Sources = New;
        kvx_CUtilPtrBase::RefReleaseOf(pOld);
    }

    // As read: End << 32 | Begin << 1 | 1; otherwise the address of the record, or 0.
    std::uint64_t m_Bits = 0;
};

enum class kvx_EUtilSnkType : unsigned char {
    None,        // created and not yet set
    Int,
    Float,
    Str,
    IntArray,
    FloatArray,
    StrArray,
    Chunk,       // one sub-chunk
    ChunkArray,  // an array of sub-chunks
};

// Name of a type as the notation and the messages spell it: "none", "int", "float", "str",
// "int array", "float array", "str array", "chunk", "chunk array".
KVX_EXPORT const char* kvx_UtilSnkTypeName(kvx_EUtilSnkType Type) noexcept;

// A field name, shared by the fields that carry it: the reader gives every field of one name in a
// document the same name object, and a copy of a field shares its original's. A field names it by
// a slot of the table of names (kvx_TUtilSnkSlots), a 32-bit number beside its other bits instead
// of a pointer: a name takes its slot when it is made and gives it back with its last reference.
// A name object never changes; a rename gives the field another one. Like every count in the data
// tree, its count is a plain int (see kvx_CUtilSnkSource).
struct KVX_EXPORT kvx_SUtilSnkName {
    using TSlots = kvx_TUtilSnkSlots<26>;
    // The names alive, by slot.
    static TSlots s_Slots;
    // The name of a slot in use.
    static kvx_SUtilSnkName& OfSlot(std::uint32_t Slot) noexcept {
        return *static_cast<kvx_SUtilSnkName*>(s_Slots.At(Slot));
    }

    int m_RefCnt;
    std::uint32_t m_Slot;
    // Made in one of the reader's blocks (found from its page, kvx_CUtilSnkPool), not on the heap.
    bool m_InBlock;
    kvx_CUtilStr m_Str;
};

// Fields and chunks are counted without a vtable (kvx_CUtilPtrPlainBase): a document holds
// millions of them.
class KVX_EXPORT kvx_CUtilSnkField final : public kvx_CUtilPtrPlainBase {
public:
    explicit kvx_CUtilSnkField(const kvx_CUtilStr& Name);
    explicit kvx_CUtilSnkField(kvx_CUtilStr&& Name);
    // A field of the same name as Other (sharing its name object), without a value.
    static kvx_CUtilPtr<kvx_CUtilSnkField> NewNamedAs(const kvx_CUtilSnkField& Other);
    ~kvx_CUtilSnkField();
    kvx_CUtilSnkField(const kvx_CUtilSnkField&) = delete;
    kvx_CUtilSnkField& operator=(const kvx_CUtilSnkField&) = delete;
    // Gives the memory back where it came from: the heap, or the block that the text reader made
    // the field in. Fields (like chunks) are released through their references, never deleted.
    void RefCntGotDownToZero();

    const kvx_CUtilStr& GetName() const noexcept {
        return kvx_SUtilSnkName::OfSlot(GetNameSlot()).m_Str;
    }
    // The number of the field's name object: fields that share one (those of one name that one
    // read made, a copy and its original) have the same number while it lives, and equal names
    // made apart have different ones. Tells a shared name without a look at its text.
    std::uint32_t GetNameSlot() const noexcept { return m_Head >> kNameShift; }
    // Renames the field. The owning chunk's index follows (kvx_CUtilSnkChunk::RenameField is the
    // way to rename a field that belongs to a chunk; this form is for fields not in a chunk).
    void SetNameUnlinked(const kvx_CUtilStr& Name);

    kvx_EUtilSnkType GetType() const noexcept { return kvx_EUtilSnkType(m_Head & kTypeMask); }
    kvx_CUtilStr GetInfo() const { return m_Place.GetInfo().GetText(); }
    // The info itself (made on request from the field's place, kvx_CUtilSnkPlace).
    kvx_CUtilSnkInfo GetInfoRef() const noexcept { return m_Place.GetInfo(); }
    void SetInfo(const kvx_CUtilSnkInfo& Info) { NoteInfoSet(); m_Place.SetInfo(Info); }
    void SetInfo(const kvx_CUtilStr& Text) { SetInfo(kvx_CUtilSnkInfo(Text)); }

    // Where the field was read from (kvx_SUtilSnkSpan, made on request as the info is); the writer
    // keeps the text of an unchanged field as it was. Copies of a field carry its span along. A
    // span names text that gives the field's name and value: set one only on a field made as a
    // copy of the field it comes from (every change after that is noted in the span's source,
    // kvx_CUtilSnkSource::NoteEdit).
    kvx_SUtilSnkSpan GetSpan() const noexcept { return m_Place.GetSpan(); }
    void SetSpan(const kvx_SUtilSnkSpan& Span) { m_Place.SetSpan(Span); }
    const kvx_CUtilSnkPlace& GetPlace() const noexcept { return m_Place; }
    // Other's info and span, for a copy of Other (std::bad_alloc, and nothing changed, without the
    // memory for them: see kvx_CUtilSnkPlace::CopyFrom).
    void SetPlaceAs(const kvx_CUtilSnkField& Other) { m_Place.CopyFrom(Other.m_Place); }

    // Scalar values; a value of another type reads as 0, 0.0 or "" (the typed getters of
    // kvx_CUtilSnkAccess report such a mismatch).
    int GetIntVal() const noexcept {
        return GetType() == kvx_EUtilSnkType::Int ? m_Val.m_Int : 0;
    }
    float GetFloatVal() const noexcept {
        return GetType() == kvx_EUtilSnkType::Float ? m_Val.m_Float : 0.0f;
    }
    // The string of a Str field; "" otherwise.
    const kvx_CUtilStr& GetStrVal() const noexcept;

    // Setters replace the whole value and type.
    void SetInt(int Val);
    void SetFloat(float Val);
    void SetStr(const kvx_CUtilStr& Val);
    void SetStr(kvx_CUtilStr&& Val);
    void SetIntArray(const kvx_CUtilArray<int>& Val);
    void SetFloatArray(const kvx_CUtilArray<float>& Val);
    void SetStrArray(const kvx_CUtilArray<kvx_CUtilStr>& Val);
    // One sub-chunk (null makes an empty chunk).
    void SetChunk(const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pChunk);
    void SetChunkArray(const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Chunks);
    // Back to type None.
    void Clear();

    // The value arrays. Reading: the array of the field's type, or an empty array for a field of
    // another type; a scalar int (float, string) field reads as an array of that one element.
    const kvx_CUtilArray<int>& GetIntArr() const;
    const kvx_CUtilArray<float>& GetFloatArr() const;
    const kvx_CUtilArray<kvx_CUtilStr>& GetStrArr() const;
    // Writing: the field becomes an array of that type, keeping what it held as far as it can (a
    // scalar of the same type becomes the first element; ints become floats and floats become ints
    // truncated toward zero; anything else starts an empty array), and the array is returned for
    // element writes such as SetAtExpand.
    kvx_CUtilArray<int>& ModIntArr();
    kvx_CUtilArray<float>& ModFloatArr();
    kvx_CUtilArray<kvx_CUtilStr>& ModStrArr();

    // Sub-chunks: the chunk of a Chunk field (null otherwise); the chunks of a ChunkArray field (one
    // for a Chunk field, none otherwise).
    kvx_CUtilSnkChunk* GetChunk() const noexcept;
    int GetChunkCnt() const noexcept;
    kvx_CUtilSnkChunk* GetChunkAt(int Idx) const noexcept;
    // The chunk array for edits; the field becomes a ChunkArray (a Chunk field's chunk is kept as
    // the first element).
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& ModChunkArr();

private:
    friend class kvx_CUtilSnkPool;
    friend class kvx_CUtilSnkChunk;
    using TChunks = kvx_CUtilPtrArray<kvx_CUtilSnkChunk>;
    // Takes over a reference of Name.
    explicit kvx_CUtilSnkField(const kvx_SUtilSnkName& Name) noexcept
        : m_Head(Name.m_Slot << kNameShift) {}
    // The value, held in the field itself: the member of the field's type is the live one (none
    // for type None). A document holds many fields, so each costs one object and no more.
    union UVal {
        UVal() noexcept {}
        ~UVal() {}
        int m_Int;
        float m_Float;
        kvx_CUtilStr m_Str;
        kvx_CUtilArray<int> m_Ints;
        kvx_CUtilArray<float> m_Floats;
        kvx_CUtilArray<kvx_CUtilStr> m_Strs;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
        TChunks m_Chunks;
    };
    // Where the value keeps what is not in the field itself (a string's text, an array's
    // elements, the sub-chunk), or null; for a prefetch ahead of the field's release.
    const void* ValStorage() const noexcept {
        switch (GetType()) {
        case kvx_EUtilSnkType::Str: return m_Val.m_Str.GetView().data();
        case kvx_EUtilSnkType::IntArray: return m_Val.m_Ints.GetData();
        case kvx_EUtilSnkType::FloatArray: return m_Val.m_Floats.GetData();
        case kvx_EUtilSnkType::StrArray: return m_Val.m_Strs.GetData();
        case kvx_EUtilSnkType::Chunk: return m_Val.m_pChunk.Get();
        default: return nullptr;
        }
    }
    // Ends the live value; the field is of type None after it.
    void DestroyVal() noexcept {
        // The reader gives each new field its value: most calls find nothing to end.
        if ((m_Head & (kTypeMask | kFlagHasView)) != 0)
            DestroyLiveVal();
    }
    void DestroyLiveVal() noexcept;
    // Tells the span's source that the field changed (kvx_CUtilSnkSource::NoteEdit).
    void NoteEdit() noexcept {
        if (kvx_CUtilSnkSource* pSource = m_Place.GetSpanSource())
            pSource->NoteEdit(m_Place.GetSpanBegin(), false);
    }
    void NoteInfoSet() noexcept {
        if (kvx_CUtilSnkSource* pSource = m_Place.GetSpanSource())
            pSource->NoteInfoSet(m_Place.GetSpanBegin(), m_Place.GetSpanEnd(), false);
    }
    // The one-element array that the array getters show of a scalar; kept apart from the field
    // (few fields are ever read so), for as long as the value stays.
    template <class T>
    const kvx_CUtilArray<T>& ScalarView(const T& Val) const;

    void SetType(kvx_EUtilSnkType Type) noexcept {
        m_Head = (m_Head & ~kTypeMask) | std::uint32_t(Type);
    }
    // Names the name of another slot (a reference of it taken over), keeping type and flags.
    void SetNameSlot(std::uint32_t Slot) noexcept {
        m_Head = (m_Head & ((std::uint32_t(1) << kNameShift) - 1)) | Slot << kNameShift;
    }

    // The bits of m_Head: the type in the lowest four; a scalar value has its one-element array
    // (ScalarView); the field was made in one of the reader's blocks (kvx_CUtilSnkPool, which
    // finds the block from the field's page), not on the heap; the name's slot in the rest.
    static constexpr std::uint32_t kTypeMask = 15;
    static constexpr std::uint32_t kFlagHasView = 16;
    static constexpr std::uint32_t kFlagInBlock = 32;
    static constexpr unsigned kNameShift = 6;
    static_assert(std::uint32_t(kvx_EUtilSnkType::ChunkArray) <= kTypeMask, "no room for a type");
    static_assert(kNameShift + kvx_SUtilSnkName::TSlots::kSlotBits == 32, "no room for a name");

    // The name's slot (kvx_SUtilSnkName), the flags and the type, in one word after the count.
    std::uint32_t m_Head;
    kvx_CUtilSnkPlace m_Place;
    UVal m_Val;
};

class KVX_EXPORT kvx_CUtilSnkChunk final : public kvx_CUtilPtrPlainBase {
public:
    kvx_CUtilSnkChunk();
    ~kvx_CUtilSnkChunk();
    // As for fields: back to the heap or to the reader's block.
    void RefCntGotDownToZero();
    kvx_CUtilSnkChunk(const kvx_CUtilSnkChunk&) = delete;
    kvx_CUtilSnkChunk& operator=(const kvx_CUtilSnkChunk&) = delete;

    // Where the chunk itself was written (made on request, as a field's).
    kvx_CUtilStr GetInfo() const { return m_Place.GetInfo(true).GetText(); }
    kvx_CUtilSnkInfo GetInfoRef() const noexcept { return m_Place.GetInfo(true); }
    void SetInfo(const kvx_CUtilSnkInfo& Info) {
        if (kvx_CUtilSnkSource* pSource = m_Place.GetSpanSource())
            pSource->NoteInfoSet(m_Place.GetSpanBegin(), m_Place.GetSpanEnd(), true);
        m_Place.SetInfo(Info);
    }
    void SetInfo(const kvx_CUtilStr& Text) { SetInfo(kvx_CUtilSnkInfo(Text)); }

    // Where the chunk's fields were read from (kvx_SUtilSnkSpan): the writer keeps their layout,
    // blanks and comments between them included. Adding, removing and renaming fields leave the
    // span as it is; the writer finds out what changed.
    kvx_SUtilSnkSpan GetSpan() const noexcept { return m_Place.GetSpan(); }
    void SetSpan(const kvx_SUtilSnkSpan& Span) { m_Place.SetSpan(Span); }
    const kvx_CUtilSnkPlace& GetPlace() const noexcept { return m_Place; }
    void SetPlaceAs(const kvx_CUtilSnkChunk& Other) { m_Place.CopyFrom(Other.m_Place); }

    int GetFieldCnt() const noexcept { return int(m_Head >> kCntShift); }
    kvx_CUtilSnkField* GetFieldAt(int Idx) const noexcept {
        if (Idx < 0 || Idx >= GetFieldCnt())
            return nullptr;
        return IsRun() ? m_pRun + Idx : m_pList->Fields()[Idx];
    }
    // The field of that name, or null.
    kvx_CUtilSnkField* FindField(kvx_CUtilCoStr Name) const;
    int FindFieldIdx(kvx_CUtilCoStr Name) const;
    // The field of that name, appended as a new field of type None when there is none.
    kvx_CUtilSnkField* FetchField(kvx_CUtilCoStr Name);
    // Appends pField; false (and nothing changes) when a field of that name exists already.
    bool AddField(const kvx_CUtilPtr<kvx_CUtilSnkField>& pField);
    // Removes the field of that name; false when there is none.
    bool RemoveField(kvx_CUtilCoStr Name);
    // Renames field Idx; false when the new name is taken by another field.
    bool RenameField(int Idx, const kvx_CUtilStr& NewName);
    void RemoveAll();
    // Room for Cnt fields without a further allocation (a reader that knows the count).
    void ReserveFields(int Cnt) {
        LeaveRun();
        ReserveList(Cnt);
    }

private:
    friend class kvx_CUtilSnkPool;
    struct SIndex;
    // A list of fields, held out of line: its capacity, whether the reader lent its storage
    // (found from its page, as a lent array's), the index's slot (0 for none: only a list is
    // indexed; a run is small and scanned), then the fields, a reference of each. The count is
    // the chunk's (m_Head), as a run's is, so that GetFieldCnt looks no further than the chunk.
    struct SFieldList {
        std::uint32_t m_Cap : 31;
        std::uint32_t m_Lent : 1;
        std::uint32_t m_IndexSlot;
        kvx_CUtilSnkField** Fields() noexcept {
            return reinterpret_cast<kvx_CUtilSnkField**>(this + 1);
        }
        static constexpr std::size_t SizeFor(std::size_t Cap) noexcept {
            return sizeof(SFieldList) + Cap * sizeof(kvx_CUtilSnkField*);
        }
        // A list of Cap fields' room on the heap, without fields or index.
        static SFieldList* New(int Cap);
        // Gives the list's memory back, to the heap or its lender; its fields are gone.
        static void Free(SFieldList* pList) noexcept;
    };
    bool HasList() const noexcept { return !IsRun() && m_pList; }
    std::uint32_t IndexSlot() const noexcept { return HasList() ? m_pList->m_IndexSlot : 0; }
    // The index, or null.
    SIndex* Index() const noexcept {
        return IndexSlot() ? static_cast<SIndex*>(s_IndexSlots.At(IndexSlot())) : nullptr;
    }
    // The index built anew for every field; null when there is no memory or no slot for one.
    SIndex* IndexAll() const noexcept;
    // The index takes field Idx of that name; without the memory for it, the index goes.
    void IndexInsert(std::string_view Name, int Idx) noexcept;
    void DropIndex() const noexcept;
    // The field of that name by a look at each.
    int ScanFieldIdx(std::string_view Name) const noexcept;
    // Tells the span's source that the list of fields changed (kvx_CUtilSnkSource::NoteEdit).
    void NoteEdit() noexcept {
        if (kvx_CUtilSnkSource* pSource = m_Place.GetSpanSource())
            pSource->NoteEdit(m_Place.GetSpanBegin(), true);
    }
    // Ends the chunk and gives its memory back (the heap, or the reader's block).
    void Destroy() noexcept;
    // The fields stand side by side in a run (m_pRun) instead of a list.
    bool IsRun() const noexcept { return (m_Head & kFlagRun) != 0; }
    // Takes the Cnt fields at pFirst over, a reference of each, as its run; the chunk has no
    // fields and no list.
    void AdoptRun(kvx_CUtilSnkField* pFirst, int Cnt) noexcept;
    // Takes pList and the Cnt fields in it over; the chunk has no fields and no list.
    void AdoptList(SFieldList* pList, int Cnt) noexcept;
    // The run becomes a list, before the fields change; std::bad_alloc leaves the run as it was.
    void LeaveRun() {
        if (IsRun())
            RunToList();
    }
    void RunToList();
    // Room in the list (made when there is none) for Cnt fields, the chunk not a run; grows to
    // the larger of twice the capacity and Cnt. std::bad_alloc leaves the list as it was.
    void ReserveList(int Cnt);
    // Appends pField's reference to the list, which has room for it.
    void PushField(kvx_CUtilPtr<kvx_CUtilSnkField> pField) noexcept;
    // Releases the fields of the run or the list, the index and the list with them; the chunk
    // has no fields and no list after it.
    void ReleaseFields() noexcept;
    // Ask for the cache lines of the list of fields and of the fields in it, ahead of the
    // chunk's destruction.
    void PrefetchFieldList() const noexcept;
    void PrefetchFields() const noexcept;

    // The bits of m_Head: the chunk was made in one of the reader's blocks (kvx_CUtilSnkPool), as
    // for fields; its fields are a run (m_pRun); the count of its fields above them.
    static constexpr std::uint32_t kFlagInBlock = 1;
    static constexpr std::uint32_t kFlagRun = 2;
    static constexpr unsigned kCntShift = 2;
    static constexpr int kMaxFields = int(~std::uint32_t(0) >> kCntShift);
    void SetFieldCnt(int Cnt) noexcept {
        m_Head = (m_Head & (kFlagInBlock | kFlagRun)) | std::uint32_t(Cnt) << kCntShift;
    }
    // The indexes alive, by slot. An index is an aid: a chunk without one scans.
    using TIndexSlots = kvx_TUtilSnkSlots<26>;
    static TIndexSlots s_IndexSlots;

    // The flags and the count of the fields, in one word after the count of references.
    std::uint32_t m_Head = 0;
    kvx_CUtilSnkPlace m_Place;
    // The fields of a chunk that the reader made whole stand side by side in its block: the
    // chunk holds a reference of each, as a list would, without the list's pointer per field.
    // Every change of the fields makes a list of them first (LeaveRun); the fields stay where
    // they are. A chunk that has had no field since it was made or emptied (RemoveAll) has no
    // list either: it costs nothing more until it gets one.
    union {
        kvx_CUtilSnkField* m_pRun;      // kFlagRun: the first field of the run
        SFieldList* m_pList = nullptr;  // otherwise, or null
    };
    // Name hash to field position, built once the chunk has enough fields for a scan to cost more
    // than a lookup. It keeps hashes, never views of the names, and compares the name itself on a
    // lookup. A field may be renamed behind the chunk's back (SetNameUnlinked, or RenameField of
    // another chunk that holds it too); every rename counts, and an index older than the last
    // rename it did not see is built anew on its next use. Only lists of many fields have one,
    // so a list names it by a slot of a table of indexes (kvx_TUtilSnkSlots). A chunk
    // without one finds its fields by a scan: when every slot is in use, or there is no memory
    // for an index, lookups stay right, only slower.
};
