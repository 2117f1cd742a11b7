// A property: an editor element configured by a description chunk that lays out its windows in a
// form. Every property is also a dependant of an outer owner.
#pragma once

#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_dep.h"
#include "sys/sys_export.h"

class wxSizer;
class wxWindow;
class kvx_CGuiInterfEnv;

class KVX_EXPORT kvx_CGuiInterfProp : public kvx_CCompObj, public kvx_CGuiInterfDep {
public:
    ~kvx_CGuiInterfProp() override;

    // Reads the description. Called once, first. The environment must outlive the property.
    virtual void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) = 0;
    // Creates the property's windows as children of pParent and adds them to pSizer (rows of three
    // columns: help button, label, control). Called once, after PropInit.
    virtual void PropCreate(wxWindow* pParent, wxSizer* pSizer) = 0;

    kvx_CUtilStr RttiTypeName() const override;
    void* RttiCast(const kvx_CUtilRttiDesc& Desc) override;
};
KVX_EXPORT extern const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CGuiInterfProp;
