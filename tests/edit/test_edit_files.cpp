// The editor's files as a person meets them: chunks whose names hold the path's own characters,
// outside changes to the open file, a second editor, crash recovery and hostile files.
#include <wx/textctrl.h>

#include "edit_chunkpath.h"
#include "edit_test_app.h"
#include "edit_tree.h"

namespace {

class EditFiles : public kvx_CEditAppFixture {
protected:
    // Starts the editor on Text, written as Name beside the example's kinds.
    void StartOn(const std::string& Name, const std::string& Text, const char* pSelect = "") {
        m_Dir.Write(Name, Text);
        kvx_SEditOptions Options = ExampleOptions();
        Options.m_DocPath = m_Dir.File(Name);
        Options.m_KindsPath = m_Dir.File("catalogue.kinds");
        Options.m_SelectPath = pSelect;
        Start(Options);
    }
    // The "name" of the chunk the editor shows.
    std::string ShownName() {
        return std::string(kvx_EditChunkStr(Frame().GetChunkView()->GetChunk(), "name").GetView());
    }
};

// Chunks held in fields whose names hold '/', '[', ']' or a quote, beside the plain chunks those
// names would spell as a path, at several depths.
constexpr const char* kOddNames = R"(ilk = "catalogue"
"a/b" = { ilk = "category" name = "slash"
          "c/d" = { ilk = "category" name = "deep_slash" }
          c = { d = { ilk = "category" name = "deep_plain" } } }
a = { b = { ilk = "category" name = "plain" } }
"w[1]" = { ilk = "category" name = "bracket" }
w = [ { ilk = "category" name = "w0" } { ilk = "category" name = "w1" } ]
"q\"t" = [ { ilk = "category" "x]" = { ilk = "category" name = "quote_close" } } ]
)";

}  // namespace

// Checks that every chunk of the tree opens as itself, whatever its field's name: a click on its
// node shows that chunk, its node reads the quoted name, and a typed edit goes into it and into no
// other chunk.
TEST_F(EditFiles, ChunksWithOddNamesOpenAsThemselves) {
    StartOn("odd.kvx", kOddNames);
    struct {
        const char* m_pPath;
        const char* m_pName;  // "" for a chunk without one
    } const Cases[] = {
        {"\"a/b\"", "slash"},
        {"\"a/b\"/\"c/d\"", "deep_slash"},
        {"\"a/b\"/c/d", "deep_plain"},
        {"a/b", "plain"},
        {"\"w[1]\"", "bracket"},
        {"w[1]", "w1"},
        {"\"q\\\"t\"[0]", ""},
        {"\"q\\\"t\"[0]/\"x]\"", "quote_close"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pPath);
        ASSERT_TRUE(ClickChunk(Case.m_pPath));
        EXPECT_EQ(ShownName(), Case.m_pName);
        if (!*Case.m_pName) {
            wxTreeItemId Node = Frame().GetTree()->FindPath(Case.m_pPath);
            EXPECT_EQ(Frame().GetTree()->GetItemText(Node), "\"q\\\"t\"[0]  (category)");
            continue;
        }
        auto* pCaption = RowCtrlOf<wxTextCtrl>("Caption");
        ASSERT_NE(pCaption, nullptr);
        pCaption->SetValue(wxString("caption of ") + Case.m_pName);
        kvx_TestYield();
    }
    // Each caption went into its own chunk, read straight from the tree's fields.
    kvx_CUtilSnkChunk* pRoot = Doc().GetRoot();
    kvx_CUtilSnkChunk* pSlash = pRoot->FindField("a/b")->GetChunk();
    auto Caption = [](kvx_CUtilSnkChunk* pChunk) {
        return std::string(kvx_EditChunkStr(pChunk, "caption").GetView());
    };
    EXPECT_EQ(Caption(pSlash), "caption of slash");
    EXPECT_EQ(Caption(pSlash->FindField("c/d")->GetChunk()), "caption of deep_slash");
    EXPECT_EQ(Caption(pSlash->FindField("c")->GetChunk()->FindField("d")->GetChunk()),
              "caption of deep_plain");
    EXPECT_EQ(Caption(pRoot->FindField("a")->GetChunk()->FindField("b")->GetChunk()),
              "caption of plain");
    EXPECT_EQ(Caption(pRoot->FindField("w[1]")->GetChunk()), "caption of bracket");
    EXPECT_EQ(Caption(pRoot->FindField("w")->GetChunkAt(1)), "caption of w1");
    EXPECT_EQ(Caption(pRoot->FindField("w")->GetChunkAt(0)), "");
    EXPECT_EQ(Caption(pRoot->FindField("q\"t")->GetChunkAt(0)->FindField("x]")->GetChunk()),
              "caption of quote_close");
}

// Checks that --select opens a chunk by its quoted path, and that the status bar names it so.
TEST_F(EditFiles, SelectOpensAQuotedPath) {
    StartOn("odd.kvx", kOddNames, "\"a/b\"/\"c/d\"");
    EXPECT_EQ(ShownName(), "deep_slash");
    EXPECT_EQ(Frame().GetStatusBar()->GetStatusText(1), "\"a/b\"/\"c/d\"");
}
