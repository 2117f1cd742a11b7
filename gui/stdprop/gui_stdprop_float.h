// "prop_float": a single-precision float edited in a text that takes any number and, when the
// description asks for subdivisions, a slider beside it over "min_value" ... "max_value" in
// "subdiv" steps; a plain float field or an element of a float array ("val_idx"). The row control
// is shared with "prop_floatvec", which shows one per element of a vector.
#pragma once

#include "gui/util/gui_util_invalidmark.h"
#include "gui_stdprop_pattern.h"

class wxSlider;
class wxTextCtrl;

// The slider range of the float kinds, read from "min_value", "max_value" and "subdiv" (all
// required; a missing one is reported and gives 0, so no slider). A range the slider cannot
// follow is reported: limits that are not finite numbers leave the slider out; a negative step
// count or limits the wrong way round are reported and kept (no slider; a slider that runs
// backwards). Any positive step count is kept: the slider maps values to steps without overflow.
struct kvx_SGuiStdPropFloatRange {
    void Read(kvx_CUtilSnkExtract& Extract, kvx_CUtilMsgHandler* pMsgHandler);

    float m_Min = 0.0f;
    float m_Max = 0.0f;
    int m_Subdiv = 0;  // 0 or less: no slider
};

// The float row control: a panel with the text and, with subdivisions above 0, the slider. Each
// change of the value by the user (typing a number other than the current value, moving the slider
// to another step) notifies the owner; the value is never clamped to the slider's range.
//
// Texts are "%#g" with a point whatever the user's locale; a typed text counts only as a whole
// decimal number (leading white space and a sign allowed, nothing after it). Any other text is
// marked invalid while it is shown and gives way to the value when the focus leaves the text.
class kvx_CGuiStdPropFloatWnd : public kvx_CGuiUtilRowValWnd<wxWindow, float> {
public:
    kvx_CGuiStdPropFloatWnd(wxWindow* pParent, float Min, float Max, int Subdiv);

    // Focus goes to the text, where the user types; the panel itself takes no input.
    void SetFocus() override;
    wxWindow* GetFocusWindow() override;

private:
    // Shows Val in the text and the slider. The control keeps Val itself, not the six-digit
    // rounding its text shows, so that writing the value back loses nothing.
    void ShowVal(const float& Val) override;
    // The slider step that shows Val, always within 0 ... subdivisions: a value outside the range
    // gives the nearer end, one without a place (NaN, or any value when minimum equals maximum)
    // the left end.
    int SliderPosOf(float Val) const;
    // The value at a slider step.
    float ValOfSliderPos(int Pos) const;

    void OnText(wxCommandEvent& Event);
    void OnScroll(wxScrollEvent& Event);
    void OnTextKillFocus(wxFocusEvent& Event);

    float m_Min;
    float m_Max;
    int m_Subdiv;
    wxTextCtrl* m_pText;
    // On the text while it holds no number.
    kvx_CGuiUtilInvalidMark m_Invalid;
    wxSlider* m_pSlider = nullptr;
    // Set while the control changes its own children, so that the events they raise do not feed
    // back into the value.
    bool m_Busy = false;

    wxDECLARE_EVENT_TABLE();
};

class kvx_CGuiStdPropFloat : public kvx_CGuiUtilRow<float, kvx_CGuiUtilRowValue<float>> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    float ShownVal() const override { return ReadDocVal(m_Default); }
    void StoreVal(const float& Val) override { WriteDocVal(Val, Val == m_Default); }

private:
    float m_Default = 0.0f;
    kvx_SGuiStdPropFloatRange m_Range;
};
