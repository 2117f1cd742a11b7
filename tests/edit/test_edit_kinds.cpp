// Kinds files whose forms cannot be built as they say: a form that holds a chunk editor of the
// chunk it shows, directly or through nested properties.
#include <wx/textctrl.h>

#include "edit_test_app.h"

namespace {

class EditKinds : public kvx_CEditAppFixture {};

constexpr const char* kCycleId = "gui/stdprop.chunk_form_cycle";

}  // namespace

// Checks that a kind whose form holds itself, through a "prop_multi" inside its form or as the
// kind's own property, is reported once at its place in the kinds file, that the nested form is
// not built (the editor neither recurses nor crashes), and that the rest of the form still edits.
TEST_F(EditKinds, FormThatHoldsItselfIsReportedOnceAndLeftOut) {
    m_Dir.Write("cycle.kinds",
                "ilks = [\n"
                "  { name = \"item\" ident = \"prop_multi\" param = { child_array = [\n"
                "    { ident = \"prop_str\" param = { help = \"\" label = \"Caption\" "
                "field_path = \"caption\" } }\n"
                "    { ident = \"prop_multi\" param = { child_array = [\n"
                "      { ident = \"prop_chunk\" param = { } }\n"
                "    ] } }\n"
                "  ] } }\n"
                "  { name = \"stats\" ident = \"prop_chunk\" param = { } }\n"
                "]\n");
    kvx_SEditOptions Options = ExampleOptions();
    Options.m_KindsPath = m_Dir.File("cycle.kinds");
    Start(Options);
    EXPECT_EQ(MsgCnt(kCycleId), 0) << "nothing is built before a chunk is shown";

    ASSERT_TRUE(Frame().SelectChunk("items[0]"));
    EXPECT_EQ(MsgCnt(kCycleId), 1);
    EXPECT_TRUE(HasMsgAt(kCycleId, "cycle.kinds:5")) << "the place of the nested chunk editor";
    EXPECT_EQ(RowLabels(), (std::vector<std::string>{"Caption"}));
    ASSERT_TRUE(Frame().SelectChunk("items[1]"));
    EXPECT_EQ(MsgCnt(kCycleId), 1) << "the same form shown again is not reported again";

    auto* pCaption = RowCtrlOf<wxTextCtrl>("Caption");
    ASSERT_NE(pCaption, nullptr);
    pCaption->SetValue("Renamed");
    kvx_TestYield();
    const std::string Item = kvx_EditTestText(ChunkAt("items[1]"));
    EXPECT_NE(Item.find("caption = \"Renamed\""), std::string::npos) << Item;

    ASSERT_TRUE(Frame().SelectChunk("items[0]/stats"));
    EXPECT_EQ(MsgCnt(kCycleId), 2);
    EXPECT_TRUE(HasMsgAt(kCycleId, "cycle.kinds:8")) << "the kind that is a chunk editor itself";
}
