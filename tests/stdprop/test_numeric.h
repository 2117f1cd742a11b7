// Shared pieces of the tests of the number kinds ("prop_int", "prop_float", "prop_floatvec"): a
// fixture that finds a property's rows in the form, input as the toolkit raises it, and a comma
// locale.
#pragma once

#include <clocale>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "gui/util/gui_util_invalidmark.h"
#include "harness.h"
#include "util/snk/util_snk_access.h"

// Types Text into a text control as the user does: the control raises its own text event.
inline void kvx_TestType(wxTextCtrl* pText, const wxString& Text) { pText->SetValue(Text); }

// Moves a slider as the user does: the native position first, then the scroll event of that kind
// through the slider (it reaches the slider's parent as the toolkit's event does).
inline void kvx_TestSlide(wxSlider* pSlider, int Pos, wxEventType Type) {
    pSlider->SetValue(Pos);
    wxScrollEvent Event(Type, pSlider->GetId(), Pos, wxHORIZONTAL);
    Event.SetEventObject(pSlider);
    pSlider->HandleWindowEvent(Event);
}

// Checks what a number text shows after the user typed into it: marked invalid (the tint of the
// invalid mark, a tooltip that names what is expected) or plain, as before any typing.
inline void kvx_TestExpectMarked(wxTextCtrl* pText, bool Marked, const wxColour& PlainBg) {
    if (!Marked) {
        EXPECT_EQ(pText->GetBackgroundColour(), PlainBg);
        EXPECT_TRUE(pText->GetToolTipText().empty()) << pText->GetToolTipText();
        return;
    }
    EXPECT_EQ(pText->GetBackgroundColour(), kvx_CGuiUtilInvalidMark::TintOf(PlainBg));
    EXPECT_TRUE(pText->GetToolTipText().StartsWith("Expected a ")) << pText->GetToolTipText();
}

// While it lives, the program runs under an installed locale whose decimal separator is a comma,
// as a German or French user's editor does; IsActive() is false when none is installed.
class kvx_CTestCommaLocale {
public:
    kvx_CTestCommaLocale() {
        m_Old = std::setlocale(LC_ALL, nullptr);
        for (const char* pName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, pName) && *std::localeconv()->decimal_point == ',') {
                m_Active = true;
                return;
            }
        }
        std::setlocale(LC_ALL, m_Old.c_str());
    }
    ~kvx_CTestCommaLocale() { std::setlocale(LC_ALL, m_Old.c_str()); }
    kvx_CTestCommaLocale(const kvx_CTestCommaLocale&) = delete;
    kvx_CTestCommaLocale& operator=(const kvx_CTestCommaLocale&) = delete;

    bool IsActive() const { return m_Active; }

private:
    std::string m_Old;
    bool m_Active = false;
};

// The property fixture with the windows of the last property made: its rows are the sizer items
// it added, three per row (help button, label, control).
class kvx_CTestNumericFixture : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> MakeKind(const char* pIdent, const std::string& DescText) {
        m_FirstItem = int(m_pSizer->GetItemCount());
        m_Owner.Clear();
        return MakeProp(pIdent, DescText);
    }
    int RowCnt() const { return (int(m_pSizer->GetItemCount()) - m_FirstItem) / 3; }
    wxSizerItem* RowItem(int Row, int Column) const {
        return m_pSizer->GetItem(size_t(m_FirstItem + 3 * Row + Column));
    }
    // The control of a row: the third window.
    wxWindow* RowCtrl(int Row = 0) const {
        wxSizerItem* pItem = RowItem(Row, 2);
        return pItem ? pItem->GetWindow() : nullptr;
    }
    // The text of a row: the control itself or its text child.
    wxTextCtrl* Text(int Row = 0) const {
        if (auto* pText = dynamic_cast<wxTextCtrl*>(RowCtrl(Row)))
            return pText;
        return kvx_TestFind<wxTextCtrl>(RowCtrl(Row));
    }
    wxSlider* Slider(int Row = 0) const { return kvx_TestFind<wxSlider>(RowCtrl(Row)); }

    // The document field at Path, or null.
    kvx_CUtilSnkField* DocField(const char* pPath) const {
        return kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, "", m_pDoc.Get(), pPath, false,
                                                      false)
            .Get();
    }

    int m_FirstItem = 0;
};
