// The kind of a chunk: knows how a chunk of that kind is edited.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/str/util_str.h"

class kvx_CGuiInterfProp;

class KVX_EXPORT kvx_CGuiInterfIlk : public kvx_CUtilPtrBase, public virtual kvx_CUtilEyeBase {
public:
    ~kvx_CGuiInterfIlk() override;
    // The kind's name. Host: "".
    virtual kvx_CUtilStr IlkGetName();
    // A new property, already initialised, that edits chunks of this kind; null when the kind has
    // none. Host: null.
    virtual kvx_CUtilPtr<kvx_CGuiInterfProp> IlkCreateProp();
};
