/*
 * Keeps the editor's list of strings and the system clipboard in step as text. Adding a string
 * writes the whole list out; reading the list first takes in text from elsewhere. Both record that
 * text in m_PutText, which is how foreign text is told from known text.
 */
#include "edit_env.h"

#include <wx/clipbrd.h>
#include <wx/tokenzr.h>

#include "gui/interf/gui_interf_str.h"

void kvx_CEditEnv::EnvClipAdd(kvx_CGuiInterfDataStr* pData) {
    kvx_CGuiUtilEnv::EnvClipAdd(pData);
    if (m_ShareSystemClip)
        PutOnSystemClip();
}

void kvx_CEditEnv::EnvClipGetStrArray(kvx_CUtilArray<kvx_CUtilStr>& Array) {
    wxString Text;
    if (m_ShareSystemClip && GetSystemText(Text) && !Text.empty() && Text != m_PutText) {
        // The base class's versions are named here because this class's EnvClipAdd would overwrite
        // the system's text.
        kvx_CGuiUtilEnv::EnvClipClear();
        // Empty lines are dropped: "a\r\n\r\nb" gives a and b.
        wxStringTokenizer Lines(Text, "\r\n", wxTOKEN_STRTOK);
        while (Lines.HasMoreTokens())
            kvx_CGuiUtilEnv::EnvClipAdd(
                new kvx_CGuiInterfDataStr(kvx_GuiInterfEngStrOfWxStr(Lines.GetNextToken())));
        // The next call with the same text then leaves the list alone.
        m_PutText = Text;
    }
    kvx_CGuiUtilEnv::EnvClipGetStrArray(Array);
}

void kvx_CEditEnv::PutOnSystemClip() {
    wxString Text;
    for (int Idx = 0; Idx < Clip().GetCnt(); ++Idx) {
        if (Idx > 0)
            Text += '\n';
        Text += kvx_GuiInterfWxStrOfEngStr(Clip().GetAt(Idx)->GetStr());
    }
    wxClipboardLocker Lock;
    if (!Lock)
        return;
    wxTheClipboard->SetData(new wxTextDataObject(Text));
    m_PutText = Text;
}

void kvx_CEditEnv::PutText(const wxString& Text) {
    // Stored before the lock is tried, so GetText can fall back on it.
    m_OwnText = Text;
    wxClipboardLocker Lock;
    if (!m_ShareSystemClip || !Lock)
        return;
    wxTheClipboard->SetData(new wxTextDataObject(Text));
    wxTheClipboard->Flush();
}

wxString kvx_CEditEnv::GetText() {
    wxString Text;
    return m_ShareSystemClip && GetSystemText(Text) ? Text : m_OwnText;
}

bool kvx_CEditEnv::GetSystemText(wxString& Text) {
    wxClipboardLocker Lock;
    if (!Lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject Data;
    if (!wxTheClipboard->GetData(Data))
        return false;
    Text = Data.GetText();
    return true;
}
