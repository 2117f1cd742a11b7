// The check of a whole document against its kinds, without building a form: every chunk whose
// kind is described has its fields checked against the rows of that kind. It finds a field of a
// type its row does not read, a string that no choice offers, a reference that names nothing its
// list would offer, and a field that no row reads. Each problem is reported as a warning at the
// field's place, so the user sees problems in chunks not yet opened.
#pragma once

#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

class kvx_CEditIlkTable;

// Checks the document pRoot against Ilks and reports every problem to pMsgHandler; the number of
// problems.
int kvx_EditCheckDocument(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CEditIlkTable& Ilks,
                          kvx_CUtilSnkChunk* pRoot);
