// Tests of path access below a chunk and of the typed getters and setters.

#include <gtest/gtest.h>

#include <string>

#include "sys/sys_alloc.h"
#include "test_snk_util.h"
#include "util/snk/util_snk_access.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;
using kvx_TFieldPtr = kvx_CUtilPtr<kvx_CUtilSnkField>;

constexpr const char* kDoc = R"(a = 1
f = 2.5
s = "text"
sub = {
    x = 10
    deep = {
        y = 20
    }
}
items = [
    { name = "first" }
    { name = "second" sub = { z = 3 } }
]
ints = [1 2 3]
strs = ["p" "q"]
)";

// The asking place that access messages name.
constexpr const char* kAsker = "desc.kvx:4";

// Each test gets its own fixture object and reads the document afresh, so tests that create or
// delete fields don't influence one another.
class SnkAccess : public ::testing::Test {
protected:
    void SetUp() override { m_pDoc = kvx_TestSnkRead(kDoc); }

    // Looks up a path in the fixture's document with the fixed asking place and collects the
    // messages in m_Record.
    kvx_TFieldPtr Access(const char* pPath, bool Required, bool Create) {
        return kvx_CUtilSnkAccessTree::AccessFieldVal(&m_Record, kAsker, m_pDoc.Get(), pPath,
                                                      Required, Create);
    }

    kvx_CUtilMsgHandlerRecord m_Record;
    kvx_TChunkPtr m_pDoc;
};

TEST_F(SnkAccess, PathsFindTheirFields) {
    struct SCase {
        const char* m_pPath;
        const char* m_pInfo;  // of the field found
    } const kCases[] = {
        {"a", "doc:1"},
        {"sub", "doc:4"},
        {"sub/x", "doc:5"},
        {"sub/deep/y", "doc:7"},
        {"items[0]/name", "doc:11"},
        {"items[1]/sub/z", "doc:12"},
        {"items", "doc:10"},
        {"sub[0]/x", "doc:5"},  // a chunk field counts as a chunk array of one
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        // Asks with Required set, so a miss would leave a message too; the check after the loop
        // that no message arrived therefore covers the whole table.
        kvx_TFieldPtr pField = Access(Case.m_pPath, true, false);
        ASSERT_TRUE(pField);
        // The place where a field was written identifies it: 'sub/x' and 'sub[0]/x' both have to
        // arrive at doc:5.
        EXPECT_EQ(pField->GetInfo(), kvx_CUtilStr(Case.m_pInfo));
    }
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

// Checks every blocked or malformed path: no field comes back, and the message names the asking
// place, the path and what was wrong.
TEST_F(SnkAccess, BlockedAndMalformedPathsAreReported) {
    // Required matters just for things that aren't there: an optional miss is silent. A path that
    // runs through a non-chunk value or is malformed is reported even when the field is optional.
    struct SCase {
        const char* m_pPath;
        bool m_Required;
        const char* m_pId;  // null: no message
        const char* m_pTextPart;
    } const kCases[] = {
        {"nope", true, "util/snk/access.missing",
         "required field 'nope' is missing: there is no 'nope'"},
        {"nope", false, nullptr, ""},
        {"sub/nope/y", true, "util/snk/access.missing", "in the chunk written at doc:4"},
        {"items[2]/name", true, "util/snk/access.missing", "'items' has no element 2 (it has 2)"},
        {"items[2]/name", false, nullptr, ""},
        {"a/x", false, "util/snk/access.not_chunk", "passes through 'a' (int, written at doc:1)"},
        {"items/name", false, "util/snk/access.not_chunk", "needs an element index"},
        {"ints[0]/x", false, "util/snk/access.not_chunk", "is no chunk"},
        {"sub[1]/x", true, "util/snk/access.missing", "'sub' has no element 1 (it has 1)"},
        {"", false, "util/snk/access.bad_path", "malformed field path '': it is empty"},
        {"/a", false, "util/snk/access.bad_path", "'/a': it has an empty component"},
        {"a/", false, "util/snk/access.bad_path", "'a/': it ends in '/'"},
        {"sub//x", false, "util/snk/access.bad_path", "empty component"},
        {"[0]/x", false, "util/snk/access.bad_path", "a component has no name"},
        {"items[]/name", false, "util/snk/access.bad_path", "no decimal number"},
        {"items[x]/name", false, "util/snk/access.bad_path", "no decimal number"},
        {"items[-1]/name", false, "util/snk/access.bad_path", "no decimal number"},
        {"items[+1]/name", false, "util/snk/access.bad_path", "no decimal number"},
        {"items[99999999999]/name", false, "util/snk/access.bad_path", "no decimal number"},
        {"items[1/name", false, "util/snk/access.bad_path", "lacks its closing ']'"},
        {"items[1]x/name", false, "util/snk/access.bad_path", "lacks its closing ']'"},
        {"a]b", false, "util/snk/access.bad_path", "']' without '['"},
        {"items[1]", false, "util/snk/access.bad_path", "ends in an element index"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        // Messages pile up in the record, so it is emptied for each case; otherwise the checks
        // below would see those of earlier paths.
        m_Record.Clear();
        EXPECT_FALSE(Access(Case.m_pPath, Case.m_Required, false));
        if (!Case.m_pId)
            EXPECT_EQ(m_Record.GetCnt(), 0);
        else
            kvx_TestSnkExpectMsg(m_Record, {Case.m_pId, kAsker, Case.m_pTextPart});
    }
}

// Checks that names holding the path's own characters are reached by quoting them, at several
// depths, beside the plain paths those characters would otherwise spell; and that writing a
// component and reading it back gives the name and element again.
TEST(SnkAccessQuoted, QuotedNamesReachTheirOwnFields) {
    // Each quoted name has a plain rival: a/b/v passes through two chunks to 1, while the single
    // name "a/b" leads to 2. Likewise w[1]/v is the second element of w with 7, and the quoted
    // "w[1]" is a field of its own with 5.
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(R"(a = { b = { v = 1 } }
"a/b" = { v = 2 "c/d" = { v = 3 } c = { d = { v = 4 } } }
"w[1]" = { v = 5 }
w = [ { v = 6 } { v = 7 } ]
"q\"t\\" = [ { "" = { v = 8 } } ]
)");
    struct SCase {
        const char* m_pPath;
        int m_Val;
    } const kCases[] = {
        {"a/b/v", 1},           {"\"a/b\"/v", 2},         {"\"a/b\"/\"c/d\"/v", 3},
        {"\"a/b\"/c/d/v", 4},   {"\"w[1]\"/v", 5},        {"w[1]/v", 7},
        {"\"q\\\"t\\\\\"[0]/\"\"/v", 8},
    };
    kvx_CUtilMsgHandlerRecord Record;
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        kvx_TFieldPtr pField = kvx_CUtilSnkAccessTree::AccessFieldVal(&Record, kAsker, pDoc.Get(),
                                                                      Case.m_pPath, true, false);
        ASSERT_TRUE(pField);
        EXPECT_EQ(pField->GetIntVal(), Case.m_Val);
    }
    EXPECT_EQ(Record.GetCnt(), 0);

    // Apart from the first, these names hold a character with a meaning in paths, or are empty, so
    // they would not survive being written without quotes.
    const char* const kNames[] = {"plain", "a/b", "w[1]", "x]", "q\"t", "back\\slash", ""};
    for (const char* pName : kNames) {
        SCOPED_TRACE(pName);
        kvx_CUtilStr Path = "top";
        // Writes the same name twice, first with element index 3 and then with -1, which stands
        // for no index. The name a/b therefore has to be read back once with 3 and once with -1.
        kvx_UtilSnkAppendPathComp(Path, pName, 3);
        kvx_UtilSnkAppendPathComp(Path, pName, -1);
        // Rest is a view into Path and shrinks from the front with each scanned component, so Path
        // must neither change nor go away while it is in use.
        std::string_view Rest = Path.GetView();
        kvx_SUtilSnkPathComp Comp;
        // A null result means success; otherwise the scan returns what is wrong with the
        // component.
        ASSERT_EQ(kvx_UtilSnkScanPathComp(Rest, Comp), nullptr);
        EXPECT_EQ(Comp.m_Name, "top");
        // The order has to match that of the two appends above, as the scan works from front to
        // back.
        for (int Elem : {3, -1}) {
            ASSERT_EQ(kvx_UtilSnkScanPathComp(Rest, Comp), nullptr) << Path.GetStr();
            EXPECT_EQ(Comp.m_Name, pName);
            EXPECT_EQ(Comp.m_Elem, Elem);
        }
        // Nothing may be left over: an unread rest would mean that writing and reading disagree
        // about where a component ends.
        EXPECT_TRUE(Rest.empty());
    }
}

// Checks the malformed quoted names: each is reported and reaches nothing.
TEST_F(SnkAccess, MalformedQuotedNamesAreReported) {
    // The faults sit at different places: an unclosed quote, text after the closing quote, a
    // backslash before a character that can't be escaped, a path ending in a separator, and an
    // index without its bracket.
    struct SCase {
        const char* m_pPath;
        const char* m_pTextPart;
    } const kCases[] = {
        {"\"sub/x", "lacks its closing '\"'"},
        {"\"sub\"x/y", "followed by something else"},
        {"\"s\\ub\"/x", "not followed by"},
        {"\"sub\"/", "ends in '/'"},
        {"\"items\"[1", "lacks its closing ']'"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        m_Record.Clear();
        // Asks with Create set, so a path handled component by component could already have made
        // something before its fault is found; the comparison after the loop rules that out.
        EXPECT_FALSE(Access(Case.m_pPath, false, true));
        kvx_TestSnkExpectMsg(m_Record, {"util/snk/access.bad_path", kAsker, Case.m_pTextPart});
    }
    // The document is compared with a second reading of the same text, which covers the effect of
    // all the cases together.
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(m_pDoc.Get(), kvx_TestSnkRead(kDoc).Get()))
        << "a malformed path creates nothing";
}

TEST_F(SnkAccess, CreateMakesTheChunksOnThePath) {
    // Creation makes chunks for the components on the way, but the last field is left with type
    // None: giving it a value is up to the caller.
    kvx_TFieldPtr pField = Access("new/deeper/z", false, true);
    ASSERT_TRUE(pField);
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::None);
    EXPECT_EQ(pField->GetName(), kvx_CUtilStr("z"));
    kvx_CUtilSnkField* pNew = m_pDoc->FindField("new");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetType(), kvx_EUtilSnkType::Chunk);
    // A second access without Create returns the very same field object, so the first one was
    // really put into the document and is not a loose copy.
    EXPECT_EQ(Access("new/deeper/z", true, false), pField);

    // The array had two elements. Index 3 extends it to four; the skipped element 2 is an empty
    // chunk, and the name goes into element 3.
    kvx_TFieldPtr pElem = Access("items[3]/name", false, true);
    ASSERT_TRUE(pElem);
    EXPECT_EQ(m_pDoc->FindField("items")->GetChunkCnt(), 4);
    EXPECT_EQ(m_pDoc->FindField("items")->GetChunkAt(2)->GetFieldCnt(), 0);

    // An index in the path decides the type of a new field: 'fresh[1]' becomes a chunk array with
    // elements 0 and 1, whereas 'new' above became a single chunk.
    ASSERT_TRUE(Access("fresh[1]/v", false, true));
    EXPECT_EQ(m_pDoc->FindField("fresh")->GetType(), kvx_EUtilSnkType::ChunkArray);
    EXPECT_EQ(m_pDoc->FindField("fresh")->GetChunkCnt(), 2);

    // A field created but not set yet is no obstacle: it becomes the chunk.
    m_pDoc->FetchField("unset");
    EXPECT_TRUE(Access("unset/w", false, true));
    EXPECT_EQ(m_pDoc->FindField("unset")->GetType(), kvx_EUtilSnkType::Chunk);
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

// Checks that creation never overwrites data or follows a malformed path: the document stays as it
// was.
TEST_F(SnkAccess, CreateChangesNothingWhenBlocked) {
    // Must be a deep copy taken before the first attempt, since it is the reference for each
    // comparison in the loop.
    kvx_TChunkPtr pBefore = kvx_CUtilSnkWork::CloneChunk(m_pDoc.Get());
    for (const char* pPath :
         {"a/x", "items/name", "new//x", "new/items[x]/y", "items[100000]/x", "big[5000]/x"}) {
        // In 'new//x' and 'new/items[x]/y' the first component is fine and could be created. The
        // whole path has to be checked before anything is made, or an empty 'new' would stay
        // behind.
        SCOPED_TRACE(pPath);
        m_Record.Clear();
        EXPECT_FALSE(Access(pPath, false, true));
        EXPECT_EQ(m_Record.GetCnt(), 1);
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(m_pDoc.Get(), pBefore.Get()));
    }
    // The record is emptied for each path, so entry 0 belongs to the last one, 'big[5000]/x'. Its
    // syntax is correct, but the index is too large to create, and no field 'big' may remain.
    EXPECT_EQ(m_Record.GetEntries()[0].m_Msg.GetId(), kvx_CUtilStr("util/snk/access.bad_index"));
}

TEST_F(SnkAccess, RequiredAndCreateReportsThenMakes) {
    // With both flags the caller gets the new field and a message: Required still reports the gap,
    // and the text adds that it was filled.
    kvx_TFieldPtr pField = Access("sub/made", true, true);
    EXPECT_TRUE(pField);
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/access.missing", kAsker, "; made it"});
}

TEST_F(SnkAccess, NullChunkGivesNullWithoutReport) {
    // Null counts as nothing to search and not as an error, so even a required field brings no
    // message, and Create has nowhere to make anything.
    for (bool Create : {false, true}) {
        EXPECT_FALSE(
            kvx_CUtilSnkAccessTree::AccessFieldVal(&m_Record, kAsker, nullptr, "a", true, Create));
        EXPECT_FALSE(
            kvx_CUtilSnkAccessTree::AccessFieldRef(&m_Record, kAsker, nullptr, "a", true, Create));
    }
    EXPECT_FALSE(kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, nullptr, "a"));
    // Starts with a value to show that the output name is cleared on failure; a caller never sees
    // the name of an earlier call.
    kvx_CUtilStr Last = "old";
    EXPECT_EQ(kvx_CUtilSnkAccessTree::AccessParent(&m_Record, kAsker, nullptr, "a", true, Last),
              nullptr);
    EXPECT_EQ(Last, kvx_CUtilStr(""));
    EXPECT_EQ(m_Record.GetCnt(), 0);
    // Without a message handler reports go nowhere.
    EXPECT_FALSE(
        kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, kAsker, m_pDoc.Get(), "//", true, true));
}

TEST_F(SnkAccess, AccessFieldRefMatchesAccessFieldVal) {
    // Takes the counted pointer itself instead of the raw chunk; the result must be the same field
    // object, not just an equal one.
    kvx_TFieldPtr pByRef = kvx_CUtilSnkAccessTree::AccessFieldRef(&m_Record, kAsker, m_pDoc,
                                                                  "items[1]/sub/z", false, false);
    EXPECT_EQ(pByRef, Access("items[1]/sub/z", false, false));
    EXPECT_TRUE(pByRef);
}

TEST_F(SnkAccess, DeleteFieldRemovesWhatIsThere) {
    // Removes the last component alone: the chunk 'sub/deep' that held the field stays, now
    // without it.
    EXPECT_TRUE(kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, m_pDoc.Get(), "sub/deep/y"));
    EXPECT_FALSE(Access("sub/deep/y", false, false));
    EXPECT_TRUE(Access("sub/deep", false, false));
    EXPECT_TRUE(
        kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, m_pDoc.Get(), "items[0]/name"));
    // Deleting a field inside an array element leaves the element in place, so the indices of its
    // neighbours don't shift.
    EXPECT_EQ(m_pDoc->FindField("items")->GetChunkAt(0)->GetFieldCnt(), 0);
    // Missing fields and missing chunks on the way are no error.
    EXPECT_FALSE(
        kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, m_pDoc.Get(), "sub/deep/y"));
    EXPECT_FALSE(
        kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, m_pDoc.Get(), "no/such/way"));
    EXPECT_EQ(m_Record.GetCnt(), 0);
    // A missing way is silent, but a malformed path is still a mistake of the caller and is
    // reported.
    EXPECT_FALSE(kvx_CUtilSnkAccessTree::DeleteField(&m_Record, kAsker, m_pDoc.Get(), "sub/"));
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/access.bad_path", kAsker, "'sub/'"});
}

TEST_F(SnkAccess, AccessParentGivesThePlaceOfAField) {
    kvx_CUtilStr Last;
    // Stops one component before the end: the result is the chunk that holds the field or would
    // hold it, and Last receives the field's name. The field 'w' doesn't exist here, and this is
    // no failure.
    kvx_CUtilSnkChunk* pParent = kvx_CUtilSnkAccessTree::AccessParent(
        &m_Record, kAsker, m_pDoc.Get(), "items[1]/sub/w", false, Last);
    ASSERT_NE(pParent, nullptr);
    EXPECT_EQ(pParent->GetInfo(), kvx_CUtilStr("doc:12"));
    EXPECT_EQ(Last, kvx_CUtilStr("w"));
    // Without Create the missing 'q' on the way gives null; the same path with Create makes 'q' as
    // a chunk and returns it.
    EXPECT_EQ(
        kvx_CUtilSnkAccessTree::AccessParent(&m_Record, kAsker, m_pDoc.Get(), "q/r", false, Last),
        nullptr);
    EXPECT_NE(
        kvx_CUtilSnkAccessTree::AccessParent(&m_Record, kAsker, m_pDoc.Get(), "q/r", true, Last),
        nullptr);
    EXPECT_EQ(m_pDoc->FindField("q")->GetType(), kvx_EUtilSnkType::Chunk);
}

// Checks that the lookup also works in chunks large enough for the name index.
TEST_F(SnkAccess, PathsThroughLargeChunks) {
    // Builds four nested chunks of 1000 fields each, f0 to f999. In each one f500 turns into a
    // chunk, which the next round fills, so the leaf lies in a fifth, small chunk.
    kvx_CUtilSnkChunk* pChunk = m_pDoc.Get();
    for (int Level = 0; Level < 4; ++Level) {
        for (int Idx = 0; Idx < 1000; ++Idx)
            pChunk->FetchField(("f" + std::to_string(Idx)).c_str())->SetInt(Idx);
        // Setting a null chunk gives the field an empty chunk of its own, which the next line can
        // enter. The field held an int before, so this also changes its type.
        pChunk->FindField("f500")->SetChunk(nullptr);
        pChunk = pChunk->FindField("f500")->GetChunk();
    }
    pChunk->FetchField("leaf")->SetInt(42);
    kvx_TFieldPtr pLeaf = Access("f500/f500/f500/f500/leaf", true, false);
    ASSERT_TRUE(pLeaf);
    EXPECT_EQ(pLeaf->GetIntVal(), 42);
    // Looks for the last field added to the second chunk, after f500 has changed its type, and
    // expects its value to be untouched.
    EXPECT_EQ(Access("f500/f999", true, false)->GetIntVal(), 999);
}

// ----- typed getters

class SnkGetters : public ::testing::Test {
protected:
    // Looks the field up without a message handler, so m_Record holds nothing but the reports of
    // the getters under test. A path that leads nowhere gives null, which the tests pass on to the
    // getters.
    kvx_TFieldPtr Field(const char* pPath) {
        return kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, "", m_pDoc.Get(), pPath, false,
                                                      false);
    }

    kvx_CUtilMsgHandlerRecord m_Record;
    kvx_TChunkPtr m_pDoc = kvx_TestSnkRead(R"(i = 3
f = 1.5
s = "x"
ia = [4 5]
fa = [0.5 1.5]
sa = ["u" "v"]
c = {}
ca = [{}]
n = none
ei = int[]
ef = float[]
es = str[]
ec = chunk[]
)");
};

TEST_F(SnkGetters, ScalarsReadTheirValueOrTheFallback) {
    // Each row counts how many of the three getters object. For 'i' the int and float getters both
    // succeed and only the string getter reports, which gives 1; for 'f' the int getter objects as
    // well, since a float is never narrowed, which gives 2.
    struct SCase {
        const char* m_pPath;
        int m_Int;           // GetInt(…, -1)
        float m_Float;       // GetFloat(…, -1.0f)
        const char* m_pStr;  // GetStr(…, "fb")
        int m_Reports;       // wrong types among the three
    } const kCases[] = {
        {"i", 3, 3.0f, "fb", 1},  // an int widens to a float silently
        {"f", -1, 1.5f, "fb", 2},  {"s", -1, -1.0f, "x", 2},  {"ia", -1, -1.0f, "fb", 3},
        {"c", -1, -1.0f, "fb", 3}, {"n", -1, -1.0f, "fb", 0}, {"missing", -1, -1.0f, "fb", 0},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        m_Record.Clear();
        kvx_TFieldPtr pField = Field(Case.m_pPath);
        EXPECT_EQ(kvx_CUtilSnkAccess::GetInt(&m_Record, pField.Get(), -1), Case.m_Int);
        EXPECT_EQ(kvx_CUtilSnkAccess::GetFloat(&m_Record, pField.Get(), -1.0f), Case.m_Float);
        EXPECT_EQ(kvx_CUtilSnkAccess::GetStr(&m_Record, pField.Get(), "fb"),
                  kvx_CUtilStr(Case.m_pStr));
        // Comparing this count and the total with the same number shows that no message with
        // another id slipped in.
        EXPECT_EQ(m_Record.CountId("util/snk/access.wrong_type"), Case.m_Reports);
        EXPECT_EQ(m_Record.GetCnt(), Case.m_Reports);
    }
}

TEST_F(SnkGetters, WrongTypeNamesFieldTypesAndFallback) {
    // The message names the place where the field was written, as the getters are given no asking
    // place, and quotes the fallback it used.
    kvx_CUtilSnkAccess::GetStr(&m_Record, Field("ia").Get(), "fallback");
    kvx_TestSnkExpectMsg(m_Record,
                         {"util/snk/access.wrong_type", "doc:4",
                          "field 'ia' holds a value of type int array where type str is wanted; "
                          "using \"fallback\""});
    m_Record.Clear();
    kvx_CUtilSnkAccess::GetFloat(&m_Record, Field("s").Get(), 2.0f);
    kvx_TestSnkExpectMsg(m_Record, {"util/snk/access.wrong_type", "doc:3", "using 2.0"});
}

TEST_F(SnkGetters, ArraysReadTheirElements) {
    // A scalar counts as an array of one. For 'i' the getters read 1 int, 1 float and no string,
    // with 1 report; for 'ia' it is 2, 2 and none, again with 1. An empty array is accepted by
    // each getter whatever its element type, so 'ei' to 'ec' bring no report.
    struct SCase {
        const char* m_pPath;
        int m_IntCnt, m_FloatCnt, m_StrCnt;  // elements read by each getter
        int m_Reports;
    } const kCases[] = {
        {"i", 1, 1, 0, 1},  {"f", 0, 1, 0, 2},       {"s", 0, 0, 1, 2},  {"ia", 2, 2, 0, 1},
        {"fa", 0, 2, 0, 2}, {"sa", 0, 0, 2, 2},      {"c", 0, 0, 0, 3},  {"ca", 0, 0, 0, 3},
        {"n", 0, 0, 0, 0},  {"ei", 0, 0, 0, 0},      {"ef", 0, 0, 0, 0}, {"es", 0, 0, 0, 0},
        {"ec", 0, 0, 0, 0}, {"missing", 0, 0, 0, 0},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pPath);
        m_Record.Clear();
        kvx_TFieldPtr pField = Field(Case.m_pPath);
        // Arrays that held something before: the getters start them afresh.
        kvx_CUtilArray<int> Ints;
        // The old value makes a getter that appends visible: 'i' would then give 2 ints instead of
        // 1, and a wrong type would leave 1 instead of 0.
        Ints.InsertBack(99);
        kvx_CUtilArray<float> Floats;
        Floats.InsertBack(99.0f);
        kvx_CUtilArray<kvx_CUtilStr> Strs;
        Strs.InsertBack("old");
        kvx_CUtilSnkAccess::GetIntArray(Ints, &m_Record, pField.Get());
        kvx_CUtilSnkAccess::GetFloatArray(Floats, &m_Record, pField.Get());
        kvx_CUtilSnkAccess::GetStrArray(Strs, &m_Record, pField.Get());
        EXPECT_EQ(Ints.GetCnt(), Case.m_IntCnt);
        EXPECT_EQ(Floats.GetCnt(), Case.m_FloatCnt);
        EXPECT_EQ(Strs.GetCnt(), Case.m_StrCnt);
        EXPECT_EQ(m_Record.GetCnt(), Case.m_Reports);
    }
    kvx_CUtilArray<float> Floats;
    kvx_CUtilSnkAccess::GetFloatArray(Floats, &m_Record, Field("ia").Get());
    // The counts above don't show the values, so this checks that the widened second element, 5,
    // arrives as 5.0.
    EXPECT_EQ(Floats.GetAtDefault(1), 5.0f);
}

// Checks the calls that the kinds make without a field: no failure, no report.
TEST_F(SnkGetters, NullFieldGivesFallbackAndSettersIgnoreIt) {
    EXPECT_EQ(kvx_CUtilSnkAccess::GetInt(&m_Record, nullptr, 7), 7);
    EXPECT_EQ(kvx_CUtilSnkAccess::GetFloat(&m_Record, nullptr, 7.5f), 7.5f);
    EXPECT_EQ(kvx_CUtilSnkAccess::GetStr(&m_Record, nullptr, "fb"), kvx_CUtilStr("fb"));
    kvx_CUtilArray<kvx_CUtilStr> Strs;
    Strs.InsertBack("stale");
    // The array is emptied even without a field, so a caller never goes on with the contents of an
    // earlier read.
    kvx_CUtilSnkAccess::GetStrArray(Strs, &m_Record, nullptr);
    EXPECT_TRUE(Strs.IsEmpty());
    kvx_CUtilSnkAccess::SetInt(nullptr, 1);
    kvx_CUtilSnkAccess::SetFloat(nullptr, 1.0f);
    kvx_CUtilSnkAccess::SetStr(nullptr, "x");
    kvx_CUtilSnkAccess::SetStrArray(nullptr, Strs);
    kvx_CUtilSnkAccess::SetFloatArray(nullptr, kvx_CUtilArray<float>());
    kvx_CUtilSnkAccess::SetIntArray(nullptr, kvx_CUtilArray<int>());
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

TEST_F(SnkGetters, SettersReplaceTheValue) {
    // The counted pointer keeps one and the same field through the whole test, while its type goes
    // from int array to string, float array and int.
    kvx_TFieldPtr pField = Field("ia");
    kvx_CUtilSnkAccess::SetStr(pField.Get(), "now a string");
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::Str);
    EXPECT_EQ(kvx_CUtilSnkAccess::GetStr(&m_Record, pField.Get(), ""),
              kvx_CUtilStr("now a string"));
    kvx_CUtilArray<float> Floats;
    Floats.InsertBack(0.25f);
    kvx_CUtilSnkAccess::SetFloatArray(pField.Get(), Floats);
    EXPECT_EQ(pField->GetFloatArr(), Floats);
    // The field held a float array until now; reading the int back without a message shows that
    // the old type is gone completely.
    kvx_CUtilSnkAccess::SetInt(pField.Get(), -5);
    EXPECT_EQ(kvx_CUtilSnkAccess::GetInt(&m_Record, pField.Get(), 0), -5);
    EXPECT_EQ(pField->GetInfo(), kvx_CUtilStr("doc:4")) << "a value change keeps the field's place";
    EXPECT_EQ(m_Record.GetCnt(), 0);
}

// Checks that accesses leave no block behind. The first round may move the document's field
// arrays out of the reader's blocks to the heap (the chunk grows), and the source of a document
// read from text starts keeping where it was edited, so the count is taken after it.
TEST_F(SnkGetters, AccessLeaksNothing) {
    // The record lives inside the lambda, so its messages are freed before the blocks are counted.
    auto Access = [&] {
        kvx_CUtilMsgHandlerRecord Record;
        // Makes several chunks that the deletion of 'made' takes away again, so each round starts
        // from the same document and does the same work.
        kvx_CUtilSnkAccessTree::AccessFieldVal(&Record, "x", m_pDoc.Get(), "made/on/the/way", true,
                                               true);
        // 'i' is an int and blocks the path, so this exercises the message of a refused creation
        // and leaves the document alone.
        kvx_CUtilSnkAccessTree::AccessFieldVal(&Record, "x", m_pDoc.Get(), "i/x", true, true);
        kvx_CUtilSnkAccessTree::DeleteField(&Record, "x", m_pDoc.Get(), "made");
        // The wrong type makes the getter copy the fallback into both its result and its message,
        // which covers their string memory too.
        kvx_CUtilSnkAccess::GetStr(&Record, Field("ia").Get(),
                                   "a fallback long enough for the heap");
    };
    Access();
    long long Before = kvx_SysLiveAllocCount();
    Access();
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace
