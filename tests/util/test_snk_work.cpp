// Tests of the whole-tree operations: copies, comparisons and info searches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sys/sys_alloc.h"
#include "test_snk_util.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;
using kvx_TFieldPtr = kvx_CUtilPtr<kvx_CUtilSnkField>;

constexpr const char* kTree = R"(n = 1
s = "str"
sub = {
    v = [1.0 2.0]
    deep = { w = "x" }
}
arr = [{ k = 1 } { k = 2 }]
)";

// Looks a field up by path, where "/" steps into a chunk and "[1]" picks the second element of a
// chunk array, so "arr[1]/k" in kTree is the k with value 2. The last argument is false here; the
// deep test passes true to have the missing fields of its path made. The result is a holder, so a
// call such as FieldAt(...).Get() keeps the field held until the full expression ends.
kvx_TFieldPtr FieldAt(kvx_CUtilSnkChunk* pChunk, const char* pPath) {
    return kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, "", pChunk, pPath, false, false);
}

// The float rows rule out both simple ways to compare: a plain == would fail the nan rows, and a
// comparison of raw bytes would fail 0.0 against -0.0. Types count even where there are no values
// to differ, as with int[] against float[], and a single value is not equal to an array of that
// one value.
TEST(SnkWorkEqual, ComparesNamesTypesAndValuesInOrder) {
    struct SCase {
        const char* m_pA;
        const char* m_pB;
        bool m_Equal;
    } const kCases[] = {
        {"a = 1 b = 2", "a = 1\nb = 2", true},
        {"a = 1 b = 2", "b = 2 a = 1", false},
        {"a = 1", "b = 1", false},
        {"a = 1", "a = 1.0", false},
        {"a = 1", "a = 2", false},
        {"a = 0.0", "a = -0.0", true},
        {"a = nan", "a = nan", true},
        {"a = [nan 1.0]", "a = [nan 1.0]", true},
        {"a = [1 2]", "a = [1 2 3]", false},
        {"a = int[]", "a = float[]", false},
        {"a = \"x\"", "a = [\"x\"]", false},
        {"a = {}", "a = [{}]", false},
        {"a = { b = { c = 1 } }", "a = { b = { c = 1 } }", true},
        {"a = { b = { c = 1 } }", "a = { b = { c = 2 } }", false},
        {"a = [{ x = 1 } { y = 2 }]", "a = [{ x = 1 } { y = 2 }]", true},
        {"a = [{ x = 1 } { y = 2 }]", "a = [{ y = 2 } { x = 1 }]", false},
        {"a = none", "a = none", true},
        {"a = none", "a = 0", false},
        {"", "", true},
        {"a = 1", "\n\n\na = 1", true},  // infos differ, values do not
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(std::string(Case.m_pA) + " | " + Case.m_pB);
        kvx_TChunkPtr pA = kvx_TestSnkRead(Case.m_pA), pB = kvx_TestSnkRead(Case.m_pB);
        EXPECT_EQ(kvx_CUtilSnkWork::IsChunkEqual(pA.Get(), pB.Get()), Case.m_Equal);
        // The swapped call checks symmetry. For [1 2] against [1 2 3], a comparison that walked
        // only the first array's elements would find no difference in one direction.
        EXPECT_EQ(kvx_CUtilSnkWork::IsChunkEqual(pB.Get(), pA.Get()), Case.m_Equal);
    }
}

TEST(SnkWorkEqual, NullsAreEqualToNothing) {
    kvx_TChunkPtr pA = kvx_TestSnkRead(kTree);
    EXPECT_FALSE(kvx_CUtilSnkWork::IsChunkEqual(nullptr, nullptr));
    EXPECT_FALSE(kvx_CUtilSnkWork::IsChunkEqual(pA.Get(), nullptr));
    EXPECT_FALSE(kvx_CUtilSnkWork::IsChunkEqual(nullptr, pA.Get()));
    // Null is unequal even to null, so equality with itself holds only for a real chunk or field.
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pA.Get(), pA.Get()));
    EXPECT_FALSE(kvx_CUtilSnkWork::IsFieldEqual(nullptr, pA->GetFieldAt(0)));
    EXPECT_FALSE(kvx_CUtilSnkWork::IsFieldEqual(nullptr, nullptr));
    EXPECT_TRUE(kvx_CUtilSnkWork::IsFieldEqual(pA->GetFieldAt(0), pA->GetFieldAt(0)));
}

// Checks that a copy replaces the contents of the very destination object, deeply.
TEST(SnkWorkCopy, CopyChunkRefKeepsTheDestinationObject) {
    kvx_TChunkPtr pSource = kvx_TestSnkRead(kTree, "src");
    kvx_TChunkPtr pDest = kvx_TestSnkRead("old = 1\n", "dst");
    // A second holder of the destination object must see the new contents, which works only if the
    // copy fills that object and does not put another in its place.
    kvx_TChunkPtr pOtherHolder = pDest;
    kvx_CUtilSnkWork::CopyChunkRef(pDest.Get(), pSource.Get());
    EXPECT_EQ(pOtherHolder.Get(), pDest.Get());
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pOtherHolder.Get(), pSource.Get()));
    EXPECT_EQ(pDest->GetInfo(), kvx_CUtilStr("src:1"));
    EXPECT_EQ(FieldAt(pDest.Get(), "sub/deep/w")->GetInfo(), kvx_CUtilStr("src:5"));
    // Deep: no chunk or field is shared with the source.
    EXPECT_NE(FieldAt(pDest.Get(), "sub").Get(), FieldAt(pSource.Get(), "sub").Get());
    EXPECT_NE(pDest->FindField("sub")->GetChunk(), pSource->FindField("sub")->GetChunk());
    // Changing the source after the copy shows that array elements are separate too: the copy's k
    // stays 2 while the source's becomes 99.
    FieldAt(pSource.Get(), "arr[1]/k")->SetInt(99);
    EXPECT_EQ(FieldAt(pDest.Get(), "arr[1]/k")->GetIntVal(), 2);
}

TEST(SnkWorkCopy, CopyChunkRefWithinOneTree) {
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree);
    // The expected contents are cloned first, because the second copy below replaces everything in
    // pTree, including the "sub" it reads from.
    kvx_TChunkPtr pExpect = kvx_CUtilSnkWork::CloneChunk(pTree->FindField("sub")->GetChunk());

    kvx_CUtilSnkWork::CopyChunkRef(pTree.Get(), pTree.Get());
    // The four fields are n, s, sub and arr. A copy that emptied its destination before reading
    // the source would leave none.
    EXPECT_EQ(pTree->GetFieldCnt(), 4) << "onto itself: nothing changes";

    // The source lies in the destination's sub-tree: the destination drops it while copying.
    kvx_CUtilSnkWork::CopyChunkRef(pTree.Get(), pTree->FindField("sub")->GetChunk());
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pTree.Get(), pExpect.Get()));

    // The destination lies in the source's sub-tree.
    kvx_TChunkPtr pOuter = kvx_TestSnkRead("x = 1\ninner = { y = 2 }\n");
    // A snapshot is needed because the copy changes its own source. Afterwards inner holds x = 1
    // and inner = { y = 2 }, which is the outer chunk as it was, nested once and not without end.
    kvx_TChunkPtr pWant = kvx_CUtilSnkWork::CloneChunk(pOuter.Get());
    kvx_CUtilSnkWork::CopyChunkRef(pOuter->FindField("inner")->GetChunk(), pOuter.Get());
    kvx_CUtilSnkChunk* pInner = pOuter->FindField("inner")->GetChunk();
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pInner, pWant.Get()));
}

TEST(SnkWorkCopy, CloneAndNulls) {
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree);
    kvx_TChunkPtr pClone = kvx_CUtilSnkWork::CloneChunk(pTree.Get());
    EXPECT_NE(pClone.Get(), pTree.Get());
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pClone.Get(), pTree.Get()));
    // A copy is no edit of what it copies: both still stand for the text as read.
    const kvx_SUtilSnkSpan Span = pTree->GetSpan();
    EXPECT_FALSE(Span.m_pSource->IsEditedWithin(0, Span.m_End + 1));
    EXPECT_EQ(pClone->GetSpan().GetText(), Span.GetText());
    // The clone writes out as the very text that was read, so it must carry the source's span
    // along with the values.
    EXPECT_EQ(kvx_CUtilSnkText::Write(pClone.Get()).GetView(), std::string_view(kTree));
    EXPECT_FALSE(kvx_CUtilSnkWork::CloneChunk(nullptr));
    // A null on either side makes the copy do nothing. The comparison with pClone afterwards shows
    // that pTree, the non-null side in these four calls, kept its contents.
    kvx_CUtilSnkWork::CopyChunkRef(nullptr, pTree.Get());
    kvx_CUtilSnkWork::CopyChunkRef(pTree.Get(), nullptr);
    kvx_CUtilSnkWork::CopyFieldRec(nullptr, pTree->GetFieldAt(0));
    kvx_CUtilSnkWork::CopyFieldRec(pTree->GetFieldAt(0), nullptr);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pClone.Get(), pTree.Get()));
}

TEST(SnkWorkCopy, CopyFieldRecCopiesValueSubtreeAndInfo) {
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree);
    kvx_TFieldPtr pTarget(new kvx_CUtilSnkField("target"));
    pTarget->SetInt(5);
    kvx_CUtilSnkWork::CopyFieldRec(pTarget.Get(), pTree->FindField("sub"));
    EXPECT_EQ(pTarget->GetName(), kvx_CUtilStr("target")) << "the name belongs to the place";
    EXPECT_EQ(pTarget->GetType(), kvx_EUtilSnkType::Chunk);
    EXPECT_EQ(pTarget->GetInfo(), kvx_CUtilStr("doc:3"));
    EXPECT_TRUE(
        kvx_CUtilSnkWork::IsChunkEqual(pTarget->GetChunk(), pTree->FindField("sub")->GetChunk()));
    EXPECT_NE(pTarget->GetChunk(), pTree->FindField("sub")->GetChunk());

    // A field on the stack (held by nobody) works as a source and as a destination.
    kvx_CUtilSnkField Local("local");
    Local.SetStr("on the stack");
    kvx_CUtilSnkWork::CopyFieldRec(pTarget.Get(), &Local);
    EXPECT_EQ(pTarget->GetStrVal(), kvx_CUtilStr("on the stack"));
    // The same stack field now serves as destination, its string giving way to the two chunks of
    // arr.
    kvx_CUtilSnkWork::CopyFieldRec(&Local, pTree->FindField("arr"));
    EXPECT_EQ(Local.GetChunkCnt(), 2);
}

TEST(SnkWorkCopy, CopyFieldRecWithinItsOwnSubtree) {
    // Source inside the destination: "sub" becomes a copy of its own "deep".
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree);
    kvx_CUtilSnkField* pSub = pTree->FindField("sub");
    kvx_CUtilSnkWork::CopyFieldRec(pSub, pSub->GetChunk()->FindField("deep"));
    EXPECT_EQ(FieldAt(pTree.Get(), "sub/w")->GetStrVal(), kvx_CUtilStr("x"));
    EXPECT_EQ(pSub->GetInfo(), kvx_CUtilStr("doc:5"));

    // Source inside the destination, a scalar this time.
    pTree = kvx_TestSnkRead(kTree);
    pSub = pTree->FindField("sub");
    kvx_CUtilSnkWork::CopyFieldRec(pSub, FieldAt(pTree.Get(), "sub/deep/w").Get());
    EXPECT_EQ(pSub->GetStrVal(), kvx_CUtilStr("x"));

    // Destination inside the source: the copy is of the source as it was.
    pTree = kvx_TestSnkRead(kTree);
    // Taken before the copy, since "sub" contains the destination and changes with it. Afterwards
    // sub/deep holds v and a nested deep = { w = "x" }, as "sub" did before.
    kvx_TChunkPtr pBefore = kvx_CUtilSnkWork::CloneChunk(pTree->FindField("sub")->GetChunk());
    kvx_CUtilSnkWork::CopyFieldRec(FieldAt(pTree.Get(), "sub/deep").Get(), pTree->FindField("sub"));
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(FieldAt(pTree.Get(), "sub/deep")->GetChunk(),
                                               pBefore.Get()));
}

TEST(SnkWorkInfo, FieldHasInfoTestsTheFieldItself) {
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree, "t.kvx");
    kvx_CUtilSnkField* pSub = pTree->FindField("sub");
    EXPECT_TRUE(kvx_CUtilSnkWork::FieldHasInfo(pSub, "t.kvx:3"));
    EXPECT_FALSE(kvx_CUtilSnkWork::FieldHasInfo(pSub, "t.kvx:4")) << "a field below is not it";
    // "t.kvx:3" is a prefix of this info, so the match has to cover the whole string.
    EXPECT_FALSE(kvx_CUtilSnkWork::FieldHasInfo(pSub, "t.kvx:33"));
    EXPECT_FALSE(kvx_CUtilSnkWork::FieldHasInfo(nullptr, "t.kvx:3"));
    kvx_TFieldPtr pNoPlace(new kvx_CUtilSnkField("made"));
    EXPECT_FALSE(kvx_CUtilSnkWork::FieldHasInfo(pNoPlace.Get(), ""))
        << "an empty info is carried by no field";
}

TEST(SnkWorkInfo, FindFieldWithInfoSearchesDepthFirst) {
    kvx_TChunkPtr pTree = kvx_TestSnkRead(kTree, "t.kvx");
    struct SCase {
        const char* m_pInfo;
        const char* m_pName;  // null: none found
    } const kCases[] = {
        {"t.kvx:1", "n"},     {"t.kvx:4", "v"}, {"t.kvx:5", "deep"},  {"t.kvx:7", "arr"},
        {"t.kvx:8", nullptr}, {"", nullptr},    {"other:1", nullptr},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pInfo);
        kvx_CUtilSnkField* pFound = kvx_CUtilSnkWork::FindFieldWithInfo(pTree.Get(), Case.m_pInfo);
        if (!Case.m_pName) {
            EXPECT_EQ(pFound, nullptr);
            continue;
        }
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->GetName(), kvx_CUtilStr(Case.m_pName));
    }
    // Inside chunk-array elements, on a line of their own.
    kvx_TChunkPtr pArr = kvx_TestSnkRead("arr = [\n  { k = 1 }\n  { j = 2 }\n]\n", "a");
    kvx_CUtilSnkField* pJ = kvx_CUtilSnkWork::FindFieldWithInfo(pArr.Get(), "a:3");
    ASSERT_NE(pJ, nullptr);
    EXPECT_EQ(pJ->GetName(), kvx_CUtilStr("j"));
    EXPECT_EQ(kvx_CUtilSnkWork::FindFieldWithInfo(nullptr, "a:3"), nullptr);
}

TEST(SnkWorkCopy, CopiesLeakNothing) {
    // The count is taken before the inner scope and compared after it, so that the trees and the
    // generator are gone by then.
    long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CTestSnkRandomTree Gen(5);
        kvx_TChunkPtr pTree = Gen.MakeChunk(0);
        kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pTree.Get());
        // Copies onto a clone that is already full, so the old contents have to be released as
        // well.
        kvx_CUtilSnkWork::CopyChunkRef(pCopy.Get(), pTree.Get());
        // The field copy needs two distinct fields, and the generated tree may have fewer.
        if (pTree->GetFieldCnt() > 1)
            kvx_CUtilSnkWork::CopyFieldRec(pTree->GetFieldAt(0), pTree->GetFieldAt(1));
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace

namespace {

// Checks that a tree as deep as a field path can make (100,000 nested chunks) is cloned, compared,
// copied, searched, written and freed without running out of stack, and gives all memory back.
TEST(SnkWorkDeep, HundredThousandLevelsTakeNoStackPerLevel) {
    constexpr int kDepth = 100000;
    long long Before = kvx_SysLiveAllocCount();
    {
        std::string Path;
        // Exactly the final length: two characters for each "a/" and four for "leaf".
        Path.reserve(kDepth * 2 + 4);
        for (int Level = 0; Level < kDepth; ++Level)
            Path += "a/";
        Path += "leaf";
        // The comment in the text tells the two writers apart further down: Write keeps it,
        // WriteFresh drops it.
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_TestSnkRead("top = 1 # kept\n");
        kvx_CUtilPtr<kvx_CUtilSnkField> pLeaf = kvx_CUtilSnkAccessTree::AccessFieldVal(
            nullptr, "test", pDoc.Get(), Path.c_str(), false, true);
        ASSERT_TRUE(pLeaf);
        pLeaf->SetInt(7);
        // Only the leaf gets this info, so the search below has to go down all the levels to find
        // it.
        pLeaf->SetInfo("deep:1");

        kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pDoc.Get()));
        EXPECT_EQ(kvx_CUtilSnkWork::FindFieldWithInfo(pCopy.Get(), "deep:1")->GetIntVal(), 7);
        // The trees now differ only in the deepest value, so neither comparison can answer before
        // it reaches the bottom.
        pLeaf->SetInt(8);
        EXPECT_FALSE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pDoc.Get()));
        EXPECT_FALSE(kvx_CUtilSnkWork::IsFieldEqual(pCopy->FindField("a"), pDoc->FindField("a")));
        // Replaces a chain that is itself almost the full depth, so the old one must also be
        // released without a stack frame for each level.
        kvx_CUtilSnkWork::CopyFieldRec(pCopy->FindField("a"), pDoc->FindField("a"));
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pDoc.Get()));
        kvx_CUtilSnkWork::CopyChunkRef(pCopy.Get(), pDoc.Get());
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pDoc.Get()));

        for (bool Fresh : {false, true}) {
            std::string Text =
                (Fresh ? kvx_CUtilSnkText::WriteFresh(pDoc.Get()) : kvx_CUtilSnkText::Write(pDoc.Get()))
                    .GetStr();
            std::string Start = Fresh ? "top = 1\na = {\n    a = {\n" : "top = 1 # kept\na = {\n    a";
            EXPECT_EQ(Text.substr(0, Start.size()), Start);
            // Each "a" opens one brace, while top and leaf open none, so the count equals the
            // depth.
            EXPECT_EQ(std::count(Text.begin(), Text.end(), '{'), kDepth);
            EXPECT_NE(Text.find("leaf = 8\n"), std::string::npos);
        }
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace
