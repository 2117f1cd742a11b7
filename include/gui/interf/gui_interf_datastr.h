// A clipboard element carrying one string.
#pragma once

#include "sys/sys_export.h"
#include "util/base/util_ptr.h"
#include "util/str/util_str.h"

// Copies its string at construction and offers no way to change it afterwards.
class KVX_EXPORT kvx_CGuiInterfDataStr : public kvx_CUtilPtrBase {
public:
    explicit kvx_CGuiInterfDataStr(const kvx_CUtilStr& Str) : m_Str(Str) {}
    ~kvx_CGuiInterfDataStr() override;
    // The returned reference is valid only while this object lives.
    const kvx_CUtilStr& GetStr() const noexcept { return m_Str; }

private:
    kvx_CUtilStr m_Str;
};
