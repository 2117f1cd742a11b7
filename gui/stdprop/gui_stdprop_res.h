// "prop_res": the name of a resource file, relative to one of the environment's base directories
// (the binaries' with "bindir", else the resources'). The name is typed in the host's literal
// notation or chosen with a file dialog; the environment turns names into paths and back. Two
// prefixes take part: "val_prefix" is stored but never shown; "file_prefix" is shown but is no part
// of the file name. So the document holds val_prefix + file_prefix + name.
#pragma once

#include "gui_stdprop_pattern.h"

class kvx_CGuiStdPropRes : public kvx_CGuiUtilRow<kvx_CUtilStr, kvx_CGuiStdPropPrefixedStr> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    kvx_CUtilStr ShownVal() const override { return ReadShownStr(); }
    void StoreVal(const kvx_CUtilStr& Val) override { WriteShownStr(Val); }

private:
    // The file dialog's filter from the description's "type_array": the environment's
    // "dlg_res_desc_templ" with "[desc]" and "[pat]" filled in, then the pattern, for each type in
    // order ("entry1|pat1|entry2|pat2"); "*.*|*.*" without types. A type that the filter cannot
    // hold (no pattern, or a '|' in its entry or pattern, which would shift every later pair) is
    // reported at the type's info and left out.
    kvx_CUtilStr BuildWildcard(kvx_CUtilSnkExtract& Extract,
                               const kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Types);
    // True when the filter can hold the pair; else reported as above.
    bool IsFilterPair(const kvx_CUtilStr& Entry, const kvx_CUtilStr& Pat,
                      const kvx_CUtilStr& TypeInfo) const;

    bool m_BinDir = false;
    kvx_CUtilStr m_FilePrefix;
    kvx_CUtilStr m_Wildcard;
};
