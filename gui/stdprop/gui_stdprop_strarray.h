// "prop_strarray": a string-array field edited as a list, one row per string, with the list
// commands of the editor (edit, new, delete, cut, copy, paste) from a context menu and the standard
// accelerators, and the environment's clipboard. Every confirmed command writes the whole array at
// once; an empty array is deleted unless "req". A hidden "val_prefix" is stored in front of every
// string. A stored string that lacks it is shown whole and marked (grey, italic), and written back
// as it is, in its place: an edit of another row never loses it.
#pragma once

#include "gui_stdprop_pattern.h"

// One row of the list: the text the user sees and edits, and whether it is a stored string that
// lacks the prefix, shown and edited whole and written back without the prefix.
struct kvx_SGuiStdPropStrArrayRow {
    kvx_CUtilStr m_Str;
    bool m_Bare = false;
};

using TGuiStdPropStrArrayRows = kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow>;

class kvx_CGuiStdPropStrArray
    : public kvx_CGuiUtilRow<TGuiStdPropStrArrayRows, kvx_CGuiUtilRowKind> {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;

protected:
    TCtl* MakeCtl(wxWindow* pParent) override;
    TGuiStdPropStrArrayRows ShownVal() const override;
    // An empty list deletes the field unless "req".
    void StoreVal(const TGuiStdPropStrArrayRows& Rows) override;
    // A list is tall: its row is aligned at the top, not centred.
    int RowFlags() const override { return wxALL; }

private:
    // The rows for the stored strings, in their order.
    kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow> RowsOf(
        const kvx_CUtilArray<kvx_CUtilStr>& Stored) const;
    // The strings to store for the rows, in their order.
    kvx_CUtilArray<kvx_CUtilStr> StoredOf(
        const kvx_CUtilArray<kvx_SGuiStdPropStrArrayRow>& Rows) const;

    kvx_CUtilStr m_NewStr;
    kvx_CUtilStr m_EmptyStr;
    kvx_CUtilStr m_Prefix;
};
