// A dependant bound to one field of its chunk, that says which: an owner that answers a request
// of the dependant (a reference list) by the field it is for finds the field path here. A
// dependant may implement it beside kvx_CGuiInterfDep; the owner finds it with dynamic_cast.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

class KVX_EXPORT kvx_CGuiInterfFieldDep {
public:
    virtual ~kvx_CGuiInterfFieldDep();
    // The path of the field below the bound chunk, as the description names it ("field_path").
    virtual kvx_CUtilStr FieldDepGetPath() const = 0;
};
