#include "gui_stdprop_color.h"

#include <cmath>

#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "util/base/util_scope.h"

#include "util/str/util_strutil.h"

namespace {

// Scale of a stored component: a byte times this lies within 0 ... 1, and 255 gives exactly 1.
constexpr float kvx_GuiStdPropColourUnit = 1.0f / 255.0f;
static_assert(255.0f * kvx_GuiStdPropColourUnit <= 1.0f, "a full component must stay within 1");

unsigned char kvx_GuiStdPropByteOfComponent(float X) {
    // The negated test also takes NaN, which must reach no conversion to an integer.
    if (!(X > 0.0f))
        return 0;
    if (X >= 1.0f)
        return 255;
    return static_cast<unsigned char>(std::lround(double(X) * 255.0));
}

// The colour a float array stands for: its first three components (red, green, blue; a fourth, an
// alpha say, is kept in the document but not shown), each clamped to 0 ... 1 and scaled to a byte
// rounded to the nearest (0.5 gives 128); fewer than three, black.
wxColour kvx_GuiStdPropColourOfFloats(const kvx_CUtilArray<float>& Floats) {
    if (Floats.GetCnt() < 3)
        return *wxBLACK;
    return wxColour(kvx_GuiStdPropByteOfComponent(Floats[0]),
                    kvx_GuiStdPropByteOfComponent(Floats[1]),
                    kvx_GuiStdPropByteOfComponent(Floats[2]));
}

// Stores Colour as elements 0, 1 and 2 of Floats, growing it when shorter; later elements stay.
void kvx_GuiStdPropStoreColour(kvx_CUtilArray<float>& Floats, const wxColour& Colour) {
    Floats.SetAtExpand(0, float(Colour.Red()) * kvx_GuiStdPropColourUnit);
    Floats.SetAtExpand(1, float(Colour.Green()) * kvx_GuiStdPropColourUnit);
    Floats.SetAtExpand(2, float(Colour.Blue()) * kvx_GuiStdPropColourUnit);
}

}  // namespace

class kvx_CGuiStdPropColorWnd;

// The swatch: a small window painted in the colour. It is a tab stop with the usual focus mark, and
// a release of the left button over it, or Space or Return while it has the focus, asks its control
// to choose a colour.
class kvx_CGuiStdPropColorSwatch : public wxWindow {
public:
    kvx_CGuiStdPropColorSwatch(kvx_CGuiStdPropColorWnd* pWnd, const wxSize& Size);

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

private:
    void OnPaint(wxPaintEvent& Event);
    void OnFocus(wxFocusEvent& Event);
    void OnKeyDown(wxKeyEvent& Event);
    void OnLeftUp(wxMouseEvent& Event);

    kvx_CGuiStdPropColorWnd* m_pWnd;

    wxDECLARE_EVENT_TABLE();
};

class kvx_CGuiStdPropColorWnd : public kvx_CGuiUtilRowWnd<wxWindow, wxColour> {
public:
    explicit kvx_CGuiStdPropColorWnd(wxWindow* pParent);

    void SetVal(const wxColour& Colour) override {
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        m_ColData.SetColour(Colour);
        PaintSwatch(Colour);
    }
    wxColour GetVal() const override { return m_ColData.GetColour(); }
    // The focus goes to the swatch, the one part that takes keys.
    void SetFocus() override { m_pSwatch->SetFocus(); }

    // Lets the user choose a colour in the colour dialog, which opens on the colour shown; a colour
    // other than that becomes the value and is told to the owner.
    void ChooseColour();

private:
    void PaintSwatch(const wxColour& Colour);

    kvx_CGuiStdPropColorSwatch* m_pSwatch = nullptr;
    wxColourData m_ColData;
    bool m_Busy = false;
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropColorSwatch, wxWindow)
    EVT_PAINT(kvx_CGuiStdPropColorSwatch::OnPaint)
    EVT_SET_FOCUS(kvx_CGuiStdPropColorSwatch::OnFocus)
    EVT_KILL_FOCUS(kvx_CGuiStdPropColorSwatch::OnFocus)
    EVT_KEY_DOWN(kvx_CGuiStdPropColorSwatch::OnKeyDown)
    EVT_LEFT_UP(kvx_CGuiStdPropColorSwatch::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

kvx_CGuiStdPropColorSwatch::kvx_CGuiStdPropColorSwatch(kvx_CGuiStdPropColorWnd* pWnd,
                                                       const wxSize& Size)
    : wxWindow(pWnd, wxID_ANY, wxDefaultPosition, Size, wxSUNKEN_BORDER | wxFULL_REPAINT_ON_RESIZE,
               wxPanelNameStr),
      m_pWnd(pWnd) {}

// The colour fills the swatch; with the focus, the focus mark is drawn inside it, on a frame of
// the colour's opposite so that it shows on any colour.
void kvx_CGuiStdPropColorSwatch::OnPaint(wxPaintEvent&) {
    wxPaintDC Dc(this);
    const wxColour Colour = GetBackgroundColour();
    wxRect Area(GetClientSize());
    Dc.SetPen(*wxTRANSPARENT_PEN);
    Dc.SetBrush(wxBrush(Colour));
    Dc.DrawRectangle(Area);
    if (!HasFocus())
        return;
    const bool Dark = Colour.GetLuminance() < 0.5;
    Dc.SetPen(wxPen(Dark ? *wxWHITE : *wxBLACK, 1, wxPENSTYLE_DOT));
    Dc.SetBrush(*wxTRANSPARENT_BRUSH);
    Dc.DrawRectangle(Area.Deflate(3));
}

void kvx_CGuiStdPropColorSwatch::OnFocus(wxFocusEvent& Event) {
    Refresh();
    Event.Skip();
}

void kvx_CGuiStdPropColorSwatch::OnKeyDown(wxKeyEvent& Event) {
    switch (Event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (Event.HasAnyModifiers())
            break;
        m_pWnd->ChooseColour();
        return;
    default:
        break;
    }
    Event.Skip();
}

void kvx_CGuiStdPropColorSwatch::OnLeftUp(wxMouseEvent& Event) {
    Event.Skip();
    m_pWnd->ChooseColour();
}

kvx_CGuiStdPropColorWnd::kvx_CGuiStdPropColorWnd(wxWindow* pParent)
    : kvx_CGuiUtilRowWnd(pParent, wxID_ANY, wxPoint(0, 0), wxSize(1000, 50), 0,
                            wxPanelNameStr) {
    m_ColData.SetChooseFull(true);
    auto* pSizer = new wxFlexGridSizer(1, 2, 0, 0);
    m_pSwatch = new kvx_CGuiStdPropColorSwatch(this, wxSize(40, 30));
    PaintSwatch(*wxBLACK);
    pSizer->Add(m_pSwatch, 0, wxALIGN_CENTER_VERTICAL, 0);
    kvx_GuiStdPropFinishPanel(this, pSizer);
}

void kvx_CGuiStdPropColorWnd::PaintSwatch(const wxColour& Colour) {
    m_pSwatch->SetBackgroundColour(Colour);
    m_pSwatch->SetForegroundColour(Colour);
    m_pSwatch->Refresh(true, nullptr);
}

void kvx_CGuiStdPropColorWnd::ChooseColour() {
    wxColourDialog ColDlg(this, &m_ColData);
    if (ColDlg.ShowModal() != wxID_OK)
        return;
    wxColourData ColData = ColDlg.GetColourData();
    wxColour Colour = ColData.GetColour();
    PaintSwatch(Colour);
    // An owner that reacts to the notice may bring this control back here.
    if (m_Busy)
        return;
    m_Busy = true;
    // The owner may also destroy the form, this control with it, and then there is no flag left.
    kvx_CUtilEye<kvx_CGuiStdPropColorWnd> Alive(this);
    auto End = kvx_UtilScopeExit([&] {
        if (Alive.Get())
            m_Busy = false;
    });
    if (Colour != GetVal()) {
        m_ColData = ColData;
        NotifyOwner();
    }
}

void kvx_CGuiStdPropColor::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    ReadReq(Extract);
    kvx_CUtilArray<float> Default;
    Extract.ExtractFloatArray(Default, "default", false);
    // Three components are a colour and a fourth its alpha; fewer are none, more are a mistake.
    if (Default.GetCnt() != 0 && (Default.GetCnt() < 3 || Default.GetCnt() > 4))
        kvx_UtilMsgReport(
            MsgHandler(), kvx_UtilMsgLevelWarning, "gui/stdprop.color_default_bad",
            Default.GetCnt() < 3
                ? KVX_TRANSLATE("\"default\" has [1] components, a colour needs 3 "
                                "(red, green, blue); black is used.")
                : KVX_TRANSLATE("\"default\" has [1] components; the first 3 are the "
                                "colour (red, green, blue), the others are not used."),
            m_Info, {kvx_CUtilStrUtil::StrOfIntps(Default.GetCnt(), 0, 0)});
    Extract.CheckForUnknown();
    m_Default = kvx_GuiStdPropColourOfFloats(Default);
}

kvx_CGuiStdPropColor::TCtl* kvx_CGuiStdPropColor::MakeCtl(wxWindow* pParent) {
    return new kvx_CGuiStdPropColorWnd(pParent);
}

// A missing field means the default: choosing the default deletes it. The field is read as the
// description's "default" is: whole numbers written without a point form an int array, which must
// not read as black.
wxColour kvx_CGuiStdPropColor::ShownVal() const {
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(m_Required);
    if (!pField)
        return m_Default;
    kvx_CUtilArray<float> Floats;
    kvx_CUtilSnkAccess::GetFloatArray(Floats, MsgHandler(), pField.Get());
    return kvx_GuiStdPropColourOfFloats(Floats);
}

void kvx_CGuiStdPropColor::StoreVal(const wxColour& Colour) {
    if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = FieldToStore(Colour == m_Default))
        kvx_GuiStdPropStoreColour(pField->ModFloatArr(), Colour);
}
