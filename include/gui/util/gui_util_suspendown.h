// Guard that silences an owner eye: while it lives, the eye yields no owner, so window events that a
// refresh raises reach nobody. Guards nest.
#pragma once

#include "gui/interf/gui_interf_own.h"
#include "util/base/util_eye.h"

class kvx_CGuiUtilSuspendOwn {
public:
    explicit kvx_CGuiUtilSuspendOwn(kvx_CUtilEye<kvx_CGuiInterfOwn>& OwnEye) : m_OwnEye(OwnEye) {
        m_OwnEye.EyeSuspend();
    }
    ~kvx_CGuiUtilSuspendOwn() { m_OwnEye.EyeResume(); }
    kvx_CGuiUtilSuspendOwn(const kvx_CGuiUtilSuspendOwn&) = delete;
    kvx_CGuiUtilSuspendOwn& operator=(const kvx_CGuiUtilSuspendOwn&) = delete;

private:
    kvx_CUtilEye<kvx_CGuiInterfOwn>& m_OwnEye;
};
