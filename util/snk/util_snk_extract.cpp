// Reading a description chunk field by field, with the reports of missing, mistyped and unknown
// fields.

#include "util/snk/util_snk_extract.h"

#include "util_snk_intern.h"

namespace {

// Reads typed values out of one description chunk and remembers which fields were found, so that a
// last pass can report the fields nobody asked for. An extraction first goes through Find, which
// looks up the name, reports a missing required field and marks a found one. A typed read then
// tells whether the value fits, and Pick or KeepIfFit turns that answer into the value or the
// fallback; ExtractChunk checks the type itself. Assign sets the chunk and clears the marks, so it
// comes before the extractions. CheckForUnknown belongs after the last of them, since a field not
// yet asked for counts as unknown.
constexpr const char* kIdMissing = "util/snk/extract.missing";
constexpr const char* kIdWrongType = "util/snk/extract.wrong_type";
constexpr const char* kEmptyArrayText = KVX_TRANSLATE("an empty array");

// The extracted value: Val when the read fit, else Default (reported when the type was wrong).
template <class T>
T Pick(kvx_EUtilSnkFit Fit, kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilSnkField* pField,
       const char* pWanted, const kvx_CUtilStr& DefaultText, T Val, T Default) {
    if (Fit == kvx_EUtilSnkFit::Ok)
        return Val;
    // Absent stays silent here because Find has already reported a missing required field. Wrong
    // implies that a field exists, so pField may be dereferenced.
    if (Fit == kvx_EUtilSnkFit::Wrong)
        kvx_UtilSnkReportWrongType(pMsgHandler, kIdWrongType, *pField, pWanted, DefaultText);
    return Default;
}

// Array extractions end with an empty array unless the read fit.
template <class TArray>
void KeepIfFit(kvx_EUtilSnkFit Fit, kvx_CUtilMsgHandler* pMsgHandler,
               const kvx_CUtilSnkField* pField, const char* pWanted, TArray& Array) {
    if (Fit == kvx_EUtilSnkFit::Ok)
        return;
    // This also drops what the caller's array held before the call, so a missing field never
    // leaves old elements behind.
    Array = TArray();
    if (Fit == kvx_EUtilSnkFit::Wrong)
        kvx_UtilSnkReportWrongType(pMsgHandler, kIdWrongType, *pField, pWanted,
                                   kvx_UtilTr(kEmptyArrayText));
}

}  // namespace

kvx_CUtilSnkExtract::kvx_CUtilSnkExtract() = default;
kvx_CUtilSnkExtract::~kvx_CUtilSnkExtract() = default;

void kvx_CUtilSnkExtract::Assign(kvx_CUtilMsgHandler* pMsgHandler, kvx_CUtilSnkChunk* pChunk) {
    m_pMsgHandler = pMsgHandler;
    m_pChunk = pChunk;
    // One mark per field, at the field's index in the chunk. Without a chunk there are no marks.
    m_Read.assign(pChunk ? std::size_t(pChunk->GetFieldCnt()) : 0u, false);
    m_NoChunkReported = false;
}

kvx_CUtilStr kvx_CUtilSnkExtract::GetInfo() const {
    return m_pChunk ? m_pChunk->GetInfo() : kvx_CUtilStr();
}

const kvx_CUtilSnkField* kvx_CUtilSnkExtract::Find(kvx_CUtilCoStr Name, bool Required,
                                                   const kvx_CUtilStr& DefaultText) {
    if (!m_pChunk) {
        // Having no chunk is an error even for an optional field, but it is reported once per
        // Assign: three extractions in a row give one message, which names the first field.
        if (!m_NoChunkReported)
            kvx_UtilMsgReport(
                m_pMsgHandler, kvx_UtilMsgLevelError, kIdMissing,
                KVX_TRANSLATE("no description chunk was given (first field asked for: '[1]'); "
                              "using the default of every field"),
                kvx_CUtilStr(), {kvx_UtilSnkShowName(Name.GetView())});
        m_NoChunkReported = true;
        // The null pointer makes the typed reads answer Absent, so each caller ends with its own
        // default.
        return nullptr;
    }
    int Idx = m_pChunk->FindFieldIdx(Name);
    if (Idx < 0) {
        if (Required)
            kvx_UtilMsgReport(
                m_pMsgHandler, kvx_UtilMsgLevelWarning, kIdMissing,
                KVX_TRANSLATE("required field '[1]' is missing in the description; using [2]"),
                GetInfo(), {kvx_UtilSnkShowName(Name.GetView()), DefaultText});
        return nullptr;
    }
    // The chunk may have grown since Assign.
    if (std::size_t(Idx) >= m_Read.size())
        m_Read.resize(std::size_t(Idx) + 1, false);
    // The mark is set before the type is checked, so a field of the wrong type is reported as such
    // and not a second time as unknown.
    m_Read[std::size_t(Idx)] = true;
    return m_pChunk->GetFieldAt(Idx);
}

kvx_CUtilStr kvx_CUtilSnkExtract::ExtractStr(kvx_CUtilCoStr Name, bool Required,
                                             const kvx_CUtilStr& Default) {
    kvx_CUtilStr Info;
    kvx_CUtilStr Val;
    ExtractStr(Info, Val, Name, Required, Default);
    return Val;
}

void kvx_CUtilSnkExtract::ExtractStr(kvx_CUtilStr& Info, kvx_CUtilStr& Val, kvx_CUtilCoStr Name,
                                     bool Required, const kvx_CUtilStr& Default) {
    // The text of the default is built before the lookup because both Find and Pick may put it in
    // a message.
    kvx_CUtilStr DefaultText = kvx_UtilSnkQuotedText(Default);
    const kvx_CUtilSnkField* pField = Find(Name, Required, DefaultText);
    kvx_CUtilStr Read;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadStr(pField, Read);
    // Pick takes its values by copy and Val is assigned only afterwards, so Val and Default may be
    // the same string.
    Val = Pick(Fit, m_pMsgHandler, pField, "str", DefaultText, Read, Default);
    // A missing field is located by the info of the whole chunk, or by an empty string when there
    // is no chunk.
    Info = pField ? pField->GetInfo() : GetInfo();
}

int kvx_CUtilSnkExtract::ExtractInt(kvx_CUtilCoStr Name, bool Required, int Default) {
    kvx_CUtilStr DefaultText = kvx_UtilSnkIntText(Default);
    const kvx_CUtilSnkField* pField = Find(Name, Required, DefaultText);
    int Val = 0;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadInt(pField, Val);
    return Pick(Fit, m_pMsgHandler, pField, "int", DefaultText, Val, Default);
}

float kvx_CUtilSnkExtract::ExtractFloat(kvx_CUtilCoStr Name, bool Required, float Default) {
    kvx_CUtilStr DefaultText = kvx_UtilSnkFloatText(Default);
    const kvx_CUtilSnkField* pField = Find(Name, Required, DefaultText);
    float Val = 0.0f;
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadFloat(pField, Val);
    return Pick(Fit, m_pMsgHandler, pField, "float", DefaultText, Val, Default);
}

bool kvx_CUtilSnkExtract::ExtractBool(kvx_CUtilCoStr Name, bool Required, bool Default) {
    kvx_CUtilStr DefaultText = Default ? kvx_UtilTr("1 (true)") : kvx_UtilTr("0 (false)");
    const kvx_CUtilSnkField* pField = Find(Name, Required, DefaultText);
    int Val = 0;
    // A bool is read as an int, which is also the type the message asks for. Zero gives false and
    // every other value true, so 2 reads as true.
    kvx_EUtilSnkFit Fit = kvx_UtilSnkReadInt(pField, Val);
    return Pick(Fit, m_pMsgHandler, pField, "int", DefaultText, Val != 0, Default);
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_CUtilSnkExtract::ExtractChunk(kvx_CUtilCoStr Name,
                                                                  bool Required) {
    const kvx_CUtilStr NoChunkText = kvx_UtilTr("no chunk");
    const kvx_CUtilSnkField* pField = Find(Name, Required, NoChunkText);
    // A field of type None gives a null pointer without a report, even when Required is set: Find
    // has found and marked it, so it counts as neither missing nor unknown.
    if (!pField || pField->GetType() == kvx_EUtilSnkType::None)
        return nullptr;
    if (pField->GetType() != kvx_EUtilSnkType::Chunk) {
        kvx_UtilSnkReportWrongType(m_pMsgHandler, kIdWrongType, *pField, "chunk", NoChunkText);
        return nullptr;
    }
    return pField->GetChunk();
}

void kvx_CUtilSnkExtract::ExtractStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array, kvx_CUtilCoStr Name,
                                          bool Required) {
    kvx_CUtilStr Info;
    ExtractStrArray(Info, Array, Name, Required);
}

void kvx_CUtilSnkExtract::ExtractStrArray(kvx_CUtilStr& Info, kvx_CUtilArray<kvx_CUtilStr>& Array,
                                          kvx_CUtilCoStr Name, bool Required) {
    const kvx_CUtilSnkField* pField = Find(Name, Required, kvx_UtilTr(kEmptyArrayText));
    // The read is an argument, so it has filled Array before KeepIfFit runs and decides whether
    // the content stays.
    KeepIfFit(kvx_UtilSnkReadStrArray(pField, Array), m_pMsgHandler, pField, "str array", Array);
    Info = pField ? pField->GetInfo() : GetInfo();
}

void kvx_CUtilSnkExtract::ExtractFloatArray(kvx_CUtilArray<float>& Array, kvx_CUtilCoStr Name,
                                            bool Required) {
    const kvx_CUtilSnkField* pField = Find(Name, Required, kvx_UtilTr(kEmptyArrayText));
    KeepIfFit(kvx_UtilSnkReadFloatArray(pField, Array), m_pMsgHandler, pField, "float array",
              Array);
}

void kvx_CUtilSnkExtract::ExtractIntArray(kvx_CUtilArray<int>& Array, kvx_CUtilCoStr Name,
                                          bool Required) {
    const kvx_CUtilSnkField* pField = Find(Name, Required, kvx_UtilTr(kEmptyArrayText));
    KeepIfFit(kvx_UtilSnkReadIntArray(pField, Array), m_pMsgHandler, pField, "int array", Array);
}

void kvx_CUtilSnkExtract::ExtractChunkArray(kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Array,
                                            kvx_CUtilCoStr Name, bool Required) {
    const kvx_CUtilSnkField* pField = Find(Name, Required, kvx_UtilTr(kEmptyArrayText));
    KeepIfFit(kvx_UtilSnkReadChunkArray(pField, Array), m_pMsgHandler, pField, "chunk array",
              Array);
}

void kvx_CUtilSnkExtract::CheckForUnknown() {
    if (!m_pChunk)
        return;
    for (int Idx = 0; Idx < m_pChunk->GetFieldCnt(); ++Idx) {
        // A field added after Assign may have an index past the end of the marks. It was never
        // found by name, so it is reported like an unmarked one.
        if (std::size_t(Idx) < m_Read.size() && m_Read[std::size_t(Idx)])
            continue;
        const kvx_CUtilSnkField* pField = m_pChunk->GetFieldAt(Idx);
        // Reporting sets no mark, so a second call would report the same fields again.
        kvx_UtilMsgReport(m_pMsgHandler, kvx_UtilMsgLevelWarning, "util/snk/extract.unknown",
                          KVX_TRANSLATE("unknown field '[1]' in the description; ignored"),
                          pField->GetInfo(), {kvx_UtilSnkShowName(pField->GetName().GetView())});
    }
}
