// The messages of the open document: a check of the whole document when it opens and after each
// store of the text page, problems listed at their place in chunks never opened, and a list that
// starts over with each document while the kinds file's problems stay.
#include "edit_msg.h"
#include "edit_test_app.h"
#include "gui/util/gui_util_snktextctrl.h"

namespace {

class EditCheck : public kvx_CEditAppFixture {
protected:
    // The example with lines changed (each Old found once, in order).
    void ChangeLines(const std::vector<std::pair<std::string, std::string>>& Changes) {
        std::string Text = m_Dir.Read("catalogue.kvx");
        std::size_t From = 0;
        for (const auto& [Old, New] : Changes) {
            std::size_t Pos = Text.find(Old, From);
            ASSERT_NE(Pos, std::string::npos) << Old;
            Text.replace(Pos, Old.size(), New);
            From = Pos + New.size();
        }
        m_Dir.Write("catalogue.kvx", Text);
    }
    // "<id> @<line>" of each message of the check, in order.
    std::vector<std::string> CheckMsgs() {
        std::vector<std::string> Got;
        for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs()) {
            std::string_view Place = Msg.m_Place.GetView();
            if (Msg.m_Id.GetView().rfind("edit/check.", 0) == 0)
                Got.push_back(std::string(Msg.m_Id.GetView()) + " @" +
                              std::string(Place.substr(Place.rfind(':') + 1)));
        }
        return Got;
    }
    static std::string At(const char* pId, int Line) {
        return std::string(pId) + " @" + std::to_string(Line);
    }
};

}  // namespace

// Checks that the bundled example is clean, and that each kind of problem planted in chunks that
// are not opened is listed once, at its line, when the document opens.
TEST_F(EditCheck, OpeningListsTheProblemsOfEveryChunk) {
    StartExample();
    EXPECT_EQ(CheckMsgs(), std::vector<std::string>{}) << "the example has no problem";
    TearDown();
    ChangeLines({{"upgrade_of = \"iron_sword\"", "upgrade_of = \"hunting_bow\""},
                 {"rarity = \"uncommon\"", "rarity = \"mythic\""},
                 {"price = 340", "price = \"lots\""},
                 {"category = \"weapons\"\n    rarity = \"common\"\n    price = 90",
                  "category = \"weaponz\"\n    rarity = \"common\"\n    price = 90\n    colour = 3"}});
    StartExample();
    EXPECT_EQ(CheckMsgs(), (std::vector<std::string>{
                               At("edit/check.ref", LineOf("upgrade_of = \"hunting_bow\"")),
                               At("edit/check.choice", LineOf("rarity = \"mythic\"")),
                               At("edit/check.type", LineOf("price = \"lots\"")),
                               At("edit/check.ref", LineOf("category = \"weaponz\"")),
                               At("edit/check.unread", LineOf("colour = 3")),
                           }));
    EXPECT_EQ(Frame().GetChunkView()->GetPath(), "") << "found without opening the items";
}

// Checks that a problem is told with the path of its chunk, deep ones included, although the
// check spells a chunk's path only when it has something to tell.
TEST_F(EditCheck, ProblemsNameTheirChunk) {
    ChangeLines({{"price = 340", "price = \"lots\""},
                 {"durability = 600", "durability = \"long\""}});
    StartExample();
    std::vector<std::string> Texts;
    for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs())
        if (Msg.m_Id == "edit/check.type")
            Texts.emplace_back(Msg.m_Text.GetView());
    ASSERT_EQ(Texts.size(), 2u);
    EXPECT_EQ(Texts[0].substr(0, Texts[0].find(' ')), "items[1]:") << Texts[0];
    EXPECT_EQ(Texts[1].substr(0, Texts[1].find(' ')), "items[1]/stats:") << Texts[1];
}

// Checks that a store of the text page checks the document again: a problem mended there goes,
// one made there is listed; and that the text's own error goes once the text is stored.
TEST_F(EditCheck, TextStoreChecksAgainAndClearsItsErrors) {
    ChangeLines({{"rarity = \"common\"", "rarity = \"mythic\""}});
    StartExample();
    ASSERT_EQ(CheckMsgs().size(), 1u);
    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(1));
    kvx_CGuiUtilSnkTextCtrl* pText = Frame().GetChunkView()->GetTextPage();
    wxString Good = pText->GetValue();
    ASSERT_TRUE(Good.Replace("\"mythic\"", "\"rare\"") == 1);
    pText->SetValue(Good + "\nbroken = = 1\n");
    EXPECT_FALSE(Frame().GetChunkView()->SelectPage(0));
    EXPECT_TRUE(HasMsgAt("util/snk/text.syntax", "text page:"));
    Good.Replace("price = 120", "price = \"free\"");
    pText->SetValue(Good);
    ASSERT_TRUE(Frame().GetChunkView()->SelectPage(0));
    EXPECT_FALSE(HasMsgAt("util/snk/text.syntax", "text page:")) << "stored: its error is gone";
    std::vector<std::string> Msgs = CheckMsgs();
    ASSERT_EQ(Msgs.size(), 1u);
    EXPECT_EQ(Msgs[0].substr(0, Msgs[0].find(' ')), "edit/check.type")
        << "the mended choice is gone, the new wrong type listed";
}

// Checks that a new document, and opening one, start the list over while the problems of the
// kinds file in use stay.
TEST_F(EditCheck, EachDocumentStartsANewList) {
    m_Dir.Write("odd.kinds", m_Dir.Read("catalogue.kinds") + "\nstray = 1\n");
    ChangeLines({{"rarity = \"common\"", "rarity = \"mythic\""}});
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_KindsPath = m_Dir.File("odd.kinds");
    Start(Options);
    ASSERT_TRUE(HasMsgAt("util/snk/extract.unknown", "odd.kinds:"));
    ASSERT_EQ(CheckMsgs().size(), 1u);
    m_pCore->GetMsgs().Report(kvx_UtilMsgLevelError, kvx_CUtilMsg("test/doc", "of this document"));

    Frame().NewDocument();
    EXPECT_TRUE(CheckMsgs().empty());
    EXPECT_EQ(MsgCnt("test/doc"), 0) << "the document's messages went with it";
    EXPECT_TRUE(HasMsgAt("util/snk/extract.unknown", "odd.kinds:")) << "the kinds file's stay";

    m_Dir.Write("other.kvx", "ilk = \"catalogue\"\ntitle = 5\n");
    ASSERT_TRUE(Frame().OpenFile(m_Dir.File("other.kvx")));
    EXPECT_EQ(CheckMsgs(), (std::vector<std::string>{At("edit/check.type", 2)}));
    EXPECT_TRUE(HasMsgAt("util/snk/extract.unknown", "odd.kinds:"));
}
