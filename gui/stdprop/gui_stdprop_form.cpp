#include "gui_stdprop_form.h"

#include <algorithm>

#include <wx/panel.h>

#include "gui/util/gui_util_helpbutton.h"
#include "gui/util/gui_util_realize.h"

namespace {

// Where an item goes in its cell, as wxFlexGridSizer places it: its minimum size (or the whole
// cell with wxEXPAND), aligned by its flags.
void PlaceInCell(wxSizerItem* pItem, const wxRect& Cell) {
    wxSize Size = pItem->GetMinSizeWithBorder();
    const int Flag = pItem->GetFlag();
    if (Flag & wxEXPAND)
        Size = Cell.GetSize();
    wxPoint Pos = Cell.GetPosition();
    if (Flag & wxALIGN_CENTER_HORIZONTAL)
        Pos.x += (Cell.width - Size.x) / 2;
    else if (Flag & wxALIGN_RIGHT)
        Pos.x += Cell.width - Size.x;
    if (Flag & wxALIGN_CENTER_VERTICAL)
        Pos.y += (Cell.height - Size.y) / 2;
    else if (Flag & wxALIGN_BOTTOM)
        Pos.y += Cell.height - Size.y;
    pItem->SetDimension(Pos, Size);
}

// A band of rows. wxWidgets walks every window on every idle event, and a hidden band's windows
// have nothing to do then (nothing of theirs is drawn, updated or waits to be shown before the
// band is): the walk skips them, so that an idle event costs the rows near the view instead of
// the whole form, and scrolling a long form through costs its length, not its square.
class CBand : public wxPanel {
public:
    explicit CBand(wxWindow* pParent)
        : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxBORDER_NONE) {}
    bool SendIdleEvents(wxIdleEvent& Event) override {
        return IsShown() && wxPanel::SendIdleEvents(Event);
    }
};

// Hides a band and gives back its native windows (kvx_GuiUtilUnrealize): GTK ties every native
// window to the display, and each one destroyed looks through the display's ties of all the
// others, which made leaving a form cost the square of its rows (4.5 s at 5,000 rows).
void HideBand(wxWindow* pBand) {
    pBand->Hide();
    kvx_GuiUtilUnrealize(pBand);
}

}  // namespace

kvx_CGuiStdPropFormSizer::kvx_CGuiStdPropFormSizer(kvx_CGuiStdPropFormPage* pForm)
    : m_pForm(pForm) {}

wxWindow* kvx_CGuiStdPropFormSizer::RowParent() {
    if (m_Bands.empty() || m_LastBandItemCnt >= kCols * kBandRows) {
        // The rows' panel stands in a frame of its own that stays shown: scrolling the form moves
        // every child the form page has, and the toolkit refuses to move a hidden one. Both are
        // made shown, so that each parent counts its child among those that take the focus (and
        // takes no Tab stop itself), and the rows' panel is hidden before any row is made in it,
        // unless it is the first; its rows then get no native windows until it is shown.
        auto* pFrame = new wxPanel(m_pForm, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTAB_TRAVERSAL | wxBORDER_NONE);
        auto* pBand = new CBand(pFrame);
        if (!m_Bands.empty())
            HideBand(pBand);
        m_pForm->WatchBand(pFrame);
        m_pForm->WatchBand(pBand);
        m_Bands.push_back(pBand);
        m_LastBandItemCnt = 0;
    }
    return m_Bands.back();
}

wxSizerItem* kvx_CGuiStdPropFormSizer::DoInsert(size_t Idx, wxSizerItem* pItem) {
    wxWindow* pWin = pItem->GetWindow();
    if (pWin && !m_Bands.empty() && pWin->GetParent() == m_Bands.back())
        ++m_LastBandItemCnt;
    // What wxSizer::DoInsert does, without its check that every window is a child of the form
    // itself: here most are children of its bands, which this sizer places too.
    m_children.Insert(Idx, pItem);
    if (pWin)
        pWin->SetContainingSizer(this);
    if (wxSizer* pSub = pItem->GetSizer())
        pSub->SetContainingWindow(m_containingWindow);
    return pItem;
}

int kvx_CGuiStdPropFormSizer::RowOf(const wxWindow* pWin) const {
    // The window that stands in a row is the one whose parent is the form or one of its bands.
    for (; pWin && pWin != m_pForm; pWin = pWin->GetParent()) {
        const wxWindow* pParent = pWin->GetParent();
        if (pParent == m_pForm ||
            std::find(m_Bands.begin(), m_Bands.end(), pParent) != m_Bands.end())
            break;
    }
    if (!pWin || pWin == m_pForm)
        return -1;
    int Idx = 0;
    for (const wxSizerItem* pItem : m_children) {
        if (pItem->GetWindow() == pWin)
            return Idx / kCols;
        ++Idx;
    }
    return -1;
}

wxWindow* kvx_CGuiStdPropFormSizer::CellWindow(int Row, int Col) const {
    if (Row < 0 || Col < 0 || Col >= kCols)
        return nullptr;
    const size_t Idx = size_t(Row) * kCols + size_t(Col);
    if (Idx >= m_children.GetCount())
        return nullptr;
    return m_children.Item(Idx)->GetData()->GetWindow();
}

wxRect kvx_CGuiStdPropFormSizer::RowRect(int Row) const {
    wxRect Rect;
    for (int Col = 0; Col < kCols; ++Col) {
        wxWindow* pWin = CellWindow(Row, Col);
        if (!pWin || !pWin->IsShown())
            continue;
        const wxRect WinRect = m_pForm->FormRect(pWin);
        Rect = Rect.IsEmpty() ? WinRect : Rect.Union(WinRect);
    }
    return Rect;
}

int kvx_CGuiStdPropFormSizer::GetRowStep() const {
    return m_ShownRowCnt > 0 ? m_RowTops.back() / m_ShownRowCnt : 0;
}

// The band a row's windows live in: the parent of its first window that is not the form itself.
// Null for a row of the form's own windows (or of none).
wxWindow* kvx_CGuiStdPropFormSizer::BandOfRow(wxSizerItemList::compatibility_iterator Node) const {
    for (int Col = 0; Node && Col < kCols; ++Col, Node = Node->GetNext())
        if (wxWindow* pWin = Node->GetData()->GetWindow())
            if (pWin->GetParent() != m_pForm)
                return pWin->GetParent();
    return nullptr;
}

wxSize kvx_CGuiStdPropFormSizer::CalcMin() {
    std::fill(std::begin(m_ColWidths), std::end(m_ColWidths), 0);
    m_RowTops.assign(1, 0);
    m_RowBands.clear();
    m_ShownRowCnt = 0;
    int Col = 0, RowHeight = 0;
    bool RowShown = false;
    for (wxSizerItemList::compatibility_iterator Node = m_children.GetFirst(); Node;
         Node = Node->GetNext()) {
        if (Col == 0)
            m_RowBands.push_back(BandOfRow(Node));
        wxSizerItem* pItem = Node->GetData();
        if (pItem->IsShown()) {
            const wxSize Min = pItem->CalcMin();
            m_ColWidths[Col] = std::max(m_ColWidths[Col], Min.x);
            RowHeight = std::max(RowHeight, Min.y);
            RowShown = true;
        }
        if (++Col == kCols || !Node->GetNext()) {
            m_RowTops.push_back(m_RowTops.back() + RowHeight);
            m_ShownRowCnt += RowShown ? 1 : 0;
            Col = RowHeight = 0;
            RowShown = false;
        }
    }
    return wxSize(CalcWidth(), m_RowTops.back());
}

void kvx_CGuiStdPropFormSizer::RepositionChildren(const wxSize&) {
    PlaceBands();
    int Idx = 0;
    for (wxSizerItem* pItem : m_children) {
        const int Row = Idx / kCols, Col = Idx % kCols;
        ++Idx;
        if (!pItem->IsShown() || Row >= int(m_RowBands.size()))
            continue;
        int CellX = 0;
        for (int Left = 0; Left < Col; ++Left)
            CellX += m_ColWidths[Left];
        wxRect Cell(CellX, m_RowTops[Row], m_ColWidths[Col], m_RowTops[Row + 1] - m_RowTops[Row]);
        // Windows of the form itself (and what a row of them holds) are placed in the form's
        // coordinates, everything of a banded row in its band's.
        wxWindow* pBand = m_RowBands[Row];
        wxWindow* pWin = pItem->GetWindow();
        if (pBand && (!pWin || pWin->GetParent() == pBand))
            Cell.Offset(0, -BandTop(pBand));
        else
            Cell.Offset(m_position);
        PlaceInCell(pItem, Cell);
    }
    m_pForm->ShowRowsInView();
}

// Each band spans the whole width and the rows its windows stand in.
void kvx_CGuiStdPropFormSizer::PlaceBands() {
    const int Width = std::max(m_size.x, CalcWidth());
    m_BandTops.assign(m_Bands.size(), 0);
    m_BandBottoms.assign(m_Bands.size(), 0);
    auto From = m_RowBands.begin();
    for (size_t BandIdx = 0; BandIdx < m_Bands.size(); ++BandIdx) {
        wxWindow* pBand = m_Bands[BandIdx];
        // Bands hold consecutive rows, in the order they were made.
        auto First = std::find(From, m_RowBands.end(), pBand);
        if (First == m_RowBands.end())
            First = std::find(m_RowBands.begin(), m_RowBands.end(), pBand);
        if (First == m_RowBands.end()) {
            // No row of its own, so nothing to spare the toolkit: shown as bands always were.
            PlaceBand(pBand, wxRect(m_position.x, m_position.y, Width, 0));
            pBand->Show();
            continue;
        }
        auto Last = std::find_if(First, m_RowBands.end(),
                                 [pBand](const wxWindow* pOther) { return pOther != pBand; });
        const int Top = m_RowTops[size_t(First - m_RowBands.begin())];
        const int Bottom = m_RowTops[size_t(Last - m_RowBands.begin())];
        m_BandTops[BandIdx] = Top;
        m_BandBottoms[BandIdx] = Bottom;
        PlaceBand(pBand, wxRect(m_position.x, m_position.y + Top, Width, Bottom - Top));
        From = Last;
    }
}

// Rect is in the form's coordinates; the band fills its frame.
void kvx_CGuiStdPropFormSizer::PlaceBand(wxWindow* pBand, const wxRect& Rect) {
    pBand->GetParent()->SetSize(Rect);
    pBand->SetSize(0, 0, Rect.width, Rect.height);
}

bool kvx_CGuiStdPropFormSizer::BandsNear(int Top, int Bottom, int Beyond, size_t& First,
                                         size_t& Last) const {
    const size_t Cnt = std::min(m_Bands.size(), m_BandTops.size());
    First = Cnt;
    Last = 0;
    for (size_t BandIdx = 0; BandIdx < Cnt; ++BandIdx) {
        if (m_BandBottoms[BandIdx] < Top || m_BandTops[BandIdx] > Bottom)
            continue;
        First = std::min(First, BandIdx);
        Last = BandIdx;
    }
    if (First == Cnt)
        return false;
    First = First > size_t(Beyond) ? First - size_t(Beyond) : 0;
    Last = std::min(Last + size_t(Beyond), Cnt - 1);
    return true;
}

void kvx_CGuiStdPropFormSizer::ShowBandsNear(int Top, int Bottom) {
    size_t First = 0, Last = 0;
    if (!BandsNear(Top, Bottom, kNearBands, First, Last))
        return;
    for (size_t BandIdx = First; BandIdx <= Last; ++BandIdx)
        if (!m_Bands[BandIdx]->IsShown())
            m_Bands[BandIdx]->Show();
}

bool kvx_CGuiStdPropFormSizer::ShowBandAhead(int Top, int Bottom) {
    size_t First = 0, Last = 0;
    if (!BandsNear(Top, Bottom, kAheadBands, First, Last))
        return false;
    const int Middle = Top / 2 + Bottom / 2;
    wxWindow* pNearest = nullptr;
    int NearestDistance = 0;
    for (size_t BandIdx = First; BandIdx <= Last; ++BandIdx) {
        if (m_Bands[BandIdx]->IsShown())
            continue;
        const int Distance = std::max(m_BandTops[BandIdx] - Middle, Middle - m_BandBottoms[BandIdx]);
        if (!pNearest || Distance < NearestDistance) {
            pNearest = m_Bands[BandIdx];
            NearestDistance = Distance;
        }
    }
    if (!pNearest)
        return false;
    pNearest->Show();
    return true;
}

void kvx_CGuiStdPropFormSizer::HideBandsFar(int Top, int Bottom,
                                            std::initializer_list<const wxWindow*> Keep) {
    size_t First = 0, Last = 0;
    if (!BandsNear(Top, Bottom, kAheadBands + kKeptBands, First, Last))
        return;
    auto Holds = [&Keep](const wxWindow* pBand) {
        for (const wxWindow* pWin : Keep)
            for (; pWin; pWin = pWin->GetParent())
                if (pWin == pBand)
                    return true;
        return false;
    };
    for (size_t BandIdx = 0; BandIdx < m_Bands.size(); ++BandIdx) {
        wxWindow* pBand = m_Bands[BandIdx];
        if ((BandIdx >= First && BandIdx <= Last) || !pBand->IsShown() || Holds(pBand))
            continue;
        HideBand(pBand);
    }
}

int kvx_CGuiStdPropFormSizer::BandTop(const wxWindow* pBand) const {
    // Rows come band after band: the last band looked up is almost always the one asked for.
    if (m_BandHint >= m_Bands.size() || m_Bands[m_BandHint] != pBand)
        m_BandHint = size_t(std::find(m_Bands.begin(), m_Bands.end(), pBand) - m_Bands.begin());
    return m_BandHint < m_BandTops.size() ? m_BandTops[m_BandHint] : 0;
}

int kvx_CGuiStdPropFormSizer::CalcWidth() const {
    int Width = 0;
    for (int ColWidth : m_ColWidths)
        Width += ColWidth;
    return Width;
}

wxWindow* kvx_GuiStdPropRowParent(wxWindow* pParent, wxSizer* pSizer) {
    auto* pForm = dynamic_cast<kvx_CGuiStdPropFormSizer*>(pSizer);
    return pForm ? pForm->RowParent() : pParent;
}

kvx_CGuiStdPropFormPage::kvx_CGuiStdPropFormPage(wxWindow* pParent)
    : wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL, wxString()) {
    Bind(wxEVT_CHILD_FOCUS, &kvx_CGuiStdPropFormPage::OnChildFocus, this);
    Bind(wxEVT_MOUSEWHEEL, &kvx_CGuiStdPropFormPage::OnWheel, this);
    Bind(wxEVT_CREATE, &kvx_CGuiStdPropFormPage::OnChildCreate, this);
    Bind(wxEVT_CHAR_HOOK, &kvx_CGuiStdPropFormPage::OnCharHook, this);
    Bind(wxEVT_IDLE, &kvx_CGuiStdPropFormPage::OnIdle, this);
}

kvx_CGuiStdPropFormSizer* kvx_CGuiStdPropFormPage::StartForm() {
    auto* pSizer = new kvx_CGuiStdPropFormSizer(this);
    // The old sizer goes first: windows leaving a sizer each search its list of items.
    SetSizer(pSizer, true);
    DestroyChildren();
    m_WheelRest = 0;
    return pSizer;
}

void kvx_CGuiStdPropFormPage::FinishForm() {
    Layout();
    FitInside();
    SetScrollRate(1, 1);
}

void kvx_CGuiStdPropFormPage::WatchBand(wxWindow* pBand) {
    pBand->Bind(wxEVT_MOUSEWHEEL, &kvx_CGuiStdPropFormPage::OnWheel, this);
}

void kvx_CGuiStdPropFormPage::ShowRowsInView() {
    kvx_CGuiStdPropFormSizer* pSizer = FormSizer();
    if (!pSizer)
        return;
    const int Top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    pSizer->ShowBandsNear(Top, Top + GetClientSize().y);
    m_AheadPending = true;
}

// A view's height above and below it: what a page key or a few notches reach next.
void kvx_CGuiStdPropFormPage::OnIdle(wxIdleEvent& Event) {
    Event.Skip();
    kvx_CGuiStdPropFormSizer* pSizer = FormSizer();
    if (!m_AheadPending || !pSizer)
        return;
    const int Top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const int Height = GetClientSize().y;
    if (pSizer->ShowBandAhead(Top - Height, Top + 2 * Height)) {
        Event.RequestMore();
        return;
    }
    m_AheadPending = false;
    pSizer->HideBandsFar(Top - Height, Top + 2 * Height, {FindFocus(), GetCapture()});
}

void kvx_CGuiStdPropFormPage::ScrollWindow(int DeltaX, int DeltaY, const wxRect* pRect) {
    wxScrolledWindow::ScrollWindow(DeltaX, DeltaY, pRect);
    ShowRowsInView();
}

kvx_CGuiStdPropFormSizer* kvx_CGuiStdPropFormPage::FormSizer() const {
    return dynamic_cast<kvx_CGuiStdPropFormSizer*>(GetSizer());
}

bool kvx_CGuiStdPropFormPage::Holds(const wxWindow* pWin) const {
    for (; pWin; pWin = pWin->GetParent())
        if (pWin == this)
            return true;
    return false;
}

// The band whose rows hold pWin (the panel within a frame that is the form's child); null for a
// window outside the bands.
const wxWindow* kvx_CGuiStdPropFormPage::BandHolding(const wxWindow* pWin) const {
    for (; pWin && pWin != this; pWin = pWin->GetParent()) {
        const wxWindow* pFrame = pWin->GetParent();
        if (pFrame && pFrame->GetParent() == this)
            return pWin;
    }
    return nullptr;
}

// Whether the toolkit has put pBand where the sizer placed it: not yet for a band shown a moment
// ago, which still stands where it stood hidden until the toolkit's next layout.
bool kvx_CGuiStdPropFormPage::IsPlaced(const wxWindow* pBand) const {
    return pBand->IsShownOnScreen() && ScreenToClient(pBand->GetScreenPosition()) ==
                                           pBand->GetParent()->GetPosition() + pBand->GetPosition();
}

// The toolkit's screen positions are exact, native containers (a notebook's pages) included, but
// only in a band it has placed; elsewhere the positions the sizers gave are added up.
wxRect kvx_CGuiStdPropFormPage::FormRect(const wxWindow* pWin) const {
    const wxWindow* pBand = BandHolding(pWin);
    if (!pBand || IsPlaced(pBand))
        return wxRect(ScreenToClient(pWin->GetScreenPosition()), pWin->GetSize());
    wxRect Rect = pWin->GetRect();
    for (const wxWindow* pUp = pWin->GetParent(); pUp && pUp != this; pUp = pUp->GetParent())
        Rect.Offset(pUp->GetPosition());
    return Rect;
}

void kvx_CGuiStdPropFormPage::ScrollToMiddle(wxWindow* pWin) {
    if (!pWin || pWin == this || !Holds(pWin))
        return;
    const wxRect PixRect = FormRect(pWin);
    const wxRect AreaRect = GetRect();
    const int Y = PixRect.y - (AreaRect.height - PixRect.height) / 2;
    int XUnit = 0, YUnit = 0;
    GetScrollPixelsPerUnit(&XUnit, &YUnit);
    if (YUnit <= 0)
        return;
    int ScrollStartX = 0, ScrollStartY = 0;
    GetViewStart(&ScrollStartX, &ScrollStartY);
    const int Line = Y / YUnit + ScrollStartY;
    Scroll(0, Line < 0 ? 0 : Line);
}

// About one row: the form's mean row height, or two lines of text for a form without rows.
int kvx_CGuiStdPropFormPage::WheelStep() const {
    const kvx_CGuiStdPropFormSizer* pSizer = FormSizer();
    const int Step = pSizer ? pSizer->GetRowStep() : 0;
    return Step > 0 ? Step : 2 * GetCharHeight();
}

void kvx_CGuiStdPropFormPage::ScrollByPixels(int DeltaX, int DeltaY) {
    int XUnit = 0, YUnit = 0;
    GetScrollPixelsPerUnit(&XUnit, &YUnit);
    int StartX = 0, StartY = 0;
    GetViewStart(&StartX, &StartY);
    // Whole units, rounded away from zero so that a small step still moves.
    auto Units = [](int Delta, int Unit) {
        if (Unit <= 0 || Delta == 0)
            return 0;
        return Delta > 0 ? (Delta + Unit - 1) / Unit : -((-Delta + Unit - 1) / Unit);
    };
    Scroll(std::max(0, StartX + Units(DeltaX, XUnit)), std::max(0, StartY + Units(DeltaY, YUnit)));
}

// Brings the row of the focused window fully into view, or as much of it as fits with its top
// edge showing. Only the focused window itself decides the horizontal scroll.
void kvx_CGuiStdPropFormPage::FollowFocus() {
    wxWindow* pFocus = FindFocus();
    if (!pFocus || pFocus == this || !Holds(pFocus))
        return;
    wxRect Want = FormRect(pFocus);
    const kvx_CGuiStdPropFormSizer* pSizer = FormSizer();
    const int Row = pSizer ? pSizer->RowOf(pFocus) : -1;
    if (Row >= 0) {
        const wxRect RowRect = pSizer->RowRect(Row);
        if (!RowRect.IsEmpty()) {
            Want.y = RowRect.y;
            Want.height = RowRect.height;
        }
    }
    const wxSize View = GetClientSize();
    auto Shift = [](int Start, int Length, int ViewLength) {
        if (Start < 0)
            return Start;
        const int Over = Start + Length - ViewLength;
        return Over > 0 ? std::min(Over, Start) : 0;
    };
    const int DeltaX = Shift(Want.x, Want.width, View.x);
    const int DeltaY = Shift(Want.y, Want.height, View.y);
    if (DeltaX || DeltaY)
        ScrollByPixels(DeltaX, DeltaY);
}

void kvx_CGuiStdPropFormPage::OnChildFocus(wxChildFocusEvent& Event) {
    Event.Skip();
    FollowFocus();
}

// The toolkit scrolls by one scroll unit per notch, and jumps need a unit of one pixel: the wheel
// is handled here, in rows.
void kvx_CGuiStdPropFormPage::OnWheel(wxMouseEvent& Event) {
    const int Delta = Event.GetWheelDelta() > 0 ? Event.GetWheelDelta() : 120;
    m_WheelRest += Event.GetWheelRotation();
    const int Notches = m_WheelRest / Delta;
    m_WheelRest -= Notches * Delta;
    if (Notches == 0)
        return;
    if (Event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        ScrollByPixels(Notches * WheelStep(), 0);
    else
        ScrollByPixels(0, -Notches * WheelStep());
}

// A control turns the wheel into an edit of its own (a choice picks the next entry, a slider
// moves), so a person scrolling down a long form would change whatever passes under the pointer.
// Over a control the keyboard is not in, the wheel scrolls the form instead.
void kvx_CGuiStdPropFormPage::OnChildCreate(wxWindowCreateEvent& Event) {
    Event.Skip();
    wxWindow* pWin = Event.GetWindow();
    // Bound as a function object, not as the page's method: the toolkit keeps every binding to
    // another object's method in that object's list, and walks the list on each such bind and
    // unbind, so that a form of n rows cost n^2 (at 5,000 rows more than the rows' own making).
    // The control is the page's, and goes before the page does.
    if (pWin && pWin != this && pWin->AcceptsFocus()) {
        pWin->Unbind(wxEVT_MOUSEWHEEL, m_ControlWheel);
        pWin->Bind(wxEVT_MOUSEWHEEL, m_ControlWheel);
    }
}

void kvx_CGuiStdPropFormPage::OnControlWheel(wxMouseEvent& Event) {
    auto* pWin = dynamic_cast<wxWindow*>(Event.GetEventObject());
    if (pWin && pWin->HasFocus()) {
        Event.Skip();
        return;
    }
    OnWheel(Event);
}

void kvx_CGuiStdPropFormPage::OnCharHook(wxKeyEvent& Event) {
    Event.Skip();
    if (Event.GetKeyCode() != WXK_F1 || Event.HasAnyModifiers())
        return;
    const kvx_CGuiStdPropFormSizer* pSizer = FormSizer();
    const int Row = pSizer ? pSizer->RowOf(FindFocus()) : -1;
    auto* pHelp = dynamic_cast<kvx_CGuiUtilHelpButton*>(pSizer ? pSizer->CellWindow(Row, 0)
                                                                : nullptr);
    if (!pHelp)
        return;
    Event.Skip(false);
    pHelp->ShowHelp();
}
