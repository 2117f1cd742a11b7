// "prop_choice" end to end: entries in literal notation, selection from the document, picks that
// store the plain element with delete-on-default and element growth, and silence on refresh and
// on picking the entry already held.
#include <wx/choice.h>

#include "harness.h"
#include "test_prop_text.h"

namespace {

class PropChoice : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra,
                                          const std::string& Elems = "[\"x\" \"y\" \"z\"]") {
        return MakeProp("prop_choice",
                        "help = \"Which one\"\nlabel = \"Pick\"\nfield_path = \"item/pick\"\n"
                        "elem_array = " + Elems + "\n" + Extra);
    }
    // The choice control of the property made last.
    wxChoice* Choice() { return kvx_TestFind<wxChoice>(m_pPanel, int(m_Props.size()) - 1); }
    // Picks entry Idx as the user does: the native selection first, then the toolkit's event.
    void Pick(int Idx) {
        wxChoice* pChoice = Choice();
        pChoice->SetSelection(Idx);
        kvx_TestSendCommand(pChoice, wxEVT_CHOICE, Idx, pChoice->GetString(unsigned(Idx)));
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> Result;
        for (const wxString& Entry : Choice()->GetStrings())
            Result.push_back(Entry.utf8_string());
        return Result;
    }
};

}  // namespace

// Checks that every field of a full description is read, that the entries are the elements in
// order and in literal notation, that nothing is selected before binding, and that the list is
// twice as wide as a plain one.
TEST_F(PropChoice, ListsTheElementsInLiteralNotation) {
    auto pProp = Make("val_idx = 0 req = 1 default = \"x\"",
                      "[\"x\" \"tab\\there\" \"c:\\\\d\" \"\\xff\" \"\xC3\xA9t\xC3\xA9\" \"\"]");
    ASSERT_TRUE(pProp);
    EXPECT_TRUE(m_Env.MsgIds().empty());
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    ASSERT_NE(Choice(), nullptr);
    EXPECT_EQ(m_pSizer->GetItem(size_t(2))->GetWindow(), Choice());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"x", "tab\\there", "c:\\\\d", "\\xff",
                                                   "\xC3\xA9t\xC3\xA9", ""}));
    EXPECT_EQ(Choice()->GetSelection(), wxNOT_FOUND);

    auto* pPlain = new wxChoice(m_pPanel, wxID_ANY);
    pPlain->Append(Choice()->GetStrings());
    pPlain->SetSize(pPlain->GetBestSize());
    Layout();
    EXPECT_EQ(Choice()->GetSize().GetWidth(), 2 * pPlain->GetSize().GetWidth());
}

// Checks the selection a document gives. Each case first shows "y", so that a stale selection
// would show: a value that is no element selects nothing; a missing field or an element past the
// array's end selects the default. Binding writes nothing and notifies nobody.
TEST_F(PropChoice, SelectsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Elems;
        std::string m_Doc;
        int m_Sel;
    } const Cases[] = {
        {"third", "", "[\"x\" \"y\" \"z\"]", "item = { pick = \"z\" }", 2},
        {"no element", "", "[\"x\" \"y\" \"z\"]", "item = { pick = \"w\" }", wxNOT_FOUND},
        {"missing field selects the default", "default = \"x\"", "[\"x\" \"y\" \"z\"]",
         "item = { }", 0},
        {"missing field, default no element", "default = \"w\"", "[\"x\" \"y\" \"z\"]",
         "item = { }", wxNOT_FOUND},
        {"missing field picks the empty element", "", "[\"y\" \"\" \"z\"]", "item = { }", 1},
        {"escaped element", "", "[\"y\" \"a\\nb\"]", "item = { pick = \"a\\nb\" }", 1},
        {"element", "val_idx = 1", "[\"x\" \"y\" \"z\"]", "item = { pick = [\"y\" \"x\"] }", 0},
        {"element past the end", "val_idx = 2", "[\"x\" \"y\" \"z\"]",
         "item = { pick = [\"y\"] }", wxNOT_FOUND},
        {"element past the end selects the default", "val_idx = 2 default = \"z\"",
         "[\"x\" \"y\" \"z\"]", "item = { pick = [\"y\"] }", 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc, Case.m_Elems);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Desc.find("val_idx") == std::string::npos
                              ? "item = { pick = \"y\" }"
                              : "item = { pick = [\"y\" \"y\" \"y\"] }");
        ASSERT_EQ(Choice()->GetStringSelection(), "y");
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Choice()->GetSelection(), Case.m_Sel);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks what one pick stores: the plain element, delete-on-default unless "req", element
// growth, and a foreign value kept until the pick replaces it.
TEST_F(PropChoice, PickWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Elems;
        std::string m_Doc;
        int m_Pick;
        std::string m_After;
    } const Cases[] = {
        {"pick third", "", "[\"x\" \"y\" \"z\"]", "item = { pick = \"y\" }", 2,
         "item = { pick = \"z\" }"},
        {"default deletes", "default = \"x\"", "[\"x\" \"y\" \"z\"]",
         "item = { pick = \"y\" other = 1 }", 0, "item = { other = 1 }"},
        {"foreign value replaced", "", "[\"x\" \"y\" \"z\"]", "item = { pick = \"w\" }", 1,
         "item = { pick = \"y\" }"},
        {"escaped element stored plain", "", "[\"x\" \"a\\tb\\\\c\"]", "item = { }", 1,
         "item = { pick = \"a\\tb\\\\c\" }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc, Case.m_Elems);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        Pick(Case.m_Pick);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ExpectOneNotice(pProp.Get(), Case.m_After);
    }
}

// Checks that picking the entry whose element the control holds notifies nobody and writes
// nothing, before and after other picks and refreshes.
TEST_F(PropChoice, PickingTheHeldEntryNotifiesNobody) {
    auto pProp = Make("default = \"x\"");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "item = { pick = \"y\" }");
    Pick(1);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    Pick(2);
    Pick(2);
    EXPECT_EQ(m_Owner.Ops(), (std::vector<std::string>{"Modif", "ModifDone"}));
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { pick = \"z\" }"));
    m_Owner.Clear();
    Bind(pProp.Get(), "item = { pick = \"x\" }");
    Bind(pProp.Get(), "item = { pick = \"y\" }");
    Pick(1);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    EXPECT_EQ(Doc(), kvx_TestNorm("item = { pick = \"y\" }"));
}

// Checks that a missing "elem_array" is reported and gives a list without entries.
TEST_F(PropChoice, MissingElementsAreReported) {
    auto pProp = MakeProp("prop_choice", "help = \"\" label = \"\" field_path = \"pick\"");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), 1);
    ASSERT_NE(Choice(), nullptr);
    EXPECT_EQ(Choice()->GetCount(), 0u);
    Bind(pProp.Get(), "pick = \"a\"");
    EXPECT_EQ(Choice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Doc(), kvx_TestNorm("pick = \"a\""));
}
