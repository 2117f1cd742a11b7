// The editor under a German locale, as a German user starts it: its texts come from the built
// catalog, the host libraries' messages are translated too, and the numbers of documents keep their
// point.
#include <algorithm>
#include <clocale>
#include <cstdlib>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>

#include "edit_lang.h"
#include "edit_msg.h"
#include "edit_test_app.h"
#include "util/msg/util_tr.h"

namespace {

class EditLang : public kvx_CEditAppFixture {
protected:
    void SetUp() override {
        kvx_CEditAppFixture::SetUp();
        for (const char* pVar : {"LANG", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"})
            ::setenv(pVar, "de_DE.UTF-8", 1);
        ::unsetenv("LANGUAGE");
        kvx_EditUseLanguage(KVX_EDIT_TEST_LOCALE_DIR);
        // Without the locale the toolkit silently stays in English: that must not pass as German.
        ASSERT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "de_DE.UTF-8")
            << "the locale de_DE.UTF-8 is not installed; generate it (korvex.sh does, as root: "
               "de_DE.UTF-8 in /etc/locale.gen, then locale-gen)";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",")
            << "a German locale writes numbers with a comma; without one this checks nothing";
    }
    void TearDown() override {
        kvx_CEditAppFixture::TearDown();
        kvx_UtilSetTranslate(nullptr);
    }
    wxString StatusText() { return Frame().GetStatusBar()->GetStatusText(0); }
    wxTextCtrl* Text(const wxString& Label) { return RowCtrlOf<wxTextCtrl>(Label); }
};

using CAnswer = kvx_CEditTestAnswer;

}  // namespace

// Checks that the menus, the status bar, the module's pages and a dialog speak German,
// accelerators included.
TEST_F(EditLang, MenusStatusAndDialogsAreGerman) {
    StartExample();
    wxMenuBar* pBar = Frame().GetMenuBar();
    EXPECT_EQ(pBar->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(pBar->GetMenuLabel(1), "&Bearbeiten");
    EXPECT_EQ(pBar->FindItem(wxID_SAVE)->GetItemLabel(), "&Speichern\tCtrl+S");
    EXPECT_EQ(pBar->FindItem(wxID_SAVE)->GetHelp(), "Das Dokument speichern");
    EXPECT_TRUE(StatusText().EndsWith(wxString::FromUTF8(" geöffnet"))) << StatusText();

    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    // The module's pages take their names from the environment's texts.
    auto* pBook = dynamic_cast<wxNotebook*>(Frame().GetChunkView()->FindWindow("notebook"));
    ASSERT_NE(pBook, nullptr);
    EXPECT_EQ(pBook->GetPageText(0), "Eigenschaften");
    EXPECT_EQ(pBook->GetPageText(1), "Text");
    Text("Price")->SetValue("130");
    wxString Seen;
    wxTEST_DIALOG(Frame().Revert(), CAnswer(wxID_NO, &Seen));
    EXPECT_TRUE(Seen.StartsWith(
        wxString::FromUTF8("Jede Änderung seit dem letzten Speichern des Dokuments verwerfen?")))
        << Seen;
}

// Checks that a message of the host libraries (the text reader's) reaches the user in German, its
// values in place, in the message list and in the box that says the document did not open.
TEST_F(EditLang, LibraryMessagesAreGerman) {
    StartExample();
    m_Dir.Write("broken.kvx", "a = 1\nb =\n");
    wxString Seen;
    wxTEST_DIALOG(Frame().OpenFile(wxString::FromUTF8(m_Dir.File("broken.kvx"))),
                  CAnswer(wxID_OK, &Seen));
    const wxString Expected =
        wxString::FromUTF8("Wert für das Feld 'b' erwartet, gefunden: das Textende");
    EXPECT_NE(Seen.Find(wxString::FromUTF8("Das Dokument konnte nicht geöffnet werden")),
              wxNOT_FOUND)
        << Seen;
    EXPECT_NE(Seen.Find(Expected), wxNOT_FOUND) << Seen;
    const auto& Msgs = m_pCore->GetMsgs().GetMsgs();
    ASSERT_FALSE(Msgs.empty());
    EXPECT_TRUE(std::any_of(Msgs.begin(), Msgs.end(), [&](const auto& Msg) {
        return wxString::FromUTF8(Msg.m_Text.GetStr()) == Expected;
    }));
}

// Checks that under a locale whose decimal separator is a comma the float control shows the
// document's number with a point (six digits, as everywhere), a typed number with a point is
// taken, and the saved file keeps the point.
TEST_F(EditLang, NumbersKeepTheirPoint) {
    StartExample();
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    ASSERT_NE(Text("Weight"), nullptr);
    EXPECT_EQ(Text("Weight")->GetValue(), "3.50000");
    EXPECT_FLOAT_EQ(ChunkAt("items[0]")->FindField("weight")->GetFloatVal(), 3.5);

    Text("Weight")->SetValue("2.25");
    kvx_TestYield();
    EXPECT_FLOAT_EQ(ChunkAt("items[0]")->FindField("weight")->GetFloatVal(), 2.25);
    ASSERT_TRUE(Frame().Save());
    EXPECT_NE(FileText("catalogue.kvx").find("weight = 2.25\n"), std::string::npos);
}
