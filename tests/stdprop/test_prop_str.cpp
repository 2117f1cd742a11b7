// "prop_str" end to end: the hidden prefix, the default shown for missing or foreign values, the
// literal notation between document and text, delete-on-default, element writes, and silence on
// refresh and on edits that leave the value as it was.
#include <wx/textctrl.h>

#include "harness.h"
#include "test_prop_text.h"
#include "util/snk/util_snk_access.h"

namespace {

class PropStr : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra, bool AttachOwner = true) {
        return MakeProp("prop_str",
                        "help = \"What it is called\"\nlabel = \"Name\"\n"
                        "field_path = \"item/name\"\n" + Extra,
                        AttachOwner);
    }
    // The text control of the property made last.
    wxTextCtrl* Text() { return kvx_TestFind<wxTextCtrl>(m_pPanel, int(m_Props.size()) - 1); }
    // Types Text as the user does: the toolkit raises the text event itself.
    void Type(const wxString& Text) { this->Text()->SetValue(Text); }
};

}  // namespace

// Checks that every field of a full description is read (nothing is reported as unknown) and
// that the text control, the third window of the row, is twice as wide as a plain one.
TEST_F(PropStr, LaysOutTheRowWithADoubleWidthText) {
    auto pProp = Make("val_idx = 0\nreq = 1\ndefault = \"d\"\nval_prefix = \"p\"");
    ASSERT_TRUE(pProp);
    EXPECT_TRUE(m_Env.MsgIds().empty());
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(m_pSizer->GetItem(size_t(2))->GetWindow(), Text());
    EXPECT_EQ(Text()->GetWindowStyle() & wxTE_MULTILINE, 0);
    ASSERT_EQ(m_Env.m_NotedHelp.size(), 1u);
    EXPECT_EQ(m_Env.m_NotedHelp[0], std::make_pair(std::string("test:1"),
                                                   std::string("What it is called")));

    auto* pPlain = new wxTextCtrl(m_pPanel, wxID_ANY);
    Layout();
    EXPECT_EQ(Text()->GetSize().GetWidth(), 2 * pPlain->GetSize().GetWidth());
    EXPECT_EQ(Text()->GetSize().GetHeight(), pPlain->GetSize().GetHeight());
}

// Checks the reading rules: the prefix is stripped; a missing field and a value lacking the prefix
// show the default, and so does an element past the array's end; document strings appear in literal notation. Binding writes nothing and notifies nobody.
TEST_F(PropStr, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        wxString m_Shown;
    } const Cases[] = {
        {"plain", "default = \"d\"", "item = { name = \"pear\" }", "pear"},
        {"prefix stripped", "val_prefix = \"abc\"", "item = { name = \"abcdef\" }", "def"},
        {"prefix alone", "val_prefix = \"abc\" default = \"d\"", "item = { name = \"abc\" }", ""},
        {"lacking prefix shows default", "val_prefix = \"abc\" default = \"d\"",
         "item = { name = \"xyz\" }", "d"},
        {"prefix is case sensitive", "val_prefix = \"abc\" default = \"d\"",
         "item = { name = \"ABCdef\" }", "d"},
        {"missing field shows default", "default = \"d\"", "item = { }", "d"},
        {"empty document shows default", "default = \"d\"", "", "d"},
        {"element", "val_idx = 1 default = \"d\"", "item = { name = [\"a\" \"b\"] }", "b"},
        {"element past the end shows default", "val_idx = 3 default = \"d\"",
         "item = { name = [\"a\"] }", "d"},
        {"element past the end, no default", "val_idx = 3", "item = { name = [\"a\"] }", ""},
        {"element past the end lacks the prefix", "val_idx = 3 val_prefix = \"p\" default = \"d\"",
         "item = { name = [\"a\"] }", "d"},
        {"element with prefix", "val_idx = 0 val_prefix = \"p\"", "item = { name = [\"pq\"] }",
         "q"},
        {"newline escaped", "", "item = { name = \"a\\nb\" }", "a\\nb"},
        {"backslash escaped", "", "item = { name = \"c:\\\\x\" }", "c:\\\\x"},
        {"UTF-8 kept", "", "item = { name = \"gr\xC3\xBC\xC3\x9F\" }", wxString::FromUTF8("grüß")},
        {"prefix stripped before escaping", "val_prefix = \"\\t\"",
         "item = { name = \"\\t\\t\" }", "\\t"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Text()->ChangeValue("stale");
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Text()->GetValue(), Case.m_Shown);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks what one edit stores: the prefix put back, delete-on-default compared without the
// prefix, "req", element growth, and typed escapes stored as the bytes they stand for.
TEST_F(PropStr, TypingWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        wxString m_Typed;
        std::string m_After;
    } const Cases[] = {
        {"prefix put back", "val_prefix = \"abc\"", "item = { name = \"abcdef\" }", "x",
         "item = { name = \"abcx\" }"},
        {"value lacking prefix replaced", "val_prefix = \"abc\" default = \"d\"",
         "item = { name = \"xyz\" }", "q", "item = { name = \"abcq\" }"},
        {"clear deletes", "", "item = { name = \"pear\" other = 1 }", "",
         "item = { other = 1 }"},
        {"clear with req keeps the prefix alone", "req = 1 val_prefix = \"abc\"",
         "item = { name = \"abcdef\" }", "", "item = { name = \"abc\" }"},
        {"default deletes despite the prefix", "val_prefix = \"abc\" default = \"dd\"",
         "item = { name = \"abcx\" }", "dd", "item = { }"},
        {"prefixed default is no default", "val_prefix = \"abc\" default = \"abcd\"",
         "item = { name = \"abcx\" }", "d", "item = { name = \"abcd\" }"},
        {"req stores the default", "req = 1 val_prefix = \"abc\" default = \"dd\"",
         "item = { name = \"abcx\" }", "dd", "item = { name = \"abcdd\" }"},
        {"element with prefix", "val_idx = 1 val_prefix = \"p\"", "item = { name = [\"a\"] }",
         "q", "item = { name = [\"a\" \"pq\"] }"},
        {"escaped newline stores a newline", "", "item = { }", "a\\nb",
         "item = { name = \"a\\nb\" }"},
        {"hex escape stores the byte", "", "item = { }", "\\xff\\x00",
         "item = { name = \"\\xff\\x00\" }"},
        {"malformed escape stays as typed", "", "item = { }", "\\q\\x4",
         "item = { name = \"\\\\q\\\\x4\" }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        Type(Case.m_Typed);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

// Checks that a text standing for the value already held notifies nobody and writes nothing:
// the same text again, and another spelling of the same string.
TEST_F(PropStr, SameParsedValueNotifiesNobody) {
    auto pProp = Make("val_prefix = \"p\"");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { name = \"pa\\nb\" }");
    ASSERT_EQ(Text()->GetValue(), "a\\nb");
    for (const wxString& Same : {wxString("a\\nb"), wxString("a\\x0ab"), wxString("a\\x0Ab")}) {
        SCOPED_TRACE(Same.utf8_str().data());
        Type(Same);
        EXPECT_TRUE(m_Owner.m_Calls.empty());
        EXPECT_EQ(Doc(), kvx_TestNorm("item = { name = \"pa\\nb\" }"));
    }
    Type("a\\nbc");
    EXPECT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { name = \"pa\\nbc\" }"));
}

// Checks that a refresh, even one that changes the text, notifies nobody, and that the text
// shown after a refresh is the new document's.
TEST_F(PropStr, RefreshNotifiesNobody) {
    auto pProp = Make("default = \"d\"");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { name = \"one\" }");
    Type("two");
    m_Owner.Clear();
    for (const char* pDoc : {"item = { name = \"three\" }", "item = { }", "item = { name = \"two\" }"})
        Bind(pProp.Get(), pDoc);
    EXPECT_EQ(Text()->GetValue(), "two");
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    Type("four");
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { name = \"four\" }"));
}

// Checks that bytes which are no UTF-8 pass through the text control unchanged: they show as
// escapes, and an edit elsewhere in the text keeps them byte for byte; the private-use
// character that stands for a byte in window texts is stored as that byte.
TEST_F(PropStr, InvalidUtf8RoundTripsThroughTheText) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { name = \"a\\xff\\xc3b\\xc3\\xa9\" }");
    EXPECT_EQ(Text()->GetValue(), wxString::FromUTF8("a\\xff\\xc3b\xC3\xA9"));

    Type(Text()->GetValue());
    EXPECT_TRUE(m_Owner.m_Calls.empty()) << "the same text stands for the same bytes";

    Type(Text()->GetValue() + "!");
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { name = \"a\\xff\\xc3b\\xc3\\xa9!\" }"));

    Type(wxString("x") + wxUniChar(0xF00FE));
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { name = \"x\\xfe\" }"));
    Bind(pProp.Get(), Doc());
    EXPECT_EQ(Text()->GetValue(), "x\\xfe");
}

// Checks that an unknown field and a missing label are reported and the text still edits.
TEST_F(PropStr, DescriptionProblemsAreReported) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        const char* m_pId;
    } const Cases[] = {
        {"unknown field", "help = \"\" label = \"\" field_path = \"s\" prefix = \"p\"",
         "util/snk/extract.unknown"},
        {"missing label", "help = \"\" field_path = \"s\"", "util/snk/extract.missing"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_str", Case.m_Desc);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.m_Msgs.CountId(Case.m_pId), 1);
        Bind(pProp.Get(), "");
        Type("v");
        EXPECT_EQ(Doc(), kvx_TestNorm("s = \"v\""));
    }
}
