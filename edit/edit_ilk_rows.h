// The rows of a kind's form, read from its description without building the form: which field
// each row edits, under which label, with what settings. The editor names undo steps, checks whole
// documents and restricts reference lists with them; the module itself reads the same
// descriptions when it builds a form, and reports their problems then.
#pragma once

#include <vector>

#include "util/snk/util_snk.h"

struct kvx_SEditIlkRow {
    kvx_CUtilStr m_Ident;      // the row's kind ("prop_int", ...)
    kvx_CUtilStr m_FieldPath;  // below the chunk the form shows ("price", "stats/hp")
    kvx_CUtilStr m_Label;      // "" when the description gives none
    int m_ValIdx = -1;         // the element of the field's array the row edits; -1: the field
    // The row's description ("param" of a child, "child_param" of a copy); belongs to the kinds.
    const kvx_CUtilSnkChunk* m_pDesc = nullptr;
    // The row does not read the field: a copy writes it from another row's field.
    bool m_CopyTarget = false;
};

// Appends the rows that a property of kind Ident with the description pDesc lays out, in form
// order: a "prop_multi"'s children and their children, a "prop_copy"'s child and its targets, one
// row per element of a "prop_floatvec". Rows without a field ("prop_statictext") are left out, and
// so are descriptions too broken to name one (they were reported when the kinds were loaded).
void kvx_EditIlkRows(const kvx_CUtilStr& Ident, const kvx_CUtilSnkChunk* pDesc,
                     std::vector<kvx_SEditIlkRow>& Rows);

// The string field Name of a description, or "" when it has none of that type.
kvx_CUtilStr kvx_EditDescStr(const kvx_CUtilSnkChunk* pDesc, const char* pName);
// The int field Name of a description (a float is not taken), or Default.
int kvx_EditDescInt(const kvx_CUtilSnkChunk* pDesc, const char* pName, int Default);

struct kvx_SEditFieldChange;

// What the Edit menu calls a step that changed Changes in the chunk at ChunkPath, whose form has
// Rows: the label of the row that edits the first changed field a row edits (for an element row,
// the row of the first element that changed), or the field's name when that row has no label or
// no row edits a changed field.
kvx_CUtilStr kvx_EditStepLabel(const std::vector<kvx_SEditIlkRow>& Rows,
                               const kvx_CUtilStr& ChunkPath,
                               const std::vector<kvx_SEditFieldChange>& Changes);
