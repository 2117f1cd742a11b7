// The editor environment given to every property: messages, the supplier, texts, the clipboard and
// the mapping between resource names and paths.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/cont/util_array.h"
#include "util/msg/util_msg.h"
#include "util/str/util_str.h"

class kvx_CCompSuppl;
class kvx_CGuiInterfDataStr;

class KVX_EXPORT kvx_CGuiInterfEnv : public virtual kvx_CUtilEyeBase {
public:
    ~kvx_CGuiInterfEnv() override;

    // The sink for every report; never null.
    virtual kvx_CUtilMsgHandler* EnvGetMsgHandler() = 0;
    // The supplier of child properties; may be null when the editor has none.
    virtual kvx_CCompSuppl* EnvGetSuppl() = 0;
    // The user-visible text for Key; First names a text table ("" for the editor's own). An unknown
    // key gives the key itself.
    virtual kvx_CUtilStr EnvGetText(const kvx_CUtilStr& First, const kvx_CUtilStr& Key) = 0;
    // Told of each help text a property read (HelpInfo: where it was written).
    virtual void EnvNoteHelp(kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText) = 0;
    // Empties the clipboard.
    virtual void EnvClipClear() = 0;
    // Appends one string to the clipboard; the environment takes its own reference.
    virtual void EnvClipAdd(kvx_CGuiInterfDataStr* pData) = 0;
    // Fills Array with the clipboard's strings (cleared first); empty: nothing to paste.
    virtual void EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) = 0;
    // The full path of a resource name relative to the binaries directory.
    virtual kvx_CUtilStr EnvBinPathOfName(const kvx_CUtilStr& Name) = 0;
    // The full path of a resource name relative to the resource directory.
    virtual kvx_CUtilStr EnvResPathOfName(const kvx_CUtilStr& Name) = 0;
    // The resource name of a full path below the binaries directory; "" (and a report saying why)
    // when the path cannot be named.
    virtual kvx_CUtilStr EnvBinNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                          const kvx_CUtilStr& Path) = 0;
    // The same below the resource directory.
    virtual kvx_CUtilStr EnvResNameOfPath(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                          const kvx_CUtilStr& Path) = 0;
};
