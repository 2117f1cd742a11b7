// The language of the editor's texts.
#pragma once

#include <wx/string.h>

// Where the editor's catalogs lie: <prefix>/share/locale, in the build tree as in an installation.
wxString kvx_EditLocaleDir();

// Makes the editor speak the user's language (from LC_ALL, LC_MESSAGES or LANG): the catalog
// "korvex" from <LocaleDir>/<lang>/LC_MESSAGES/korvex.mo for the editor's, the module's and the
// host libraries' texts, and the toolkit's own catalog where the system has it. A language without
// a catalog leaves the texts in English. Numbers in documents are not affected: they are written
// and read with a point in every locale. Safe to call again; each call starts a fresh set of
// catalogs.
void kvx_EditUseLanguage(const wxString& LocaleDir = kvx_EditLocaleDir());
