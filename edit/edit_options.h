// The command line of the editor:
//
//   korvex_edit [DOCUMENT] [--kinds FILE] [--module PATH]... [--no-module-dirs] [--res-dir DIR]
//               [--bin-dir DIR] [--select CHUNK] [--screenshot FILE] [--verbose] [--list-modules]
//               [--version]
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

struct kvx_SEditOptions {
    wxString m_DocPath;     // "": the bundled example
    wxString m_KindsPath;   // "": see kvx_EditKindsPathFor
    wxArrayString m_ModulePaths;    // --module, in the order given
    bool m_SearchModuleDirs = true;  // also the modules directories (not --no-module-dirs)
    bool m_ListModules = false;      // print the loaded modules and exit
    wxString m_ResDir;      // "": from the settings
    wxString m_BinDir;
    wxString m_SelectPath;      // chunk path to open at start ("items[2]")
    wxString m_ScreenshotPath;  // render the window to this PNG and quit
    bool m_Verbose = false;     // messages also to standard error
};

// Parses the arguments. False for arguments that do not parse, for --help and for --version; Usage
// then holds the text to show (an error first, when there was one; the help alone; the version
// line), and IsError tells an error from the other two. Relative paths are made complete.
bool kvx_EditParseOptions(int Argc, char** ppArgv, kvx_SEditOptions& Options, wxString& Usage,
                          bool& IsError);

// The modules to load for Options, in the order their suppliers are asked (kvx_EditModulePaths).
wxArrayString kvx_EditModulePathsFor(const kvx_SEditOptions& Options);

// The version of the program, the project's ("0.1.0").
wxString kvx_EditVersion();

// The document to open at start: the given one, or the bundled example.
wxString kvx_EditStartDocPath(const kvx_SEditOptions& Options);
// The kinds file for a document: the given one; else "<document>.kinds" beside a document of that
// name ("catalogue.kvx" → "catalogue.kinds") when it exists; else the bundled example's kinds.
wxString kvx_EditKindsPathFor(const kvx_SEditOptions& Options, const wxString& DocPath);
