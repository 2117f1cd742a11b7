// The editor's settings: the base directories of resource names, the recent files and the window
// size. They persist in a wxConfigBase; the command line overrides the directories for one run.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/filehistory.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxCheckBox;
class wxConfigBase;
class wxDirPickerCtrl;

class kvx_CEditSettings {
public:
    // pConfig is kept and must outlive the settings; null keeps everything in memory only.
    explicit kvx_CEditSettings(wxConfigBase* pConfig);
    ~kvx_CEditSettings();

    // A stored directory; "" stands for the document's own directory (the default).
    wxString GetStoredResDir() const { return m_StoredResDir; }
    wxString GetStoredBinDir() const { return m_StoredBinDir; }
    void SetStoredDirs(const wxString& ResDir, const wxString& BinDir);
    // Directories given on the command line: they win over the stored ones for this run and are
    // never stored.
    void SetOverrideDirs(const wxString& ResDir, const wxString& BinDir);
    // The directory in use for a document at DocPath ("" for an untitled document: the current
    // directory stands for its own).
    wxString ResDirFor(const wxString& DocPath) const;
    wxString BinDirFor(const wxString& DocPath) const;

    wxFileHistory& GetHistory() noexcept { return m_History; }
    // Adds a file to the recent files and stores the list.
    void NoteRecent(const wxString& Path);
    void ForgetRecent(const wxString& Path);

    wxSize GetWindowSize() const { return m_WindowSize; }
    void SetWindowSize(const wxSize& Size);

private:
    wxString DirFor(const wxString& Override, const wxString& Stored,
                    const wxString& DocPath) const;
    void SaveHistory();

    wxConfigBase* m_pConfig;
    wxString m_StoredResDir, m_StoredBinDir;
    wxString m_OverrideResDir, m_OverrideBinDir;
    wxFileHistory m_History;
    wxSize m_WindowSize;
};

// Lets the user choose the two base directories, each either the document's directory or a fixed
// one.
class kvx_CEditSettingsDlg : public wxDialog {
public:
    kvx_CEditSettingsDlg(wxWindow* pParent, const kvx_CEditSettings& Settings);
    // The choices, in the form kvx_CEditSettings::SetStoredDirs takes.
    wxString GetResDir() const;
    wxString GetBinDir() const;

private:
    struct SRow {
        wxCheckBox* m_pUseDocDir;
        wxDirPickerCtrl* m_pPicker;
    };
    SRow AddRow(wxSizer* pSizer, const wxString& Title, const wxString& Stored);
    static wxString ValueOf(const SRow& Row);

    SRow m_Res{};
    SRow m_Bin{};
};
