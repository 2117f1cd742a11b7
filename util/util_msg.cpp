// Messages and message handlers.

#include "util/msg/util_msg.h"

#include <cctype>

#include "util/msg/util_tr.h"

// Turns a text with numbered placeholders and a list of infos into a readable message, and passes
// messages to handlers that keep or print them. Infos are numbered by the order in which they are
// added: the location goes in first, as number 0, so the first parameter answers to "[1]". The
// text is filled in only when a formatted form is asked for, so a recording handler keeps the
// message unformatted while the printing one formats it at once.
kvx_CUtilMsg::~kvx_CUtilMsg() = default;

kvx_CUtilMsg& kvx_CUtilMsg::AddInfo(const kvx_CUtilStr& Info) {
    m_Infos.push_back(Info);
    return *this;
}

// An index outside the list gives an empty string, so callers need not check the count first.
kvx_CUtilStr kvx_CUtilMsg::GetInfo(int Idx) const {
    if (Idx < 0 || Idx >= GetInfoCnt())
        return {};
    return m_Infos[std::size_t(Idx)];
}

namespace {

// Reads a placeholder "[k]" (k: one or more decimal digits) at Pos; returns its length, 0 when
// none stands there. Numbers too large for an int are no placeholder.
int ReadPlaceholder(std::string_view Text, std::size_t Pos, int& Num) {
    if (Pos >= Text.size() || Text[Pos] != '[')
        return 0;
    std::size_t End = Pos + 1;
    long long Val = 0;
    while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End]))) {
        Val = Val * 10 + (Text[End] - '0');
        // Stopping here, inside the loop, keeps Val from overflowing however many digits follow.
        if (Val > 1000000)
            return 0;
        ++End;
    }
    if (End == Pos + 1 || End >= Text.size() || Text[End] != ']')
        return 0;
    Num = int(Val);
    // The length covers both brackets: for "[12]" at Pos 0, End is 3 and the result is 4.
    return int(End + 1 - Pos);
}

}  // namespace

kvx_CUtilStr kvx_CUtilMsg::GetFormatted() const {
    // Translated before the placeholders are filled, so that the catalog holds the text as written.
    // A text with a NUL in it is no catalog's: it stays whole.
    kvx_CUtilStr Translated = m_Text.Find('\0') < 0 ? kvx_UtilTr(m_Text.GetStr()) : m_Text;
    std::string_view Text = Translated.GetView();
    kvx_CUtilStrBuf Buf;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        int Num = 0;
        int Len = ReadPlaceholder(Text, Pos, Num);
        // Number 0 is refused because it is the location's place. With the infos "" and "a", "[1]
        // of [5]" becomes "a of [5]". An inserted info is not scanned again, so brackets inside it
        // stay as they are.
        if (Len > 0 && Num >= 1 && Num < GetInfoCnt()) {
            Buf.Append(m_Infos[std::size_t(Num)]);
            Pos += std::size_t(Len);
            continue;
        }
        // A "[" that starts no usable placeholder is copied like any other character, and the scan
        // resumes right after it.
        Buf.AppendChar(Text[Pos]);
        ++Pos;
    }
    return Buf.GetStr();
}

kvx_CUtilStr kvx_CUtilMsg::GetFormattedWithLocation() const {
    kvx_CUtilStr Location = GetLocation();
    if (Location.IsEmpty())
        return GetFormatted();
    return Location + ": " + GetFormatted();
}

kvx_CUtilMsgHandler::~kvx_CUtilMsgHandler() = default;

void kvx_CUtilMsgHandlerRecord::Report(int Level, const kvx_CUtilMsg& Msg) {
    m_Entries.push_back({Level, Msg});
}

int kvx_CUtilMsgHandlerRecord::CountId(const kvx_CUtilStr& Id) const {
    int Cnt = 0;
    for (const kvx_SUtilMsgEntry& Entry : m_Entries)
        if (Entry.m_Msg.GetId() == Id)
            ++Cnt;
    return Cnt;
}

void kvx_CUtilMsgHandlerPrint::Report(int Level, const kvx_CUtilMsg& Msg) {
    if (!m_pStream)
        return;
    // The line is put together first and written with a single call, as "level: location: text
    // [id]"; an empty location drops out with its colon.
    kvx_CUtilStrBuf Line;
    Line.Append(std::string_view(kvx_UtilMsgLevelName(Level)));
    Line.Append(std::string_view(": "));
    Line.Append(Msg.GetFormattedWithLocation());
    Line.Append(std::string_view(" ["));
    Line.Append(Msg.GetId());
    Line.Append(std::string_view("]\n"));
    // fwrite, not a format: texts may hold any byte, NUL included.
    std::fwrite(Line.GetStr().GetStr(), 1, std::size_t(Line.GetLen()), m_pStream);
}

const char* kvx_UtilMsgLevelName(int Level) noexcept {
    switch (Level) {
    case kvx_UtilMsgLevelInfo:
        return KVX_TRANSLATE("info");
    case kvx_UtilMsgLevelWarning:
        return KVX_TRANSLATE("warning");
    case kvx_UtilMsgLevelError:
        return KVX_TRANSLATE("error");
    default:
        return KVX_TRANSLATE("message");
    }
}

void kvx_UtilMsgReport(kvx_CUtilMsgHandler* pMsgHandler, int Level, const char* pId,
                       const char* pText, const kvx_CUtilStr& Location,
                       std::initializer_list<kvx_CUtilStr> Params) {
    if (!pMsgHandler)
        return;
    kvx_CUtilMsg Msg(pId, pText);
    Msg.AddInfo(Location);
    for (const kvx_CUtilStr& Param : Params)
        Msg.AddInfo(Param);
    pMsgHandler->Report(Level, Msg);
}

kvx_CUtilStr kvx_UtilMsgPart(const char* pText, std::initializer_list<kvx_CUtilStr> Params) {
    kvx_CUtilMsg Part(kvx_CUtilStr(), pText);
    // An empty location fills number 0; without it the first parameter would land there and "[1]"
    // would show the second.
    Part.AddInfo(kvx_CUtilStr());
    for (const kvx_CUtilStr& Param : Params)
        Part.AddInfo(Param);
    return Part.GetFormatted();
}
