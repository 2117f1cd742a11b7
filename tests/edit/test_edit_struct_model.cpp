// The structural edits of a document without windows: what each does to the chunks and which
// chunks it leaves selected, for tables of selections; the clipboard's text in its forms.
#include <gtest/gtest.h>

#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_struct.h"
#include "edit_test_util.h"

namespace {

using CPaths = std::vector<kvx_CUtilStr>;

// Walks "arr" in index order and joins the names with spaces, so one string comparison checks the
// order, the count and any renaming. A document without "arr" gives an empty string.
std::string Names(kvx_CUtilSnkChunk* pRoot) {
    std::string Out;
    kvx_CUtilSnkField* pArr = pRoot->FindField("arr");
    for (int Idx = 0; pArr && Idx < pArr->GetChunkCnt(); ++Idx)
        Out += (Idx ? " " : "") + std::string(kvx_EditChunkStr(pArr->GetChunkAt(Idx), "name").GetView());
    return Out;
}

// The separator depends on the text so far, not on the index, so a list holding one empty path
// reads the same as an empty list.
std::string Joined(const CPaths& Paths) {
    std::string Out;
    for (const kvx_CUtilStr& Path : Paths)
        Out += (Out.empty() ? "" : " ") + std::string(Path.GetView());
    return Out;
}

// Four elements, arr[0] to arr[3]; "b" alone holds a sub-chunk, which the row selecting both
// "arr[1]" and "arr[1]/sub" relies on.
const char* const kDoc =
    "arr = [ { name = \"a\" } { name = \"b\" sub = { name = \"s\" } } { name = \"c\" } "
    "{ name = \"d\" } ]";

}  // namespace

TEST(EditStructModel, CommandsOnSelections) {
    struct SCase {
        const char* m_pWhat;
        CPaths m_Sel;
        std::string m_Names;     // the array afterwards
        std::string m_Selected;  // the paths the command gives
    };
    // Step is captured by value because the returned lambda is called after this one has returned.
    auto Move = [](int Step) {
        return [Step](kvx_CEditStruct& Struct, const CPaths& Sel) { return Struct.Move(Sel, Step); };
    };
    // A common signature lets commands with different arguments and results share one loop;
    // Delete's single path is wrapped in a list for this.
    struct SRun {
        SCase m_Case;
        std::function<CPaths(kvx_CEditStruct&, const CPaths&)> m_Do;
    };
    // Expected paths are positions after the command. A move is all or nothing: with "a" and "c"
    // selected, "c" has room to go up but "a" has not, so the array stays as it was and no path
    // comes back. Deleting "b" and "d" leaves "a c", where "c" has taken the first freed place,
    // arr[1].
    const SRun Runs[] = {
        {{"up together", {"arr[1]", "arr[2]"}, "b c a d", "arr[0] arr[1]"}, Move(-1)},
        {{"up from the top: nothing", {"arr[0]", "arr[2]"}, "a b c d", ""}, Move(-1)},
        {{"down past the end: nothing", {"arr[3]"}, "a b c d", ""}, Move(1)},
        {{"a sub-chunk goes with its holder", {"arr[1]", "arr[1]/sub"}, "a c b d", "arr[2]"},
         Move(1)},
        {{"copies after the last", {"arr[0]", "arr[2]"}, "a b c a_2 c_2 d", "arr[3] arr[4]"},
         [](kvx_CEditStruct& Struct, const CPaths& Sel) { return Struct.Duplicate(Sel); }},
        {{"delete: the next takes the place", {"arr[1]", "arr[3]"}, "a c", "arr[1]"},
         [](kvx_CEditStruct& Struct, const CPaths& Sel) { return CPaths{Struct.Delete(Sel)}; }},
        {{"delete the last: the one before", {"arr[3]"}, "a b c", "arr[2]"},
         [](kvx_CEditStruct& Struct, const CPaths& Sel) { return CPaths{Struct.Delete(Sel)}; }},
        {{"dropped before a chunk of its array", {"arr[0]"}, "b a c d", "arr[1]"},
         [](kvx_CEditStruct& Struct, const CPaths& Sel) {
             // The slot counts places with "a" still in the array: 2 is before "c". Once "a" is
             // taken out, that place is arr[1].
             return Struct.MoveTo(Sel, kvx_SEditSlot{"", "arr", 2});
         }},
        {{"dropped before a chunk that moves too", {"arr[0]", "arr[3]"}, "b c a d", "arr[2] arr[3]"},
         [](kvx_CEditStruct& Struct, const CPaths& Sel) {
             // Slot 3 is "d", itself being moved, so the pair lands after "c", the last chunk that
             // stays: "b c", then "a d" at 2 and 3.
             return Struct.MoveTo(Sel, kvx_SEditSlot{"", "arr", 3});
         }},
        {{"pasted names are made unique", {}, "a b c d b_2", "arr[4]"},
         [](kvx_CEditStruct& Struct, const CPaths&) {
             // Index 9 lies past the four elements and the chunk goes to the end, arr[4].
             return Struct.Put(kvx_SEditSlot{"", "arr", 9},
                               kvx_CEditStruct::ChunksOfClipText(nullptr, "name = \"b\""));
         }},
    };
    kvx_CEditIlkTable NoKinds;
    for (const SRun& Run : Runs) {
        // The commands change the document in place, so each row needs its own.
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kDoc);
        kvx_CEditStruct Struct(pDoc.Get(), NoKinds);
        CPaths Got = Run.m_Do(Struct, Run.m_Case.m_Sel);
        EXPECT_EQ(Names(pDoc.Get()), Run.m_Case.m_Names) << Run.m_Case.m_pWhat;
        EXPECT_EQ(Joined(Got), Run.m_Case.m_Selected) << Run.m_Case.m_pWhat;
    }
}

TEST(EditStructModel, ClipboardTextInItsForms) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditTestChunk(kDoc);
    kvx_CEditIlkTable NoKinds;
    kvx_CEditStruct Struct(pDoc.Get(), NoKinds);
    // Selected in reverse on purpose: the first case expects "b" before "d", so the copied text
    // follows document order.
    kvx_CUtilStr Copied = Struct.ClipText({"arr[3]", "arr[1]"});
    struct SCase {
        std::string m_Text;
        std::string m_Chunks;  // each chunk's text, separated by "|"
    };
    // Bare fields make one chunk, a lone field holding a chunk gives that chunk's contents, and
    // broken or empty text gives none.
    const SCase Cases[] = {
        {std::string(Copied.GetView()),
         kvx_EditTestNorm("name = \"b\" sub = { name = \"s\" }") + "|" +
             kvx_EditTestNorm("name = \"d\"")},
        {"name = \"x\" n = 3", kvx_EditTestNorm("name = \"x\" n = 3")},
        {"stats = { hp = 2 }", kvx_EditTestNorm("hp = 2")},
        {"this is { not", ""},
        {"", ""},
    };
    for (const SCase& Case : Cases) {
        kvx_CUtilMsgHandlerRecord Quiet;
        std::string Got;
        for (const auto& pChunk : kvx_CEditStruct::ChunksOfClipText(&Quiet, Case.m_Text.c_str()))
            Got += (Got.empty() ? "" : "|") + kvx_EditTestText(pChunk.Get());
        EXPECT_EQ(Got, Case.m_Chunks) << Case.m_Text;
    }
}

TEST(EditStructModel, PathsSplitAndMeet) {
    struct SCase {
        const char* m_pPath;
        const char* m_pHolder;
        const char* m_pField;
        int m_Idx;
    };
    // Index -1 marks a chunk held directly by its field rather than in an array. The quotes keep
    // the slash in "a/b" part of the field name instead of a path separator.
    const SCase Cases[] = {
        {"items[2]", "", "items", 2},
        {"items[2]/stats", "items[2]", "stats", -1},
        {"\"a/b\"[0]", "", "a/b", 0},
    };
    for (const SCase& Case : Cases) {
        kvx_CUtilStr Holder, Field;
        // -9 is neither an array index nor the -1 of a single chunk, so a split that leaves Idx
        // unset shows up.
        int Idx = -9;
        ASSERT_TRUE(kvx_EditChunkPathSplit(Case.m_pPath, Holder, Field, Idx)) << Case.m_pPath;
        EXPECT_EQ(Holder, Case.m_pHolder) << Case.m_pPath;
        EXPECT_EQ(Field, Case.m_pField) << Case.m_pPath;
        EXPECT_EQ(Idx, Case.m_Idx) << Case.m_pPath;
    }
    kvx_CUtilStr Holder, Field;
    int Idx = 0;
    EXPECT_FALSE(kvx_EditChunkPathSplit("", Holder, Field, Idx)) << "the root has no holder";
    EXPECT_EQ(kvx_EditChunkPathCommon({"items[2]/stats", "items[2]"}), "items[2]");
    // Only whole path steps count: the shared text "items[" names no chunk, so the two meet at the
    // root, the empty path.
    EXPECT_EQ(kvx_EditChunkPathCommon({"items[2]", "items[3]"}), "");
    EXPECT_EQ(kvx_EditChunkPathCommon({"items[1]/a[0]", "items[1]/b"}), "items[1]");
}
