// Tests of reading a description with kvx_CUtilSnkExtract.

#include <gtest/gtest.h>

#include "sys/sys_alloc.h"
#include "test_snk_util.h"
#include "util/snk/util_snk_extract.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;

constexpr const char* kDesc = R"(help = "Some help"
label = "Width"
val_idx = 2
req = 1
min_value = 0
max_value = 2.5
elem_array = ["a" "b" "c"]
single = "only"
default = [0.5 1 2]
child = { ident = "prop_int" }
child_array = [{ a = 1 } { a = 2 }]
)";

class SnkExtract : public ::testing::Test {
protected:
    void SetUp() override {
        m_pDesc = kvx_TestSnkRead(kDesc, "desc.kvx");
        // The extractor is handed a raw pointer, while m_pDesc holds the chunk for as long as the
        // test runs.
        m_Extract.Assign(&m_Record, m_pDesc.Get());
    }

    kvx_CUtilMsgHandlerRecord m_Record;
    kvx_TChunkPtr m_pDesc;
    // Declared last, so it is destroyed first, while the record and the description it was
    // assigned are still alive.
    kvx_CUtilSnkExtract m_Extract;
};

TEST_F(SnkExtract, ReadsEveryKindOfValue) {
    EXPECT_EQ(m_Extract.GetInfo(), kvx_CUtilStr("desc.kvx:1"));
    kvx_CUtilStr HelpInfo, Help;
    m_Extract.ExtractStr(HelpInfo, Help, "help", true, "");
    EXPECT_EQ(Help, kvx_CUtilStr("Some help"));
    EXPECT_EQ(HelpInfo, kvx_CUtilStr("desc.kvx:1"));
    EXPECT_EQ(m_Extract.ExtractStr("label", true, ""), kvx_CUtilStr("Width"));
    // The defaults passed here differ from the stored values (-1 against 2, and 9.0 against 0
    // below), so a default returned by mistake would fail the check.
    EXPECT_EQ(m_Extract.ExtractInt("val_idx", false, -1), 2);
    EXPECT_TRUE(m_Extract.ExtractBool("req", false, false));
    EXPECT_EQ(m_Extract.ExtractFloat("min_value", true, 9.0f), 0.0f) << "an int widens";
    EXPECT_EQ(m_Extract.ExtractFloat("max_value", true, 0.0f), 2.5f);

    kvx_CUtilStr ArrayInfo;
    kvx_CUtilArray<kvx_CUtilStr> Elems;
    m_Extract.ExtractStrArray(ArrayInfo, Elems, "elem_array", true);
    ASSERT_EQ(Elems.GetCnt(), 3);
    EXPECT_EQ(Elems[2], kvx_CUtilStr("c"));
    EXPECT_EQ(ArrayInfo, kvx_CUtilStr("desc.kvx:7"));
    // Elems still holds the three strings of elem_array, so a count of 1 also shows that the
    // output is replaced and not appended to.
    m_Extract.ExtractStrArray(Elems, "single", true);
    ASSERT_EQ(Elems.GetCnt(), 1) << "a string counts as an array of one";
    EXPECT_EQ(Elems[0], kvx_CUtilStr("only"));

    kvx_CUtilArray<float> Default;
    m_Extract.ExtractFloatArray(Default, "default", false);
    ASSERT_EQ(Default.GetCnt(), 3);
    // The list mixes 0.5 with the ints 1 and 2 and is read as floats throughout, so its second
    // element comes back as 1.0.
    EXPECT_EQ(Default[1], 1.0f);

    kvx_TChunkPtr pChild = m_Extract.ExtractChunk("child", true);
    ASSERT_TRUE(pChild);
    EXPECT_EQ(pChild->FindField("ident")->GetStrVal(), kvx_CUtilStr("prop_int"));
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Children;
    m_Extract.ExtractChunkArray(Children, "child_array", true);
    ASSERT_EQ(Children.GetCnt(), 2);
    EXPECT_EQ(Children.GetAt(1)->FindField("a")->GetIntVal(), 2);

    // All 11 fields have been asked for by now, so none is left to report. The empty record also
    // covers every extraction above, since they share the handler.
    m_Extract.CheckForUnknown();
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

TEST_F(SnkExtract, MissingFieldsGiveTheirDefaults) {
    kvx_CUtilStr Info, Val;
    m_Extract.ExtractStr(Info, Val, "tooltip", false, "none given");
    EXPECT_EQ(Val, kvx_CUtilStr("none given"));
    EXPECT_EQ(Info, kvx_CUtilStr("desc.kvx:1")) << "the description's info stands in";
    EXPECT_EQ(m_Extract.ExtractInt("subdiv", false, 8), 8);
    EXPECT_EQ(m_Extract.ExtractFloat("step", false, 0.25f), 0.25f);
    EXPECT_TRUE(m_Extract.ExtractBool("flag", false, true));
    EXPECT_FALSE(m_Extract.ExtractChunk("param", false));
    kvx_CUtilArray<kvx_CUtilStr> Strs;
    // The output starts non-empty to show that a missing optional array clears it instead of
    // leaving the old contents.
    Strs.InsertBack("stale");
    m_Extract.ExtractStrArray(Strs, "list", false);
    EXPECT_TRUE(Strs.IsEmpty());
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Chunks;
    // Any chunk would do as the old entry; the description is simply at hand.
    Chunks.InsertBack(m_pDesc);
    m_Extract.ExtractChunkArray(Chunks, "list", false);
    EXPECT_TRUE(Chunks.IsEmpty());
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

// Checks that a missing required field is reported at the description, naming the value used.
TEST_F(SnkExtract, MissingRequiredFieldsAreReported) {
    struct SCase {
        const char* m_pLabel;
        // The lambdas in the table capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*m_pExtract)(kvx_CUtilSnkExtract&);
        const char* m_pTextPart;
    } const kCases[] = {
        {"str", [](kvx_CUtilSnkExtract& E) { E.ExtractStr("field_path", true, "x/y"); },
         "required field 'field_path' is missing in the description; using \"x/y\""},
        {"int", [](kvx_CUtilSnkExtract& E) { E.ExtractInt("subdiv", true, 4); }, "using 4"},
        {"float", [](kvx_CUtilSnkExtract& E) { E.ExtractFloat("step", true, 1.0f); }, "using 1.0"},
        {"bool", [](kvx_CUtilSnkExtract& E) { E.ExtractBool("on", true, true); }, "using 1 (true)"},
        {"chunk", [](kvx_CUtilSnkExtract& E) { E.ExtractChunk("param", true); }, "using no chunk"},
        {"array",
         [](kvx_CUtilSnkExtract& E) {
             kvx_CUtilArray<float> A;
             E.ExtractFloatArray(A, "vec", true);
         },
         "'vec' is missing in the description; using an empty array"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        // The cases share one record, so messages of the previous case have to go before the next
        // one is checked.
        m_Record.Clear();
        Case.m_pExtract(m_Extract);
        kvx_TestSnkExpectMsg(m_Record,
                             {"util/snk/extract.missing", "desc.kvx:1", Case.m_pTextPart});
    }
}

TEST_F(SnkExtract, WrongTypesAreReportedAtTheField) {
    EXPECT_EQ(m_Extract.ExtractInt("label", true, 3), 3);
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/extract.wrong_type", "desc.kvx:2",
                                    "field 'label' holds a value of type str where type int is "
                                    "wanted; using 3"});
    m_Record.Clear();
    kvx_CUtilArray<kvx_CUtilStr> Strs;
    m_Extract.ExtractStrArray(Strs, "default", true);
    EXPECT_TRUE(Strs.IsEmpty());
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/extract.wrong_type", "desc.kvx:9", "float array"});
    m_Record.Clear();
    // A list of two chunks is not accepted as a single chunk: the result is null, not the first
    // element.
    EXPECT_FALSE(m_Extract.ExtractChunk("child_array", true));
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/extract.wrong_type", "desc.kvx:11", "chunk array"});
    m_Record.Clear();
    // A field read with the wrong type was still read: it is not unknown.
    m_Extract.CheckForUnknown();
    // Three of the 11 fields were asked for, label, default and child_array, which leaves 8.
    EXPECT_EQ(m_Record.CountId("util/snk/extract.unknown"), 8);
}

TEST_F(SnkExtract, UnreadFieldsAreUnknown) {
    m_Extract.ExtractStr("help", true, "");
    m_Extract.ExtractStr("label", true, "");
    // An optional field that the description lacks adds no message, so the count below depends
    // only on the two fields really read: 11 - 2 = 9.
    m_Extract.ExtractStr("undefined", false, "");
    m_Extract.CheckForUnknown();
    ASSERT_EQ(m_Record.GetCnt(), 9);
    const kvx_CUtilMsg& First = m_Record.GetEntries()[0].m_Msg;
    EXPECT_EQ(First.GetId(), kvx_CUtilStr("util/snk/extract.unknown"));
    EXPECT_EQ(First.GetLocation(), kvx_CUtilStr("desc.kvx:3"));
    EXPECT_EQ(First.GetFormatted(),
              kvx_CUtilStr("unknown field 'val_idx' in the description; ignored"));
    EXPECT_EQ(m_Record.GetEntries()[8].m_Msg.GetLocation(), kvx_CUtilStr("desc.kvx:11"));
}

TEST_F(SnkExtract, AssignStartsAfresh) {
    m_Extract.ExtractStr("help", true, "");
    kvx_TChunkPtr pOther = kvx_TestSnkRead("only = 1\n", "other.kvx");
    // The ten fields of the first description left unread must not show up later: after this call
    // only the new chunk's field counts.
    m_Extract.Assign(&m_Record, pOther.Get());
    EXPECT_EQ(m_Extract.GetInfo(), kvx_CUtilStr("other.kvx:1"));
    m_Extract.CheckForUnknown();
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/extract.unknown", "other.kvx:1", "'only'"});
}

// Checks that a missing description is reported once however many fields are asked for.
TEST(SnkExtractNull, NullChunkReportsOnceAndGivesDefaults) {
    kvx_CUtilMsgHandlerRecord Record;
    kvx_CUtilSnkExtract Extract;
    Extract.Assign(&Record, nullptr);
    EXPECT_EQ(Extract.GetInfo(), kvx_CUtilStr(""));
    // The old text shows that the info is overwritten with an empty one, there being no
    // description to name.
    kvx_CUtilStr Info = "old", Val;
    Extract.ExtractStr(Info, Val, "help", true, "dflt");
    EXPECT_EQ(Val, kvx_CUtilStr("dflt"));
    EXPECT_EQ(Info, kvx_CUtilStr(""));
    EXPECT_EQ(Extract.ExtractInt("val_idx", true, -1), -1);
    EXPECT_EQ(Extract.ExtractFloat("min", true, 0.5f), 0.5f);
    EXPECT_FALSE(Extract.ExtractBool("req", true, false));
    EXPECT_FALSE(Extract.ExtractChunk("param", true));
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> Chunks;
    Extract.ExtractChunkArray(Chunks, "child_array", true);
    EXPECT_TRUE(Chunks.IsEmpty());
    Extract.CheckForUnknown();
    // Six required reads and the check for unknown fields have run by now, yet one message is
    // expected, with an empty location.
    kvx_TestSnkExpectMsg(Record, {"util/snk/extract.missing", "", "no description chunk"});
    // Without a handler the extractor still answers.
    kvx_CUtilSnkExtract Silent;
    Silent.Assign(nullptr, nullptr);
    EXPECT_EQ(Silent.ExtractInt("x", true, 5), 5);
}

TEST(SnkExtractNull, ExtractionLeaksNothing) {
    // Taken before the block, whose end destroys the record, the description and the extractor, so
    // both counts see none of them alive.
    long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CUtilMsgHandlerRecord Record;
        kvx_TChunkPtr pDesc = kvx_TestSnkRead(kDesc);
        kvx_CUtilSnkExtract Extract;
        Extract.Assign(&Record, pDesc.Get());
        // Both strings are long so that the missing-field path handles heap text; the next read
        // takes the wrong-type path, and the check after it reports the unread fields.
        Extract.ExtractStr("a field name long enough to need the heap", true,
                           "and a default long enough too");
        Extract.ExtractInt("label", true, 0);
        Extract.CheckForUnknown();
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace
