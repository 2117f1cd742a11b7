/*
 * Collects reported messages into rows, folds repeats into a count and shows the rows in a virtual
 * list. Report looks a message up by a key of its level, id, text and place: a known one raises
 * its row's count, a new one is appended and its row number stored under the key. Since the map
 * holds row numbers, removing rows means rebuilding it. The sink tells one listener of changes,
 * with row -1 when rows were removed; the list registers as that listener and reads the rows from
 * the sink when it draws, so the sink must outlive it.
 */
#include "edit_msg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/imaglist.h>

#include "gui/interf/gui_interf_str.h"

namespace {

enum EColumn { kColLevel, kColPlace, kColText };

// The separator keeps neighbouring parts apart: without it, "ab" with "c" and "a" with "bc" would
// give the same key.
std::string KeyOf(int Level, const kvx_CUtilStr& Id, const kvx_CUtilStr& Text,
                  const kvx_CUtilStr& Place) {
    std::string Key = std::to_string(Level);
    for (const kvx_CUtilStr* pPart : {&Id, &Text, &Place})
        Key.append("\x1f").append(pPart->GetView());
    return Key;
}

// The results index the image list in the order the kvx_CEditMsgList constructor fills it: error,
// warning, information.
int ImageOfLevel(int Level) {
    if (Level >= kvx_UtilMsgLevelError)
        return 0;
    return Level == kvx_UtilMsgLevelWarning ? 1 : 2;
}

}  // namespace

void kvx_CEditMsgSink::Report(int Level, const kvx_CUtilMsg& Msg) {
    kvx_CUtilStr Text = Msg.GetFormatted();
    // Done before the search for a repeat, so an error reported three times adds three to
    // m_ErrorCnt though it fills one row.
    if (Level >= kvx_UtilMsgLevelError) {
        ++m_ErrorCnt;
        m_LatestError = Text;
    }
    std::string Key = KeyOf(Level, Msg.GetId(), Text, Msg.GetLocation());
    auto Found = m_RowOfKey.find(Key);
    // A repeat keeps the row and scope of its first report and is not echoed again.
    if (Found != m_RowOfKey.end()) {
        ++m_Msgs[std::size_t(Found->second)].m_Cnt;
        if (m_Listener)
            m_Listener(Found->second, false);
        return;
    }
    int Row = int(m_Msgs.size());
    m_Msgs.push_back({Level, Msg.GetId(), Msg.GetLocation(), Text, 1, m_Scope});
    m_RowOfKey.emplace(std::move(Key), Row);
    if (m_pEcho)
        std::fprintf(m_pEcho, "%s: %s [%s]\n", kvx_UtilMsgLevelName(Level),
                     Msg.GetFormattedWithLocation().GetStr(), Msg.GetId().GetStr());
    // Called last, because the listener reads the new row back from the sink.
    if (m_Listener)
        m_Listener(Row, true);
}

// Sums the repeats too: one row reported three times counts as 3.
int kvx_CEditMsgSink::CountId(const char* pId) const {
    int Cnt = 0;
    for (const kvx_SEditMsg& Msg : m_Msgs)
        if (Msg.m_Id == pId)
            Cnt += Msg.m_Cnt;
    return Cnt;
}

void kvx_CEditMsgSink::Clear() {
    m_Msgs.clear();
    m_DocStartRow = std::size_t(-1);
    m_RowOfKey.clear();
    if (m_Listener)
        m_Listener(-1, false);
}

// Returns the previous scope so that a caller can put it back afterwards.
kvx_EEditMsgScope kvx_CEditMsgSink::SetScope(kvx_EEditMsgScope Scope) noexcept {
    kvx_EEditMsgScope Before = m_Scope;
    m_Scope = Scope;
    return Before;
}

// Pred gets the row numbers from before the removal, and sees each message before it is moved out.
void kvx_CEditMsgSink::DropIf(const std::function<bool(const kvx_SEditMsg&, std::size_t)>& Pred) {
    std::vector<kvx_SEditMsg> Kept;
    std::size_t KeptBeforeStart = 0;
    for (std::size_t Row = 0; Row < m_Msgs.size(); ++Row) {
        if (Pred(m_Msgs[Row], Row))
            continue;
        // Moves the document mark along with its row: with the mark at 3 and row 1 dropped, two
        // rows remain before it and the mark becomes 2.
        KeptBeforeStart += Row < m_DocStartRow ? 1 : 0;
        Kept.push_back(std::move(m_Msgs[Row]));
    }
    if (m_DocStartRow != std::size_t(-1))
        m_DocStartRow = KeptBeforeStart;
    // Nothing was dropped, so the row numbers in the map still hold and the listener need not hear
    // of it. The messages were moved out all the same and must be moved back.
    if (Kept.size() == m_Msgs.size()) {
        m_Msgs = std::move(Kept);
        return;
    }
    m_Msgs = std::move(Kept);
    m_RowOfKey.clear();
    for (std::size_t Row = 0; Row < m_Msgs.size(); ++Row) {
        const kvx_SEditMsg& Msg = m_Msgs[Row];
        m_RowOfKey.emplace(KeyOf(Msg.m_Level, Msg.m_Id, Msg.m_Text, Msg.m_Place), int(Row));
    }
    if (m_Listener)
        m_Listener(-1, false);
}

void kvx_CEditMsgSink::DropScope(kvx_EEditMsgScope Scope) {
    DropIf([Scope](const kvx_SEditMsg& Msg, std::size_t) { return Msg.m_Scope == Scope; });
}

namespace {

// The colon must follow directly: "a.kvx" matches "a.kvx:12" but not "a.kvx2:12". An empty Source
// matches nothing.
bool IsPlacedIn(const kvx_CUtilStr& Place, std::string_view Source) {
    std::string_view View = Place.GetView();
    return !Source.empty() && View.size() > Source.size() && View.substr(0, Source.size()) == Source &&
           View[Source.size()] == ':';
}

}  // namespace

void kvx_CEditMsgSink::StartDocument() {
    // An unset mark, size_t(-1), becomes the row count, so every Document row goes. With the mark
    // at 3, Document rows 0 to 2 go and later ones stay.
    std::size_t Start = std::min(m_DocStartRow, m_Msgs.size());
    DropIf([Start](const kvx_SEditMsg& Msg, std::size_t Row) {
        return Msg.m_Scope == kvx_EEditMsgScope::Check ||
               (Msg.m_Scope == kvx_EEditMsgScope::Document && Row < Start);
    });
    m_DocStartRow = std::size_t(-1);
}

void kvx_CEditMsgSink::DropSource(const char* pSource) {
    DropIf([pSource](const kvx_SEditMsg& Msg, std::size_t) {
        return Msg.m_Scope == kvx_EEditMsgScope::Document && IsPlacedIn(Msg.m_Place, pSource);
    });
}

kvx_CEditMsgList::kvx_CEditMsgList(wxWindow* pParent, kvx_CEditMsgSink& Sink)
    : wxListCtrl(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_NONE),
      m_Sink(Sink) {
    SetName("messages");
    // The art provider's size hint for lists is 0 x 0 on GTK: the list's own line height serves.
    wxSize IconSize = FromDIP(wxSize(16, 16));
    auto* pImages = new wxImageList(IconSize.x, IconSize.y);
    for (const char* pId : {wxART_ERROR, wxART_WARNING, wxART_INFORMATION})
        pImages->Add(wxArtProvider::GetBitmap(pId, wxART_LIST, IconSize));
    // AssignImageList hands the images to the control, which deletes them; SetImageList would not.
    AssignImageList(pImages, wxIMAGE_LIST_SMALL);
    AppendColumn(_("Level"), wxLIST_FORMAT_LEFT, FromDIP(100));
    AppendColumn(_("Place"), wxLIST_FORMAT_LEFT, FromDIP(190));
    AppendColumn(_("Message"), wxLIST_FORMAT_LEFT, FromDIP(900));
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &kvx_CEditMsgList::OnActivated, this);
    // Only a new row scrolls into view. A raised count or a removal redraws everything and leaves
    // the scroll position alone.
    m_Sink.SetListener([this](int Row, bool IsNew) {
        if (IsNew && Row >= 0) {
            SetItemCount(long(m_Sink.GetMsgs().size()));
            EnsureVisible(Row);
        } else {
            Sync();
        }
    });
    Sync();
}

kvx_CEditMsgList::~kvx_CEditMsgList() {
    // The listener captures this list, so it must not stay in the sink after the list is gone.
    m_Sink.SetListener(nullptr);
}

void kvx_CEditMsgList::Sync() {
    SetItemCount(long(m_Sink.GetMsgs().size()));
    Refresh();
}

// For display only: "/docs/a.kvx:12" shows as "a.kvx:12", while OnActivated passes on the full
// place.
wxString kvx_CEditMsgList::PlaceText(const kvx_CUtilStr& Place) {
    wxString Text = kvx_GuiInterfWxStrOfEngStr(Place);
    return Text.AfterLast('/');
}

wxString kvx_CEditMsgList::OnGetItemText(long Item, long Column) const {
    const auto& Msgs = m_Sink.GetMsgs();
    if (Item < 0 || std::size_t(Item) >= Msgs.size())
        return wxString();
    const kvx_SEditMsg& Msg = Msgs[std::size_t(Item)];
    switch (Column) {
        case kColLevel:
            return wxGetTranslation(kvx_UtilMsgLevelName(Msg.m_Level));
        case kColPlace:
            return PlaceText(Msg.m_Place);
        case kColText: {
            wxString Text = kvx_GuiInterfWxStrOfEngStr(Msg.m_Text);
            return Msg.m_Cnt > 1
                       ? wxString::Format(wxPLURAL("%s  (%d time)", "%s  (%d times)", Msg.m_Cnt),
                                          Text, Msg.m_Cnt)
                       : Text;
        }
        default:
            return wxString();
    }
}

int kvx_CEditMsgList::OnGetItemColumnImage(long Item, long Column) const {
    const auto& Msgs = m_Sink.GetMsgs();
    if (Column != kColLevel || Item < 0 || std::size_t(Item) >= Msgs.size())
        return -1;
    return ImageOfLevel(Msgs[std::size_t(Item)].m_Level);
}

void kvx_CEditMsgList::OnActivated(wxListEvent& Event) {
    const auto& Msgs = m_Sink.GetMsgs();
    long Item = Event.GetIndex();
    if (Item < 0 || std::size_t(Item) >= Msgs.size() || !m_OnJump)
        return;
    m_OnJump(Msgs[std::size_t(Item)].m_Place);
}
