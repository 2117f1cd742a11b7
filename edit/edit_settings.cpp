/*
 * Keeps the editor's directories, recent files, file options and window size in memory, with a
 * copy in a wxConfigBase, and offers the directories and file options in a dialog. The constructor
 * reads the stored values once; after that, questions are answered from memory, and a change to a
 * stored value is written and flushed at once. Without a config the same paths run and just skip
 * the writing. The dialog only reads the settings: its caller has to hand the choices back through
 * SetStoredDirs and SetFileOptions.
 */
#include "edit_settings.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// The keys start with "/", so they are found whatever path the config currently stands at.
constexpr const char* kKeyResDir = "/Dirs/Resources";
constexpr const char* kKeyBinDir = "/Dirs/Binaries";
constexpr const char* kKeyWidth = "/Window/Width";
constexpr const char* kKeyHeight = "/Window/Height";
constexpr const char* kHistoryGroup = "/RecentFiles";
constexpr const char* kKeyReadLimit = "/Files/ReadLimitMB";
constexpr const char* kKeyRecoveryBeside = "/Files/RecoveryBesideDocument";
constexpr int kDefaultReadLimitMb = 256;
// 1048576; the constructor checks the stored limit against it and the dialog's spin control ends
// there.
constexpr int kMaxReadLimitMb = 1 << 20;
const wxSize kDefaultWindowSize(1200, 800);

}  // namespace

wxString kvx_CEditFileHistory::LabelOf(size_t Idx) const {
    wxFileName Name(GetHistoryFile(Idx));
    wxString Dir = Name.GetPath();
    wxString Home = wxGetHomeDir();
    // The "/" after Home keeps a sibling folder out: with the home "/home/u", "/home/u/games"
    // becomes "~/games", but "/home/u2" stays as it is.
    if (!Home.empty() && (Dir == Home || Dir.StartsWith(Home + "/")))
        Dir = "~" + Dir.Mid(Home.length());
    wxString Label = Name.GetFullName() + wxString::FromUTF8(" \u2014 ") + Dir;
    // A '&' in a name is no mnemonic.
    Label.Replace("&", "&&");
    // Idx counts from 0 and the menu from 1. The history holds at most nine files, so each
    // mnemonic is a single digit of its own.
    return wxString::Format("&%d %s", int(Idx + 1), Label);
}

// wxFileHistory writes its own labels whenever it changes the menus, so each override calls the
// base first and this afterwards. Entry Idx has the menu id GetBaseId() + Idx; a menu that lacks
// the item is passed over.
void kvx_CEditFileHistory::Relabel() {
    for (wxObject* pObj : GetMenus()) {
        auto* pMenu = static_cast<wxMenu*>(pObj);
        for (size_t Idx = 0; Idx < GetCount(); ++Idx)
            if (wxMenuItem* pItem = pMenu->FindItem(GetBaseId() + int(Idx)))
                pItem->SetItemLabel(LabelOf(Idx));
    }
}

void kvx_CEditFileHistory::AddFileToHistory(const wxString& File) {
    wxFileHistory::AddFileToHistory(File);
    Relabel();
}

// The entries behind the removed one move up, so their numbers change as well.
void kvx_CEditFileHistory::RemoveFileFromHistory(size_t Idx) {
    wxFileHistory::RemoveFileFromHistory(Idx);
    Relabel();
}

void kvx_CEditFileHistory::AddFilesToMenu() {
    wxFileHistory::AddFilesToMenu();
    Relabel();
}

// Relabel goes through the menus registered with the history, so pMenu gets these labels only when
// it is one of them.
void kvx_CEditFileHistory::AddFilesToMenu(wxMenu* pMenu) {
    wxFileHistory::AddFilesToMenu(pMenu);
    Relabel();
}

kvx_CEditSettings::kvx_CEditSettings(wxConfigBase* pConfig)
    : m_pConfig(pConfig),
      m_History(9),
      m_WindowSize(kDefaultWindowSize),
      m_ReadLimitMb(kDefaultReadLimitMb) {
    if (!m_pConfig)
        return;
    m_ReadLimitMb = int(m_pConfig->ReadLong(kKeyReadLimit, kDefaultReadLimitMb));
    // A value out of range is replaced by the default, not moved to the nearest limit: 0 gives
    // 256, not 1.
    if (m_ReadLimitMb < 1 || m_ReadLimitMb > kMaxReadLimitMb)
        m_ReadLimitMb = kDefaultReadLimitMb;
    m_RecoveryBeside = m_pConfig->ReadBool(kKeyRecoveryBeside, false);
    m_StoredResDir = m_pConfig->Read(kKeyResDir, wxString());
    m_StoredBinDir = m_pConfig->Read(kKeyBinDir, wxString());
    // One side that is too small resets both: a stored 390 by 900 opens as 1200 by 800.
    m_WindowSize.x = int(m_pConfig->ReadLong(kKeyWidth, kDefaultWindowSize.x));
    m_WindowSize.y = int(m_pConfig->ReadLong(kKeyHeight, kDefaultWindowSize.y));
    // A size from a larger screen, or a broken value, must not make the window unusable.
    if (m_WindowSize.x < 400 || m_WindowSize.y < 300)
        m_WindowSize = kDefaultWindowSize;
    // Load reads its entries relative to the config's current path, so the path enters the group
    // first and returns to the root afterwards.
    m_pConfig->SetPath(kHistoryGroup);
    m_History.Load(*m_pConfig);
    m_pConfig->SetPath("/");
}

// Nothing is written here. A change made directly through GetHistory is stored only by the next
// NoteRecent or ForgetRecent.
kvx_CEditSettings::~kvx_CEditSettings() = default;

// An empty directory is written too, and reads back like a missing key: the document's own
// directory.
void kvx_CEditSettings::SetStoredDirs(const wxString& ResDir, const wxString& BinDir) {
    m_StoredResDir = ResDir;
    m_StoredBinDir = BinDir;
    if (!m_pConfig)
        return;
    m_pConfig->Write(kKeyResDir, ResDir);
    m_pConfig->Write(kKeyBinDir, BinDir);
    m_pConfig->Flush();
}

void kvx_CEditSettings::SetOverrideDirs(const wxString& ResDir, const wxString& BinDir) {
    m_OverrideResDir = ResDir;
    m_OverrideBinDir = BinDir;
}

wxString kvx_CEditSettings::ResDirFor(const wxString& DocPath) const {
    return DirFor(m_OverrideResDir, m_StoredResDir, DocPath);
}

wxString kvx_CEditSettings::BinDirFor(const wxString& DocPath) const {
    return DirFor(m_OverrideBinDir, m_StoredBinDir, DocPath);
}

// The first that is not empty wins: override, stored, then the document's folder. With neither
// set, "/home/u/shop.kvx" gives "/home/u". It is worked out on each call, so the result follows a
// document saved elsewhere.
wxString kvx_CEditSettings::DirFor(const wxString& Override, const wxString& Stored,
                                   const wxString& DocPath) const {
    if (!Override.empty())
        return Override;
    if (!Stored.empty())
        return Stored;
    if (DocPath.empty())
        return wxGetCwd();
    return wxFileName(DocPath).GetPath();
}

// A path already in the list moves to the top instead of appearing twice; when the list is full,
// the oldest entry drops out.
void kvx_CEditSettings::NoteRecent(const wxString& Path) {
    m_History.AddFileToHistory(Path);
    SaveHistory();
}

// Path must match the entry exactly as text. The loop ends at the removal, because the later
// indexes have shifted by then.
void kvx_CEditSettings::ForgetRecent(const wxString& Path) {
    for (size_t Idx = 0; Idx < m_History.GetCount(); ++Idx) {
        if (m_History.GetHistoryFile(Idx) == Path) {
            m_History.RemoveFileFromHistory(Idx);
            break;
        }
    }
    SaveHistory();
}

void kvx_CEditSettings::SaveHistory() {
    if (!m_pConfig)
        return;
    // The old group goes first, so that what is stored afterwards comes from the present list
    // alone.
    m_pConfig->DeleteGroup(kHistoryGroup);
    m_pConfig->SetPath(kHistoryGroup);
    m_History.Save(*m_pConfig);
    m_pConfig->SetPath("/");
    m_pConfig->Flush();
}

// The limit is not checked here: the caller keeps it from 1 to kMaxReadLimitMb, as the spin
// control does. Another value would hold for this run and become the default at the next start.
void kvx_CEditSettings::SetFileOptions(int ReadLimitMb, bool RecoveryBeside) {
    m_ReadLimitMb = ReadLimitMb;
    m_RecoveryBeside = RecoveryBeside;
    if (!m_pConfig)
        return;
    m_pConfig->Write(kKeyReadLimit, long(ReadLimitMb));
    m_pConfig->Write(kKeyRecoveryBeside, RecoveryBeside);
    m_pConfig->Flush();
}

void kvx_CEditSettings::SetWindowSize(const wxSize& Size) {
    m_WindowSize = Size;
    if (!m_pConfig)
        return;
    m_pConfig->Write(kKeyWidth, long(Size.x));
    m_pConfig->Write(kKeyHeight, long(Size.y));
    m_pConfig->Flush();
}

kvx_CEditSettingsDlg::kvx_CEditSettingsDlg(wxWindow* pParent, const kvx_CEditSettings& Settings,
                                           const wxArrayString& Modules)
    : wxDialog(pParent, wxID_ANY, _("Settings"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    m_Res =
        AddRow(pSizer, _("Resource directory (names of \"prop_res\" fields are relative to it)"),
               Settings.GetStoredResDir());
    m_Bin = AddRow(pSizer, _("Binaries directory (for resource fields with \"bindir\")"),
                   Settings.GetStoredBinDir());
    pSizer->Add(new wxStaticText(this, wxID_ANY, _("Largest file opened, in MB")), 0,
                wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    m_pReadLimit = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, kMaxReadLimitMb, Settings.GetReadLimitMb());
    m_pReadLimit->SetName("read_limit");
    pSizer->Add(m_pReadLimit, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    m_pRecoveryBeside = new wxCheckBox(
        this, wxID_ANY, _("Write recovery copies beside the document (not in ~/.local/state)"));
    m_pRecoveryBeside->SetValue(Settings.GetRecoveryBeside());
    pSizer->Add(m_pRecoveryBeside, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    AddModuleList(pSizer, Modules);
    pSizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(pSizer);
    // Fitting comes first, since it works out the height that is kept here while the width is set.
    SetSize(wxSize(FromDIP(560), GetSize().y));
}

void kvx_CEditSettingsDlg::AddModuleList(wxSizer* pSizer, const wxArrayString& Modules) {
    pSizer->Add(
        new wxStaticText(this, wxID_ANY,
                         _("Loaded modules (the first that knows a property kind makes it)")),
        0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    // The list is the only item with a proportion of 1, so it takes the extra height when the
    // dialog is enlarged.
    auto* pList = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(-1, 80)), Modules);
    pList->SetName("modules");
    pSizer->Add(pList, 1, wxEXPAND | wxALL, FromDIP(8));
}

kvx_CEditSettingsDlg::SRow kvx_CEditSettingsDlg::AddRow(wxSizer* pSizer, const wxString& Title,
                                                        const wxString& Stored) {
    SRow Row;
    pSizer->Add(new wxStaticText(this, wxID_ANY, Title), 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    Row.m_pUseDocDir = new wxCheckBox(this, wxID_ANY, _("Use the document's directory"));
    Row.m_pUseDocDir->SetValue(Stored.empty());
    Row.m_pPicker =
        new wxDirPickerCtrl(this, wxID_ANY, Stored, _("Choose the directory"), wxDefaultPosition,
                            wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    Row.m_pPicker->Enable(!Stored.empty());
    // The handler outlives this function, so it captures the pointer by value and not the local
    // Row. The dialog owns both controls as their parent.
    wxDirPickerCtrl* pPicker = Row.m_pPicker;
    Row.m_pUseDocDir->Bind(
        wxEVT_CHECKBOX, [pPicker](wxCommandEvent& Event) { pPicker->Enable(!Event.IsChecked()); });
    pSizer->Add(Row.m_pUseDocDir, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    pSizer->Add(Row.m_pPicker, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    return Row;
}

// Ticking the box only disables the picker, whose path stays for unticking but is ignored here. An
// unticked box with an empty picker also gives "", the document's directory.
wxString kvx_CEditSettingsDlg::ValueOf(const SRow& Row) {
    return Row.m_pUseDocDir->GetValue() ? wxString() : Row.m_pPicker->GetPath();
}

wxString kvx_CEditSettingsDlg::GetResDir() const {
    return ValueOf(m_Res);
}

wxString kvx_CEditSettingsDlg::GetBinDir() const {
    return ValueOf(m_Bin);
}

int kvx_CEditSettingsDlg::GetReadLimitMb() const {
    return m_pReadLimit->GetValue();
}

bool kvx_CEditSettingsDlg::GetRecoveryBeside() const {
    return m_pRecoveryBeside->GetValue();
}
