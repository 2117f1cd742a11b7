// Tests of the kept layout: a tree read from text writes back as the text it was read from, and an
// edit changes only what it must.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "test_snk_util.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;
using FEdit = std::function<void(kvx_CUtilSnkChunk&)>;

std::string Write(const kvx_CUtilSnkChunk* pChunk) {
    return kvx_CUtilSnkText::Write(pChunk).GetStr();
}

kvx_CUtilSnkChunk& Sub(kvx_CUtilSnkChunk& Chunk, const char* pName) {
    return *Chunk.FindField(pName)->GetChunk();
}

kvx_TChunkPtr NewChunk(const char* pName, int Val) {
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    pChunk->FetchField(pName)->SetInt(Val);
    return pChunk;
}

struct SEditCase {
    const char* m_pLabel;
    const char* m_pText;
    FEdit m_Edit;
    const char* m_pWant;
};

// Reads Case's text, applies its edit, and checks the written text and that it reads back into the
// edited tree.
void CheckEdit(const SEditCase& Case) {
    SCOPED_TRACE(Case.m_pLabel);
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(Case.m_pText);
    ASSERT_TRUE(pDoc);
    Case.m_Edit(*pDoc);
    std::string Text = Write(pDoc.Get());
    EXPECT_EQ(Text, std::string(Case.m_pWant));
    kvx_TChunkPtr pBack = kvx_TestSnkRead(Text);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pBack.Get(), pDoc.Get())) << Text;
}

// Checks that a value edit rewrites that value's token and nothing else.
TEST(SnkKeep, SettingAValueRewritesOnlyItsToken) {
    const SEditCase kCases[] = {
        {"int with comment", "a = 007 # keep\nb = +3\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("a")->SetInt(8); }, "a = 8 # keep\nb = +3\n"},
        {"same value keeps its spelling", "a = 007\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("a")->SetInt(7); }, "a = 007\n"},
        {"float on a shared line", "x = 1e3, y = .5 # both\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("y")->SetFloat(0.25f); },
         "x = 1e3, y = 0.25 # both\n"},
        {"float that became an int", "x = 5.\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("x")->SetInt(5); }, "x = 5\n"},
        {"escapes of other strings stay", "s = \"a\\x41\" t = \"q\"\r\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("t")->SetStr("r\n"); },
         "s = \"a\\x41\" t = \"r\\n\"\r\n"},
        {"new type", "a = 1 # c",
         [](kvx_CUtilSnkChunk& C) { C.FindField("a")->SetStr("x"); }, "a = \"x\" # c"},
        {"rename keeps the value's text", "old = 1 # c\n",
         [](kvx_CUtilSnkChunk& C) { C.RenameField(0, "new name"); }, "\"new name\" = 1 # c\n"},
        {"deep in a nested chunk", "top = {\n  mid = { v = 1 } # m\n\n  w = [1, 2]\n}\n",
         [](kvx_CUtilSnkChunk& C) { Sub(Sub(C, "top"), "mid").FindField("v")->SetInt(2); },
         "top = {\n  mid = { v = 2 } # m\n\n  w = [1, 2]\n}\n"},
        {"array element", "v = [1.0, 2.5 ,3] # v\n",
         [](kvx_CUtilSnkChunk& C) { C.FindField("v")->ModFloatArr()[1] = 4.0f; },
         "v = [1.0, 4.0 ,3] # v\n"},
        {"array element added", "v = [1  2 3]",
         [](kvx_CUtilSnkChunk& C) { C.FindField("v")->ModIntArr().InsertBack(4); },
         "v = [1  2 3 4]"},
        {"array element removed", "v = [ 1  2  3 ]",
         [](kvx_CUtilSnkChunk& C) { C.FindField("v")->ModIntArr().Remove(1, 1); }, "v = [ 1 3 ]"},
        {"float array that would read as ints", "v = [1 2.5]",
         [](kvx_CUtilSnkChunk& C) { C.FindField("v")->ModFloatArr().Remove(1, 1); }, "v = [1.0]"},
        {"a value that touched the next name, written anew", "t = \"s\"a = 1",
         [](kvx_CUtilSnkChunk& C) { C.FindField("t")->SetInt(5); }, "t = 5 a = 1"},
        {"the same with the next one renamed", "t = \"s\"a = 1",
         [](kvx_CUtilSnkChunk& C) {
             C.FindField("t")->SetInt(5);
             C.RenameField(1, "b");
         },
         "t = 5 b = 1"},
        {"a chunk that touched the next name, now a number", "a = { b = {  }c= 2  }",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "a").FindField("b")->SetInt(18); },
         "a = { b = 18 c= 2  }"},
        {"typed array", "v = float[1 2]",
         [](kvx_CUtilSnkChunk& C) { C.FindField("v")->ModFloatArr()[0] = 3.0f; },
         "v = float[3.0 2]"},
    };
    for (const SEditCase& Case : kCases)
        CheckEdit(Case);
}

// Checks that new fields take the layout of their siblings and deleted ones take their line (or
// their tokens on a shared line) with them.
TEST(SnkKeep, AddedAndDeletedFieldsFollowTheirSiblings) {
    const SEditCase kCases[] = {
        {"tabs and CR LF", "sub = {\r\n\tx = 1\r\n}\r\n",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "sub").FetchField("y")->SetInt(2); },
         "sub = {\r\n\tx = 1\r\n\ty = 2\r\n}\r\n"},
        {"one-line chunk with commas", "p = { x = 1, y = 2 }\n",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "p").FetchField("z")->SetInt(3); },
         "p = { x = 1, y = 2, z = 3 }\n"},
        {"after a value that touches the next name", "t = \"s\"a = 1",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("b")->SetInt(2); }, "t = \"s\"a = 1 b = 2"},
        {"no final line end", "a = 1\nb = 2",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("c")->SetInt(3); }, "a = 1\nb = 2\nc = 3"},
        {"new chunk in the file's indentation", "s = {\n  a = 1\n}\n",
         [](kvx_CUtilSnkChunk& C) {
             C.FetchField("t")->SetChunk(NewChunk("k", 1));
         },
         "s = {\n  a = 1\n}\nt = {\n  k = 1\n}\n"},
        {"into an empty chunk", "e = {}\n",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "e").FetchField("x")->SetInt(1); },
         "e = {\n    x = 1\n}\n"},
        {"into an empty document with a comment", "# header\n",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("x")->SetInt(1); }, "# header\nx = 1\n"},
        {"own line with its comment", "a = 1\nb = 2 # about b\nc = 3\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("b"); }, "a = 1\nc = 3\n"},
        {"the comment line above stays", "# about b\nb = 2\n\nc = 3\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("b"); }, "# about b\n\nc = 3\n"},
        {"last on a shared line", "a = 1 b = 2 # line\nc = 3\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("b"); }, "a = 1 # line\nc = 3\n"},
        {"first on a shared line", "  a = 1 b = 2 # line\nc = 3\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("a"); }, "  b = 2 # line\nc = 3\n"},
        {"in a one-line chunk", "p = { x = 1 y = 2 }",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "p").RemoveField("x"); }, "p = { y = 2 }"},
        {"the last field of a chunk", "p = {\n    x = 1\n    y = 2\n}\n",
         [](kvx_CUtilSnkChunk& C) { Sub(C, "p").RemoveField("y"); }, "p = {\n    x = 1\n}\n"},
        {"added after a field that touches its neighbour", "t=\"\"a=1",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("c")->SetInt(1); }, "t=\"\"a=1 c = 1"},
        {"added after siblings on one line that ends in a comma", "a = 1, m = 2,\n",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("z")->SetInt(3); }, "a = 1, m = 2,\nz = 3\n"},
        {"added among chunks that touch", "t=[{}{}] u=1",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("v")->SetInt(2); }, "t=[{}{}] u=1 v = 2"},
        {"a line opened by the comma before it", "a = 1\n, b = 2\n",
         [](kvx_CUtilSnkChunk& C) { C.FetchField("t")->SetChunk(NewChunk("k", 1)); },
         "a = 1\n, b = 2\nt = {\n    k = 1\n}\n"},
        {"the field whose comma opens the next line deleted", "a = 1\n, b = 2\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("a"); }, "b = 2\n"},
        {"the only field before its comma's line deleted", "x = 1\n,# c\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("x"); }, "# c\n"},
        {"the first field before its comma's line deleted", "x = 1\n, # c\ny = 2\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("x"); }, " # c\ny = 2\n"},
        {"the same with a comment line before the comma", "x = 1\n# c\n,\ny = 2\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("x"); }, "# c\n\ny = 2\n"},
        {"the same as the only field", "x = 1\n# c\n,\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("x"); }, "# c\n\n"},
        {"the same without a final line end", "x = 1\n# c\n,",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("x"); }, "# c\n"},
        {"a name that opens with a byte order mark's bytes, now first", "a = 1\n\xEF\xBB\xBF" "b = 2\n",
         [](kvx_CUtilSnkChunk& C) { C.RemoveField("a"); },
         "\xEF\xBB\xBF\xEF\xBB\xBF" "b = 2\n"},
        {"deleted and added", "a = 1\nb = 2\n",
         [](kvx_CUtilSnkChunk& C) {
             C.RemoveField("a");
             C.FetchField("c")->SetStr("c");
         },
         "b = 2\nc = \"c\"\n"},
    };
    for (const SEditCase& Case : kCases)
        CheckEdit(Case);
}

// Checks the chunk-array edits of the editor: add, duplicate, delete and move chunks.
TEST(SnkKeep, ChunkArrayEditsKeepTheOtherChunks) {
    const char* const kRows = "rows = [\n    { a = 1 } # first\n    { a = 2 }\n]\n";
    auto Rows = [](kvx_CUtilSnkChunk& C) -> kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& {
        return C.FindField("rows")->ModChunkArr();
    };
    const SEditCase kCases[] = {
        {"add", kRows, [&](kvx_CUtilSnkChunk& C) { Rows(C).InsertBack(NewChunk("a", 3)); },
         "rows = [\n    { a = 1 } # first\n    { a = 2 }\n    {\n        a = 3\n    }\n]\n"},
        {"duplicate", kRows,
         [&](kvx_CUtilSnkChunk& C) {
             Rows(C).InsertBack(kvx_CUtilSnkWork::CloneChunk(Rows(C).GetAt(0)));
         },
         "rows = [\n    { a = 1 } # first\n    { a = 2 }\n    { a = 1 }\n]\n"},
        {"delete", kRows, [&](kvx_CUtilSnkChunk& C) { Rows(C).Remove(0); },
         "rows = [\n    { a = 2 }\n]\n"},
        {"move", kRows,
         [&](kvx_CUtilSnkChunk& C) {
             kvx_TChunkPtr pFirst = Rows(C).GetAt(0);
             Rows(C).Remove(0);
             Rows(C).InsertBack(pFirst);
         },
         "rows = [\n    { a = 2 }\n    { a = 1 } # first\n]\n"},
        {"edit inside one", kRows,
         [&](kvx_CUtilSnkChunk& C) { Rows(C).GetAt(1)->FetchField("b")->SetInt(5); },
         "rows = [\n    { a = 1 } # first\n    { a = 2 b = 5 }\n]\n"},
        {"on one line", "r = [{} {x = 1}]",
         [&](kvx_CUtilSnkChunk& C) {
             C.FindField("r")->ModChunkArr().InsertBack(new kvx_CUtilSnkChunk);
         },
         "r = [{} {x = 1} {}]"},
        {"emptied", "r = [{}]", [&](kvx_CUtilSnkChunk& C) { C.FindField("r")->ModChunkArr().Clear(); },
         "r = chunk[]"},
    };
    for (const SEditCase& Case : kCases)
        CheckEdit(Case);
}

// Checks the text page's round trip: a nested chunk shows as its inside without the indentation of
// its place, and text typed for it becomes its layout as typed.
TEST(SnkKeep, TextTypedForAChunkIsItsLayout) {
    kvx_TChunkPtr pDoc = kvx_TestSnkRead("a = 1\nsub = {\n    x = 1 # old\n    y = [1 2]\n}\nz = 3\n");
    kvx_CUtilSnkChunk* pSub = pDoc->FindField("sub")->GetChunk();
    EXPECT_EQ(Write(pSub), "x = 1 # old\ny = [1 2]\n");

    kvx_TChunkPtr pTyped = kvx_TestSnkRead("x = 2   # new\n\ny = [1 2]\n", "text");
    kvx_CUtilSnkWork::CopyChunkRef(pSub, pTyped.Get());
    EXPECT_EQ(Write(pDoc.Get()), "a = 1\nsub = {\n    x = 2   # new\n\n    y = [1 2]\n}\nz = 3\n");
    EXPECT_EQ(Write(pSub), "x = 2   # new\n\ny = [1 2]\n");

    kvx_TChunkPtr pOneLine = kvx_TestSnkRead("p = { x = 1  y = 2 }");
    kvx_CUtilSnkChunk* pP = pOneLine->FindField("p")->GetChunk();
    EXPECT_EQ(Write(pP), "x = 1  y = 2");
    kvx_CUtilSnkWork::CopyChunkRef(pP, kvx_TestSnkRead("x = 3  y = 2", "text").Get());
    EXPECT_EQ(Write(pOneLine.Get()), "p = { x = 3  y = 2 }");

    // The whole document typed anew is the document's text.
    const char* const kWhole = "# typed\r\nq = 1,\r\n";
    kvx_CUtilSnkWork::CopyChunkRef(pDoc.Get(), kvx_TestSnkRead(kWhole, "text").Get());
    EXPECT_EQ(Write(pDoc.Get()), kWhole);
}

// Checks that copies keep the text (undo keeps a copy of the document) and that equality stays
// about contents.
TEST(SnkKeep, CopiesKeepTheTextAndEqualityIgnoresIt) {
    const char* const kText = "a = 007 # seven\nb = { c = [1, 2] }\n";
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(kText);
    kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());
    EXPECT_EQ(Write(pCopy.Get()), kText);
    kvx_TChunkPtr pOther = kvx_TestSnkRead("a = 7\nb = {\n    c = [1 2]\n}\n");
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pDoc.Get(), pOther.Get()));
    kvx_CUtilSnkWork::CopyFieldRec(pOther->FindField("a"), pDoc->FindField("a"));
    EXPECT_EQ(Write(pOther.Get()), "a = 7\nb = {\n    c = [1 2]\n}\n");
    pCopy->FindField("a")->SetInt(8);
    EXPECT_EQ(Write(pDoc.Get()), kText) << "the original is not touched by an edit of its copy";
}

// Checks that the places of the kept form name the lines of the written text.
TEST(SnkKeep, PlacesNameTheLinesWritten) {
    kvx_TChunkPtr pDoc =
        kvx_TestSnkRead("# head\na = 1 b = 2\nsub = {\n\n  c = 3\n}\nrows = [{ d = 4 }\n]\n");
    pDoc->FetchField("e")->SetInt(5);
    std::vector<kvx_SUtilSnkTextPlace> Places;
    kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pDoc.Get(), &Places);
    ASSERT_EQ(Text, kvx_CUtilStr("# head\na = 1 b = 2\nsub = {\n\n  c = 3\n}\nrows = [{ d = 4 }\n]\ne = 5\n"));
    const std::pair<const char*, int> kWant[] = {{"a", 2},    {"b", 2}, {"sub", 3}, {"c", 5},
                                                 {"rows", 7}, {"d", 7}, {"e", 9}};
    ASSERT_EQ(Places.size(), std::size(kWant));
    for (std::size_t Idx = 0; Idx < Places.size(); ++Idx) {
        EXPECT_EQ(Places[Idx].m_pField->GetName(), kvx_CUtilStr(kWant[Idx].first));
        EXPECT_EQ(Places[Idx].m_Line, kWant[Idx].second) << kWant[Idx].first;
    }
}

// The text of the tests of noted edits: comments, odd spellings, one-line chunks and arrays.
constexpr const char* kNotedText =
    "# head\na = 007 b = +3, f = .5\nsub = {\n  # inner\n  c = 1e3\n  s = \"x\\ty\"\n}\n"
    "rows = [{ d = 4 } { e = [1 2 3] }\n]\nt = str[] n = none\n";

// Every field below Chunk, parents before their children.
void ForEachField(kvx_CUtilSnkChunk& Chunk, const std::function<void(kvx_CUtilSnkField&)>& Fn) {
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
        kvx_CUtilSnkField& Field = *Chunk.GetFieldAt(Idx);
        Fn(Field);
        for (int Elem = 0; Elem < Field.GetChunkCnt(); ++Elem)
            ForEachField(*Field.GetChunkAt(Elem), Fn);
    }
}

// Checks that a document whose every value was set again, to what it was, still writes back as
// it was read: parts noted as edited are compared value by value, and unchanged values keep
// their spelling.
TEST(SnkKeep, ValuesSetAgainWriteAsTheyWereRead) {
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(kNotedText);
    ForEachField(*pDoc, [](kvx_CUtilSnkField& Field) {
        switch (Field.GetType()) {
        case kvx_EUtilSnkType::Int:
            Field.SetInt(Field.GetIntVal());
            break;
        case kvx_EUtilSnkType::Float:
            Field.SetFloat(Field.GetFloatVal());
            break;
        case kvx_EUtilSnkType::Str:
            Field.SetStr(Field.GetStrVal());
            break;
        case kvx_EUtilSnkType::IntArray:
            Field.ModIntArr();
            break;
        case kvx_EUtilSnkType::StrArray:
            Field.ModStrArr();
            break;
        case kvx_EUtilSnkType::ChunkArray:
            Field.ModChunkArr();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(Write(pDoc.Get()), std::string(kNotedText));
}

// Checks that the source of a read document tells which parts changed: nothing after the read,
// and after each change the place of what changed, and no sibling's.
TEST(SnkKeep, EditsAreNotedWhereTheyHappen) {
    const struct {
        const char* m_pLabel;
        FEdit m_Edit;
        bool m_SubEdited;   // the chunk "sub" or something in it
        bool m_RowsEdited;  // the field "rows" or something in it
    } Cases[] = {
        {"nothing", [](kvx_CUtilSnkChunk&) {}, false, false},
        {"a value at the top", [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("a")->SetInt(8); },
         false, false},
        {"a value in sub", [](kvx_CUtilSnkChunk& Doc) { Sub(Doc, "sub").FindField("c")->SetInt(1); },
         true, false},
        {"a field added to sub", [](kvx_CUtilSnkChunk& Doc) { Sub(Doc, "sub").FetchField("z"); },
         true, false},
        {"a field of sub renamed", [](kvx_CUtilSnkChunk& Doc) { Sub(Doc, "sub").RenameField(0, "r"); },
         true, false},
        {"an element removed", [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("rows")->ModChunkArr().Remove(0); },
         false, true},
        {"an element's array grown",
         [](kvx_CUtilSnkChunk& Doc) {
             Doc.FindField("rows")->GetChunkAt(1)->FindField("e")->ModIntArr().InsertBack(4);
         },
         false, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(kNotedText);
        Case.m_Edit(*pDoc);
        const kvx_SUtilSnkSpan& Doc = pDoc->GetSpan();
        const kvx_SUtilSnkSpan& SubSpan = pDoc->FindField("sub")->GetSpan();
        const kvx_SUtilSnkSpan& Rows = pDoc->FindField("rows")->GetSpan();
        const bool Any = Case.m_SubEdited || Case.m_RowsEdited || std::string(Case.m_pLabel) != "nothing";
        EXPECT_EQ(Doc.m_pSource->IsEditedWithin(Doc.m_Begin, Doc.m_End), Any);
        EXPECT_EQ(Doc.m_pSource->IsEditedWithin(SubSpan.m_Begin, SubSpan.m_End), Case.m_SubEdited);
        EXPECT_EQ(Doc.m_pSource->IsEditedWithin(Rows.m_Begin, Rows.m_End), Case.m_RowsEdited);
        EXPECT_TRUE(Doc.m_pSource->AreInfosAsRead());
    }
}

// Checks which fields a write for a save names to get infos of their own: none when nothing
// changed; only those written anew (the fields below an added line follow the save's shifts
// unvisited); and once an info was set on an unedited field, that field and what holds it, which
// keep the infos the save gives them (with the lines Write gives them).
TEST(SnkKeep, SavedWriteNamesOnlyFieldsThatNeedInfos) {
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(kNotedText);
    const kvx_CUtilStr Name = pDoc->GetSpan().m_pSource->GetText();
    std::vector<kvx_SUtilSnkTextPlace> Moved;
    EXPECT_EQ(kvx_CUtilSnkText::WriteSaved(pDoc.Get(), Name, Moved).Join(), kvx_CUtilStr(kNotedText));
    EXPECT_TRUE(Moved.empty());
    auto Named = [&] {
        std::vector<std::pair<std::string, int>> Got;
        for (const kvx_SUtilSnkTextPlace& Place : Moved)
            Got.emplace_back(Place.m_pField ? Place.m_pField->GetName().GetStr() : "{", Place.m_Line);
        return Got;
    };

    pDoc->FindField("a")->SetInt(70);
    Sub(*pDoc, "sub").FetchField("added")->SetInt(1);
    kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pDoc.Get());
    EXPECT_EQ(kvx_CUtilSnkText::WriteSaved(pDoc.Get(), Name, Moved).Join(), Text);
    const std::vector<std::pair<std::string, int>> Anew = {
        {"a", 2}, {"sub", 3}, {"{", 3}, {"added", 7}};
    EXPECT_EQ(Named(), Anew) << "the value changed, the chunk whose fields changed, the added field";
    kvx_CUtilSnkText::WriteSaved(pDoc.Get(), "other.kvx", Moved);
    EXPECT_EQ(Named(), Anew)
        << "a file of another name costs no visit either";

    kvx_CUtilSnkField& D = *pDoc->FindField("rows")->GetChunkAt(0)->FindField("d");
    D.SetInfo(kvx_CUtilStr("elsewhere"));
    EXPECT_TRUE(pDoc->GetSpan().m_pSource->AreInfosAsRead());
    const kvx_CUtilSnkTextPieces Saved = kvx_CUtilSnkText::WriteSaved(pDoc.Get(), Name, Moved);
    std::vector<std::pair<std::string, int>> WithD = Anew;
    WithD.insert(WithD.end(), {{"rows", 9}, {"{", 9}, {"d", 9}});
    EXPECT_EQ(Named(), WithD) << "the field given an info and what holds it, no other";
    kvx_CUtilSnkText::TakeSaved(Saved, Moved, Name);
    EXPECT_EQ(D.GetInfo(), Name + ":9");
    kvx_CUtilSnkText::WriteSaved(pDoc.Get(), Name, Moved);
    EXPECT_EQ(Named(), (std::vector<std::pair<std::string, int>>())) << "and keeps it";
}

namespace {

// A document of a few hundred lines: a chunk near the start, then elements far below it.
std::string ManyLinesText() {
    std::string Text = "# head\ntop = 1\nfirst = {\n    x = 1\n}\nitems = [\n";
    for (int Idx = 0; Idx < 60; ++Idx)
        Text += "    {\n        id = " + std::to_string(Idx) + "\n        sub = { v = " +
                std::to_string(Idx) + " }\n    }\n";
    return Text + "]\ntail = 3\n";
}

kvx_CUtilSnkChunk& Item(kvx_CUtilSnkChunk& Doc, int Idx) {
    return *Doc.FindField("items")->GetChunkAt(Idx);
}

}  // namespace

// Checks that after every save of a row of saves the infos of every field and chunk are
// "<saved file>:<line>" of the line it stands on in the saved text: lines moved by added and
// removed fields, by a copied element, by elements swapped, after an edit between saves, after
// Save As, after an element taken out and a copy of it put back (as undo does), and after an info
// was set on an unedited field (as a jump does), with copies of it and edits around it.
TEST(SnkKeep, InfosFollowEverySave) {
    using FEdit = std::function<void(kvx_CUtilSnkChunk&)>;
    const FEdit AddNearStart = [](kvx_CUtilSnkChunk& Doc) { Sub(Doc, "first").FetchField("added")->SetInt(1); };
    const FEdit AddFarBelow = [](kvx_CUtilSnkChunk& Doc) { Item(Doc, 40).FetchField("more")->SetInt(2); };
    const FEdit ChangeValue = [](kvx_CUtilSnkChunk& Doc) { Item(Doc, 30).FindField("id")->SetInt(-1); };
    // A jump gives a field an info of its own, as the editor does where fields share a line: a
    // field of element Elem ("v" in the element's one-line chunk), or of the document (Elem -1).
    const auto Jump = [](int Elem, const char* pName) -> FEdit {
        return [Elem, pName](kvx_CUtilSnkChunk& Doc) {
            kvx_CUtilSnkChunk& In = Elem < 0 ? Doc : Item(Doc, Elem);
            kvx_CUtilSnkField* pField = In.FindField(pName);
            if (!pField)
                pField = In.FindField("sub")->GetChunk()->FindField(pName);
            pField->SetInfo(kvx_CUtilStr("doc:edit-1"));
        };
    };
    // An element kept aside, as undo keeps images of chunks.
    const auto pImage = std::make_shared<kvx_TChunkPtr>();
    struct SStep {
        const char* m_pFile;
        FEdit m_Edit;
    };
    struct SCase {
        const char* m_pLabel;
        std::vector<SStep> m_Steps;
    } Cases[] = {
        {"a field added near the start", {{"doc", AddNearStart}}},
        {"two saves, lines moved each time", {{"doc", AddNearStart}, {"doc", AddFarBelow}}},
        {"lines moved back", {{"doc", AddNearStart},
                              {"doc", [](kvx_CUtilSnkChunk& Doc) { Sub(Doc, "first").RemoveField("added"); }}}},
        {"an edit after the first save", {{"doc", AddNearStart}, {"doc", ChangeValue}, {"doc", AddNearStart}}},
        {"save as", {{"other.kvx", AddNearStart}, {"other.kvx", AddFarBelow}, {"third.kvx", {}}}},
        {"save as without a change", {{"other.kvx", {}}}},
        {"an element copied near the start",
         {{"doc", [](kvx_CUtilSnkChunk& Doc) {
               Doc.FindField("items")->ModChunkArr().InsertAt(1, kvx_CUtilSnkWork::CloneChunk(&Item(Doc, 20)));
           }}, {"doc", AddNearStart}}},
        {"elements swapped",
         {{"doc", AddNearStart}, {"doc", [](kvx_CUtilSnkChunk& Doc) {
               kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Items = Doc.FindField("items")->ModChunkArr();
               kvx_CUtilPtr<kvx_CUtilSnkChunk> pFifth = Items.FetchAt(5);
               Items.SetAt(5, Items.FetchAt(6));
               Items.SetAt(6, pFifth);
           }}, {"doc", AddFarBelow}}},
        {"an element taken out, saved, and a copy put back",
         {{"doc", [pImage](kvx_CUtilSnkChunk& Doc) {
               *pImage = kvx_CUtilSnkWork::CloneChunk(&Item(Doc, 10));
               Doc.FindField("items")->ModChunkArr().Remove(10);
           }},
          {"doc", AddNearStart},
          {"doc", [pImage](kvx_CUtilSnkChunk& Doc) {
               Doc.FindField("items")->ModChunkArr().InsertAt(10, *pImage);
           }}}},
        {"an info set on an unedited field",
         {{"doc", AddNearStart},
          {"doc", [](kvx_CUtilSnkChunk& Doc) { Item(Doc, 50).FindField("id")->SetInfo(kvx_CUtilStr("x")); }},
          {"doc", AddFarBelow}}},
        {"a jump's info, then edits far above and below, Save As",
         {{"doc", Jump(45, "v")}, {"doc", AddNearStart}, {"doc", AddFarBelow}, {"other.kvx", {}},
          {"other.kvx", AddNearStart}}},
        {"a jump's info on a field holding chunks, then an edit far above",
         {{"doc", Jump(-1, "items")}, {"doc", AddNearStart}}},
        {"a jump's info, the element kept aside and put back",
         {{"doc", Jump(45, "v")},
          {"doc", [pImage](kvx_CUtilSnkChunk& Doc) {
               *pImage = kvx_CUtilSnkWork::CloneChunk(&Item(Doc, 45));
               Doc.FindField("items")->ModChunkArr().Remove(45);
           }},
          {"doc", AddNearStart},
          {"doc", [pImage](kvx_CUtilSnkChunk& Doc) {
               Doc.FindField("items")->ModChunkArr().InsertAt(45, *pImage);
           }},
          {"doc", AddNearStart}}},
        {"a jump's info on an element copied, saved, then an edit far above",
         {{"doc", Jump(20, "id")},
          {"doc", [](kvx_CUtilSnkChunk& Doc) {
               Doc.FindField("items")->ModChunkArr().InsertAt(50, kvx_CUtilSnkWork::CloneChunk(&Item(Doc, 20)));
           }},
          {"doc", AddNearStart}}},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(ManyLinesText());
        int StepNo = 0;
        for (const SStep& Step : Case.m_Steps) {
            SCOPED_TRACE(++StepNo);
            if (Step.m_Edit)
                Step.m_Edit(*pDoc);
            std::vector<kvx_SUtilSnkTextPlace> Moved;
            const kvx_CUtilSnkTextPieces Saved = kvx_CUtilSnkText::WriteSaved(pDoc.Get(), Step.m_pFile, Moved);
            kvx_CUtilSnkText::TakeSaved(Saved, Moved, Step.m_pFile);
            const kvx_CUtilStr Text = Saved.Join();
            EXPECT_EQ(Text, kvx_CUtilSnkText::Write(pDoc.Get()));
            kvx_TChunkPtr pAgain = kvx_TestSnkRead(Text.GetView(), Step.m_pFile);
            ASSERT_TRUE(pAgain);
            kvx_TestSnkExpectSameInfos(*pDoc, *pAgain);
            EXPECT_TRUE(pDoc->GetSpan().m_pSource->AreInfosAsRead())
                << "the infos set are noted one by one";
        }
    }
}

// Checks that infos set on more unedited fields than the read text notes one by one give way to a
// visit of every field at each save, with the same infos after it.
TEST(SnkKeep, InfosSetOnManyFieldsFollowTheSavesToo) {
    std::string Text = "first = {\n  x = 1\n}\n";
    for (int Idx = 0; Idx < 70000; ++Idx)
        Text += "f" + std::to_string(Idx) + " = " + std::to_string(Idx) + "\n";
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
    for (int Idx = 1; Idx < pDoc->GetFieldCnt(); ++Idx)
        pDoc->GetFieldAt(Idx)->SetInfo(kvx_CUtilStr("doc:edit-1"));
    EXPECT_FALSE(pDoc->GetSpan().m_pSource->AreInfosAsRead());
    int Step = 0;
    for (const char* pFile : {"doc", "doc", "other.kvx"}) {
        SCOPED_TRACE(++Step);
        Sub(*pDoc, "first").FetchField(("added_" + std::to_string(Step)).c_str())->SetInt(1);
        std::vector<kvx_SUtilSnkTextPlace> Moved;
        const kvx_CUtilSnkTextPieces Saved = kvx_CUtilSnkText::WriteSaved(pDoc.Get(), pFile, Moved);
        kvx_CUtilSnkText::TakeSaved(Saved, Moved, pFile);
        kvx_TChunkPtr pAgain = kvx_TestSnkRead(Saved.Join().GetView(), pFile);
        ASSERT_TRUE(pAgain);
        kvx_TestSnkExpectSameInfos(*pDoc, *pAgain);
    }
}

// Checks that a write for a save leaves the long unchanged runs of a big document as pieces of
// its source, and that the pieces make the text Write gives, after edits at both ends and in the
// middle and after a scalar array was grown.
TEST(SnkKeep, SavedWriteLeavesLongRunsAsPieces) {
    std::string Text = "head = [1 2 3]\n";
    for (int Idx = 0; Idx < 30000; ++Idx)
        Text += "f" + std::to_string(Idx) + " = " + std::to_string(Idx) + "\n";
    kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
    std::vector<kvx_SUtilSnkTextPlace> Moved;
    kvx_CUtilSnkTextPieces Same = kvx_CUtilSnkText::WriteSaved(pDoc.Get(), "f", Moved);
    EXPECT_EQ(Same.Join(), kvx_CUtilStr(Text.c_str()));
    EXPECT_GT(Same.GetPieces().size(), 1u);
    EXPECT_EQ(Same.GetSize(), Text.size());
    pDoc->FindField("f15000")->SetInt(-1);
    pDoc->FindField("f29999")->SetStr("end");
    pDoc->FindField("head")->ModIntArr().InsertBack(4);
    kvx_CUtilSnkTextPieces Edited = kvx_CUtilSnkText::WriteSaved(pDoc.Get(), "f", Moved);
    EXPECT_EQ(Edited.Join(), kvx_CUtilSnkText::Write(pDoc.Get()));
    EXPECT_GE(Edited.GetPieces().size(), 3u);
    pDoc->FetchField("tail")->SetInt(1);
    EXPECT_EQ(kvx_CUtilSnkText::WriteSaved(pDoc.Get(), "f", Moved).Join(),
              kvx_CUtilSnkText::Write(pDoc.Get()));
}

// Checks that a tree built by a program inside a read document gets the fresh form there, and one
// without any text the fresh form throughout.
TEST(SnkKeep, ProgramBuiltPartsGetTheFreshForm) {
    kvx_TChunkPtr pDoc = kvx_TestSnkRead("a = 1 # one\n");
    kvx_CUtilPtr<kvx_CUtilSnkField> pNew = kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, "", pDoc.Get(),
                                                                     "n/m/k", false, true);
    ASSERT_TRUE(pNew);
    pNew->SetFloat(2.0f);
    EXPECT_EQ(Write(pDoc.Get()), "a = 1 # one\nn = {\n    m = {\n        k = 2.0\n    }\n}\n");
}

}  // namespace

namespace {

// The same document in other layouts: all on one line with commas, and with a comment after every
// line and CR LF line ends.
std::string OneLine(const std::string& Fresh) {
    std::string Out;
    for (std::size_t Pos = 0; Pos < Fresh.size(); ++Pos) {
        if (Fresh[Pos] != '\n') {
            Out += Fresh[Pos];
            continue;
        }
        Out += Out.empty() || Out.back() == '[' || Out.back() == '{' ? " " : ", ";
        while (Pos + 1 < Fresh.size() && Fresh[Pos + 1] == ' ')
            ++Pos;
    }
    return Out;
}

std::string Commented(const std::string& Fresh) {
    std::string Out;
    for (char Ch : Fresh)
        Out += Ch == '\n' ? std::string(" # note\r\n\t") : std::string(1, Ch);
    return Out;
}

// Random edits of the kinds an editor makes, anywhere in a tree.
class CRandomEditor {
public:
    explicit CRandomEditor(unsigned Seed) : m_Rng(Seed) {}

    void Edit(kvx_CUtilSnkChunk& Root) {
        // Held, since an edit may remove a chunk that a later edit picks.
        std::vector<kvx_TChunkPtr> Chunks{&Root};
        for (std::size_t Idx = 0; Idx < Chunks.size(); ++Idx)
            for (int Field = 0; Field < Chunks[Idx]->GetFieldCnt(); ++Field)
                for (int Elem = 0; Elem < Chunks[Idx]->GetFieldAt(Field)->GetChunkCnt(); ++Elem)
                    Chunks.push_back(Chunks[Idx]->GetFieldAt(Field)->GetChunkAt(Elem));
        for (int Cnt = Pick(4) + 1; Cnt > 0; --Cnt)
            EditChunk(*Chunks[std::size_t(Pick(int(Chunks.size())))]);
    }

private:
    int Pick(int Below) { return int(m_Rng() % unsigned(Below)); }

    void EditChunk(kvx_CUtilSnkChunk& Chunk) {
        int Cnt = Chunk.GetFieldCnt();
        kvx_CUtilSnkField* pField = Cnt ? Chunk.GetFieldAt(Pick(Cnt)) : nullptr;
        switch (Pick(7)) {
        case 0:
            Chunk.FetchField(("new" + std::to_string(Pick(3))).c_str())->SetFloat(0.5f);
            break;
        case 1:
            if (pField)
                Chunk.RemoveField(pField->GetName());
            break;
        case 2:
            if (pField)
                pField->SetInt(Pick(100));
            break;
        case 3:
            if (pField && pField->GetType() == kvx_EUtilSnkType::FloatArray)
                pField->ModFloatArr().InsertBack(2.25f);
            else if (pField && pField->GetType() == kvx_EUtilSnkType::StrArray)
                pField->ModStrArr().Remove(0, 1);
            break;
        case 4:
            if (pField)
                Chunk.RenameField(Chunk.FindFieldIdx(pField->GetName()), "renamed");
            break;
        default:
            if (pField && pField->GetChunkCnt() > 0) {
                kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Elems = pField->ModChunkArr();
                kvx_TChunkPtr pElem = Elems.GetAt(Pick(Elems.GetCnt()));
                if (Pick(2))
                    Elems.InsertBack(kvx_CUtilSnkWork::CloneChunk(pElem.Get()));
                Elems.Remove(0);
                Elems.InsertBack(pElem);
            }
            break;
        }
    }

    std::mt19937 m_Rng;
};

}  // namespace

// Checks on random trees in several layouts that an unchanged read writes back byte for byte and
// that after random edits the text still reads, into the edited tree.
TEST(SnkKeep, RandomEditsWriteTextsThatReadBack) {
    for (unsigned Seed = 1; Seed <= 300; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        kvx_CTestSnkRandomTree Gen(Seed);
        std::string Fresh = kvx_CUtilSnkText::Write(Gen.MakeChunk(0).Get()).GetStr();
        for (const std::string& Text : {Fresh, OneLine(Fresh), Commented(Fresh)}) {
            kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
            ASSERT_TRUE(pDoc);
            ASSERT_EQ(Write(pDoc.Get()), Text);
            CRandomEditor(Seed).Edit(*pDoc);
            std::string Edited = Write(pDoc.Get());
            kvx_CUtilMsgHandlerRecord Record;
            kvx_TChunkPtr pBack = kvx_CUtilSnkText::Read(&Record, "back", Edited);
            ASSERT_TRUE(pBack) << Text << "\n---- edited:\n" << Edited;
            ASSERT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pBack.Get(), pDoc.Get()))
                << Text << "\n---- edited:\n" << Edited << "\n---- want:\n"
                << kvx_CUtilSnkText::WriteFresh(pDoc.Get()).GetStr();
        }
    }
}
