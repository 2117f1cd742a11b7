// The form page of "prop_chunk" and its layout: rows of three windows (help button, label,
// control) in three columns that line up over the whole form.
//
// The rows' windows do not live in the form page itself but in band panels of kBandRows rows. The
// toolkit walks a parent's list of children whenever it adds, moves or checks one, so a form
// whose thousands of windows share one parent costs the square of its rows to build; bands keep
// every parent at a few dozen rows while one sizer still measures the columns over all of them.
//
// Bands are made hidden and shown when the view comes near them. The toolkit styles, sizes, maps
// and draws only shown windows, and that is most of what a form's rows cost; a hidden band's
// windows have no native windows yet either, which would make the form's teardown walk lists as
// long as the form. A band far below the view holds its windows all the same, so its rows are in
// the sizer, reach the owner, and are found by jumps, which scroll to them and so show them.
#pragma once

#include <initializer_list>
#include <vector>

#include <wx/scrolwin.h>
#include <wx/sizer.h>

class kvx_CGuiStdPropFormPage;

// The sizer a form hands to its property's PropCreate. Windows are added three to a row, as to a
// three-column wxFlexGridSizer without gaps, and stay its items in row order. A row's windows are
// created in the band RowParent gave; the sizer places the bands one below the other and, inside
// them, the windows in their columns. A window created in the form page itself is placed there.
class kvx_CGuiStdPropFormSizer : public wxSizer {
public:
    static constexpr int kCols = 3;
    static constexpr int kBandRows = 50;
    // Bands shown at once beyond each end of those that reach into the view, so that Tab and
    // Shift+Tab from any row in view find the next row shown: a band holds more rows than a view.
    static constexpr int kNearBands = 1;
    // Bands shown ahead, in idle time, beyond each end of the part of the form a page key or a
    // few notches reach next.
    static constexpr int kAheadBands = 2;
    // Bands kept shown beyond those ahead; bands farther from the view are hidden again.
    static constexpr int kKeptBands = 2;

    explicit kvx_CGuiStdPropFormSizer(kvx_CGuiStdPropFormPage* pForm);

    // The parent for the windows of the rows a property is about to add: the last band, or a new
    // one once the last holds kBandRows rows.
    wxWindow* RowParent();
    // The row whose windows are or contain pWin; -1 when pWin is in no row.
    int RowOf(const wxWindow* pWin) const;
    // The window of the row's column, or null (a spacer, a sizer, a row cut short).
    wxWindow* CellWindow(int Row, int Col) const;
    // The union of the row's shown windows in the form page's client coordinates (empty when
    // none is shown).
    wxRect RowRect(int Row) const;
    int GetRowCnt() const { return int((GetItemCount() + kCols - 1) / kCols); }
    // The mean height of the shown rows at the last layout; 0 before it or without rows.
    int GetRowStep() const;
    // Shows the bands whose rows reach into Top to Bottom (the form's whole area, in pixels from
    // its top, as at the last layout) and kNearBands bands beyond each end of them.
    void ShowBandsNear(int Top, int Bottom);
    // Shows one band not shown yet of those that reach into Top to Bottom or lie up to
    // kAheadBands beyond them, the one nearest to that part; false when they are all shown.
    bool ShowBandAhead(int Top, int Bottom);
    // Hides again, without their native windows, the shown bands that lie more than kAheadBands
    // + kKeptBands beyond Top to Bottom, except those that hold one of Keep: a form scrolled
    // through keeps the native windows of a few views only, which is what its teardown costs.
    void HideBandsFar(int Top, int Bottom, std::initializer_list<const wxWindow*> Keep);

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& MinSize) override;

protected:
    wxSizerItem* DoInsert(size_t Idx, wxSizerItem* pItem) override;

private:
    wxWindow* BandOfRow(wxSizerItemList::compatibility_iterator Node) const;
    int CalcWidth() const;
    // The first and last band that reach into Top to Bottom, Beyond bands wider at each end;
    // false when none does.
    bool BandsNear(int Top, int Bottom, int Beyond, size_t& First, size_t& Last) const;
    void PlaceBands();
    int BandTop(const wxWindow* pBand) const;
    void PlaceBand(wxWindow* pBand, const wxRect& Rect);

    kvx_CGuiStdPropFormPage* m_pForm;
    std::vector<wxWindow*> m_Bands;
    int m_LastBandItemCnt = 0;
    // From the last CalcMin: the column widths and each row's top below the sizer's origin (one
    // more entry: the bottom of the last row).
    int m_ColWidths[kCols] = {0, 0, 0};
    std::vector<int> m_RowTops;
    std::vector<wxWindow*> m_RowBands;  // per row: its band, or null for the form's own windows
    int m_ShownRowCnt = 0;
    std::vector<int> m_BandTops;  // per band, from the last layout
    std::vector<int> m_BandBottoms;
    mutable size_t m_BandHint = 0;  // the band BandTop found last
};

// The parent in which the windows of the rows a property adds to pSizer are created: a band of
// the form when pSizer is a form's, pParent otherwise. Composites ask it before each child's
// PropCreate.
wxWindow* kvx_GuiStdPropRowParent(wxWindow* pParent, wxSizer* pSizer);

// The scrolled form page. Scrolling follows the keyboard focus row by row, the wheel moves about
// one row per notch (also over a control, unless the keyboard is in it), and F1 shows the help of
// the row that holds the focus.
class kvx_CGuiStdPropFormPage : public wxScrolledWindow {
public:
    explicit kvx_CGuiStdPropFormPage(wxWindow* pParent);

    // Destroys the rows of the last form and installs a new, empty form sizer, which it returns.
    kvx_CGuiStdPropFormSizer* StartForm();
    // Lays out the rows just added and sizes the scrolled area to them.
    void FinishForm();
    // Scrolls so that pWin stands in the middle of the visible area, back at the left edge.
    // Nothing happens for a window outside the form.
    void ScrollToMiddle(wxWindow* pWin);

    // Routes wheel events of a band to the form's own handling.
    void WatchBand(wxWindow* pBand);
    // Shows the bands near the part of the form in view (kvx_CGuiStdPropFormSizer::ShowBandsNear):
    // after every layout and every scroll. The bands a page key or a few notches reach next
    // follow in idle time, one band per idle event, so that input is answered between them.
    void ShowRowsInView();
    // pWin's rectangle in the form's client coordinates.
    wxRect FormRect(const wxWindow* pWin) const;

    void ScrollWindow(int DeltaX, int DeltaY, const wxRect* pRect = nullptr) override;

    // The focus is followed by rows (FollowFocus), not by the toolkit's fit of the focused window.
    bool ShouldScrollToChildOnFocus(wxWindow*) override { return false; }

private:
    kvx_CGuiStdPropFormSizer* FormSizer() const;
    bool Holds(const wxWindow* pWin) const;
    const wxWindow* BandHolding(const wxWindow* pWin) const;
    bool IsPlaced(const wxWindow* pBand) const;
    int WheelStep() const;
    void ScrollByPixels(int DeltaX, int DeltaY);
    void FollowFocus();
    void OnChildFocus(wxChildFocusEvent& Event);
    void OnWheel(wxMouseEvent& Event);
    void OnChildCreate(wxWindowCreateEvent& Event);
    void OnControlWheel(wxMouseEvent& Event);
    void OnCharHook(wxKeyEvent& Event);
    void OnIdle(wxIdleEvent& Event);

    // The wheel of a control, routed to OnControlWheel. One object for every binding: a control
    // whose band is shown again is realized again, which raises its wxEVT_CREATE again, and its
    // binding to this object is then found and replaced rather than doubled.
    struct SControlWheel {
        kvx_CGuiStdPropFormPage* m_pPage;
        void operator()(wxMouseEvent& Event) const { m_pPage->OnControlWheel(Event); }
    };
    const SControlWheel m_ControlWheel{this};
    int m_WheelRest = 0;
    // Bands ahead of the view may still wait to be shown (ShowRowsInView).
    bool m_AheadPending = false;
};
