#include "gui_stdprop_color.h"

#include <cmath>

#include <wx/colordlg.h>
#include <wx/sizer.h>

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

// The colour a float array stands for: exactly three components, each clamped to 0 ... 1 and
// scaled to a byte rounded to the nearest (0.5 gives 128); any other length (none included), black.
wxColour kvx_GuiStdPropColourOfFloats(const kvx_CUtilArray<float>& Floats) {
    if (Floats.GetCnt() != 3)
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

// Pushed onto the swatch, so that it sees the swatch's mouse events first.
class kvx_CGuiStdPropColorEvtHandler : public wxEvtHandler {
public:
    explicit kvx_CGuiStdPropColorEvtHandler(kvx_CGuiStdPropColorWnd* pWnd) : m_pWnd(pWnd) {}

private:
    void OnLeftUp(wxMouseEvent& Event);

    kvx_CGuiStdPropColorWnd* m_pWnd;

    wxDECLARE_EVENT_TABLE();
};

class kvx_CGuiStdPropColorWnd : public kvx_CGuiStdPropWnd<wxWindow> {
public:
    explicit kvx_CGuiStdPropColorWnd(wxWindow* pParent);
    ~kvx_CGuiStdPropColorWnd() override;

    void SetVal(const wxColour& Colour) {
        kvx_CGuiUtilSuspendOwn Suspend(m_Own);
        m_ColData.SetColour(Colour);
        PaintSwatch(Colour);
    }
    wxColour GetVal() const { return m_ColData.GetColour(); }

    // Lets the user choose a colour in the colour dialog; a colour other than the current one
    // becomes the value and is told to the owner.
    void ChooseColour();

private:
    void PaintSwatch(const wxColour& Colour);

    wxWindow* m_pSwatch = nullptr;
    wxColourData m_ColData;
    bool m_Busy = false;
};

// clang-format off
wxBEGIN_EVENT_TABLE(kvx_CGuiStdPropColorEvtHandler, wxEvtHandler)
    EVT_LEFT_UP(kvx_CGuiStdPropColorEvtHandler::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

void kvx_CGuiStdPropColorEvtHandler::OnLeftUp(wxMouseEvent& Event) {
    if (!m_pWnd) {
        Event.Skip(true);
        return;
    }
    m_pWnd->ChooseColour();
}

kvx_CGuiStdPropColorWnd::kvx_CGuiStdPropColorWnd(wxWindow* pParent)
    : kvx_CGuiStdPropWnd(pParent, wxID_ANY, wxPoint(0, 0), wxSize(1000, 50), 0, wxPanelNameStr) {
    m_ColData.SetChooseFull(true);
    auto* pSizer = new wxFlexGridSizer(1, 2, 0, 0);
    m_pSwatch = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(40, 30), wxSUNKEN_BORDER,
                             wxPanelNameStr);
    m_pSwatch->PushEventHandler(new kvx_CGuiStdPropColorEvtHandler(this));
    PaintSwatch(*wxBLACK);
    pSizer->Add(m_pSwatch, 0, 0, 0);
    SetSizer(pSizer, true);
    SetAutoLayout(true);
    Layout();
    // Made wide enough for any swatch, the control now shrinks to the one it holds.
    SetSize(pSizer->GetMinSize());
}

kvx_CGuiStdPropColorWnd::~kvx_CGuiStdPropColorWnd() {
    // The swatch goes with this window later; its pushed handler must be gone by then.
    if (m_pSwatch)
        m_pSwatch->PopEventHandler(true);
}

void kvx_CGuiStdPropColorWnd::PaintSwatch(const wxColour& Colour) {
    m_pSwatch->SetBackgroundColour(Colour);
    m_pSwatch->SetForegroundColour(Colour);
    m_pSwatch->ClearBackground();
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
    // The owner may also destroy the form, this control with it.
    kvx_CUtilEye<kvx_CGuiStdPropColorWnd> Alive(this);
    if (Colour != GetVal()) {
        m_ColData = ColData;
        NotifyOwner();
    }
    if (Alive.Get())
        m_Busy = false;
}

void kvx_CGuiStdPropColor::PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) {
    kvx_CUtilSnkExtract Extract;
    ReadHead(Extract, pEnv, pDesc);
    m_Required = Extract.ExtractBool("req", false, false);
    kvx_CUtilArray<float> Default;
    Extract.ExtractFloatArray(Default, "default", false);
    Extract.CheckForUnknown();
    m_Default = kvx_GuiStdPropColourOfFloats(Default);
}

void kvx_CGuiStdPropColor::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    CreateHelpAndLabel(pParent, pSizer);
    auto* pWnd = new kvx_CGuiStdPropColorWnd(pParent);
    m_Wnd.EyeAttachTo(pWnd);
    pWnd->DepSetOwn(this);
    kvx_GuiStdPropAddToRow(pSizer, pWnd);
}

void kvx_CGuiStdPropColor::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    kvx_CGuiStdPropColorWnd* pWnd = m_Wnd.Get();
    if (!pWnd)
        return;
    kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(m_Required);
    if (!pField)
        return;
    // Read as the description's "default" is: whole numbers written without a point form an int
    // array, which must not read as black.
    kvx_CUtilArray<float> Floats;
    kvx_CUtilSnkAccess::GetFloatArray(Floats, MsgHandler(), pField.Get());
    pWnd->SetVal(kvx_GuiStdPropColourOfFloats(Floats));
}

bool kvx_CGuiStdPropColor::DepJumpToInfo(const kvx_CUtilStr& Info) {
    return JumpToField(Info, m_Wnd.Get());
}

void kvx_CGuiStdPropColor::OwnNotifModif(kvx_CGuiInterfDep*) {
    kvx_CGuiStdPropColorWnd* pWnd = m_Wnd.Get();
    if (!pWnd)
        return;
    wxColour Colour = pWnd->GetVal();
    if (m_Required || Colour != m_Default) {
        if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = WriteField())
            kvx_GuiStdPropStoreColour(pField->ModFloatArr(), Colour);
    } else {
        DeleteField();
    }
    NotifyOuterModif();
}
