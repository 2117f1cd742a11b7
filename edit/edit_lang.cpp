#include "edit_lang.h"

#include <wx/thread.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "edit_module.h"
#include "gui/interf/gui_interf_str.h"
#include "util/msg/util_tr.h"

namespace {

// The catalog of the editor, its standard module and the host libraries (po/korvex.pot).
constexpr const char* kTextDomain = "korvex";

// The host libraries' hook: they hand their English texts here, before filling in the values.
// Off the GUI thread (a document read ahead while the window is built) a text stays English: the
// catalogs are the GUI thread's, which may be adding one meanwhile, and such a thread's words are
// not shown (the GUI thread makes its own).
kvx_CUtilStr TranslateHostText(const char* pText) {
    if (!wxThread::IsMain())
        return kvx_CUtilStr(pText);
    return kvx_GuiInterfEngStrOfWxStr(wxGetTranslation(wxString::FromUTF8(pText)));
}

void AddLookupDirOnce(const wxString& LocaleDir) {
    static wxArrayString s_Added;
    if (s_Added.Index(LocaleDir) != wxNOT_FOUND)
        return;
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(LocaleDir);
    s_Added.Add(LocaleDir);
}

}  // namespace

wxString kvx_EditLocaleDir() {
    return kvx_EditPrefixDir() + "/share/locale";
}

void kvx_EditUseLanguage(const wxString& LocaleDir) {
    wxUILocale::UseDefault();
    AddLookupDirOnce(LocaleDir);
    auto* pTranslations = new wxTranslations();
    wxTranslations::Set(pTranslations);
    pTranslations->AddStdCatalog();
    pTranslations->AddCatalog(kTextDomain);
    kvx_UtilSetTranslate(&TranslateHostText);
}
