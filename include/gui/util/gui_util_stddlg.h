// Standard dialogs.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

class wxWindow;

class KVX_EXPORT kvx_CGuiUtilStdDlg {
public:
    // Asks for one line of text, starting from Val (shown plainly). True when the user confirmed;
    // Val then holds the text.
    static bool DoTextDlg(wxWindow* pParent, kvx_CUtilStr& Val, const kvx_CUtilStr& Caption,
                          const kvx_CUtilStr& Prompt);
};
