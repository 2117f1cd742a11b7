// The undo history: each edit is kept as the fields it changed, undo and redo bring the document
// back exactly (values, field order, sub-chunks), and a step costs what it changed, not what the
// document holds.
#include <functional>

#include <wx/debug.h>
#include <wx/string.h>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_test_util.h"
#include "edit_undo.h"
#include "sys/sys_alloc.h"
#include "util/snk/util_snk_work.h"

namespace {

using CEdit = std::function<void(kvx_CUtilSnkChunk& Root)>;

kvx_CUtilSnkChunk& ChunkAt(kvx_CUtilSnkChunk& Root, const char* pPath) {
    kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(&Root, pPath);
    EXPECT_NE(pChunk, nullptr) << pPath;
    return pChunk ? *pChunk : Root;
}

void SetInt(kvx_CUtilSnkChunk& Chunk, const char* pName, int Val) {
    Chunk.FetchField(pName)->SetInt(Val);
}

// Replaces the chunk's contents by those of a text, as the text page does.
void Replace(kvx_CUtilSnkChunk& Chunk, const std::string& Text) {
    kvx_CUtilSnkWork::CopyChunkRef(&Chunk, kvx_EditTestChunk(Text).Get());
}

// "<chunk path>:<field>" of each change of the step, in order.
std::vector<std::string> ChangedFields(const kvx_CEditUndoStep& Step) {
    std::vector<std::string> Changed;
    for (const kvx_SEditFieldChange& Change : Step.GetChanges())
        Changed.push_back(std::string(Change.m_ChunkPath.GetView()) + ":" +
                          std::string(Change.m_Name.GetView()));
    return Changed;
}

const char* const kBase =
    "a = 1\nb = \"two\"\nc = [1.5 2.5]\n"
    "items = [ { name = \"x\" n = 1 } { name = \"y\" n = 2 stats = { hp = 5 } } ]\n"
    "d = 4\n";

}  // namespace

// Checks, for each kind of edit, which fields the step keeps, and that undo gives back the very
// document (order included) and redo the edited one.
TEST(EditUndo, UndoAndRedoRestoreEveryKindOfEdit) {
    struct {
        const char* m_pName;
        const char* m_pChunkPath;
        CEdit m_Edit;
        std::vector<std::string> m_Changed;  // "<chunk path>:<field>" of each change, in order
        bool m_ChangesChunks;
    } const Cases[] = {
        {"value in place", "", [](kvx_CUtilSnkChunk& R) { SetInt(R, "a", 7); }, {":a"}, false},
        {"field appended", "", [](kvx_CUtilSnkChunk& R) { SetInt(R, "e", 5); }, {":e"}, false},
        {"field removed from the middle",
         "",
         [](kvx_CUtilSnkChunk& R) { R.RemoveField("b"); },
         {":b"},
         false},
        {"type changed",
         "",
         [](kvx_CUtilSnkChunk& R) { R.FetchField("a")->SetStr("one"); },
         {":a"},
         false},
        {"deep in an array element",
         "items[1]",
         [](kvx_CUtilSnkChunk& R) { SetInt(ChunkAt(R, "items[1]/stats"), "hp", 9); },
         {"items[1]/stats:hp"},
         false},
        {"element of a chunk array edited from the root",
         "",
         [](kvx_CUtilSnkChunk& R) { SetInt(ChunkAt(R, "items[0]"), "n", 3); },
         {"items[0]:n"},
         false},
        {"chunk array grown",
         "",
         [](kvx_CUtilSnkChunk& R) {
             R.FindField("items")->ModChunkArr().InsertBack(kvx_EditTestChunk("name = \"z\""));
         },
         {":items"},
         true},
        {"text page reorders and renames",
         "",
         [](kvx_CUtilSnkChunk& R) {
             Replace(
                 R,
                 "d = 4\nc = [1.5 2.5]\nB = \"two\"\na = 1\n"
                 "items = [ { name = \"x\" n = 1 } { name = \"y\" n = 2 stats = { hp = 5 } } ]");
         },
         {":a", ":b", ":c", ":items", ":d", ":B"},
         true},
        {"neighbours swap places",
         "items[1]",
         [](kvx_CUtilSnkChunk& R) {
             Replace(ChunkAt(R, "items[1]"), "n = 2 name = \"y\" stats = { hp = 5 }");
         },
         {"items[1]:name", "items[1]:n", "items[1]:stats"},
         true},
        {"text page adds a sub-chunk",
         "items[0]",
         [](kvx_CUtilSnkChunk& R) {
             Replace(ChunkAt(R, "items[0]"), "name = \"x\" n = 1 stats = { hp = 1 }");
         },
         {"items[0]:stats"},
         true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kBase);
        kvx_CEditUndo Undo;
        Undo.Reset(pDoc);
        Case.m_Edit(*pDoc);
        std::string Edited = kvx_EditTestText(pDoc.Get());
        const kvx_CEditUndoStep* pStep = Undo.Record(Case.m_pChunkPath, Case.m_pName);
        ASSERT_NE(pStep, nullptr);
        EXPECT_EQ(ChangedFields(*pStep), Case.m_Changed);
        EXPECT_EQ(pStep->ChangesChunks(), Case.m_ChangesChunks);
        EXPECT_EQ(pStep->GetName(), Case.m_pName) << "the step keeps the name it was recorded with";
        EXPECT_EQ(kvx_EditTestText(Undo.GetImageOf("")), Edited)
            << "the image is taken anew after the step";

        ASSERT_NE(Undo.Undo(), nullptr);
        EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm(kBase));
        EXPECT_EQ(kvx_EditTestText(Undo.GetImageOf("")), kvx_EditTestNorm(kBase));
        ASSERT_NE(Undo.Redo(), nullptr);
        EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Edited);
        EXPECT_EQ(kvx_EditTestText(Undo.GetImageOf("")), Edited);
    }
}

// The texts of 16 bytes to 2 KB of a read document stand in the reader's blocks. Checks the edits
// that move, copy, grow and drop them (an array grown past its end, a chunk duplicated, a field
// renamed, one pasted from a document already closed, a text grown, a chunk removed): each undo
// and redo gives the document as it was, and once the document and its history are gone a copy
// taken from it still holds its texts and nothing else is left.
TEST(EditUndo, LongTextsOfTheReadDocumentSurviveEveryEdit) {
    const std::string L = "a text long enough to stand in the reader's blocks";
    auto Q = [](const std::string& Text) { return "\"" + Text + "\""; };
    const long long LiveBefore = kvx_SysLiveAllocCount();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pClip;
    {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(
            "title = " + Q(L + " 1") + "\ntags = [" + Q(L + " 2") + " " + Q(L + " 3") +
            "]\nitems = [ { name = " + Q(L + " 4") + " } { name = " + Q(L + " 5") + " } ]\n");
        auto Items = [&]() -> kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& {
            return pDoc->FindField("items")->ModChunkArr();
        };
        const CEdit kEdits[] = {
            [](kvx_CUtilSnkChunk& R) {
                kvx_CUtilArray<kvx_CUtilStr>& Tags = R.FindField("tags")->ModStrArr();
                Tags.SetAtExpand(3, Tags[0]);
            },
            [&](kvx_CUtilSnkChunk&) {
                Items().InsertBack(kvx_CUtilSnkWork::CloneChunk(Items().GetAt(0)));
            },
            [](kvx_CUtilSnkChunk& R) { ASSERT_TRUE(R.RenameField(0, "heading")); },
            [&](kvx_CUtilSnkChunk& R) {
                kvx_CUtilPtr<kvx_CUtilSnkChunk> pOther = kvx_EditTestChunk("p = " + Q(L + " 6"));
                kvx_CUtilSnkWork::CopyFieldRec(R.FetchField("pasted"), pOther->FindField("p"));
            },
            [&](kvx_CUtilSnkChunk&) {
                kvx_CUtilSnkField* pName = Items().GetAt(1)->FindField("name");
                pName->SetStr(pName->GetStrVal() + kvx_CUtilStr(", grown past its bytes"));
            },
            [&](kvx_CUtilSnkChunk&) { Items().Remove(0); },
        };
        kvx_CEditUndo Undo;
        Undo.Reset(pDoc);
        std::vector<std::string> Texts{kvx_EditTestText(pDoc.Get())};
        for (const CEdit& Edit : kEdits) {
            Edit(*pDoc);
            ASSERT_NE(Undo.Record("", "edit"), nullptr) << Texts.size();
            Texts.push_back(kvx_EditTestText(pDoc.Get()));
        }
        EXPECT_EQ(Texts.back(),
                  kvx_EditTestNorm("heading = " + Q(L + " 1") + " tags = [" + Q(L + " 2") + " " +
                                   Q(L + " 3") + " \"\" " + Q(L + " 2") + "] items = [ { name = " +
                                   Q(L + " 5, grown past its bytes") + " } { name = " +
                                   Q(L + " 4") + " } ] pasted = " + Q(L + " 6")));
        pClip = kvx_CUtilSnkWork::CloneChunk(Items().GetAt(1));
        for (std::size_t Step = Texts.size() - 1; Step > 0; --Step) {
            ASSERT_NE(Undo.Undo(), nullptr);
            EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Texts[Step - 1]) << "undo of step " << Step;
        }
        for (std::size_t Step = 1; Step < Texts.size(); ++Step) {
            ASSERT_NE(Undo.Redo(), nullptr);
            EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Texts[Step]) << "redo of step " << Step;
        }
    }
    EXPECT_EQ(kvx_EditTestText(pClip.Get()), kvx_EditTestNorm("name = " + Q(L + " 4")));
    pClip = nullptr;
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Checks that an edit that leaves the document as it was makes no step, and that a chunk path
// that names nothing compares the whole document instead of losing the edit.
TEST(EditUndo, RecordsOnlyRealChanges) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kBase);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    SetInt(*pDoc, "a", 1);
    EXPECT_EQ(Undo.Record("", "N"), nullptr);
    EXPECT_FALSE(Undo.CanUndo());

    SetInt(*pDoc, "d", 40);
    const kvx_CEditUndoStep* pStep = Undo.Record("items[7]", "D");
    ASSERT_NE(pStep, nullptr);
    EXPECT_EQ(pStep->GetChunkPath(), "");
    ASSERT_EQ(pStep->GetChanges().size(), 1u);
    EXPECT_EQ(pStep->GetChanges()[0].m_Name, "d");
}

// Checks the history: several steps undo in reverse order, a new edit drops what could have been
// redone, and the saved mark is found again by undo and redo but not after a new branch.
TEST(EditUndo, HistoryAndSavedMark) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk("n = 0");
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    for (int Val = 1; Val <= 3; ++Val) {
        SetInt(*pDoc, "n", Val);
        ASSERT_NE(Undo.Record("", "N"), nullptr);
    }
    Undo.MarkSaved();
    EXPECT_TRUE(Undo.IsAtSaved());
    Undo.Undo();
    Undo.Undo();
    EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm("n = 1"));
    EXPECT_FALSE(Undo.IsAtSaved());
    Undo.Redo();
    Undo.Redo();
    EXPECT_TRUE(Undo.IsAtSaved());
    EXPECT_FALSE(Undo.CanRedo());

    Undo.Undo();
    SetInt(*pDoc, "n", 9);
    ASSERT_NE(Undo.Record("", "N"), nullptr);
    EXPECT_FALSE(Undo.CanRedo()) << "a new edit drops the steps that could have been redone";
    EXPECT_EQ(Undo.GetStepCnt(), 3);
    Undo.Undo();
    EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm("n = 2"));
    EXPECT_FALSE(Undo.IsAtSaved()) << "the saved state was on the dropped branch";
    while (Undo.CanUndo())
        Undo.Undo();
    EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm("n = 0"));
    EXPECT_EQ(Undo.Undo(), nullptr);
}

namespace {

// A catalogue of Cnt items, each with a few fields and a sub-chunk.
kvx_CUtilPtr<kvx_CUtilSnkChunk> MakeCatalogue(int Cnt) {
    std::string Text = "title = \"big\"\nitems = [\n";
    for (int Idx = 0; Idx < Cnt; ++Idx)
        Text += "{ name = \"item" + std::to_string(Idx) + "\" price = " + std::to_string(Idx) +
                " tags = [\"a\" \"b\"] stats = { hp = 10 speed = 1.5 } }\n";
    return kvx_EditTestChunk(Text + "]\n");
}

struct SStepCost {
    long long m_Bytes;
    long long m_Blocks;  // heap blocks the step holds
    long long m_DocBytes;
};

SStepCost CostOfOneEdit(int Cnt) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(Cnt);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    // The same item in both documents, so that the paths the step keeps are as long.
    kvx_CUtilStr Path("items[5]");
    Undo.Watch({Path});
    kvx_EditChunkAt(pDoc.Get(), Path)->FetchField("price")->SetInt(-1);
    long long Before = kvx_SysLiveAllocCount();
    const kvx_CEditUndoStep* pStep = Undo.Record(Path, "Price");
    long long After = kvx_SysLiveAllocCount();
    return {pStep ? pStep->GetBytes() : -1, After - Before, kvx_EditChunkBytes(pDoc.Get())};
}

}  // namespace

// Checks that one edit's step takes the same memory in a document of ten items as in one of ten
// thousand: the step holds the changed field, not a copy of the document.
TEST(EditUndo, StepCostDoesNotGrowWithTheDocument) {
    SStepCost Small = CostOfOneEdit(10);
    SStepCost Large = CostOfOneEdit(10000);
    ASSERT_GT(Small.m_Bytes, 0);
    EXPECT_EQ(Large.m_Bytes, Small.m_Bytes);
    EXPECT_EQ(Large.m_Blocks, Small.m_Blocks);
    EXPECT_GT(Large.m_DocBytes, 500 * Small.m_DocBytes / 2);
    EXPECT_LT(Large.m_Bytes * 1000, Large.m_DocBytes);
}

namespace {

kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Items(kvx_CUtilSnkChunk& Root) {
    return Root.FindField("items")->ModChunkArr();
}

// Moves element From of the array to the place To (both indices of the array before the move).
void MoveItem(kvx_CUtilSnkChunk& Root, int From, int To) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pItem = Items(Root).FetchAt(From);
    Items(Root).Remove(From);
    Items(Root).InsertAt(To, pItem);
}

}  // namespace

// Checks that a chunk inserted into, deleted from or moved in an array larger than the image
// copies is kept as that chunk: the step holds a few references, not the array, undo and redo
// give the documents back, and the chunks the step did not touch stay the very same objects.
TEST(EditUndo, StructuralStepKeepsOnlyTheChunksItMoves) {
    constexpr int kCnt = 2000;
    struct {
        const char* m_pName;
        std::vector<kvx_CUtilStr> m_Watched;
        CEdit m_Edit;
        std::vector<std::string> m_Changed;
    } const Cases[] = {
        {"insert",
         {""},
         [](kvx_CUtilSnkChunk& R) { Items(R).InsertAt(700, kvx_EditTestChunk("name = \"new\"")); },
         {":items"}},
        {"delete", {""}, [](kvx_CUtilSnkChunk& R) { Items(R).Remove(1500); }, {":items"}},
        {"move down", {""}, [](kvx_CUtilSnkChunk& R) { MoveItem(R, 10, 12); }, {":items"}},
        {"text page drops one",
         {""},
         [](kvx_CUtilSnkChunk& R) {
             kvx_CUtilPtr<kvx_CUtilSnkChunk> pCopy = kvx_CUtilSnkWork::CloneChunk(&R);
             pCopy->FindField("items")->ModChunkArr().Remove(3);
             kvx_CUtilSnkWork::CopyChunkRef(&R, pCopy.Get());
         },
         {":items"}},
        {"a sub-chunk dragged out to the top array",
         {"items[3]", ""},
         [](kvx_CUtilSnkChunk& R) {
             kvx_CUtilSnkChunk& Holder = ChunkAt(R, "items[3]");
             kvx_CUtilPtr<kvx_CUtilSnkChunk> pSub = Holder.FindField("subs")->GetChunkAt(0);
             Holder.FindField("subs")->ModChunkArr().Remove(0);
             Items(R).InsertAt(0, pSub);
         },
         {":items", "items[4]:subs"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(kCnt);
        ChunkAt(*pDoc, "items[3]").FetchField("subs")->ModChunkArr().InsertBack(
            kvx_EditTestChunk("n = 1"));
        std::string Before = kvx_EditTestText(pDoc.Get());
        kvx_CUtilSnkChunk* pUntouched = Items(*pDoc).GetAt(kCnt - 1);
        kvx_CEditUndo Undo;
        Undo.Reset(pDoc);
        Undo.Watch(Case.m_Watched);
        EXPECT_LT(Undo.GetImageBytes() * 20, kvx_EditChunkBytes(pDoc.Get()))
            << "the image shares the large array";
        Case.m_Edit(*pDoc);
        std::string Edited = kvx_EditTestText(pDoc.Get());
        const kvx_CEditUndoStep* pStep = Undo.Record("", Case.m_pName);
        ASSERT_NE(pStep, nullptr);
        EXPECT_EQ(ChangedFields(*pStep), Case.m_Changed);
        EXPECT_TRUE(pStep->ChangesChunks());
        EXPECT_LT(pStep->GetBytes() * 100, kvx_EditChunkBytes(pDoc.Get()));

        ASSERT_NE(Undo.Undo(), nullptr);
        EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Before);
        ASSERT_NE(Undo.Redo(), nullptr);
        EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Edited);
        ASSERT_NE(Undo.Undo(), nullptr);
        EXPECT_EQ(kvx_EditTestText(pDoc.Get()), Before);
        if (Case.m_Watched.size() == 1 && std::string(Case.m_pName) != "text page drops one") {
            EXPECT_EQ(Items(*pDoc).GetAt(kCnt - 1), pUntouched) << "the last item is not copied";
        }
    }
}

// Checks that the form's edits in several selected chunks of a large array are one step of their
// fields when those chunks are watched, while the array between them is shared.
TEST(EditUndo, WatchedChunksOfALargeArrayAreCompared) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(1000);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    Undo.Watch({"items[3]", "items[900]"});
    ASSERT_NE(Undo.GetImageOf("items[900]"), nullptr);
    EXPECT_EQ(Undo.GetImageOf("items[4]"), nullptr) << "an item nobody watches is shared";
    SetInt(ChunkAt(*pDoc, "items[3]"), "price", -3);
    SetInt(ChunkAt(*pDoc, "items[900]/stats"), "hp", -900);
    const kvx_CEditUndoStep* pStep = Undo.Record("", "Price");
    ASSERT_NE(pStep, nullptr);
    EXPECT_EQ(ChangedFields(*pStep),
              (std::vector<std::string>{"items[3]:price", "items[900]/stats:hp"}));
    EXPECT_EQ(Undo.Record("", "Price"), nullptr) << "the image follows the step";
    Undo.Undo();
    EXPECT_EQ(ChunkAt(*pDoc, "items[3]").FindField("price")->GetIntVal(), 3);
    EXPECT_EQ(ChunkAt(*pDoc, "items[900]/stats").FindField("hp")->GetIntVal(), 10);
}

// Checks the document's part: dirty from the first notice until the edit is undone back to the
// saved state; typed text counts as a change until it is stored or reloaded.
TEST(EditDoc, DirtyFollowsEditsUndoAndText) {
    kvx_CEditDoc Doc;
    Doc.New(kvx_EditTestChunk("n = 0"));
    EXPECT_FALSE(Doc.IsDirty());
    Doc.NoteModifBegun();
    EXPECT_TRUE(Doc.IsDirty()) << "dirty from the first notice on";
    Doc.GetRoot()->FetchField("n")->SetInt(1);
    ASSERT_NE(Doc.RecordEdit("", "N"), nullptr);
    EXPECT_TRUE(Doc.IsDirty());
    Doc.Undo();
    EXPECT_FALSE(Doc.IsDirty());
    Doc.NoteTextPending();
    EXPECT_TRUE(Doc.IsDirty());
    Doc.ClearTextPending();
    EXPECT_FALSE(Doc.IsDirty());
}

// Checks the reference names: every chunk's "name" in document order, and with a chunk given only
// those before it (its parent counts as before, it and what follows do not).
TEST(EditDoc, RefNamesInDocumentOrder) {
    kvx_CEditDoc Doc;
    Doc.New(kvx_EditTestChunk(
        "name = \"root\" cats = [ { name = \"c1\" } { x = 1 } ] items = [ { name = \"i1\" } "
        "{ name = \"i2\" sub = { name = \"s\" } } { name = \"i3\" } ]"));
    struct {
        const char* m_pName;
        const char* m_pBefore;  // null: all
        std::vector<std::string> m_Names;
    } const Cases[] = {
        {"all", nullptr, {"root", "c1", "i1", "i2", "s", "i3"}},
        {"before the second item", "items[1]", {"root", "c1", "i1"}},
        {"before a sub-chunk", "items[1]/sub", {"root", "c1", "i1", "i2"}},
        {"before the root", "", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CUtilArray<kvx_CUtilStr> List;
        kvx_CUtilStr Before = Case.m_pBefore ? Case.m_pBefore : "";
        Doc.GetRefNames(List, Case.m_pBefore ? &Before : nullptr);
        std::vector<std::string> Names;
        for (int Idx = 0; Idx < List.GetCnt(); ++Idx)
            Names.emplace_back(List[Idx].GetView());
        EXPECT_EQ(Names, Case.m_Names);
    }
    EXPECT_EQ(Doc.FindNamedChunk("s"), kvx_EditChunkAt(Doc.GetRoot(), "items[1]/sub"));
    EXPECT_EQ(Doc.FindNamedChunk("nothing"), nullptr);
}

// Checks the chunk paths the tree and the history name chunks by.
TEST(EditChunkPath, ResolvesAndRejects) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kBase);
    struct {
        const char* m_pPath;
        bool m_Found;
    } const Cases[] = {
        {"", true},
        {"items[0]", true},
        {"items[1]/stats", true},
        {"items[2]", false},
        {"items", false},
        {"a", false},
        {"items[-1]", false},
        {"items[1x]", false},
        {"items[1]/", false},
        {"[0]", false},
        {"items[1]/stats/hp", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pPath);
        EXPECT_EQ(kvx_EditChunkAt(pDoc.Get(), Case.m_pPath) != nullptr, Case.m_Found);
    }
    EXPECT_EQ(kvx_EditChunkPathExisting(pDoc.Get(), "items[1]/stats/gone"), "items[1]/stats");
    EXPECT_EQ(kvx_EditChunkPathExisting(pDoc.Get(), "items[9]/x"), "");
    EXPECT_EQ(kvx_EditChunkPathParent("items[1]/stats"), "items[1]");
    EXPECT_EQ(kvx_EditChunkPathJoin("items[1]", "stats", -1), "items[1]/stats");
    EXPECT_EQ(kvx_EditChunkPathJoin("", "items", 3), "items[3]");

    std::vector<std::string> Walked;
    kvx_EditChunkWalk(pDoc.Get(), [&](const kvx_SEditChunkNode& Node) {
        Walked.push_back(std::string(Node.m_Path.GetView()) + "@" + std::to_string(Node.m_Depth));
        return true;
    });
    EXPECT_EQ(Walked,
              (std::vector<std::string>{"@0", "items[0]@1", "items[1]@1", "items[1]/stats@2"}));
}

// Checks joining: edits of the same fields continue an open step, a sealed step or other fields
// start a new one, an edit back to the start takes the step away, and a save closes the step so
// that the saved state stays in the history.
TEST(EditUndo, ContinuedEditsJoinOneStep) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk("n = 0 m = 0");
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    const kvx_EEditStepJoin Join = kvx_EEditStepJoin::Continue;
    for (int Val : {1, 12, 123}) {
        SetInt(*pDoc, "n", Val);
        ASSERT_NE(Undo.Record("", "N", Join), nullptr);
    }
    EXPECT_EQ(Undo.GetStepCnt(), 1);
    SetInt(*pDoc, "m", 5);
    Undo.Record("", "M", Join);
    EXPECT_EQ(Undo.GetStepCnt(), 2) << "another field, another step";
    SetInt(*pDoc, "m", 6);
    Undo.Record("", "M", kvx_EEditStepJoin::Separate);
    SetInt(*pDoc, "m", 7);
    Undo.Record("", "M", Join);
    EXPECT_EQ(Undo.GetStepCnt(), 4) << "a separate step is never continued";
    Undo.Seal();
    SetInt(*pDoc, "m", 8);
    Undo.Record("", "M", Join);
    EXPECT_EQ(Undo.GetStepCnt(), 5) << "a sealed step is not continued";
    Undo.MarkSaved();
    SetInt(*pDoc, "m", 9);
    Undo.Record("", "M", Join);
    EXPECT_EQ(Undo.GetStepCnt(), 6) << "the save closed the step";
    SetInt(*pDoc, "m", 8);
    const kvx_CEditUndoStep* pBack = Undo.Record("", "M", Join);
    ASSERT_NE(pBack, nullptr) << "the edit itself is returned";
    EXPECT_EQ(Undo.GetStepCnt(), 5) << "typed back to where the step began: no step";
    EXPECT_TRUE(Undo.IsAtSaved());

    while (Undo.CanUndo())
        Undo.Undo();
    EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm("n = 0 m = 0"));
    Undo.Redo();
    EXPECT_EQ(kvx_EditTestText(pDoc.Get()), kvx_EditTestNorm("n = 123 m = 0"))
        << "the joined step goes to where its last edit led";
}

// Checks that a tree as deep as the access functions can build (100,000 nested chunks) is
// measured, recorded, undone and redone without running out of stack: an edit at the bottom is one
// step of one field.
TEST(EditUndo, DeepTreeIsWalkedWithoutRecursion) {
    constexpr int kDepth = 100000;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc(new kvx_CUtilSnkChunk());
    kvx_CUtilSnkChunk* pBottom = pDoc.Get();
    for (int Level = 0; Level < kDepth; ++Level) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pSub(new kvx_CUtilSnkChunk());
        pBottom->FetchField("sub")->SetChunk(pSub);
        pBottom = pSub.Get();
    }
    SetInt(*pBottom, "n", 1);
    long long Bytes = kvx_EditChunkBytes(pDoc.Get());
    EXPECT_GT(Bytes, kDepth * static_cast<long long>(sizeof(kvx_CUtilSnkChunk)));
    EXPECT_EQ(Bytes, static_cast<long long>(sizeof(kvx_CUtilSnkChunk) + sizeof(void*)) +
                         kvx_EditFieldBytes(pDoc->FindField("sub")))
        << "a chunk is itself and its fields, a field itself and its sub-chunks";

    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    SetInt(*pBottom, "n", 2);
    const kvx_CEditUndoStep* pStep = Undo.Record("", "N");
    ASSERT_NE(pStep, nullptr);
    ASSERT_EQ(pStep->GetChanges().size(), 1u);
    EXPECT_EQ(pStep->GetChanges()[0].m_Name, "n");
    ASSERT_NE(Undo.Undo(), nullptr);
    EXPECT_EQ(pBottom->FindField("n")->GetIntVal(), 1);
    ASSERT_NE(Undo.Redo(), nullptr);
    EXPECT_EQ(pBottom->FindField("n")->GetIntVal(), 2);
}

// Checks that a step whose chunk has vanished from the document (changed behind the history's
// back) is asserted with a message that names the chunk, instead of being skipped in silence.
TEST(EditUndo, VanishedChunkIsAsserted) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kBase);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    SetInt(ChunkAt(*pDoc, "items[1]/stats"), "hp", 9);
    ASSERT_NE(Undo.Record("items[1]/stats", "Hp"), nullptr);
    ChunkAt(*pDoc, "items[1]").RemoveField("stats");

    static std::vector<std::string> s_Asserted;
    s_Asserted.clear();
    wxAssertHandler_t pOld = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString& Msg) {
            s_Asserted.push_back(Msg.utf8_string());
        });
    Undo.Undo();
    wxSetAssertHandler(pOld);
    ASSERT_EQ(s_Asserted.size(), 1u);
    EXPECT_NE(s_Asserted[0].find("vanished"), std::string::npos) << s_Asserted[0];
    EXPECT_NE(s_Asserted[0].find("items[1]/stats"), std::string::npos) << s_Asserted[0];
}
