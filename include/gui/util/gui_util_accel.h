// The editor's standard accelerators for list editors.
#pragma once

#include <wx/accel.h>

#include "sys/sys_export.h"
#include "util/cont/util_array.h"

class KVX_EXPORT kvx_CGuiUtilAccel {
public:
    // Appends, with the command ids of gui_util_cmd.h:
    //   F2 edit (9), Ctrl+C copy (12), Ctrl+X cut (14), Ctrl+V paste (17),
    //   Ctrl+Shift+V paste after (18), Insert new (20), Shift+Insert new after (21),
    //   Delete delete (22).
    static void AppendStdAccel(kvx_CUtilArray<wxAcceleratorEntry>& Array);
    // The keys of the standard accelerator of Cmd as a menu shows them ("Ctrl+C"); "" when the
    // command has none.
    static wxString StdAccelText(int Cmd);
};
