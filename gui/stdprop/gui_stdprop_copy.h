// "prop_copy": a child property whose field ("from_field_path") is copied, whole and with
// everything below it, onto further fields of the same chunk ("to_field_path_array") whenever the
// child reports an edit; a missing source deletes the targets. The copy sits between its child and
// the outer owner: the child reports to the copy, which copies and then passes the notice on,
// naming itself. It has no row or control of its own.
#pragma once

#include "gui_stdprop_pattern.h"
#include "util/cont/util_array.h"

class kvx_CGuiStdPropCopy : public kvx_CGuiUtilRowRelay {
public:
    // Reads the description and creates the child, attached to the copy. A target that is the
    // source itself, lies below it or holds it would make every copy feed the next one (or wipe
    // the source); it is reported at the description and left out.
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    // The child's rows; nothing of the copy's own.
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;

    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    // Asks the child. An info carried by a target field is first turned into the source field's,
    // since a message about a copy is mended at the source.
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;

    // The child has written its field: copies it onto every target, then tells the outer owner.
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    // Keeps the targets that neither are the source, nor lie below or above it; reports the rest.
    void DropOverlappingTargets();
    // True when a target field carries Info.
    bool TargetHasInfo(const kvx_CUtilStr& Info) const;
    kvx_CUtilPtr<kvx_CUtilSnkField> SourceField() const;

    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pChild;
    kvx_CUtilStr m_FromPath;
    kvx_CUtilArray<kvx_CUtilStr> m_ToPaths;
};
