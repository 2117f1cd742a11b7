// Messages of the host: a record (id, text with [1]..[n] placeholders, parameters, level) and the
// handlers that receive them.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "sys/sys_export.h"
#include "util/base/util_allocator.h"
#include "util/msg/util_tr.h"
#include "util/str/util_str.h"

// Levels passed to kvx_CUtilMsgHandler::Report.
enum kvx_EUtilMsgLevel : int {
    kvx_UtilMsgLevelInfo = 1,
    kvx_UtilMsgLevelWarning = 2,
    kvx_UtilMsgLevelError = 3,
};

// One message. Its parameters are numbered from 0: parameter 0 is the location (an info string
// naming file and line, or "" when the message has no place), parameters 1 ... n fill the
// placeholders [1] ... [n] of the text.
class KVX_EXPORT kvx_CUtilMsg {
public:
    kvx_CUtilMsg() = default;
    kvx_CUtilMsg(const kvx_CUtilStr& Id, const kvx_CUtilStr& Text) : m_Id(Id), m_Text(Text) {}
    virtual ~kvx_CUtilMsg();

    // Appends a parameter (the first one appended is the location).
    kvx_CUtilMsg& AddInfo(const kvx_CUtilStr& Info);

    const kvx_CUtilStr& GetId() const noexcept { return m_Id; }
    const kvx_CUtilStr& GetText() const noexcept { return m_Text; }
    int GetInfoCnt() const noexcept { return int(m_Infos.size()); }
    // Parameter Idx, or "" when there is none.
    kvx_CUtilStr GetInfo(int Idx) const;
    // Parameter 0.
    kvx_CUtilStr GetLocation() const { return GetInfo(0); }
    // The text in the user's language (kvx_UtilTr) with every [k] replaced by parameter k; a
    // placeholder without a parameter stays. GetText stays the English text as reported.
    kvx_CUtilStr GetFormatted() const;
    // "<location>: <formatted text>", or the formatted text alone without a location.
    kvx_CUtilStr GetFormattedWithLocation() const;

private:
    kvx_CUtilStr m_Id;
    kvx_CUtilStr m_Text;
    std::vector<kvx_CUtilStr, kvx_CUtilAllocator<kvx_CUtilStr>> m_Infos;
};

// Sink of messages. The host passes one to every operation that may find bad input.
class KVX_EXPORT kvx_CUtilMsgHandler {
public:
    virtual ~kvx_CUtilMsgHandler();
    virtual void Report(int Level, const kvx_CUtilMsg& Msg) = 0;
};

// A reported message with its level, as kept by kvx_CUtilMsgHandlerRecord.
struct kvx_SUtilMsgEntry {
    int m_Level;
    kvx_CUtilMsg m_Msg;
};

// Keeps every message it receives, in order (tests, and hosts that list messages later).
class KVX_EXPORT kvx_CUtilMsgHandlerRecord : public kvx_CUtilMsgHandler {
public:
    void Report(int Level, const kvx_CUtilMsg& Msg) override;
    const std::vector<kvx_SUtilMsgEntry>& GetEntries() const noexcept { return m_Entries; }
    int GetCnt() const noexcept { return int(m_Entries.size()); }
    // Number of messages with this id.
    int CountId(const kvx_CUtilStr& Id) const;
    // True when any message has this id.
    bool HasId(const kvx_CUtilStr& Id) const { return CountId(Id) > 0; }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<kvx_SUtilMsgEntry> m_Entries;
};

// Writes each message as one line "<level>: <location>: <text> [<id>]" to a stdio stream.
class KVX_EXPORT kvx_CUtilMsgHandlerPrint : public kvx_CUtilMsgHandler {
public:
    explicit kvx_CUtilMsgHandlerPrint(std::FILE* pStream = stderr) : m_pStream(pStream) {}
    void Report(int Level, const kvx_CUtilMsg& Msg) override;

private:
    std::FILE* m_pStream;
};

// Word for a level: "info", "warning", "error" (others: "message"), in English; the words are
// marked for translation, so a host shows wxGetTranslation of it.
KVX_EXPORT const char* kvx_UtilMsgLevelName(int Level) noexcept;

// A piece of a message, such as the reason given as one of its parameters: pText in the user's
// language (kvx_UtilTr), then its placeholders [1] ... [n] filled with Params, as a message's text
// is. The string extractor knows it as a keyword.
KVX_EXPORT kvx_CUtilStr kvx_UtilMsgPart(const char* pText,
                                        std::initializer_list<kvx_CUtilStr> Params = {});

// Builds and reports a message in one call: location first, then the parameters.
KVX_EXPORT void kvx_UtilMsgReport(kvx_CUtilMsgHandler* pMsgHandler, int Level, const char* pId,
                                  const char* pText, const kvx_CUtilStr& Location,
                                  std::initializer_list<kvx_CUtilStr> Params = {});
