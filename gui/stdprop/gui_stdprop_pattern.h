// What the kinds of the standard module share beyond the row of the host (gui/util/gui_util_row.h):
// the limits of a description's lists, strings in the host's literal notation, hidden prefixes,
// the widths and panels of controls, and the environment's texts.
#pragma once

#include "gui/util/gui_util_row.h"

// Most entries a description list may give a row: a choice's entries ("elem_array"), a file
// dialog's types ("type_array"). The toolkit's native lists take time growing with the square of
// their length.
constexpr int kvx_GuiStdPropMaxListCnt = 1000;
// Most rows one description may make ("label_array" of a float vector): a form of thousands of
// rows is no form, and takes seconds to build.
constexpr int kvx_GuiStdPropMaxRowCnt = 256;

// Doubles a control's natural (best) width, keeping its height, as its size and its minimum size,
// so that the form's sizer keeps it.
void kvx_GuiStdPropDoubleWidth(wxWindow* pWindow);
// Scales a control's natural (best) width by Num / Den (integer division, so a half truncates),
// keeping its height, as its size and its minimum size, like kvx_GuiStdPropDoubleWidth.
void kvx_GuiStdPropScaleWidth(wxWindow* pWindow, int Num, int Den);

// Finishes a panel that holds the parts of a control (a text and a slider, a button and a text):
// pSizer lays the parts out side by side, centred on one line, and the panel takes the size they
// need, also as its least size, whatever size it was made with. The panel is no tab stop of its
// own, so Tab goes through its parts.
void kvx_GuiStdPropFinishPanel(wxWindow* pPanel, wxSizer* pSizer);

// A document string as the user sees and types it: in the host's literal notation.
wxString kvx_GuiStdPropLiteralOf(const kvx_CUtilStr& Val);
// The string a text in literal notation stands for.
kvx_CUtilStr kvx_GuiStdPropParseLiteral(const wxString& Text);

// The shown part of a stored value that carries a hidden prefix: true and the part after Prefix
// when Val begins with it (an empty prefix always matches), false otherwise.
bool kvx_GuiStdPropStripPrefix(const kvx_CUtilStr& Val, const kvx_CUtilStr& Prefix,
                               kvx_CUtilStr& Shown);

// The number of entries of the description list pName a row uses: Cnt, or Max when Cnt is larger
// (reported; the first entries are used).
int kvx_GuiStdPropCapListCnt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                             const char* pName, int Cnt, int Max = kvx_GuiStdPropMaxListCnt);
// As kvx_GuiStdPropCapListCnt for a list the row cannot do without: an empty one is reported too,
// the row then offers nothing to edit.
int kvx_GuiStdPropCheckListCnt(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const char* pName, int Cnt, int Max = kvx_GuiStdPropMaxListCnt);

// A kind whose field holds one string (or one element of a string array) behind a hidden prefix
// ("val_prefix"): the user sees the part after the prefix; a missing field, or a stored value that
// lacks the prefix, shows the default; writing puts the prefix back, and a shown value equal to the
// default deletes a plain field unless "req" is set. The kind reads "req" (and "val_idx") itself.
class kvx_CGuiStdPropPrefixedStr : public kvx_CGuiUtilRowValue<kvx_CUtilStr> {
protected:
    // Reads "default" and then "val_prefix", both optional with "".
    void ReadDefaultAndPrefix(kvx_CUtilSnkExtract& Extract);
    // The value to show for the bound document.
    kvx_CUtilStr ReadShownStr() const;
    // Stores prefix + Shown, or deletes the field as described above.
    void WriteShownStr(const kvx_CUtilStr& Shown);

    kvx_CUtilStr m_Default;
    kvx_CUtilStr m_Prefix;
};
