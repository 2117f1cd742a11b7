// Path access below a chunk, typed reads and writes of one field, and the helpers for both that
// the extractor and the notation share (util_snk_intern.h).

#include "util/snk/util_snk_access.h"

#include <charconv>
#include <cmath>

#include "util_snk_intern.h"
#include "util/str/util_strlit.h"

// ---------------------------------------------------------------------------------------------
// Value texts

void kvx_UtilSnkAppendFloat(kvx_CUtilStr& Out, float Val) {
    // A NaN needs its own branch: its text holds none of the characters tested further down, so it
    // would end up with ".0" behind it.
    if (std::isnan(Val)) {
        Out.Append("nan");
        return;
    }
    // This overload of to_chars writes the shortest text that reads back as the same float, which
    // 32 characters hold with room to spare. It writes no terminating zero, so the length comes
    // from Res.ptr.
    char Buf[32];
    std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof Buf, Val);
    std::string_view Text(Buf, std::size_t(Res.ptr - Buf));
    Out.Append(Text);
    // "inf" and exponents read as floats already; a plain digit string would read as an int.
    for (char Ch : Text)
        if (Ch == '.' || Ch == 'e' || Ch == 'i')
            return;
    // Reached only by a bare digit string: 3.0f gives "3" and becomes "3.0", while 0.5f ("0.5")
    // and 1e10f ("1e+10") have returned from the loop.
    Out.Append(".0");
}

kvx_CUtilStr kvx_UtilSnkFloatText(float Val) {
    kvx_CUtilStr Text;
    kvx_UtilSnkAppendFloat(Text, Val);
    return Text;
}

kvx_CUtilStr kvx_UtilSnkIntText(int Val) {
    // Enough for the sign and ten digits of a 32-bit int, as in "-2147483648" with its 11
    // characters.
    char Buf[16];
    std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof Buf, Val);
    return kvx_CUtilStr(Buf, int(Res.ptr - Buf));
}

namespace {

// Bytes that stand for themselves between quotes: printable ASCII but the quote and backslash.
bool IsPlainForQuotes(std::string_view Text) {
    // An empty text passes, so an empty string is written as two quotes. A byte from 0x80 up, as
    // in any UTF-8 character outside ASCII, fails and sends the string to the literal notation.
    for (char Ch : Text) {
        auto Byte = static_cast<unsigned char>(Ch);
        if (Byte < 0x20 || Byte > 0x7E || Ch == '"' || Ch == '\\')
            return false;
    }
    return true;
}

}  // namespace

// Appends to Out and leaves what it already holds in place. Both ways out produce a quoted text:
// the short one adds the quotes by hand, the other asks for them with FlagQuote.
void kvx_UtilSnkAppendQuoted(kvx_CUtilStr& Out, const kvx_CUtilStr& Val) {
    // Most strings need no escape; they skip the literal notation's temporary.
    if (IsPlainForQuotes(Val.GetView())) {
        Out.AppendChar('"');
        Out += Val;
        Out.AppendChar('"');
        return;
    }
    Out += kvx_CUtilStrLit::ExpandStr(Val, true, 0, kvx_CUtilStrLit::FlagQuote);
}

kvx_CUtilStr kvx_UtilSnkQuotedText(const kvx_CUtilStr& Val) {
    kvx_CUtilStr Text;
    kvx_UtilSnkAppendQuoted(Text, Val);
    return Text;
}

// For names shown in messages. It goes without FlagQuote because the message texts here put their
// own quotes around the placeholder.
kvx_CUtilStr kvx_UtilSnkShowName(std::string_view Name) {
    return kvx_CUtilStrLit::ExpandStr(kvx_CUtilStr(Name), true, 80, 0);
}

// ---------------------------------------------------------------------------------------------
// Typed reads

namespace {

// Has to name the same types as the switch in IsEmptyArray. A type listed only here would fall to
// the default there, and its empty array would no longer count as readable by every array getter.
bool IsArrayType(kvx_EUtilSnkType Type) {
    return Type == kvx_EUtilSnkType::IntArray || Type == kvx_EUtilSnkType::FloatArray ||
           Type == kvx_EUtilSnkType::StrArray || Type == kvx_EUtilSnkType::ChunkArray;
}

bool IsEmptyArray(const kvx_CUtilSnkField& Field) {
    switch (Field.GetType()) {
    case kvx_EUtilSnkType::IntArray:
        return Field.GetIntArr().IsEmpty();
    case kvx_EUtilSnkType::FloatArray:
        return Field.GetFloatArr().IsEmpty();
    case kvx_EUtilSnkType::StrArray:
        return Field.GetStrArr().IsEmpty();
    case kvx_EUtilSnkType::ChunkArray:
        return Field.GetChunkCnt() == 0;
    default:
        return false;
    }
}

// A null pointer and a field of type None count as the same thing. The readers ask this first,
// which is also what makes it correct for them to dereference pField afterwards.
bool IsAbsent(const kvx_CUtilSnkField* pField) {
    return !pField || pField->GetType() == kvx_EUtilSnkType::None;
}

// The start of every array read: absent gives Absent, an empty array of any type gives Ok.
template <class TArray>
bool StartArrayRead(const kvx_CUtilSnkField* pField, TArray& Val, kvx_EUtilSnkFit& Fit) {
    // Cleared before any test, so the caller's array is empty after Absent and Wrong too. The
    // scalar readers differ: they leave Val untouched unless they return Ok.
    Val = TArray();
    if (IsAbsent(pField)) {
        Fit = kvx_EUtilSnkFit::Absent;
        return false;
    }
    // An empty array has no elements whose type could be wrong, so an empty chunk array, for
    // example, reads as an empty int array.
    if (IsArrayType(pField->GetType()) && IsEmptyArray(*pField)) {
        Fit = kvx_EUtilSnkFit::Ok;
        return false;
    }
    // True means that Fit has not been set and that the caller still has to check the type and
    // fetch the values; false means that Fit is the final answer.
    return true;
}

}  // namespace

kvx_EUtilSnkFit kvx_UtilSnkReadInt(const kvx_CUtilSnkField* pField, int& Val) {
    if (IsAbsent(pField))
        return kvx_EUtilSnkFit::Absent;
    // A float field is Wrong here, even one that holds a whole number; the conversion is made only
    // from int to float, in kvx_UtilSnkReadFloat.
    if (pField->GetType() != kvx_EUtilSnkType::Int)
        return kvx_EUtilSnkFit::Wrong;
    Val = pField->GetIntVal();
    return kvx_EUtilSnkFit::Ok;
}

// Takes an int field as well, so 3 can stand where 3.0 is wanted. A float has 24 bits of
// precision, so larger ints may be rounded: 16777217 becomes 16777216.
kvx_EUtilSnkFit kvx_UtilSnkReadFloat(const kvx_CUtilSnkField* pField, float& Val) {
    if (IsAbsent(pField))
        return kvx_EUtilSnkFit::Absent;
    if (pField->GetType() == kvx_EUtilSnkType::Float)
        Val = pField->GetFloatVal();
    else if (pField->GetType() == kvx_EUtilSnkType::Int)
        Val = float(pField->GetIntVal());
    else
        return kvx_EUtilSnkFit::Wrong;
    return kvx_EUtilSnkFit::Ok;
}

kvx_EUtilSnkFit kvx_UtilSnkReadStr(const kvx_CUtilSnkField* pField, kvx_CUtilStr& Val) {
    if (IsAbsent(pField))
        return kvx_EUtilSnkFit::Absent;
    if (pField->GetType() != kvx_EUtilSnkType::Str)
        return kvx_EUtilSnkFit::Wrong;
    Val = pField->GetStrVal();
    return kvx_EUtilSnkFit::Ok;
}

kvx_EUtilSnkFit kvx_UtilSnkReadIntArray(const kvx_CUtilSnkField* pField, kvx_CUtilArray<int>& Val) {
    kvx_EUtilSnkFit Fit;
    if (!StartArrayRead(pField, Val, Fit))
        return Fit;
    kvx_EUtilSnkType Type = pField->GetType();
    // A single Int is accepted as well as an array and is fetched through the same GetIntArr call.
    // The float, str and chunk readers treat their single types the same way.
    if (Type != kvx_EUtilSnkType::Int && Type != kvx_EUtilSnkType::IntArray)
        return kvx_EUtilSnkFit::Wrong;
    Val = pField->GetIntArr();
    return kvx_EUtilSnkFit::Ok;
}

kvx_EUtilSnkFit kvx_UtilSnkReadFloatArray(const kvx_CUtilSnkField* pField,
                                          kvx_CUtilArray<float>& Val) {
    kvx_EUtilSnkFit Fit;
    if (!StartArrayRead(pField, Val, Fit))
        return Fit;
    kvx_EUtilSnkType Type = pField->GetType();
    if (Type == kvx_EUtilSnkType::Float || Type == kvx_EUtilSnkType::FloatArray) {
        Val = pField->GetFloatArr();
        return kvx_EUtilSnkFit::Ok;
    }
    // Only ints are left to convert. They cannot be handed over as one array like the floats
    // above, so they are copied element by element.
    if (Type != kvx_EUtilSnkType::Int && Type != kvx_EUtilSnkType::IntArray)
        return kvx_EUtilSnkFit::Wrong;
    const kvx_CUtilArray<int>& Ints = pField->GetIntArr();
    // The size is set first because the loop writes through GetData() by index and does not grow
    // the array.
    Val.SetCnt(Ints.GetCnt());
    for (int Idx = 0; Idx < Ints.GetCnt(); ++Idx)
        Val.GetData()[Idx] = float(Ints.GetData()[Idx]);
    return kvx_EUtilSnkFit::Ok;
}

kvx_EUtilSnkFit kvx_UtilSnkReadStrArray(const kvx_CUtilSnkField* pField,
                                        kvx_CUtilArray<kvx_CUtilStr>& Val) {
    kvx_EUtilSnkFit Fit;
    if (!StartArrayRead(pField, Val, Fit))
        return Fit;
    kvx_EUtilSnkType Type = pField->GetType();
    if (Type != kvx_EUtilSnkType::Str && Type != kvx_EUtilSnkType::StrArray)
        return kvx_EUtilSnkFit::Wrong;
    Val = pField->GetStrArr();
    return kvx_EUtilSnkFit::Ok;
}

kvx_EUtilSnkFit kvx_UtilSnkReadChunkArray(const kvx_CUtilSnkField* pField,
                                          kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Val) {
    kvx_EUtilSnkFit Fit;
    if (!StartArrayRead(pField, Val, Fit))
        return Fit;
    kvx_EUtilSnkType Type = pField->GetType();
    if (Type != kvx_EUtilSnkType::Chunk && Type != kvx_EUtilSnkType::ChunkArray)
        return kvx_EUtilSnkFit::Wrong;
    // GetChunkCnt and GetChunkAt serve a single Chunk field and a ChunkArray alike, so one loop
    // covers both.
    for (int Idx = 0; Idx < pField->GetChunkCnt(); ++Idx)
        Val.InsertBack(pField->GetChunkAt(Idx));
    return kvx_EUtilSnkFit::Ok;
}

// Shared by callers that have their own message id, hence pId. The place given is that of the
// field itself, from Field.GetInfo(), and UsedText is the value that the caller goes on with,
// already turned into text.
void kvx_UtilSnkReportWrongType(kvx_CUtilMsgHandler* pMsgHandler, const char* pId,
                                const kvx_CUtilSnkField& Field, const char* pWanted,
                                const kvx_CUtilStr& UsedText) {
    kvx_UtilMsgReport(
        pMsgHandler, kvx_UtilMsgLevelWarning, pId,
        KVX_TRANSLATE("field '[1]' holds a value of type [2] where type [3] is wanted; using [4]"),
        Field.GetInfo(),
        {kvx_UtilSnkShowName(Field.GetName().GetView()), kvx_UtilSnkTypeName(Field.GetType()),
         pWanted, UsedText});
}

// ---------------------------------------------------------------------------------------------
// Typed getters and setters

namespace {

constexpr const char* kIdWrongType = "util/snk/access.wrong_type";
// Only marked for translation here, since the constant is fixed at compile time; the getters
// translate it with kvx_UtilTr when they run.
constexpr const char* kEmptyArrayText = KVX_TRANSLATE("an empty array");

// Reports a Wrong fit; true when the value was read.
bool CheckFit(kvx_EUtilSnkFit Fit, kvx_CUtilMsgHandler* pMsgHandler,
              const kvx_CUtilSnkField* pField, const char* pWanted, const kvx_CUtilStr& UsedText) {
    // Dereferencing pField is correct because the readers return Absent, not Wrong, for a null
    // pointer. Absent passes without a message: a field that is not there is no type error.
    if (Fit == kvx_EUtilSnkFit::Wrong)
        kvx_UtilSnkReportWrongType(pMsgHandler, kIdWrongType, *pField, pWanted, UsedText);
    return Fit == kvx_EUtilSnkFit::Ok;
}

}  // namespace

int kvx_CUtilSnkAccess::GetInt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkField* pField,
                               int Fallback) {
    int Val = 0;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadInt(pField, Val);
    // A successful read leaves before the text of the fallback is built, as that text is needed
    // only for the message.
    if (Fit == kvx_EUtilSnkFit::Ok)
        return Val;
    CheckFit(Fit, pMsgHandler, pField, "int", kvx_UtilSnkIntText(Fallback));
    return Fallback;
}

float kvx_CUtilSnkAccess::GetFloat(kvx_CUtilMsgHandler* pMsgHandler,
                                   const kvx_CUtilSnkField* pField, float Fallback) {
    float Val = 0.0f;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadFloat(pField, Val);
    if (Fit == kvx_EUtilSnkFit::Ok)
        return Val;
    CheckFit(Fit, pMsgHandler, pField, "float", kvx_UtilSnkFloatText(Fallback));
    return Fallback;
}

kvx_CUtilStr kvx_CUtilSnkAccess::GetStr(kvx_CUtilMsgHandler* pMsgHandler,
                                        const kvx_CUtilSnkField* pField,
                                        const kvx_CUtilStr& Fallback) {
    kvx_CUtilStr Val;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadStr(pField, Val);
    if (Fit == kvx_EUtilSnkFit::Ok)
        return Val;
    // The fallback is quoted in the message, so an empty string or one with blanks at its ends can
    // still be made out.
    CheckFit(Fit, pMsgHandler, pField, "str", kvx_UtilSnkQuotedText(Fallback));
    return Fallback;
}

void kvx_CUtilSnkAccess::GetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array,
                                     kvx_CUtilMsgHandler* pMsgHandler,
                                     const kvx_CUtilSnkField* pField) {
    // There is no fallback parameter: the reader has already emptied Array on Absent and Wrong,
    // which is what the message text relies on. A caller cannot tell an absent field from an empty
    // array by the result.
    CheckFit(kvx_UtilSnkReadStrArray(pField, Array), pMsgHandler, pField, "str array",
             kvx_UtilTr(kEmptyArrayText));
}

void kvx_CUtilSnkAccess::GetFloatArray(kvx_CUtilArray<float>& Array,
                                       kvx_CUtilMsgHandler* pMsgHandler,
                                       const kvx_CUtilSnkField* pField) {
    CheckFit(kvx_UtilSnkReadFloatArray(pField, Array), pMsgHandler, pField, "float array",
             kvx_UtilTr(kEmptyArrayText));
}

void kvx_CUtilSnkAccess::GetIntArray(kvx_CUtilArray<int>& Array, kvx_CUtilMsgHandler* pMsgHandler,
                                     const kvx_CUtilSnkField* pField) {
    CheckFit(kvx_UtilSnkReadIntArray(pField, Array), pMsgHandler, pField, "int array",
             kvx_UtilTr(kEmptyArrayText));
}

// Like the other setters, does nothing for a null field, so the result of a lookup that found
// nothing can be passed on without a test. The type that the field had before is not looked at.
void kvx_CUtilSnkAccess::SetInt(kvx_CUtilSnkField* pField, int Val) {
    if (pField)
        pField->SetInt(Val);
}

void kvx_CUtilSnkAccess::SetFloat(kvx_CUtilSnkField* pField, float Val) {
    if (pField)
        pField->SetFloat(Val);
}

void kvx_CUtilSnkAccess::SetStr(kvx_CUtilSnkField* pField, const kvx_CUtilStr& Val) {
    if (pField)
        pField->SetStr(Val);
}

void kvx_CUtilSnkAccess::SetStrArray(kvx_CUtilSnkField* pField,
                                     const kvx_CUtilArray<kvx_CUtilStr>& Val) {
    if (pField)
        pField->SetStrArray(Val);
}

void kvx_CUtilSnkAccess::SetFloatArray(kvx_CUtilSnkField* pField,
                                       const kvx_CUtilArray<float>& Val) {
    if (pField)
        pField->SetFloatArray(Val);
}

void kvx_CUtilSnkAccess::SetIntArray(kvx_CUtilSnkField* pField, const kvx_CUtilArray<int>& Val) {
    if (pField)
        pField->SetIntArray(Val);
}

// ---------------------------------------------------------------------------------------------
// Paths

namespace {

// Creating an element far past the end of a chunk array would make that many chunks; a path is
// typed by a person, so a slip of the keyboard must not fill the memory.
constexpr int kMaxCreatedElements = 4096;

using SComp = kvx_SUtilSnkPathComp;

// Everything one access needs for its walk and its messages.
struct SWalk {
    kvx_CUtilMsgHandler* m_pMsgHandler;
    // Both texts are held by reference, so a walk must not outlive the arguments of the access
    // that made it. Each access builds its own walk as a local variable.
    const kvx_CUtilStr& m_Info;
    const kvx_CUtilStr& m_Path;
    // Decides only whether something missing is reported; m_Create alone decides whether it is
    // made. With both set, a missing field is reported and then created.
    bool m_Required;
    bool m_Create;

    // The one report at error level, and it does not depend on m_Required: a malformed path is a
    // mistake whatever the chunk holds.
    void ReportBadPath(const kvx_CUtilStr& What) const {
        kvx_UtilMsgReport(m_pMsgHandler, kvx_UtilMsgLevelError, "util/snk/access.bad_path",
                          KVX_TRANSLATE("malformed field path '[1]': [2]; no field accessed"),
                          m_Info, {kvx_UtilSnkShowName(m_Path.GetView()), What});
    }
    // A required field, or a chunk on its way, that is not there; What says which.
    void ReportMissing(const kvx_CUtilStr& What, const kvx_CUtilSnkChunk& Chunk) const {
        // The chunk's own place, as opposed to m_Info, which is the place of the access. It can be
        // empty, and the message then says so instead of leaving a gap.
        kvx_CUtilStr Where = Chunk.GetInfo();
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "util/snk/access.missing",
            KVX_TRANSLATE("required field '[1]' is missing: [2] in the chunk [3]; [4]"), m_Info,
            {kvx_UtilSnkShowName(m_Path.GetView()), What,
             Where.IsEmpty() ? kvx_UtilTr("(no place)")
                             : kvx_UtilMsgPart("written at [1]", {Where}),
             m_Create ? kvx_UtilTr("made it") : kvx_UtilTr("no field read")});
    }
    // The test of m_Required sits here, so callers can report a missing name without asking first.
    // ReportMissing itself does not test it.
    void ReportMissingName(std::string_view Name, const kvx_CUtilSnkChunk& Chunk) const {
        if (m_Required)
            ReportMissing(kvx_UtilMsgPart("there is no '[1]'", {kvx_UtilSnkShowName(Name)}), Chunk);
    }
    void ReportTooFar(std::string_view Name, int Cnt, int Elem) const {
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "util/snk/access.bad_index",
            KVX_TRANSLATE("field path '[1]' asks for element [2] of '[3]', which has [4]: too far "
                          "past the end to create it; no field accessed"),
            m_Info,
            {kvx_UtilSnkShowName(m_Path.GetView()), kvx_UtilSnkIntText(Elem),
             kvx_UtilSnkShowName(Name), kvx_UtilSnkIntText(Cnt)});
    }
    // Why is put behind the word "which" in the message, so it has to be a phrase that starts with
    // a verb, such as "is no chunk".
    void ReportNotChunk(const kvx_CUtilSnkField& Field, const kvx_CUtilStr& Why) const {
        kvx_UtilMsgReport(
            m_pMsgHandler, kvx_UtilMsgLevelWarning, "util/snk/access.not_chunk",
            KVX_TRANSLATE("field path '[1]' passes through '[2]' ([3], written at [4]), which [5]; "
                          "no field accessed"),
            m_Info,
            {kvx_UtilSnkShowName(m_Path.GetView()), kvx_UtilSnkShowName(Field.GetName().GetView()),
             kvx_UtilSnkTypeName(Field.GetType()), Field.GetInfo(), Why});
    }
};

// Splits off the component at the start of Rest. False (reported) when it is malformed.
bool ParseComp(const SWalk& Walk, std::string_view& Rest, SComp& Comp) {
    // On success the scan has moved Rest past this component and its slash, so calling again with
    // the same Rest reads the next one.
    const char* pWhy = kvx_UtilSnkScanPathComp(Rest, Comp);
    if (pWhy)
        Walk.ReportBadPath(pWhy);
    return !pWhy;
}

// Element Elem of a chunk-array field (or element 0 of a chunk field), grown when creating.
kvx_CUtilSnkChunk* SelectElem(const SWalk& Walk, kvx_CUtilSnkField& Field, int Elem,
                              const kvx_CUtilSnkChunk& Parent) {
    // Elem must be 0 or more; StepInto comes here only when the component has an index.
    int Cnt = Field.GetChunkCnt();
    if (Elem < Cnt)
        return Field.GetChunkAt(Elem);
    if (Walk.m_Required)
        Walk.ReportMissing(kvx_UtilMsgPart("'[1]' has no element [2] (it has [3])",
                                           {kvx_UtilSnkShowName(Field.GetName().GetView()),
                                            kvx_UtilSnkIntText(Elem), kvx_UtilSnkIntText(Cnt)}),
                           Parent);
    if (!Walk.m_Create)
        return nullptr;
    // The limit applies to the number of added elements, not to the index: with 5000 elements
    // present, index 9095 is still made and 9096 is refused. Neither number is negative, so the
    // subtraction cannot overflow, as adding the limit to Cnt could.
    if (Elem - Cnt >= kMaxCreatedElements) {
        Walk.ReportTooFar(Field.GetName().GetView(), Cnt, Elem);
        return nullptr;
    }
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Chunks = Field.ModChunkArr();
    // Fills the gap as well: with one element present and index 3 wanted, three chunks are added
    // and the last of them is returned.
    while (Chunks.GetCnt() <= Elem)
        Chunks.InsertBack(new kvx_CUtilSnkChunk);
    return Chunks.GetAt(Elem);
}

// Makes the missing field of component Comp: a chunk, or an empty chunk array when an element is
// selected (SelectElem grows it). Null (reported) when the element lies too far out.
kvx_CUtilSnkField* CreateStep(const SWalk& Walk, kvx_CUtilSnkChunk& Chunk, const SComp& Comp) {
    // Tested before FetchField, so a refused index leaves no new field behind. The bound is the
    // one in SelectElem for an array with no elements: 4095 is the highest index that can be made.
    if (Comp.m_Elem >= kMaxCreatedElements) {
        Walk.ReportTooFar(Comp.m_Name.GetView(), 0, Comp.m_Elem);
        return nullptr;
    }
    kvx_CUtilSnkField* pField = Chunk.FetchField(Comp.m_Name);
    // The field may have existed with type None, so its type has to be set in either case:
    // StepInto reads the type again right after this call and turns back if it is no chunk type.
    if (Comp.m_Elem < 0)
        pField->SetChunk(nullptr);
    else
        pField->ModChunkArr();
    return pField;
}

// The chunk that component Comp of Chunk names; made when creating. Null (reported as the walk's
// flags say) when the way is blocked.
kvx_CUtilSnkChunk* StepInto(const SWalk& Walk, kvx_CUtilSnkChunk& Chunk, const SComp& Comp) {
    kvx_CUtilSnkField* pField = Chunk.FindField(Comp.m_Name);
    // A field of type None counts as missing, so when creating it is filled in rather than refused
    // as something that is no chunk.
    if (!pField || pField->GetType() == kvx_EUtilSnkType::None) {
        Walk.ReportMissingName(Comp.m_Name.GetView(), Chunk);
        if (!Walk.m_Create)
            return nullptr;
        pField = CreateStep(Walk, Chunk, Comp);
        if (!pField)
            return nullptr;
    }
    kvx_EUtilSnkType Type = pField->GetType();
    // Holds when creating too: a field that already has a value of another type is reported and
    // left alone, not replaced by a chunk.
    if (Type != kvx_EUtilSnkType::Chunk && Type != kvx_EUtilSnkType::ChunkArray) {
        Walk.ReportNotChunk(*pField, kvx_UtilTr("is no chunk"));
        return nullptr;
    }
    // Comes before the array test, so an index is accepted on a single chunk too: for such a field
    // "a[0]" and "a" lead to the same chunk.
    if (Comp.m_Elem >= 0)
        return SelectElem(Walk, *pField, Comp.m_Elem, Chunk);
    // Without an index an array is refused even if it has just one element, so that the meaning of
    // a path does not change when the array grows.
    if (Type == kvx_EUtilSnkType::ChunkArray) {
        Walk.ReportNotChunk(*pField, kvx_UtilTr("needs an element index such as [0]"));
        return nullptr;
    }
    return pField->GetChunk();
}

// Walks every component but the last; gives the chunk that holds the last one and its name.
kvx_CUtilSnkChunk* WalkToParent(const SWalk& Walk, kvx_CUtilSnkChunk* pChunk,
                                kvx_CUtilStr& LastName) {
    std::string_view Rest = Walk.m_Path.GetView();
    if (Rest.empty()) {
        Walk.ReportBadPath(kvx_UtilTr("it is empty"));
        return nullptr;
    }
    // The whole path is checked before anything is made, so a malformed path creates nothing.
    std::string_view Check = Rest;
    // Outlives the loop on purpose: the path is not empty, so the loop runs at least once, and
    // afterwards Comp holds the last component for the index test.
    SComp Comp;
    while (!Check.empty())
        if (!ParseComp(Walk, Check, Comp))
            return nullptr;
    if (Comp.m_Elem >= 0) {
        Walk.ReportBadPath(kvx_UtilTr("it ends in an element index, not in a field name"));
        return nullptr;
    }
    for (;;) {
        // The result can be ignored since the same text has just passed the check above. For
        // "a/b[2]/c" the loop steps into a, then into element 2 of b; reading c leaves Rest empty
        // and ends the loop with c still in Comp.
        ParseComp(Walk, Rest, Comp);
        if (Rest.empty())
            break;
        // A step can still be blocked by what the chunks hold. What earlier steps have created
        // then stays in place.
        pChunk = StepInto(Walk, *pChunk, Comp);
        if (!pChunk)
            return nullptr;
    }
    LastName = Comp.m_Name;
    return pChunk;
}

}  // namespace

namespace {

// Characters that end an unquoted name or would be read as the path's own syntax.
constexpr std::string_view kPathSyntax = "/[]\"\\";

// Reads a quoted name ("a/b", with \" and \\ for the quote and the backslash) at the start of
// Text into Name; the rest of Text follows it. Null when it reads, else what is wrong.
const char* ScanQuotedName(std::string_view& Text, kvx_CUtilStr& Name) {
    // Starts at 1 because the caller has seen the opening quote. From "a\"b"/c this collects a"b
    // as the name and leaves /c in Text. Text moves only on success, and Name is appended to, so
    // it must come in empty.
    for (std::size_t Pos = 1; Pos < Text.size(); ++Pos) {
        char Ch = Text[Pos];
        if (Ch == '"') {
            Text.remove_prefix(Pos + 1);
            return nullptr;
        }
        if (Ch == '\\') {
            // The length is tested first, so a backslash at the very end is refused instead of
            // reading past the text.
            if (Pos + 1 == Text.size() || (Text[Pos + 1] != '"' && Text[Pos + 1] != '\\'))
                return "a quoted name has a '\\' that is not followed by '\"' or '\\'";
            Ch = Text[++Pos];
        }
        Name.AppendChar(Ch);
    }
    return "a quoted name lacks its closing '\"'";
}

}  // namespace

const char* kvx_UtilSnkScanPathComp(std::string_view& Rest, kvx_SUtilSnkPathComp& Comp) {
    kvx_CUtilStr& Name = Comp.m_Name;
    // Both results are reset at the start, so one Comp can be reused for component after
    // component; -1 stands for no index.
    Name.Clear();
    Comp.m_Elem = -1;
    std::string_view Text = Rest;
    bool Quoted = !Text.empty() && Text[0] == '"';
    if (Quoted) {
        // The quoted name is taken off before the search for '/', so a slash between the quotes
        // belongs to the name and does not split the path.
        if (const char* pWhy = ScanQuotedName(Text, Name))
            return pWhy;
    }
    std::size_t End = Text.find('/');
    // For "b[2]/c" Rest becomes "c" and Text is cut to "b[2]" below. Without a slash Rest becomes
    // empty, which tells callers that this was the last component.
    Rest = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    // Without this test "a/" would look just like "a", because an empty Rest means the end of the
    // path.
    if (End != std::string_view::npos && Rest.empty())
        return "it ends in '/'";
    Text = Text.substr(0, End);
    std::size_t Open = Text.find('[');
    if (!Quoted) {
        std::string_view Plain = Text.substr(0, Open);
        // Tells "a//b", where nothing stands between the slashes, from "[2]", where an index has
        // no name before it.
        if (Plain.empty())
            return Text.empty() ? "it has an empty component" : "a component has no name";
        if (Plain.find(']') != std::string_view::npos)
            return "a component has ']' without '['";
        Name.Append(Plain);
    } else if (Open != 0 && !Text.empty()) {
        // After the closing quote Text holds only what follows the name: nothing, or an index that
        // must start at once. An empty name between quotes is accepted, unlike an empty plain one.
        return "a quoted name is followed by something else than '[', '/' or the end";
    }
    if (Open == std::string_view::npos)
        return nullptr;
    std::string_view Idx = Text.substr(Open + 1);
    // Only the last character is looked at, so "b[2]x" is refused here, while "b[1][2]" gets
    // through and fails at the number below: a component has one index at most.
    if (Idx.empty() || Idx.back() != ']')
        return "an element index lacks its closing ']'";
    Idx.remove_suffix(1);
    const char* pEnd = Idx.data() + Idx.size();
    std::from_chars_result Res = std::from_chars(Idx.data(), pEnd, Comp.m_Elem);
    // The parts catch different slips: characters after the number ("2x"), a number too large for
    // int, and a negative one. The test for '-' is needed for "-0", which parses as 0 and would
    // pass the rest.
    if (Idx.empty() || Res.ptr != pEnd || Res.ec != std::errc() || Comp.m_Elem < 0 ||
        Idx[0] == '-') {
        // from_chars may already have stored a number, such as 2 for "2x"; a refused component
        // must not keep it.
        Comp.m_Elem = -1;
        return "an element index is no decimal number from 0 up";
    }
    return nullptr;
}

// Writes a component in the form that kvx_UtilSnkScanPathComp reads back as the same name and
// index. With "x" in Path, the name a/b and Elem 2 give x/"a/b"[2]; a negative Elem writes no
// index.
void kvx_UtilSnkAppendPathComp(kvx_CUtilStr& Path, std::string_view Name, int Elem) {
    if (!Path.IsEmpty())
        Path.AppendChar('/');
    // An empty name must be quoted too, since the scan refuses a plain component without a name.
    if (!Name.empty() && Name.find_first_of(kPathSyntax) == std::string_view::npos) {
        Path.Append(Name);
    } else {
        Path.AppendChar('"');
        for (char Ch : Name) {
            // These are the two characters that ScanQuotedName accepts behind a backslash;
            // escaping any other would make the path malformed.
            if (Ch == '"' || Ch == '\\')
                Path.AppendChar('\\');
            Path.AppendChar(Ch);
        }
        Path.AppendChar('"');
    }
    if (Elem >= 0) {
        Path.AppendChar('[');
        Path += kvx_UtilSnkIntText(Elem);
        Path.AppendChar(']');
    }
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CUtilSnkAccessTree::AccessFieldVal(
    kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info, kvx_CUtilSnkChunk* pChunk,
    const kvx_CUtilStr& Path, bool Required, bool Create) {
    if (!pChunk)
        return nullptr;
    SWalk Walk{pMsgHandler, Info, Path, Required, Create};
    kvx_CUtilStr LastName;
    kvx_CUtilSnkChunk* pParent = WalkToParent(Walk, pChunk, LastName);
    if (!pParent)
        return nullptr;
    // The last field is returned whatever its type, None included: checking the type is left to
    // the typed readers.
    if (kvx_CUtilSnkField* pField = pParent->FindField(LastName))
        return pField;
    // Comes before the creation and does not depend on it, so a required field is reported as
    // missing even when it is then made.
    Walk.ReportMissingName(LastName.GetView(), *pParent);
    return Create ? pParent->FetchField(LastName) : nullptr;
}

kvx_CUtilPtr<kvx_CUtilSnkField> kvx_CUtilSnkAccessTree::AccessFieldRef(
    kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
    const kvx_CUtilPtr<kvx_CUtilSnkChunk>& pChunk, const kvx_CUtilStr& Path, bool Required,
    bool Create) {
    // An empty pointer ends as a null result, because AccessFieldVal tests the chunk before it
    // does anything else.
    return AccessFieldVal(pMsgHandler, Info, pChunk.Get(), Path, Required, Create);
}

bool kvx_CUtilSnkAccessTree::DeleteField(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                         kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Path) {
    if (!pChunk)
        return false;
    // Neither required nor creating: a field that is already gone gives false without a message,
    // and looking for it adds no chunks. A malformed path or a step through something that is no
    // chunk is still reported.
    SWalk Walk{pMsgHandler, Info, Path, false, false};
    kvx_CUtilStr LastName;
    kvx_CUtilSnkChunk* pParent = WalkToParent(Walk, pChunk, LastName);
    return pParent && pParent->RemoveField(LastName);
}

kvx_CUtilSnkChunk* kvx_CUtilSnkAccessTree::AccessParent(kvx_CUtilMsgHandler* pMsgHandler,
                                                        const kvx_CUtilStr& Info,
                                                        kvx_CUtilSnkChunk* pChunk,
                                                        const kvx_CUtilStr& Path, bool Create,
                                                        kvx_CUtilStr& LastName) {
    // WalkToParent sets the name only when it succeeds, so it is cleared here to be empty after
    // every failure.
    LastName = kvx_CUtilStr();
    if (!pChunk)
        return nullptr;
    // With Create, the chunks on the way are made but the last field is not; the caller gets its
    // name and decides what to do with it.
    SWalk Walk{pMsgHandler, Info, Path, false, Create};
    return WalkToParent(Walk, pChunk, LastName);
}
