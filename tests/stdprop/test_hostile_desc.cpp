// Hostile descriptions through every kind: wrong-typed and missing fields, element indices and
// slider steps out of any sensible range, limits the wrong way round, NaN and infinities, empty and
// huge arrays, deep nesting. Each is reported through the message handler (the table names the
// message; the few odd but lawful ones, such as the most slider steps, an empty "prop_multi" or the
// description "prop_chunk" does not read, name none), and the kind goes on: its row is built, a
// document is bound and refreshed without being changed or notifying anyone, and flushing and
// jumping answer.
#include <string>
#include <vector>

#include "test_composite_probe.h"

namespace {

struct SHostileCase {
    std::string m_Name;
    const char* m_pIdent;
    std::string m_Desc;
    // A message with this id is reported (while the description is read or the document bound).
    const char* m_pMsgId;
};

// The document every case is bound to: each kind finds a field of another type than its own, an
// array for a plain value and a plain value for an array, so that binding meets hostile data too.
const char* const kDoc = R"(a = "text"
b = [1 2 3]
c = { d = 1.5 }
e = 7
)";

std::string Repeat(const std::string& Item, int Cnt) {
    std::string Text;
    for (int Idx = 0; Idx < Cnt; ++Idx)
        Text += Item;
    return Text;
}

// A "prop_multi" nested Depth times around one "prop_bool".
std::string DeepMulti(int Depth) {
    std::string Inner = R"(child_array = [ { ident = "prop_bool" param = { help = "" label = "x"
                           field_path = "a" } } ])";
    for (int Level = 1; Level < Depth; ++Level)
        Inner = "child_array = [ { ident = \"prop_multi\" param = { " + Inner + " } } ]";
    return Inner;
}

std::vector<SHostileCase> HostileCases() {
    const std::string Head = "help = \"\" label = \"L\" ";
    const std::string Range = "min_value = 0.0 max_value = 1.0 subdiv = 10 ";
    const std::string HugeStrs = "[" + Repeat("\"s\" ", 20000) + "]";
    return {
        // Missing and wrong-typed fields of the common head.
        {"BoolNothing", "prop_bool", "", "util/snk/extract.missing"},
        {"BoolWrongTypes", "prop_bool", "help = 1 label = [1] field_path = { } default = \"yes\"",
         "util/snk/extract.wrong_type"},
        {"IntHugeValIdx", "prop_int", Head + "field_path = \"b\" val_idx = 2147483647",
         "gui/stdprop.val_idx_too_large"},
        {"IntNegativeValIdx", "prop_int", Head + "field_path = \"b\" val_idx = -2147483648",
         "gui/stdprop.val_idx_negative"},
        {"IntFloatValIdx", "prop_int", Head + "field_path = \"b\" val_idx = 1.5",
         "util/snk/extract.wrong_type"},
        {"StrValIdxOfString", "prop_str", Head + "field_path = \"a\" val_idx = 3 default = 5",
         "util/snk/extract.wrong_type"},
        {"StrBadPath", "prop_str", Head + "field_path = \"a/b[x]//c\"", "util/snk/access.bad_path"},
        {"StaticTextWrongTypes", "prop_statictext", "help = \"\" label = 1 text = [\"a\"]",
         "util/snk/extract.wrong_type"},
        // Limits and steps of the float rows.
        {"FloatMinAboveMax", "prop_float",
         Head + "field_path = \"c/d\" min_value = 5.0 max_value = -5.0 subdiv = 10",
         "gui/stdprop.range_bad"},
        {"FloatNanLimits", "prop_float",
         Head + "field_path = \"c/d\" min_value = nan max_value = inf subdiv = 10",
         "gui/stdprop.range_bad"},
        {"FloatInfiniteLimits", "prop_float",
         Head + "field_path = \"c/d\" min_value = -inf max_value = inf subdiv = 100",
         "gui/stdprop.range_bad"},
        {"FloatHugeSubdiv", "prop_float",
         Head + "field_path = \"c/d\" min_value = 0.0 max_value = 1.0 subdiv = 2147483647",
         nullptr},
        {"FloatNegativeSubdiv", "prop_float",
         Head + "field_path = \"c/d\" min_value = 0.0 max_value = 1.0 subdiv = -7",
         "gui/stdprop.range_bad"},
        {"FloatNanDefaultNoSteps", "prop_float",
         Head + "field_path = \"c/d\" default = nan min_value = 0.0 max_value = 1.0",
         "util/snk/extract.missing"},
        {"FloatVecEmptyArrays", "prop_floatvec",
         "help_array = str[] label_array = str[] field_path = \"b\" " + Range,
         "gui/stdprop.list_empty"},
        {"FloatVecShortDefaults", "prop_floatvec",
         "help_array = [\"h\"] label_array = [\"x\" \"y\" \"z\"] field_path = \"a\" "
         "default_array = [nan] min_value = inf max_value = -inf subdiv = 3",
         "gui/stdprop.range_bad"},
        {"FloatVecHugeLabels", "prop_floatvec",
         "help_array = [\"h\"] label_array = " + HugeStrs + " field_path = \"b\" " + Range,
         "gui/stdprop.list_too_long"},
        // Lists.
        {"ChoiceEmptyList", "prop_choice", Head + "field_path = \"a\" elem_array = str[]",
         "gui/stdprop.list_empty"},
        {"ChoiceWrongTypedList", "prop_choice", Head + "field_path = \"a\" elem_array = [1 2]",
         "util/snk/extract.wrong_type"},
        {"ChoiceHugeList", "prop_choice", Head + "field_path = \"e\" elem_array = " + HugeStrs,
         "gui/stdprop.list_too_long"},
        {"StrArrayWrongTypes", "prop_strarray",
         Head + "field_path = \"c\" newstr = [1] emptystr = { } val_prefix = 2.5",
         "util/snk/extract.wrong_type"},
        {"ColorShortNanDefault", "prop_color", Head + "field_path = \"c\" default = [nan inf]",
         "util/snk/access.wrong_type"},
        {"ColorHugeDefault", "prop_color",
         Head + "field_path = \"b\" default = [" + Repeat("-1e30 ", 5000) + "]",
         "gui/stdprop.color_default_bad"},
        {"RefWrongTypes", "prop_ref", Head + "field_path = \"b\" only_before = \"no\"",
         "util/snk/extract.wrong_type"},
        {"ResBadTypes", "prop_res",
         Head + "field_path = \"e\" bindir = 0 type_array = [ { desc = \"a|b\" pat = \"\" } "
                "{ desc = 1 } ]",
         "gui/stdprop.res_type_bad"},
        {"ResHugeTypes", "prop_res",
         Head + "field_path = \"a\" bindir = 1 type_array = [" +
             Repeat("{ desc = \"d\" pat = \"*.x\" } ", 5000) + "]",
         "gui/stdprop.list_too_long"},
        // The composites.
        {"ChunkWithFields", "prop_chunk", "anything = [1 2] goes = { }", nullptr},
        {"MultiWrongTypes", "prop_multi",
         "child_array = [ { ident = 5 param = \"p\" } { ident = \"prop_nothing\" param = { } } ]",
         "comp/suppl.unknown_ident"},
        {"MultiEmpty", "prop_multi", "child_array = chunk[]", nullptr},
        {"MultiDeep", "prop_multi", DeepMulti(80), "util/snk/access.wrong_type"},
        {"CopyWrongTypes", "prop_copy",
         "from_field_path = 1 to_field_path_array = [\"a\" \"a\" \"\"] child_ident = \"prop_copy\" "
         "child_param = { }",
         "util/snk/extract.missing"},
        {"CopyHugeTargets", "prop_copy",
         "from_field_path = \"e\" to_field_path_array = [" + Repeat("\"t/u\" ", 5000) +
             "] child_ident = \"prop_int\" child_param = { " + Head + "field_path = \"e\" }",
         nullptr},
    };
}

void PrintTo(const SHostileCase& Case, std::ostream* pOut) { *pOut << Case.m_Name; }

class HostileDesc : public kvx_CTestCompositeFixture,
                    public ::testing::WithParamInterface<SHostileCase> {};

}  // namespace

// The kind reads the description, builds its row and binds the document without crashing,
// hanging or a toolkit assertion; the problem is reported; binding, refreshing and flushing leave
// the document as it was and tell the owner nothing.
TEST_P(HostileDesc, IsReportedAndTheKindGoesOn) {
    const SHostileCase& Case = GetParam();
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp = MakeProp(Case.m_pIdent, Case.m_Desc);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), kDoc);
    pProp->DepRefresh();
    pProp->DepSetChunk(m_pDoc.Get());
    EXPECT_TRUE(pProp->DepFlush());
    EXPECT_TRUE(pProp->DepFinish());
    pProp->DepJumpToInfo("test:99");
    Layout();
    kvx_TestYield();

    EXPECT_EQ(Doc(), kvx_TestNorm(kDoc)) << "showing a document never changes it";
    EXPECT_EQ(m_Owner.Count("Modif") + m_Owner.Count("ModifDone"), 0) << "a refresh notifies nobody";
    std::vector<std::string> Ids = m_Env.MsgIds();
    if (Case.m_pMsgId) {
        EXPECT_NE(std::find(Ids.begin(), Ids.end(), Case.m_pMsgId), Ids.end())
            << "expected " << Case.m_pMsgId << " among " << ::testing::PrintToString(Ids);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, HostileDesc, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<SHostileCase>& Info) {
                             return Info.param.m_Name;
                         });
