// The rows the editor reads from a kind's description, and the names of undo steps they give.
#include "edit_ilk.h"
#include "edit_ilk_rows.h"
#include "gui/util/gui_util_env.h"
#include "edit_test_util.h"
#include "edit_undo.h"

namespace {

// Parses a form description held as text, flattens it into rows, and compares those rows, and the
// undo labels chosen from them, with fixed expectations. Rows() feeds the first two tests, and
// Change() builds the before and after fields of an edit for the second. The last test uses
// neither: it loads a small table of kinds and reads back which kinds a field may refer to. The
// expected rows follow the order of the entries here, so moving an entry changes the result.
const char* const kDesc =
    "child_array = ["
    " { ident = \"prop_statictext\" param = { help = \"\" label = \"Item\" text = \"x\" } }"
    " { ident = \"prop_int\" param = { help = \"\" label = \"Price\" field_path = \"price\" } }"
    " { ident = \"prop_multi\" param = { child_array = ["
    "   { ident = \"prop_int\" param = { help = \"\" label = \"\" field_path = \"stats/hp\" } } ] } }"
    " { ident = \"prop_copy\" param = { from_field_path = \"icon\""
    "   to_field_path_array = [\"shop_icon\"] child_ident = \"prop_res\""
    "   child_param = { help = \"\" label = \"Icon\" field_path = \"icon\" } } }"
    " { ident = \"prop_floatvec\" param = { help_array = [\"\" \"\"] label_array = [\"X\" \"Y\"]"
    "   field_path = \"grip\" } }"
    " { ident = \"prop_str\" param = { help = \"\" label = \"Tag 2\" field_path = \"tags\""
    "   val_idx = 2 } }"
    "]";

// The parsed description is static: it is built on the first call and outlives the rows handed out
// by each call.
std::vector<kvx_SEditIlkRow> Rows() {
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> pDesc = kvx_EditTestChunk(kDesc);
    std::vector<kvx_SEditIlkRow> Rows;
    kvx_EditIlkRows("prop_multi", pDesc.Get(), Rows);
    return Rows;
}

// A null pOld stands for a field the edit added, a null pNew for one it removed. The field is
// cloned because the chunk parsed from the text is a temporary that ends with its statement.
kvx_SEditFieldChange Change(const char* pChunkPath, const char* pName, const char* pOld,
                            const char* pNew) {
    kvx_SEditFieldChange Change;
    Change.m_ChunkPath = pChunkPath;
    Change.m_Name = pName;
    if (pOld)
        Change.m_pOld = kvx_EditCloneField(kvx_EditTestChunk(pOld)->FindField(pName));
    if (pNew)
        Change.m_pNew = kvx_EditCloneField(kvx_EditTestChunk(pNew)->FindField(pName));
    return Change;
}

}  // namespace

// Checks the rows in form order: nested multis, a copy's child and target, vector elements.
TEST(EditIlkRows, ReadsEveryRowInFormOrder) {
    // Each row becomes "path#index:label", with a "*" for a copy target; index -1 marks a row that
    // is not tied to one element.
    std::vector<std::string> Got;
    for (const kvx_SEditIlkRow& Row : Rows())
        Got.push_back(std::string(Row.m_FieldPath.GetView()) + "#" + std::to_string(Row.m_ValIdx) +
                      ":" + std::string(Row.m_Label.GetView()) + (Row.m_CopyTarget ? "*" : ""));
    // The static text gives no row, while "grip" gives one for each of its two labels.
    EXPECT_EQ(Got, (std::vector<std::string>{"price#-1:Price", "stats/hp#-1:", "icon#-1:Icon",
                                             "shop_icon#-1:Icon*", "grip#0:X", "grip#1:Y",
                                             "tags#2:Tag 2"}));
}

// Checks the name of a step: the row's label, the field's name without one, the element's row.
TEST(EditIlkRows, NamesStepsAfterTheirRows) {
    // A change is matched by its path relative to the shown chunk: "hp" in "items[0]/stats", seen
    // from "items[0]", is the row "stats/hp". For "grip" only element 1 differs (0.0 to 0.5), so
    // the label is "Y". Lower-case "price" in the last case proves that the row labelled "Price"
    // was not used.
    struct {
        const char* m_pName;
        const char* m_pChunkPath;
        std::vector<kvx_SEditFieldChange> m_Changes;
        const char* m_pLabel;
    } const Cases[] = {
        {"labelled row", "items[0]", {Change("items[0]", "price", "price = 1", "price = 2")},
         "Price"},
        {"row without a label, below the chunk",
         "items[0]",
         {Change("items[0]/stats", "hp", nullptr, "hp = 3")},
         "hp"},
        {"copy target first", "", {Change("", "shop_icon", nullptr, "shop_icon = \"a\""),
                                   Change("", "icon", nullptr, "icon = \"a\"")}, "Icon"},
        {"second element", "", {Change("", "grip", "grip = [0.0 0.0]", "grip = [0.0 0.5]")}, "Y"},
        {"no row for the field", "", {Change("", "other", nullptr, "other = 1")}, "other"},
        {"field outside the chunk", "items[1]", {Change("items[10]", "price", nullptr, "price = 1")},
         "price"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        EXPECT_EQ(kvx_EditStepLabel(Rows(), Case.m_pChunkPath, Case.m_Changes), Case.m_pLabel);
    }
}

// Checks the kinds file's reference rules: read per kind and field, and a rule naming a kind that
// is not described is reported at its place.
TEST(EditIlkRows, ReadsReferenceRules) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CGuiUtilEnv Env;
    // The recorder must be in place before Assign, which is where the unknown kind is reported.
    Env.SetMsgHandler(&Msgs);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pKinds = kvx_EditTestChunk(
        "ilks = [ { name = \"item\" ident = \"prop_multi\" param = { child_array = chunk[] }\n"
        "  refs = [ { field_path = \"cat\" ilk_array = [\"category\" \"shelf\"] } ] }\n"
        "  { name = \"category\" ident = \"prop_multi\" param = { child_array = chunk[] } } ]");
    kvx_CEditIlkTable Table;
    Table.Assign(&Env, pKinds.Get());
    kvx_CEditIlk* pItem = Table.Find("item");
    ASSERT_NE(pItem, nullptr);
    ASSERT_NE(pItem->GetRefIlks("cat"), nullptr);
    // "shelf" stays in the list although it is reported.
    EXPECT_EQ(*pItem->GetRefIlks("cat"), (std::vector<kvx_CUtilStr>{"category", "shelf"}));
    EXPECT_EQ(pItem->GetRefIlks("other"), nullptr) << "no rule: any kind";
    EXPECT_EQ(Table.Find("category")->GetRefIlks("cat"), nullptr) << "rules are per kind";
    // One report, not two: "category" is described after the rule that names it and still counts
    // as known.
    ASSERT_EQ(Msgs.CountId("edit/ilk.ref_unknown"), 1);
    EXPECT_NE(Msgs.GetEntries()[0].m_Msg.GetFormatted().GetView().find("shelf"), std::string::npos);
    EXPECT_NE(Msgs.GetEntries()[0].m_Msg.GetLocation().GetView().find(":2"), std::string::npos);
}
