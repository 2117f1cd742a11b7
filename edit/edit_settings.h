// The editor's settings: the base directories of resource names, the recent files and the window
// size. They persist in a wxConfigBase; the command line overrides the directories for one run.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/filehistory.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxCheckBox;
class wxConfigBase;
class wxDirPickerCtrl;
class wxSpinCtrl;

// The recent files, each shown in the menus in one form: "&1 shop.kvx — ~/games/shop" (the name,
// then its folder with the home directory as "~"), whichever folder it lies in.
class kvx_CEditFileHistory : public wxFileHistory {
public:
    explicit kvx_CEditFileHistory(size_t MaxFiles) : wxFileHistory(MaxFiles) {}
    void AddFileToHistory(const wxString& File) override;
    void RemoveFileFromHistory(size_t Idx) override;
    void AddFilesToMenu() override;
    void AddFilesToMenu(wxMenu* pMenu) override;
    // The menu text of entry Idx.
    wxString LabelOf(size_t Idx) const;

private:
    void Relabel();
};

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

    // Files: the largest document or kinds file read, in MB; whether recovery copies go beside the
    // document instead of the state directory.
    int GetReadLimitMb() const noexcept { return m_ReadLimitMb; }
    bool GetRecoveryBeside() const noexcept { return m_RecoveryBeside; }
    void SetFileOptions(int ReadLimitMb, bool RecoveryBeside);

    wxSize GetWindowSize() const { return m_WindowSize; }
    void SetWindowSize(const wxSize& Size);

private:
    wxString DirFor(const wxString& Override, const wxString& Stored,
                    const wxString& DocPath) const;
    void SaveHistory();

    wxConfigBase* m_pConfig;
    wxString m_StoredResDir, m_StoredBinDir;
    wxString m_OverrideResDir, m_OverrideBinDir;
    kvx_CEditFileHistory m_History;
    wxSize m_WindowSize;
    int m_ReadLimitMb;
    bool m_RecoveryBeside = false;
};

// Lets the user choose the two base directories, each either the document's directory or a fixed
// one, and lists the loaded modules (one line each, kvx_CEditModules::DescribeShort), in the
// order they are asked.
class kvx_CEditSettingsDlg : public wxDialog {
public:
    kvx_CEditSettingsDlg(wxWindow* pParent, const kvx_CEditSettings& Settings,
                         const wxArrayString& Modules = wxArrayString());
    // The choices, in the form kvx_CEditSettings::SetStoredDirs takes.
    wxString GetResDir() const;
    wxString GetBinDir() const;
    int GetReadLimitMb() const;
    bool GetRecoveryBeside() const;

private:
    struct SRow {
        wxCheckBox* m_pUseDocDir;
        wxDirPickerCtrl* m_pPicker;
    };
    SRow AddRow(wxSizer* pSizer, const wxString& Title, const wxString& Stored);
    void AddModuleList(wxSizer* pSizer, const wxArrayString& Modules);
    static wxString ValueOf(const SRow& Row);

    SRow m_Res{};
    SRow m_Bin{};
    wxSpinCtrl* m_pReadLimit = nullptr;
    wxCheckBox* m_pRecoveryBeside = nullptr;
};
