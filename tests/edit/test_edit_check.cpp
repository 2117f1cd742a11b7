// The messages of the open document: a check of the whole document when it opens and after each
// store of the text page, problems listed at their place in chunks never opened, and a list that
// starts over with each document while the kinds file's problems stay.
#include <chrono>

#include <wx/app.h>

#include "edit_check.h"
#include "edit_core.h"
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
    // The located text of each message the whole check finds in the open document.
    std::vector<std::string> WholeCheck() {
        kvx_CUtilMsgHandlerRecord Found;
        kvx_EditCheckDocument(&Found, m_pCore->GetIlks(), Doc().GetRoot());
        return Texts(Found.GetEntries());
    }
    static std::vector<std::string> Texts(const std::vector<kvx_SUtilMsgEntry>& Entries) {
        std::vector<std::string> Got;
        for (const kvx_SUtilMsgEntry& Entry : Entries)
            Got.emplace_back(Entry.m_Msg.GetFormattedWithLocation().GetView());
        return Got;
    }
    // The frame's listed check messages, located as WholeCheck gives them.
    std::vector<std::string> ListedCheck() {
        std::vector<std::string> Got;
        for (const kvx_SEditMsg& Msg : m_pCore->GetMsgs().GetMsgs())
            if (Msg.m_Id.GetView().rfind("edit/check.", 0) == 0)
                Got.push_back(std::string(Msg.m_Place.GetView()) + ": " +
                              std::string(Msg.m_Text.GetView()));
        return Got;
    }
    // Idle time until the frame has no check under way (bounded).
    void IdleUntilChecked() {
        for (int Round = 0; Round < 10000 && Frame().IsChecking(); ++Round)
            wxTheApp->ProcessIdle();
        ASSERT_FALSE(Frame().IsChecking()) << "the check never finished";
    }
    // A catalogue of Items items with a problem planted every few items: a choice no list
    // offers, a wrong type, a field no row reads.
    static std::string Catalogue(int Items) {
        std::string Text = "ilk = \"catalogue\"\ntitle = \"Generated\"\ncategories = [\n"
                           "  { ilk = \"category\" name = \"weapons\" caption = \"Weapons\" }\n]\n"
                           "items = [\n";
        for (int Idx = 0; Idx < Items; ++Idx) {
            std::string Num = std::to_string(Idx);
            Text += "  {\n    ilk = \"item\"\n    name = \"item_" + Num + "\"\n    caption = \"Item " +
                    Num + "\"\n    category = \"weapons\"\n    rarity = \"" +
                    (Idx % 5 == 3 ? "mythic" : "common") + "\"\n    price = " +
                    (Idx % 7 == 2 ? std::string("\"lots\"") : std::to_string(Idx % 1000)) +
                    (Idx % 11 == 4 ? "\n    colour = 3" : "") +
                    "\n    stats = { ilk = \"stats\" attack = " + std::to_string(Idx % 30) +
                    " defence = 0 }\n  }\n";
        }
        return Text + "]\n";
    }
    // Steps Run a chunk at a time until it is no longer going; the number of steps.
    static int StepToEnd(kvx_CEditCheckRun& Run, kvx_CEditCheckRun::EResult& Result) {
        int Steps = 0;
        while ((Result = Run.Step(std::chrono::steady_clock::duration::zero(), 1)) ==
               kvx_CEditCheckRun::EResult::Going)
            ++Steps;
        return Steps + 1;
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

// Checks the references of a row without "only_before": one that names a chunk further on is
// sound, one that names a chunk of a kind its rule does not allow or nothing at all is told, in
// its place among the other problems.
TEST_F(EditCheck, ReferencesMayNameChunksFurtherOn) {
    std::string Kinds = m_Dir.Read("catalogue.kinds");
    const std::string Before = "field_path = \"upgrade_of\" only_before = 1";
    ASSERT_NE(Kinds.find(Before), std::string::npos);
    Kinds.replace(Kinds.find(Before), Before.size(), "field_path = \"upgrade_of\" only_before = 0");
    m_Dir.Write("forward.kinds", Kinds);
    ChangeLines({{"upgrade_of = \"iron_sword\"", "upgrade_of = \"healing_draught\""},
                 {"name = \"hunting_bow\"", "name = \"hunting_bow\"\n    upgrade_of = \"armour\""},
                 {"rarity = \"common\"", "rarity = \"mythic\""},
                 {"name = \"oak_shield\"", "name = \"oak_shield\"\n    upgrade_of = \"nothing_here\""}});
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_KindsPath = m_Dir.File("forward.kinds");
    Start(Options);
    EXPECT_EQ(CheckMsgs(), (std::vector<std::string>{
                               At("edit/check.ref", LineOf("upgrade_of = \"armour\"")),
                               At("edit/check.choice", LineOf("rarity = \"mythic\"")),
                               At("edit/check.ref", LineOf("upgrade_of = \"nothing_here\"")),
                           }));
    EXPECT_TRUE(HasMsgAt("edit/check.ref", "catalogue.kvx")) << "told at the field's place";
    std::vector<std::string> Whole = WholeCheck();
    ASSERT_EQ(Whole.size(), 3u);
    EXPECT_NE(Whole[0].find("items[2]: the reference \"armour\""), std::string::npos) << Whole[0];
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

// Checks that the check taken a chunk at a time finds what the whole check finds, in the same
// order, on the bundled example with problems planted and on a generated catalogue.
TEST_F(EditCheck, SlicedCheckFindsWhatTheWholeCheckFinds) {
    struct SCase {
        const char* m_pLabel;
        std::string m_Text;
    };
    const SCase Cases[] = {
        {"example", ""},
        {"generated", Catalogue(200)},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        if (Case.m_Text.empty())
            ChangeLines({{"rarity = \"uncommon\"", "rarity = \"mythic\""},
                         {"price = 340", "price = \"lots\""}});
        else
            m_Dir.Write("catalogue.kvx", Case.m_Text);
        StartExample();
        std::vector<std::string> Whole = WholeCheck();
        ASSERT_FALSE(Whole.empty());
        kvx_CEditCheckRun Run(m_pCore->GetIlks(), Doc());
        EXPECT_TRUE(Run.GetFound().empty()) << "nothing is told before the end";
        kvx_CEditCheckRun::EResult Result;
        EXPECT_GT(StepToEnd(Run, Result), 10) << "one step per chunk";
        ASSERT_EQ(Result, kvx_CEditCheckRun::EResult::Done);
        EXPECT_EQ(Texts(Run.GetFound()), Whole);
        EXPECT_EQ(ListedCheck(), Whole) << "the frame lists the same";
        TearDown();
    }
}

// Checks that a change of the document in the middle of a check (a field edited, the items
// deleted, the file read again) stops it unread, and that a check started afterwards finds the
// problems of the changed document only.
TEST_F(EditCheck, ChangesInTheMiddleOfACheckMakeItStale) {
    struct SCase {
        const char* m_pLabel;
        std::function<void()> m_Change;
        bool m_ChangesProblems;
    };
    const SCase Cases[] = {
        {"edit",
         [this] {
             ChunkAt("items[1]")->FindField("rarity")->SetStr("mythic");
             Doc().RecordEdit("items[1]", "Rarity");
         },
         true},
        {"structural delete",
         [this] {
             Doc().GetRoot()->FindField("items")->SetChunkArray({});
             Doc().RecordEdit("", "Delete items");
         },
         true},
        {"reload",
         [this] {
             kvx_CUtilMsgHandlerRecord Msgs;
             ASSERT_TRUE(Doc().Open(&Msgs, m_Dir.File("catalogue.kvx").c_str()));
         },
         false},
    };
    m_Dir.Write("catalogue.kvx", Catalogue(100));
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        StartExample();
        std::vector<std::string> Before = WholeCheck();
        auto pRun = std::make_unique<kvx_CEditCheckRun>(m_pCore->GetIlks(), Doc());
        for (int Step = 0; Step < 150; ++Step)
            ASSERT_EQ(pRun->Step(std::chrono::steady_clock::duration::zero(), 1),
                      kvx_CEditCheckRun::EResult::Going);
        Case.m_Change();
        EXPECT_EQ(pRun->Step(std::chrono::hours(1)), kvx_CEditCheckRun::EResult::Stale);
        EXPECT_TRUE(pRun->GetFound().empty()) << "nothing of the document before";
        EXPECT_EQ(pRun->Step(std::chrono::hours(1)), kvx_CEditCheckRun::EResult::Stale);
        pRun = std::make_unique<kvx_CEditCheckRun>(m_pCore->GetIlks(), Doc());
        kvx_CEditCheckRun::EResult Result;
        StepToEnd(*pRun, Result);
        ASSERT_EQ(Result, kvx_CEditCheckRun::EResult::Done);
        EXPECT_EQ(Texts(pRun->GetFound()), WholeCheck());
        EXPECT_EQ(Texts(pRun->GetFound()) != Before, Case.m_ChangesProblems);
        TearDown();
    }
}

// Checks that the editor checks a document too big for one slice in idle time: the problems
// listed before stay listed until the new check is done, and an edit made while a check runs
// makes it start over, so that the list ends with the problems of the edited document.
TEST_F(EditCheck, BigDocumentIsCheckedInIdleTime) {
    m_Dir.Write("catalogue.kvx", Catalogue(20000));
    StartExample();
    IdleUntilChecked();
    std::vector<std::string> Listed = ListedCheck();
    ASSERT_EQ(Listed, WholeCheck());
    Frame().CheckDocument();
    ASSERT_TRUE(Frame().IsChecking()) << "the document takes more than one slice";
    EXPECT_EQ(ListedCheck(), Listed) << "the old list stays while the check runs";
    // Told to nobody but the document: the running check finds out for itself.
    ChunkAt("items[3]")->FindField("rarity")->SetStr("common");
    Doc().RecordEdit("items[3]", "Rarity");
    std::vector<std::string> After = WholeCheck();
    ASSERT_EQ(After.size() + 1, Listed.size()) << "the edit mends one problem";
    for (int Round = 0; Round < 500 && ListedCheck() != After; ++Round) {
        wxMilliSleep(10);
        wxYield();
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(ListedCheck(), After);
}

namespace {

// A catalogue of Items items with problems planted across the whole document (Expected: the
// check's messages, "<id> @<line>", in order): references to chunks before and after their own,
// near and far, wrong choices and types, a field no row reads, in the root, in the items and in
// their stats. Every problem is on a line of its own, in the order the check tells them.
std::string PlantedCatalogue(int Items, std::vector<std::string>& Expected) {
    std::string Text;
    int Line = 0;
    auto Add = [&](const std::string& One, const char* pProblem = nullptr) {
        Text += One + "\n";
        ++Line;
        if (pProblem)
            Expected.push_back(std::string(pProblem) + " @" + std::to_string(Line));
    };
    Add("ilk = \"catalogue\"");
    Add("colour = 1", "edit/check.unread");
    Add("categories = [ { ilk = \"category\" name = \"weapons\" } ]");
    Add("items = [");
    for (int Idx = 0; Idx < Items; ++Idx) {
        const std::string Num = std::to_string(Idx);
        Add("{ ilk = \"item\"");
        Add("name = \"item_" + Num + "\"");
        if (Idx == Items / 2)
            Add("category = \"late\"", "edit/check.ref");
        else
            Add("category = \"weapons\"");
        if (Idx % 13 == 6)
            Add("upgrade_of = \"item_" + std::to_string(Idx + 1) + "\"", "edit/check.ref");
        else if (Idx % 13 == 7)
            Add("upgrade_of = \"item_" + std::to_string(Idx - 1) + "\"");
        else if (Idx % 17 == 9 && Idx >= Items / 2)
            Add("upgrade_of = \"item_" + std::to_string(Idx - Items / 2) + "\"");
        else if (Idx % 17 == 9)
            Add("upgrade_of = \"nothing_" + Num + "\"", "edit/check.ref");
        if (Idx % 5 == 3)
            Add("rarity = \"mythic\"", "edit/check.choice");
        if (Idx % 7 == 2)
            Add("price = \"lots\"", "edit/check.type");
        if (Idx % 11 == 4)
            Add("colour = 3", "edit/check.unread");
        Add("stats = { ilk = \"stats\"");
        Add(Idx % 19 == 5 ? "attack = \"hard\" }" : "attack = 1 }",
            Idx % 19 == 5 ? "edit/check.type" : nullptr);
        Add("}");
    }
    Add("]");
    // A chunk after all the items: the one reference to it names a chunk further on.
    Add("extras = [ { ilk = \"category\" name = \"late\" } ]");
    return Text;
}

}  // namespace

// Checks that a document checked in many slices, the walk shared out among threads beside the
// GUI thread, lists every problem in its place and in document order: references that name a
// chunk further on or nothing, anywhere in the document, among the others.
TEST_F(EditCheck, BigDocumentListsEveryProblemInItsPlace) {
    std::vector<std::string> Expected;
    m_Dir.Write("catalogue.kvx", PlantedCatalogue(20000, Expected));
    StartExample();
    IdleUntilChecked();
    EXPECT_EQ(CheckMsgs(), Expected);
    EXPECT_EQ(ListedCheck(), WholeCheck()) << "the texts are those of the check in one go";
    // The frame's slices may take this document in one on a fast machine: slices far shorter
    // than the editor's share the walk out in many, whatever the machine's speed.
    kvx_CEditCheckRun Run(m_pCore->GetIlks(), Doc());
    int Slices = 1;
    while (Run.Step(std::chrono::microseconds(100)) == kvx_CEditCheckRun::EResult::Going)
        ++Slices;
    EXPECT_GT(Slices, 1) << "the document takes more than one slice";
    EXPECT_EQ(Texts(Run.GetFound()), WholeCheck());
}
