// The message handler of the editor and the list that shows its messages.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/listctrl.h>

#include "util/msg/util_msg.h"

// What a message is about, which decides how long it stays listed.
enum class kvx_EEditMsgScope {
    Document,  // the open document: goes when another document is opened, reverted or started
    Check,     // the whole-document check: replaced by each check, and goes with the document
    Module,    // the property module: stays
    Kinds,     // the kinds file: stays while that kinds file is in use
};

// One listed message. A message that is reported again (same level, id, place and text) is not
// listed twice; its count goes up.
struct kvx_SEditMsg {
    int m_Level;
    kvx_CUtilStr m_Id;
    kvx_CUtilStr m_Place;  // the location: "<file>:<line>", "<file>:<line>:<column>" or ""
    kvx_CUtilStr m_Text;   // formatted, without the place
    int m_Cnt;
    kvx_EEditMsgScope m_Scope = kvx_EEditMsgScope::Document;
};

class kvx_CEditMsgSink : public kvx_CUtilMsgHandler {
public:
    void Report(int Level, const kvx_CUtilMsg& Msg) override;

    const std::vector<kvx_SEditMsg>& GetMsgs() const noexcept { return m_Msgs; }
    // Times a message with this id was reported (repeats counted).
    int CountId(const char* pId) const;
    // Grows with every error reported, a repeat of one that is listed too; with GetLatestError
    // it tells what went wrong since a moment, which the new rows alone do not.
    unsigned GetErrorCnt() const noexcept { return m_ErrorCnt; }
    // The text of the error reported last (without its place); "" before the first.
    const kvx_CUtilStr& GetLatestError() const noexcept { return m_LatestError; }
    void Clear();

    // The scope of the messages reported from now on (Document unless set); the one before.
    kvx_EEditMsgScope SetScope(kvx_EEditMsgScope Scope) noexcept;
    // Drops the messages of a scope.
    void DropScope(kvx_EEditMsgScope Scope);
    // A document is about to be read: what is reported from now on is about it (see
    // StartDocument).
    void MarkDocumentStart() noexcept { m_DocStartRow = m_Msgs.size(); }
    // Starts the list of the document now open: the messages of the document before and of its
    // check go; those reported since MarkDocumentStart (its reading's) stay. Without a mark since
    // the last start, every message of a document goes.
    void StartDocument();
    // Drops the document's messages placed in Source ("text page": once the text is stored).
    void DropSource(const char* pSource);
    // Told of every report: the index of its row and whether the row is new.
    void SetListener(std::function<void(int Idx, bool IsNew)> Listener) {
        m_Listener = std::move(Listener);
    }
    // Also writes each new message as a line to a stream (null: nowhere).
    void SetEcho(std::FILE* pStream) noexcept { m_pEcho = pStream; }

private:
    // Drops the messages for which Pred(message, row) holds.
    void DropIf(const std::function<bool(const kvx_SEditMsg&, std::size_t)>& Pred);

    std::vector<kvx_SEditMsg> m_Msgs;
    kvx_EEditMsgScope m_Scope = kvx_EEditMsgScope::Document;
    // The first row about the document being read; npos when none is being read.
    std::size_t m_DocStartRow = std::size_t(-1);
    std::unordered_map<std::string, int> m_RowOfKey;
    std::function<void(int, bool)> m_Listener;
    std::FILE* m_pEcho = nullptr;
    unsigned m_ErrorCnt = 0;
    kvx_CUtilStr m_LatestError;
};

// Reports into the sink under a scope while it lives.
class kvx_CEditMsgScope {
public:
    kvx_CEditMsgScope(kvx_CEditMsgSink& Sink, kvx_EEditMsgScope Scope)
        : m_Sink(Sink), m_Before(Sink.SetScope(Scope)) {}
    ~kvx_CEditMsgScope() { m_Sink.SetScope(m_Before); }
    kvx_CEditMsgScope(const kvx_CEditMsgScope&) = delete;
    kvx_CEditMsgScope& operator=(const kvx_CEditMsgScope&) = delete;

private:
    kvx_CEditMsgSink& m_Sink;
    kvx_EEditMsgScope m_Before;
};

// The message list at the bottom of the window: level, place and text of every message. Activating
// a row (double click, Return) asks to jump to its place.
class kvx_CEditMsgList : public wxListCtrl {
public:
    kvx_CEditMsgList(wxWindow* pParent, kvx_CEditMsgSink& Sink);
    ~kvx_CEditMsgList() override;

    void SetOnJump(std::function<void(const kvx_CUtilStr& Place)> OnJump) {
        m_OnJump = std::move(OnJump);
    }
    // Shows the sink's messages as they are now.
    void Sync();
    // The place a row names, as the list shows it (the directory left out).
    static wxString PlaceText(const kvx_CUtilStr& Place);

private:
    wxString OnGetItemText(long Item, long Column) const override;
    int OnGetItemColumnImage(long Item, long Column) const override;
    void OnActivated(wxListEvent& Event);

    kvx_CEditMsgSink& m_Sink;
    std::function<void(const kvx_CUtilStr&)> m_OnJump;
};
