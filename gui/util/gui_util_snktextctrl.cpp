#include "gui/util/gui_util_snktextctrl.h"

#include <cstdlib>

#include <wx/font.h>

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_str.h"
#include "util/base/util_scope.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

// The source name of the text in messages and in the infos of what it parses to, so that a
// message about a parsed field points back here.
constexpr const char* kSourceName = "text page";

// Passes every message on and keeps the place of the first error: "<source>:<line>:<column>".
class CFirstErrorPlace : public kvx_CUtilMsgHandler {
public:
    explicit CFirstErrorPlace(kvx_CUtilMsgHandler* pNext) : m_pNext(pNext) {}

    void Report(int Level, const kvx_CUtilMsg& Msg) override {
        if (Level >= kvx_UtilMsgLevelError && m_Line == 0)
            ParsePlace(Msg.GetLocation());
        if (m_pNext)
            m_pNext->Report(Level, Msg);
    }
    // Line and column (1 based) of the first error; line 0 when none had a place.
    int GetLine() const noexcept { return m_Line; }
    int GetColumn() const noexcept { return m_Column; }

private:
    // Only places in this text count: "<source>:<line>:<column>".
    void ParsePlace(const kvx_CUtilStr& Place) {
        const std::string_view Prefix(kSourceName);
        std::string_view View = Place.GetView();
        if (View.size() <= Prefix.size() || View.substr(0, Prefix.size()) != Prefix ||
            View[Prefix.size()] != ':')
            return;
        const char* pLine = View.data() + Prefix.size() + 1;
        char* pEnd = nullptr;
        long Line = std::strtol(pLine, &pEnd, 10);
        long Column = *pEnd == ':' ? std::strtol(pEnd + 1, nullptr, 10) : 1;
        if (Line <= 0)
            return;
        m_Line = int(Line);
        m_Column = Column > 0 ? int(Column) : 1;
    }

    kvx_CUtilMsgHandler* m_pNext;
    int m_Line = 0;
    int m_Column = 0;
};

// The control's position of line Line, column Column (both 1 based) of Text, the text the control
// shows. Columns count as the reader counts them: a UTF-8 continuation byte does not count. The
// control counts characters, and an escaped byte is one character. A column past the end of its
// line stays on that line.
long PosOfPlace(const kvx_CUtilStr& Text, int Line, int Column) {
    std::string_view View = Text.GetView();
    std::size_t Offset = 0;
    for (int Cur = 1; Cur < Line; ++Cur) {
        std::size_t Newline = View.find('\n', Offset);
        if (Newline == std::string_view::npos)
            return long(kvx_GuiInterfWxStrOfEngStr(Text).length());
        Offset = Newline + 1;
    }
    int Counted = 0;
    for (; Offset < View.size() && View[Offset] != '\n'; ++Offset) {
        if ((static_cast<unsigned char>(View[Offset]) & 0xC0) == 0x80)
            continue;
        if (Counted == Column - 1)
            break;
        ++Counted;
    }
    return long(kvx_GuiInterfWxStrOfEngStr(kvx_CUtilStr(View.substr(0, Offset))).length());
}

// Puts the caret at Pos and scrolls it into view.
void ShowCaretAt(wxTextCtrl& Ctrl, long Pos) {
    Ctrl.SetInsertionPoint(Pos);
    Ctrl.ShowPosition(Pos);
}

}  // namespace

kvx_CGuiUtilSnkTextCtrlNotif::~kvx_CGuiUtilSnkTextCtrlNotif() = default;

kvx_CGuiUtilSnkTextCtrl::kvx_CGuiUtilSnkTextCtrl(wxWindow* pParent, kvx_CGuiInterfEnv* pEnv)
    : wxTextCtrl(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_DONTWRAP | wxHSCROLL),
      m_Env(pEnv) {
    // Chunk text lines up its values in columns.
    SetFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    Bind(wxEVT_TEXT, &kvx_CGuiUtilSnkTextCtrl::OnText, this);
}

kvx_CGuiUtilSnkTextCtrl::~kvx_CGuiUtilSnkTextCtrl() = default;

void kvx_CGuiUtilSnkTextCtrl::SetNotif(kvx_CGuiUtilSnkTextCtrlNotif* pNotif) {
    m_Notif.EyeAttachTo(pNotif);
}

void kvx_CGuiUtilSnkTextCtrl::LoadSoft(kvx_CUtilSnkChunk* pChunk) {
    std::vector<kvx_SUtilSnkTextPlace> Places;
    kvx_CUtilStr Text = pChunk ? kvx_CUtilSnkText::Write(pChunk, &Places) : kvx_CUtilStr();
    long CaretCol = 0, CaretLine = 0;
    PositionToXY(GetInsertionPoint(), &CaretCol, &CaretLine);
    {
        kvx_CUtilScopeFlag Loading(m_Loading);
        ChangeValue(kvx_GuiInterfWxStrOfEngStr(Text));
    }
    DiscardEdits();
    long LineStart = XYToPosition(0, CaretLine);
    SetInsertionPoint(LineStart >= 0 ? LineStart : 0);
    m_InfoLines.clear();
    m_InfoLines.reserve(Places.size());
    for (const kvx_SUtilSnkTextPlace& Place : Places)
        if (Place.m_pField)
            m_InfoLines.emplace_back(Place.m_pField->GetInfo(), Place.m_Line);
}

bool kvx_CGuiUtilSnkTextCtrl::StoreCheck(kvx_CUtilPtr<kvx_CUtilSnkChunk>& Result) {
    Result = nullptr;
    if (!IsModified())
        return true;
    kvx_CUtilStr Text = kvx_GuiInterfEngStrOfWxStr(GetValue());
    CFirstErrorPlace ErrorPlace(m_Env ? m_Env->EnvGetMsgHandler() : nullptr);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk =
        kvx_CUtilSnkText::Read(&ErrorPlace, kSourceName, Text.GetView());
    if (!pChunk) {
        if (ErrorPlace.GetLine() > 0)
            ShowCaretAt(*this, PosOfPlace(Text, ErrorPlace.GetLine(), ErrorPlace.GetColumn()));
        // The user stays here to mend the text: the caret must be where they can type.
        if (IsShownOnScreen())
            SetFocus();
        return false;
    }
    Result = pChunk;
    return true;
}

bool kvx_CGuiUtilSnkTextCtrl::DepJumpToInfo(kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Info) {
    if (!kvx_CUtilSnkWork::FindFieldWithInfo(pChunk, Info))
        return false;
    // The first field written with the info is the first one found with it: the writer goes
    // through the tree in the same order.
    for (const auto& InfoLine : m_InfoLines) {
        if (InfoLine.first != Info)
            continue;
        SetFocus();
        ShowCaretAt(*this, PosOfPlace(kvx_GuiInterfEngStrOfWxStr(GetValue()), InfoLine.second, 1));
        return true;
    }
    return false;
}

void kvx_CGuiUtilSnkTextCtrl::OnText(wxCommandEvent& Event) {
    Event.Skip();
    if (m_Loading)
        return;
    // The toolkit counts only typing as a modification; text set by a program (a paste command, a
    // test) must be stored as well.
    MarkDirty();
    if (kvx_CGuiUtilSnkTextCtrlNotif* pNotif = m_Notif.Get())
        pNotif->SnkNotifModif();
}
