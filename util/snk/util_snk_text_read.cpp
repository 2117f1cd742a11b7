// Reader of the chunk text notation (docs/chunk-notation.md).
//
// The scanner (util_snk_scan.h) cuts the text into blanks, names, strings, numbers and words;
// this parser reads constructs from them in one pass with a recursive descent, one function per
// construct, and builds the tree. Speed matters
// (documents of many megabytes load at start-up), so the reader works on the text in place: names
// and plain strings go straight from the text into the tree, numbers are converted with
// std::from_chars, and every info shares the one source string and costs a line number.
//
// Errors come in two sorts. A structural error (a missing '=', an unterminated string, ...) leaves
// nothing sensible to read after it, so reading stops there. An error in a value whose extent is
// known (a duplicate name, an integer out of range, a mixed array) is reported and reading goes on,
// so that one pass shows them all, up to a limit. Either way the result is null.

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "util_snk_intern.h"
#include "util_snk_lex.h"
#include "util_snk_scan.h"
#include "util_snk_pool.h"
#include "util/snk/util_snk_text.h"
#include "util/str/util_strlit.h"

namespace {

// Chunks and arrays nest at most this deep; hostile input must not exhaust the stack.
constexpr int kMaxDepth = 256;
// Errors reported before reading gives up.
constexpr int kMaxErrors = 20;

constexpr const char* kIdSyntax = "util/snk/text.syntax";


// Element type of an array being read.
enum class EElem { Unknown, Int, Float, Str, Chunk };

const char* ElemName(EElem Elem) {
    switch (Elem) {
    case EElem::Int:
        return "int";
    case EElem::Float:
        return "float";
    case EElem::Str:
        return "str";
    case EElem::Chunk:
        return "chunk";
    case EElem::Unknown:
        break;
    }
    return "unknown";
}


// The parser: constructs of the notation from the scanner's tokens, the tree they make, and the
// messages about what does not read.
class CReader : private kvx_CUtilSnkScanner {
public:
    // Reads Text, which pSource keeps as its body (or, for a text too long for the spans, lives
    // while the reader reads it).
    CReader(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkSource* pSource, std::string_view Text)
        : kvx_CUtilSnkScanner(Text),
          m_Pool(pSource),
          m_pMsgHandler(pMsgHandler),
          m_pSource(pSource),
          m_BodyKept(pSource->GetBody().size() == Text.size()) {}

    kvx_CUtilPtr<kvx_CUtilSnkChunk> ReadDocument() {
        static constexpr std::string_view kBom = "\xEF\xBB\xBF";
        if (std::string_view(m_p, std::size_t(m_pEnd - m_p)).substr(0, kBom.size()) == kBom)
            m_p += kBom.size();
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot = m_Pool.NewChunk();
        if (!ReadChunkBody(*pRoot, 0, nullptr) || m_ErrCnt > 0)
            return nullptr;
        SetPlace(*pRoot, m_pBegin, m_pEnd, 1);
        return pRoot;
    }

private:
    // The info and the span of an object read from pBegin to pEnd, its first character on Line
    // (a chunk's '{' just before pBegin), given once the object is complete: a change of an
    // object with a span is an edit (kvx_CUtilSnkSource::NoteEdit). Nearly always the place as
    // read, which names the source from the object's block and the line from the body.
    template <class T>
    void SetPlace(T& Object, const char* pBegin, const char* pEnd, int Line) {
        const auto Begin = std::uint32_t(pBegin - m_pBegin);
        if (m_BodyKept && Begin <= kvx_CUtilSnkPlace::kAsReadBeginMax) {
            kvx_CUtilSnkPool::SetAsRead(Object, Begin, std::uint32_t(pEnd - m_pBegin));
            return;
        }
        Object.SetInfo(InfoOfLine(Line));
        Object.SetSpan(SpanOf(pBegin, pEnd));
    }

    kvx_SUtilSnkSpan SpanOf(const char* pBegin, const char* pEnd) const {
        if (m_pSource->GetBody().empty() && pEnd != pBegin)
            return {};
        return {m_pSource, std::uint32_t(pBegin - m_pBegin), std::uint32_t(pEnd - m_pBegin)};
    }

    kvx_CUtilSnkInfo InfoOfLine(int Line) const { return kvx_CUtilSnkInfo(m_pSource.Get(), Line); }

    // ----- messages

    kvx_CUtilStr LocationOf(const SPos& Pos) const {
        return m_pSource->GetText() + ":" + kvx_UtilSnkIntText(Pos.m_Line) + ":" +
               kvx_UtilSnkIntText(ColumnOf(Pos));
    }

    // What stands at p, for "found ..." in messages.
    kvx_CUtilStr Describe(const char* p) const {
        if (p == m_pEnd)
            return kvx_UtilTr("the end of the text");
        auto Byte = static_cast<unsigned char>(*p);
        if (*p == '\n' || *p == '\r')
            return kvx_UtilTr("the end of the line");
        if (Byte >= 0x20 && Byte < 0x7F)
            return kvx_CUtilStr("'") + kvx_CUtilStr(p, 1) + "'";
        static constexpr char kHex[] = "0123456789abcdef";
        const char Text[] = {'b', 'y', 't', 'e', ' ', '0', 'x', kHex[Byte >> 4], kHex[Byte & 15]};
        return kvx_CUtilStr(Text, int(sizeof Text));
    }

    void Report(const SPos& Pos, const char* pText, std::initializer_list<kvx_CUtilStr> Params) {
        kvx_UtilMsgReport(m_pMsgHandler, kvx_UtilMsgLevelError, kIdSyntax, pText, LocationOf(Pos),
                          Params);
    }

    // A structural error: reading stops.
    bool Fail(const SPos& Pos, const char* pText, std::initializer_list<kvx_CUtilStr> Params = {}) {
        Report(Pos, pText, Params);
        ++m_ErrCnt;
        return false;
    }

    // An error in a value of known extent: reading goes on unless there were too many.
    bool Soft(const SPos& Pos, const char* pText, std::initializer_list<kvx_CUtilStr> Params = {}) {
        Report(Pos, pText, Params);
        if (++m_ErrCnt < kMaxErrors)
            return true;
        Report(Pos, KVX_TRANSLATE("too many errors ([1]); reading stopped here"),
               {kvx_UtilSnkIntText(m_ErrCnt)});
        return false;
    }

    bool CheckDepth(int Depth) {
        if (Depth <= kMaxDepth)
            return true;
        return Fail(Here(), KVX_TRANSLATE("chunks and arrays nest deeper than [1] levels here"),
                    {kvx_UtilSnkIntText(kMaxDepth)});
    }

    // ----- chunks and fields

    // Fields up to the '}' that closes the chunk opened at pOpen, or up to the end of the text for
    // the document itself (pOpen null).
    //
    // The first fields of a chunk wait in m_Pending, so that a small chunk gets its field array in
    // one allocation of the right size; a chunk that grows past them takes the rest directly.
    bool ReadChunkBody(kvx_CUtilSnkChunk& Chunk, int Depth, const SPos* pOpen) {
        const std::size_t Base = m_Pending.size();
        bool Direct = false;
        std::uint64_t Seen = 0;
        kvx_SUtilSnkName** pHints = m_NameHints[Depth < kHintDepths ? Depth : kHintDepths - 1];
        for (int Place = 0;; Place += Place < kHintPlaces - 1) {
            SkipBlank();
            if (AtEnd()) {
                if (pOpen)
                    return Fail(
                        Here(),
                        KVX_TRANSLATE(
                            "expected '}' to close the chunk opened at line [1], found [2]"),
                        {kvx_UtilSnkIntText(pOpen->m_Line), Describe(m_p)});
                FlushPending(Chunk, Base);
                return true;
            }
            if (*m_p == '}') {
                if (!pOpen)
                    return Fail(Here(), KVX_TRANSLATE("unexpected '}': no chunk is open here"));
                ++m_p;
                FlushPending(Chunk, Base);
                return true;
            }
            SPos NamePos = Here();
            kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(Depth, pHints[Place], !Direct);
            if (!pField)
                return false;
            if (Direct ? !Chunk.AddField(pField) : !AddPending(pField, Base, Seen)) {
                const bool GoOn = ReportDuplicate(Chunk, Base, NamePos, *pField);
                m_Pool.DropField(pField);
                if (!GoOn)
                    return false;
            } else if (!Direct && m_Pending.size() - Base > kPendingMax) {
                Chunk.ReserveFields(int(kPendingMax) * 4);
                FlushPending(Chunk, Base);
                Direct = true;
            }
        }
    }

    // Fields a chunk collects before it takes them in: as many as the chunk itself would scan.
    static constexpr std::size_t kPendingMax = std::size_t(kvx_UtilSnkScanMaxFields);

    // False (pField kept) when a pending field of this chunk has the same name; otherwise the
    // pending list takes pField over. Seen has the bit of every pending name (NameBit), so that
    // most names are known to be new without a look at the others.
    bool AddPending(kvx_CUtilPtr<kvx_CUtilSnkField>& pField, std::size_t Base,
                    std::uint64_t& Seen) {
        const std::uint32_t Name = pField->GetNameSlot();
        const std::uint64_t Bit = NameBit(Name);
        if ((Seen & Bit) != 0 && FindPending(Base, Name))
            return false;
        Seen |= Bit;
        m_Pending.push_back(std::move(pField));
        return true;
    }

    // One of 64 bits for a name object, from its slot mixed by one multiplication.
    static std::uint64_t NameBit(std::uint32_t NameSlot) {
        const std::uint64_t Mix = std::uint64_t(NameSlot) * 0x9E3779B97F4A7C15ull;
        return std::uint64_t(1) << (Mix >> 58);
    }

    // The fields of one reader share one name object per name (kvx_CUtilSnkPool::NewField), so
    // the same name is the same slot.
    const kvx_CUtilSnkField* FindPending(std::size_t Base, std::uint32_t NameSlot) const {
        for (std::size_t Idx = Base; Idx < m_Pending.size(); ++Idx)
            if (m_Pending[Idx]->GetNameSlot() == NameSlot)
                return m_Pending[Idx].Get();
        return nullptr;
    }

    // The pending names were checked against each other, and the chunk has no fields yet.
    void FlushPending(kvx_CUtilSnkChunk& Chunk, std::size_t Base) {
        m_Pool.AppendUnique(Chunk, m_Pending.data() + Base, m_Pending.size() - Base);
        m_Pending.resize(Base);
    }

    // "name = value"; null when reading must stop. Hint: the name guessed for it, updated.
    // Pending: the field waits in m_Pending (kvx_CUtilSnkPool::NewField).
    kvx_CUtilPtr<kvx_CUtilSnkField> ReadField(int Depth, kvx_SUtilSnkName*& pHint, bool Pending) {
        SPos NamePos = Here();
        std::string_view Bare;
        kvx_CUtilStr Quoted;
        if (!ReadName(Bare, Quoted))
            return nullptr;
        SkipBlank();
        if (AtEnd() || *m_p != '=') {
            Fail(Here(), KVX_TRANSLATE("expected '=' after field name '[1]', found [2]"),
                 {kvx_UtilSnkShowName(Bare.data() ? Bare : Quoted.GetView()), Describe(m_p)});
            return nullptr;
        }
        ++m_p;
        SkipBlank();
        kvx_CUtilPtr<kvx_CUtilSnkField> pField =
            m_Pool.NewField(Bare.data() ? Bare : Quoted.GetView(), pHint, Pending);
        if (!ReadValue(*pField, Depth))
            return nullptr;
        SetPlace(*pField, NamePos.m_p, m_p, NamePos.m_Line);
        SkipSeparator();
        return pField;
    }

    // Out of line, as the other faults are rare: the loop over a chunk's fields stays small.
    [[gnu::noinline]] bool ReportDuplicate(const kvx_CUtilSnkChunk& Chunk, std::size_t Base,
                                           const SPos& NamePos, const kvx_CUtilSnkField& Field) {
        const kvx_CUtilStr& Name = Field.GetName();
        const kvx_CUtilSnkField* pFirst = FindPending(Base, Field.GetNameSlot());
        if (!pFirst)
            pFirst = Chunk.FindField(Name);
        return Soft(NamePos,
                    "field '[1]' is defined twice in one chunk (first at line [2]); the names in a "
                    "chunk must differ",
                    {kvx_UtilSnkShowName(Name.GetView()),
                     kvx_UtilSnkIntText(pFirst ? pFirst->GetInfoRef().GetLine() : 0)});
    }

    // A bare name as a view of the text (no copy until the field is made), or a quoted one.
    bool ReadName(std::string_view& Bare, kvx_CUtilStr& Quoted) {
        if (!AtEnd() && *m_p == '"')
            return ReadStr(Quoted);  // names are few: no need to spare a copy
        Bare = ScanBareName();
        if (Bare.empty())
            return Fail(Here(), KVX_TRANSLATE("expected a field name, found [1]"), {Describe(m_p)});
        return true;
    }

    // ----- values

    bool ReadValue(kvx_CUtilSnkField& Field, int Depth) {
        if (AtEnd())
            return FailNoValue(Field);
        char Ch = *m_p;
        if (Ch == '"') {
            SStrScan Scan;
            if (!ScanStr(Scan))
                return false;
            Field.SetStr(ValStrOf(Scan));
            return true;
        }
        if (Ch == '{') {
            kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = ReadChunkValue(Depth);
            if (!pChunk)
                return false;
            Field.SetChunk(pChunk);
            return true;
        }
        if (Ch == '[')
            return ReadArray(Field, EElem::Unknown, Depth);
        if (IsNumberStart(Ch))
            return ReadScalarNumber(Field);
        if (kvx_UtilSnkChars.Is(Ch, kvx_UtilSnkClassWord))
            return ReadWordValue(Field, Depth);
        return FailNoValue(Field);
    }

    bool FailNoValue(const kvx_CUtilSnkField& Field) {
        return Fail(Here(), KVX_TRANSLATE("expected a value for field '[1]', found [2]"),
                    {kvx_UtilSnkShowName(Field.GetName().GetView()), Describe(m_p)});
    }

    kvx_CUtilPtr<kvx_CUtilSnkChunk> ReadChunkValue(int Depth) {
        SPos Open = Here();
        if (!CheckDepth(Depth + 1))
            return nullptr;
        ++m_p;
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = m_Pool.NewChunk();
        if (!ReadChunkBody(*pChunk, Depth + 1, &Open))
            return nullptr;
        SetPlace(*pChunk, Open.m_p + 1, m_p - 1, Open.m_Line);
        return pChunk;
    }

    bool ReadStr(kvx_CUtilStr& Val) {
        SStrScan Scan;
        if (!ScanStr(Scan))
            return false;
        Val = StrOf(Scan);
        return true;
    }

    bool ScanStr(SStrScan& Scan) {
        if (ScanQuoted(Scan))
            return true;
        return Fail(
            Here(),
            KVX_TRANSLATE("unterminated string: the string that starts here has no closing '\"' on "
                          "its line (write \\n for a line break, \\\\ for a backslash)"));
    }

    // Only a string with a backslash goes through the literal notation; every other byte stands
    // for itself.
    static kvx_CUtilStr StrOf(const SStrScan& Scan) {
        return kvx_UtilSnkLexStrOf(Scan.m_Inner, Scan.m_HasEscape);
    }
    // A value's string is made in the pool's block when it is long, so that the tree's strings
    // cost no heap call to make or to release. Out of line, so that the loops that read fields
    // and arrays stay small enough to inline.
    [[gnu::noinline]] kvx_CUtilStr ValStrOf(const SStrScan& Scan) {
        if (!Scan.m_HasEscape)
            return m_Pool.NewStr(Scan.m_Inner);
        return m_Pool.NewStr(StrOf(Scan));
    }

    // A number, or "inf" and "nan" with an optional sign. False only when reading must stop;
    // Ok tells whether Num holds a value.
    bool ReadNumber(kvx_SUtilSnkNum& Num, bool& Ok) {
        Ok = true;
        return ScanPlainNumber(Num) || ReadOtherNumber(Num, Ok);
    }

    // The numbers that are not plain, and those that do not read; out of line, so that the plain
    // ones pay nothing for the messages.
    [[gnu::noinline]] bool ReadOtherNumber(kvx_SUtilSnkNum& Num, bool& Ok) {
        SPos Start = Here();
        bool HasFloatMark = false;
        const char* pEnd = TokenEnd(HasFloatMark);
        std::string_view Token(m_p, std::size_t(pEnd - m_p));
        m_p = pEnd;
        kvx_EUtilSnkConv Conv = kvx_UtilSnkConvertNumber(Token, HasFloatMark, Num);
        Ok = Conv == kvx_EUtilSnkConv::Ok;
        switch (Conv) {
        case kvx_EUtilSnkConv::Ok:
            return true;
        case kvx_EUtilSnkConv::IntRange:
            return Soft(Start,
                        KVX_TRANSLATE("integer '[1]' is out of range (-2147483648 ... 2147483647)"),
                        {kvx_UtilSnkShowName(Token)});
        case kvx_EUtilSnkConv::FloatRange:
            return Soft(Start,
                        KVX_TRANSLATE(
                            "float '[1]' is too large for single precision (largest 3.4028235e+38; "
                            "write inf for infinity)"),
                        {kvx_UtilSnkShowName(Token)});
        case kvx_EUtilSnkConv::Malformed:
            break;
        }
        return Soft(Start, KVX_TRANSLATE("malformed number '[1]'"), {kvx_UtilSnkShowName(Token)});
    }

    bool ReadScalarNumber(kvx_CUtilSnkField& Field) {
        kvx_SUtilSnkNum Num;
        bool Ok = false;
        if (!ReadNumber(Num, Ok))
            return false;
        if (!Ok)
            return true;
        if (Num.m_IsFloat)
            Field.SetFloat(Num.m_Float);
        else
            Field.SetInt(Num.m_Int);
        return true;
    }

    // A word in value place: true, false, none, inf, nan, or a type before an array.
    bool ReadWordValue(kvx_CUtilSnkField& Field, int Depth) {
        SPos Start = Here();
        std::string_view Word = ScanWord();
        if (!AtEnd() && *m_p == '[') {
            EElem Elem = Word == "int"     ? EElem::Int
                         : Word == "float" ? EElem::Float
                         : Word == "str"   ? EElem::Str
                         : Word == "chunk" ? EElem::Chunk
                                           : EElem::Unknown;
            if (Elem == EElem::Unknown)
                return Fail(Start,
                            KVX_TRANSLATE("unknown array type '[1]'; write int[...], float[...], "
                                          "str[...] or chunk[...]"),
                            {kvx_UtilSnkShowName(Word)});
            return ReadArray(Field, Elem, Depth);
        }
        if (!AtEnd() && !kvx_UtilSnkChars.Is(*m_p, kvx_UtilSnkClassDelim))
            return FailWord(Start, Field);
        if (Word == "true" || Word == "false")
            Field.SetInt(Word == "true" ? 1 : 0);
        else if (Word == "none")
            Field.Clear();
        else if (Word == "inf")
            Field.SetFloat(std::numeric_limits<float>::infinity());
        else if (Word == "nan")
            Field.SetFloat(std::numeric_limits<float>::quiet_NaN());
        else
            return FailWord(Start, Field);
        return true;
    }

    bool FailWord(const SPos& Start, const kvx_CUtilSnkField& Field) {
        m_p = Start.m_p;
        std::string_view Word(m_p, std::size_t(TokenEnd() - m_p));
        return Fail(
            Start,
            KVX_TRANSLATE(
                "unknown value '[1]' for field '[2]' (a string is written in double quotes)"),
            {kvx_UtilSnkShowName(Word), kvx_UtilSnkShowName(Field.GetName().GetView())});
    }

    // ----- arrays

    // Elements are collected in the reader's scratch arrays and handed to the field in one
    // allocation of the right size. Scalar arrays hold no arrays, so one scratch array per type
    // serves; chunk arrays nest, so their elements share a stack.
    struct SArrayState {
        EElem m_Elem;
        bool m_Typed;  // the type was written before '['
        std::size_t m_ChunkBase;
    };

    bool ReadArray(kvx_CUtilSnkField& Field, EElem Typed, int Depth) {
        SPos Open = Here();
        if (!CheckDepth(Depth + 1))
            return false;
        ++m_p;
        SArrayState State{Typed, Typed != EElem::Unknown, m_ChunkStack.size()};
        m_Ints.clear();
        m_Floats.clear();
        m_Strs.clear();
        for (;;) {
            SkipBlank();
            if (AtEnd())
                return Fail(
                    Here(),
                    KVX_TRANSLATE("expected ']' to close the array opened at line [1], found [2]"),
                    {kvx_UtilSnkIntText(Open.m_Line), Describe(m_p)});
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            if (!ReadElem(State, Depth + 1))
                return false;
            SkipSeparator();
        }
        if (State.m_Elem == EElem::Unknown)
            return Soft(Open,
                        "an empty array needs its element type: write int[], float[], str[] "
                        "or chunk[]");
        StoreArray(Field, State);
        return true;
    }

    void StoreArray(kvx_CUtilSnkField& Field, const SArrayState& State) {
        switch (State.m_Elem) {
        case EElem::Int:
            CopyScratch(m_Ints, Field.ModIntArr());
            break;
        case EElem::Float:
            CopyScratch(m_Floats, Field.ModFloatArr());
            break;
        case EElem::Str:
            CopyScratch(m_Strs, Field.ModStrArr());
            break;
        case EElem::Chunk: {
            kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Chunks = Field.ModChunkArr();
            Chunks.Reserve(int(m_ChunkStack.size() - State.m_ChunkBase));
            for (std::size_t Idx = State.m_ChunkBase; Idx < m_ChunkStack.size(); ++Idx)
                Chunks.InsertBack(m_ChunkStack[Idx]);
            m_ChunkStack.resize(State.m_ChunkBase);
            break;
        }
        case EElem::Unknown:
            break;
        }
    }

    // The scratch elements move into the field's array: a short one in the pool's block, a long
    // one on the heap.
    template <class T, class TScratch>
    void CopyScratch(TScratch& Scratch, kvx_CUtilArray<T>& Array) {
        const std::size_t Cnt = Scratch.size();
        if (Cnt > 0 && Cnt * sizeof(T) <= kvx_CUtilSnkPool::kLendMax) {
            Array.AdoptLent(m_Pool.LendArray<T>(Scratch.data(), Cnt), int(Cnt));
            return;
        }
        Array.SetCnt(int(Cnt));
        T* pElems = Array.GetData();
        for (std::size_t Idx = 0; Idx < Cnt; ++Idx)
            pElems[Idx] = std::move(Scratch[Idx]);
    }

    EElem ElemAt(char Ch) const {
        if (Ch == '"')
            return EElem::Str;
        if (Ch == '{')
            return EElem::Chunk;
        if (IsNumberStart(Ch) || Ch == 'i' || Ch == 'n')
            return EElem::Int;  // or Float: the token decides
        return EElem::Unknown;
    }

    bool ReadElem(SArrayState& State, int Depth) {
        SPos Start = Here();
        EElem Elem = ElemAt(*m_p);
        if (Elem == EElem::Unknown)
            return Fail(Start, KVX_TRANSLATE("expected an array element or ']', found [1]"),
                        {Describe(m_p)});
        if (Elem == EElem::Int)
            return ReadNumberElem(State, Start);
        if (Elem == EElem::Str) {
            SStrScan Scan;
            if (!ScanStr(Scan))
                return false;
            if (FitElem(State, EElem::Str, Start))
                m_Strs.push_back(ValStrOf(Scan));
            return m_ErrCnt < kMaxErrors;
        }
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = ReadChunkValue(Depth);
        if (!pChunk)
            return false;
        if (FitElem(State, EElem::Chunk, Start))
            m_ChunkStack.push_back(std::move(pChunk));
        return m_ErrCnt < kMaxErrors;
    }

    // Flattened, so that the element's append to the scratch array is inlined too: the
    // compiler would leave it a call of its own for every number of an array.
    [[gnu::flatten]] bool ReadNumberElem(SArrayState& State, const SPos& Start) {
        kvx_SUtilSnkNum Num;
        bool Ok = false;
        if (!ReadNumber(Num, Ok))
            return false;
        if (!Ok || !FitElem(State, Num.m_IsFloat ? EElem::Float : EElem::Int, Start))
            return m_ErrCnt < kMaxErrors;
        if (State.m_Elem == EElem::Int)
            m_Ints.push_back(Num.m_Int);
        else
            m_Floats.push_back(Num.m_IsFloat ? Num.m_Float : float(Num.m_Int));
        return true;
    }

    // Checks an element of type Elem against the array; the first element fixes an untyped array's
    // type, and a float among ints turns them into floats. False (reported) on a mismatch.
    bool FitElem(SArrayState& State, EElem Elem, const SPos& Start) {
        if (State.m_Elem == Elem || (State.m_Elem == EElem::Float && Elem == EElem::Int))
            return true;
        if (State.m_Elem == EElem::Unknown) {
            State.m_Elem = Elem;
            return true;
        }
        return FitOtherElem(State, Elem, Start);
    }

    // A float among ints and a mismatch; out of line, as for numbers.
    [[gnu::noinline]] bool FitOtherElem(SArrayState& State, EElem Elem, const SPos& Start) {
        if (State.m_Elem == EElem::Int && Elem == EElem::Float && !State.m_Typed) {
            for (int Val : m_Ints)
                m_Floats.push_back(float(Val));
            m_Ints.clear();
            State.m_Elem = EElem::Float;
            return true;
        }
        Soft(Start,
             KVX_TRANSLATE("[1] element in an array of [2] elements; an array holds one type"),
             {ElemName(Elem), ElemName(State.m_Elem)});
        return false;
    }

    template <class T>
    using TScratch = std::vector<T, kvx_CUtilAllocator<T>>;

    // First, so that it goes last: the tree it made is released before it.
    kvx_CUtilSnkPool m_Pool;
    kvx_CUtilMsgHandler* m_pMsgHandler;
    kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSource;
    // The source keeps the text read as its body, so that the places as read can name it.
    const bool m_BodyKept;
    int m_ErrCnt = 0;
    TScratch<kvx_CUtilPtr<kvx_CUtilSnkField>> m_Pending;
    // The name of the field read last at each place (depth, position in its chunk): the fields
    // of sibling chunks mostly repeat the same names in the same order, so the name read there
    // before is the first guess (kvx_CUtilSnkPool::NewField).
    static constexpr int kHintDepths = 16, kHintPlaces = 32;
    kvx_SUtilSnkName* m_NameHints[kHintDepths][kHintPlaces] = {};
    TScratch<kvx_CUtilPtr<kvx_CUtilSnkChunk>> m_ChunkStack;
    TScratch<int> m_Ints;
    TScratch<float> m_Floats;
    TScratch<kvx_CUtilStr> m_Strs;
};

}  // namespace

namespace {

// The source keeps the text for the spans, unless it is too long for them to count in.
bool IsKeptWhole(std::string_view Text) {
    return Text.size() <= std::size_t(UINT32_MAX);
}

}  // namespace

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkText::Read(kvx_CUtilMsgHandler* pMsgHandler,
                                                       const kvx_CUtilStr& SourceName,
                                                       std::string_view Text) {
    kvx_CUtilPtr<kvx_CUtilSnkSource> pSource(IsKeptWhole(Text)
                                                 ? new kvx_CUtilSnkSource(SourceName, Text)
                                                 : new kvx_CUtilSnkSource(SourceName));
    CReader Reader(pMsgHandler, pSource.Get(), Text);
    return Reader.ReadDocument();
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkText::ReadKeeping(kvx_CUtilMsgHandler* pMsgHandler,
                                                              const kvx_CUtilStr& SourceName,
                                                              kvx_CUtilStr&& Text) {
    if (!IsKeptWhole(Text.GetView()))
        return Read(pMsgHandler, SourceName, Text.GetView());
    kvx_CUtilPtr<kvx_CUtilSnkSource> pSource(new kvx_CUtilSnkSource(SourceName, std::move(Text)));
    CReader Reader(pMsgHandler, pSource.Get(), pSource->GetBody());
    return Reader.ReadDocument();
}

namespace {

// The whole file into Text, in one read when it is a regular file of known size. False (errno
// set) on an error; a file too big for the memory at hand (or for a string) gives ENOMEM.
bool ReadWhole(std::FILE* pFile, kvx_CUtilStr& Text) try {
    struct stat Stat {};
    // One byte more than the file, so that the first read already meets its end: a room of the
    // file's size alone filled whole, and the read after it grew the buffer to twice the file,
    // copied it there and left the tree's source holding that.
    if (::fstat(::fileno(pFile), &Stat) == 0 && S_ISREG(Stat.st_mode) && Stat.st_size > 0)
        Text.Reserve(std::size_t(Stat.st_size) + 1);
    // Files that grow while they are read, and those without a size, read on to their end.
    for (;;) {
        const int Had = Text.GetLen();
        const int Free = Text.GetCapacity() - Had;
        const std::size_t Room = Free > 0 ? std::size_t(Free) : 65536;
        // A large room's fresh pages come in one step (kvx_CUtilStr::AppendRoom).
        char* pRoom = Text.AppendRoom(Room);
        std::size_t Got = std::fread(pRoom, 1, Room, pFile);
        Text.Truncate(Had + int(Got));
        if (Got < Room)
            return !std::ferror(pFile);
    }
} catch (const std::bad_alloc&) {
    Text = kvx_CUtilStr();
    errno = ENOMEM;
    return false;
}

}  // namespace

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkText::ReadFile(kvx_CUtilMsgHandler* pMsgHandler,
                                                           const kvx_CUtilStr& Path) {
    auto ReportUnreadable = [&](int Err) {
        kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, "util/snk/text.file_read",
                          KVX_TRANSLATE("cannot read the file: [1]; no chunk read"), Path,
                          {kvx_CUtilStr(std::strerror(Err))});
        return nullptr;
    };
    std::FILE* pFile = std::fopen(Path.GetStr(), "rb");
    if (!pFile)
        return ReportUnreadable(errno);
    kvx_CUtilStr Text;
    bool Ok = ReadWhole(pFile, Text);
    int Err = Ok ? 0 : errno;
    std::fclose(pFile);
    if (!Ok)
        return ReportUnreadable(Err != 0 ? Err : EIO);
    return ReadKeeping(pMsgHandler, Path, std::move(Text));
}
