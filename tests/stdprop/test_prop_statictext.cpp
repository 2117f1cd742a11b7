// "prop_statictext" end to end: a row of help button, label and the fixed text as written; it
// reads no document, keeps no owner, never notifies and never takes a jump.
#include <wx/button.h>
#include <wx/stattext.h>

#include "gui/util/gui_util_helpbutton.h"
#include "harness.h"
#include "test_prop_text.h"

namespace {

class PropStaticText : public kvx_CTestPropFixture {
protected:
    // The text of the static text in column Col (1: label, 2: text) of the row made last.
    std::string Column(int Col) {
        size_t Item = m_pSizer->GetItemCount() - 3 + size_t(Col);
        auto* pText = dynamic_cast<wxStaticText*>(m_pSizer->GetItem(Item)->GetWindow());
        return pText ? pText->GetLabelText().utf8_string() : std::string("<no static text>");
    }
};

}  // namespace

// Checks the row and that the text is shown as the description spells it, not in literal
// notation: a newline stays a line break, UTF-8 stays plain text, and '&' marks no mnemonic.
TEST_F(PropStaticText, ShowsTheTextAsWritten) {
    auto pProp = MakeProp("prop_statictext",
                          "help = \"About the section\"\nlabel = \"Salt & pepper\"\n"
                          "text = \"first line\\nsecond \xC3\xA9l\xC3\xA9ment & more && _\"");
    ASSERT_TRUE(pProp);
    EXPECT_TRUE(m_Env.MsgIds().empty());
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    auto* pHelp = dynamic_cast<kvx_CGuiUtilHelpButton*>(m_pSizer->GetItem(size_t(0))->GetWindow());
    ASSERT_NE(pHelp, nullptr);
    EXPECT_EQ(pHelp->GetHelpText(), "About the section");
    EXPECT_EQ(pHelp->GetHelpInfo(), "test:1");
    EXPECT_EQ(Column(1), "Salt & pepper");
    EXPECT_EQ(Column(2), "first line\nsecond \xC3\xA9l\xC3\xA9ment & more && _");
    ASSERT_EQ(m_Env.m_NotedHelp.size(), 1u);
    EXPECT_EQ(m_Env.m_NotedHelp[0],
              std::make_pair(std::string("test:1"), std::string("About the section")));
}

// Checks that description problems are reported and the row is built all the same, with ""
// for what is missing.
TEST_F(PropStaticText, DescriptionProblemsAreReported) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::vector<std::string> m_Ids;
        const char* m_pText;
    } const Cases[] = {
        {"field_path is unknown", "help = \"\" label = \"L\" text = \"T\" field_path = \"a\"",
         {"util/snk/extract.unknown"}, "T"},
        {"default is unknown", "help = \"\" label = \"L\" text = \"T\" default = \"d\"",
         {"util/snk/extract.unknown"}, "T"},
        {"text missing", "help = \"\" label = \"L\"", {"util/snk/extract.missing"}, ""},
        {"help missing", "label = \"L\" text = \"T\"", {"util/snk/extract.missing"}, "T"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_statictext", Case.m_Desc);
        ASSERT_TRUE(pProp);
        EXPECT_EQ(m_Env.MsgIds(), Case.m_Ids);
        EXPECT_EQ(m_pSizer->GetItemCount() % 3, 0u);
        EXPECT_EQ(Column(1), "L");
        EXPECT_EQ(Column(2), Case.m_pText);
    }
}

// Checks that binding to any chunk, or to none, changes nothing on screen, writes nothing and
// notifies nobody, and that the kind is no owner of anything.
TEST_F(PropStaticText, BindingChangesNothing) {
    auto pProp = MakeProp("prop_statictext", "help = \"\" label = \"L\" text = \"T\"");
    ASSERT_TRUE(pProp);
    for (const char* pDoc : {"text = \"other\" label = \"x\"", "", "a = { b = 1 }"}) {
        SCOPED_TRACE(pDoc);
        Bind(pProp.Get(), pDoc);
        EXPECT_EQ(Doc(), kvx_TestNorm(pDoc));
        EXPECT_EQ(Column(1), "L");
        EXPECT_EQ(Column(2), "T");
    }
    pProp->DepSetChunk(nullptr);
    EXPECT_EQ(Column(2), "T");
    EXPECT_EQ(m_pSizer->GetItemCount(), 3u);
    EXPECT_TRUE(m_Owner.m_Calls.empty());
    EXPECT_EQ(dynamic_cast<kvx_CGuiInterfOwn*>(pProp.Get()), nullptr);
}

// Checks that a jump, whatever the info, returns false and leaves the focus where it was.
TEST_F(PropStaticText, NeverTakesAJump) {
    auto pProp = MakeProp("prop_statictext", "help = \"\"\nlabel = \"L\"\ntext = \"T\"");
    ASSERT_TRUE(pProp);
    auto* pOther = new wxButton(m_pPanel, wxID_ANY, "other");
    Bind(pProp.Get(), "text = \"T\"");
    pOther->SetFocus();
    kvx_TestYield();
    ASSERT_TRUE(kvx_TestHasFocus(pOther));
    for (const char* pInfo : {"test:1", "test:2", "test:3", ""}) {
        SCOPED_TRACE(pInfo);
        EXPECT_FALSE(pProp->DepJumpToInfo(pInfo));
        kvx_TestYield();
        EXPECT_TRUE(kvx_TestHasFocus(pOther));
    }
}
