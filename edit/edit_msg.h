// The message handler of the editor and the list that shows its messages.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/listctrl.h>

#include "util/msg/util_msg.h"

// One listed message. A message that is reported again (same level, id, place and text) is not
// listed twice; its count goes up.
struct kvx_SEditMsg {
    int m_Level;
    kvx_CUtilStr m_Id;
    kvx_CUtilStr m_Place;  // the location: "<file>:<line>", "<file>:<line>:<column>" or ""
    kvx_CUtilStr m_Text;   // formatted, without the place
    int m_Cnt;
};

class kvx_CEditMsgSink : public kvx_CUtilMsgHandler {
public:
    void Report(int Level, const kvx_CUtilMsg& Msg) override;

    const std::vector<kvx_SEditMsg>& GetMsgs() const noexcept { return m_Msgs; }
    // Times a message with this id was reported (repeats counted).
    int CountId(const char* pId) const;
    void Clear();
    // Told of every report: the index of its row and whether the row is new.
    void SetListener(std::function<void(int Idx, bool IsNew)> Listener) {
        m_Listener = std::move(Listener);
    }
    // Also writes each new message as a line to a stream (null: nowhere).
    void SetEcho(std::FILE* pStream) noexcept { m_pEcho = pStream; }

private:
    std::vector<kvx_SEditMsg> m_Msgs;
    std::unordered_map<std::string, int> m_RowOfKey;
    std::function<void(int, bool)> m_Listener;
    std::FILE* m_pEcho = nullptr;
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
