// "prop_chunk": a whole chunk of the document, edited on two pages of a notebook: a scrolled form
// built by the chunk's kind (which the owner reports), and the chunk as text. Leaving the form
// flushes its property and reloads the text; leaving the text stores it into the bound chunk, or
// keeps the user on the text page when it cannot be stored.
//
// The kind has no description, no help button and no label, and no owner side: the form's
// property reports straight to the outer owner, and the text page reports through the control.
// The kind object only forwards to its control, which it reaches through an eye: before PropCreate
// and after the window hierarchy destroyed the control, the flushes answer true, the jump false,
// and everything else does nothing.
//
// A form that holds a chunk editor of the chunk it shows (a kind whose form nests "prop_chunk",
// directly or through a cycle of kinds) would hold itself without end: the nested editor builds no
// form and reports that once, at the place of its own description.
#pragma once

#include "gui/util/gui_util_row.h"

class kvx_CGuiStdPropChunkWnd;

class kvx_CGuiStdPropChunk : public kvx_CGuiUtilRowProp {
public:
    // Keeps the environment and where the description stands (for messages); the description
    // itself is not read.
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    // Creates the notebook as a child of pParent. The caller places it: nothing is added to
    // pSizer. Called once.
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;

    // Repaints the control; the chunk is not read again.
    void DepRefresh() override;
    bool DepFlush() override;
    bool DepFinish() override;
    // Attaches the owner of the control; a form already built keeps the owner it was given.
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    // Looks on the page that shows; never switches pages.
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;

private:
    kvx_CUtilEye<kvx_CGuiStdPropChunkWnd> m_Wnd;
};
