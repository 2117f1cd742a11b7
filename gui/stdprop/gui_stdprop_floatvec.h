// "prop_floatvec": the leading elements of a float-array field edited as a vector, one row per
// element ("label_array" sets the number of rows), each row a help button, a label and the float
// row control. All rows share one slider range; each has its own help text and default. Any edit
// writes the whole vector; elements past the last row are left as they are.
#pragma once

#include "gui_stdprop_float.h"

// The row control is the float kind's own.
using kvx_CGuiStdPropFloatVecWnd = kvx_CGuiStdPropFloatWnd;

class kvx_CGuiStdPropFloatVec : public kvx_CGuiUtilRowKind {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    // Focuses the first row when the field carries Info; false without rows.
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    // Writes every row as the field's leading elements, growing its float array when shorter (the
    // dependant argument is not used: any edit is one of the whole vector), or deletes the field
    // when it would hold nothing but the defaults.
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override;

private:
    // The sizer flags of the windows of row Row: the rows of the group sit close together, with a
    // border only at the group's outer edges and between the columns.
    int RowFlags(int Row) const;
    // Default of row Row: 0.0 past "default_array".
    float DefaultOf(int Row) const { return m_Defaults.GetAtDefault(Row); }
    // The values of all rows; false when a row's control is gone.
    bool GetRowVals(kvx_CUtilArray<float>& Vals) const;
    // Whether the vector is at its default, so that deleting the field loses nothing: every row
    // at its default, and no elements past the rows.
    bool IsDefault(const kvx_CUtilArray<float>& Vals) const;

    kvx_CUtilArray<kvx_CUtilStr> m_HelpTexts;
    kvx_CUtilArray<kvx_CUtilStr> m_Labels;
    kvx_CUtilArray<float> m_Defaults;
    kvx_SGuiStdPropFloatRange m_Range;
    kvx_CUtilArray<kvx_CUtilEye<kvx_CGuiStdPropFloatVecWnd>> m_Wnds;
};
