// "prop_copy": the child's field copied whole onto every target after each of the child's edits,
// targets deleted with the source, the notices passed on naming the copy, jumps from a target to
// the source, and targets that overlap the source refused.
#include <wx/checkbox.h>

#include "test_composite_probe.h"

namespace {

using TStrs = std::vector<std::string>;

// A copy of From onto the targets To (a string array in the notation) around a "prop_bool" that
// edits ChildPath; "child_ident" stands on line 3.
std::string CopyDesc(const std::string& From, const std::string& To,
                     const std::string& ChildPath) {
    return "from_field_path = \"" + From + "\"\nto_field_path_array = " + To +
           "\nchild_ident = \"prop_bool\"\nchild_param = { help = \"\" label = \"On\" "
           "field_path = \"" +
           ChildPath + "\" }\n";
}

class PropCopy : public kvx_CTestCompositeFixture {
protected:
    wxCheckBox* Box() const {
        return kvx_TestFind<wxCheckBox>(m_pPanel, kvx_TestCount<wxCheckBox>(m_pPanel) - 1);
    }
};

}  // namespace

// Checks what one click of the child writes: the source onto every target (made when missing,
// keeping its own name, replacing what it held), or, when the child deleted its field because the
// value is the default, no targets at all. The owner hears one notice pair naming the copy, with
// the targets already written.
TEST_F(PropCopy, AnEditReachesEveryTarget) {
    struct {
        const char* m_pName;
        std::string m_To;
        std::string m_Doc;
        bool m_Click;
        std::string m_After;
    } const Cases[] = {
        {"targets are made", "[\"copy/on\" \"lamp\"]", "light = { on = 0 }", true,
         "light = { on = 1 } copy = { on = 1 } lamp = 1"},
        {"targets are replaced", "[\"copy/on\" \"lamp\"]",
         "light = { on = 0 } lamp = \"text\" copy = { on = { deep = 1 } x = 2 }", true,
         "light = { on = 1 } lamp = 1 copy = { on = 1 x = 2 }"},
        {"the default deletes every target", "[\"copy/on\" \"lamp\"]",
         "light = { on = 1 } copy = { on = 1 x = 2 } lamp = 1 other = 5", false,
         "light = { } copy = { x = 2 } other = 5"},
        {"a target that cannot be made is skipped", "[\"blocked/x\" \"lamp\"]",
         "light = { on = 0 } blocked = 5", true, "light = { on = 1 } blocked = 5 lamp = 1"},
        {"no targets", "str[]", "light = { on = 0 }", true, "light = { on = 1 }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = MakeProp("prop_copy", CopyDesc("light/on", Case.m_To, "light/on"));
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        m_Owner.Clear();
        kvx_TestClickCheckBox(Box(), Case.m_Click);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ASSERT_EQ(m_Owner.Ops(), (TStrs{"Modif", "ModifDone"}));
        for (const kvx_STestOwnCall& Call : m_Owner.m_Calls)
            EXPECT_EQ(Call.m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
        EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, Doc()) << "the targets are written before the notice";
    }
}

// Checks that a source holding a chunk reaches each target with its whole subtree, and that the
// target's old contents go.
TEST_F(PropCopy, ASourceChunkIsCopiedWithItsSubtree) {
    auto pProp = MakeProp("prop_copy", CopyDesc("src", "[\"dst\" \"deep/er/dst2\"]", "src/flag"));
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "src = { flag = 0 x = 1.5 sub = { s = \"t\" list = [1 2] } }\n"
                      "dst = { old = 1 }");
    kvx_TestClickCheckBox(Box(), true);
    const std::string Src = "{ flag = 1 x = 1.5 sub = { s = \"t\" list = [1 2] } }";
    EXPECT_EQ(Doc(), kvx_TestNorm("src = " + Src + "\ndst = " + Src + "\ndeep = { er = { dst2 = " +
                                  Src + " } }"));
}

// Checks that targets follow only the child's edits: binding, or a source changed otherwise,
// copies nothing.
TEST_F(PropCopy, BindingCopiesNothing) {
    auto pProp = MakeProp("prop_copy", CopyDesc("light/on", "[\"lamp\"]", "light/on"));
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "light = { on = 1 } lamp = 0");
    EXPECT_TRUE(Box()->GetValue()) << "the child shows the source";
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { on = 1 } lamp = 0"));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that an info carried by a target becomes the source's before the child is asked, and
// that every other info passes unchanged.
TEST_F(PropCopy, AJumpToATargetGoesToTheSource) {
    const std::string Doc = "light = {\n  on = 1\n}\nlamp = 1\ncopy = {\n  on = 1\n}\n";
    struct {
        const char* m_pName;
        std::string m_Doc;
        const char* m_pInfo;
        const char* m_pAsked;
    } const Cases[] = {
        {"a target", Doc, "test:4", "test:2"},
        {"a target below a chunk", Doc, "test:6", "test:2"},
        {"the source", Doc, "test:2", "test:2"},
        {"the chunk above a target", Doc, "test:5", "test:5"},
        {"no source", "lamp = 1\n", "test:1", "test:1"},
    };
    auto pProp = MakeProp("prop_copy",
                          "from_field_path = \"light/on\"\n"
                          "to_field_path_array = [\"lamp\" \"copy/on\"]\n"
                          "child_ident = \"test_probe\"\nchild_param = { name = \"c\" }");
    ASSERT_TRUE(pProp);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        Bind(pProp.Get(), Case.m_Doc);
        pProp->DepJumpToInfo(Case.m_pInfo);
        EXPECT_EQ(kvx_TestProbeLog().back(), std::string("c:Jump:") + Case.m_pAsked);
    }
}

// Checks the jump end to end: a message on a target focuses the child's control.
TEST_F(PropCopy, AJumpToATargetFocusesTheChild) {
    auto pProp = MakeProp("prop_copy", CopyDesc("light/on", "[\"lamp\"]", "light/on"));
    ASSERT_TRUE(pProp);
    wxCheckBox* pChildBox = Box();
    auto* pOther = new wxCheckBox(m_pPanel, wxID_ANY, "other");
    Bind(pProp.Get(), "light = {\n  on = 1\n}\nlamp = 1\nelse = 2\n");
    pOther->SetFocus();
    EXPECT_FALSE(pProp->DepJumpToInfo("test:5"));
    EXPECT_TRUE(pProp->DepJumpToInfo("test:4"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), pChildBox);
}

// Checks that the child reports to the copy, not to the outer owner, and that the copy's own owner
// side passes a lone end of an edit on once.
TEST_F(PropCopy, TheChildReportsToTheCopy) {
    auto pProp = MakeProp("prop_copy",
                          "from_field_path = \"a\"\nto_field_path_array = [\"b\"]\n"
                          "child_ident = \"test_probe\"\nchild_param = { name = \"c\" }");
    ASSERT_TRUE(pProp);
    kvx_CTestProbe* pProbe = kvx_TestFindProbe("c");
    ASSERT_NE(pProbe, nullptr);
    auto* pCopyOwn = dynamic_cast<kvx_CGuiInterfOwn*>(pProp.Get());
    EXPECT_EQ(pProbe->m_pOwn, pCopyOwn);
    ASSERT_NE(pCopyOwn, nullptr);
    Bind(pProp.Get(), "a = 1");
    EXPECT_EQ(pProbe->m_pChunk, m_pDoc.Get());
    pCopyOwn->OwnNotifModifDone(pProbe);
    ASSERT_EQ(m_Owner.Ops(), TStrs{"ModifDone"});
    EXPECT_EQ(m_Owner.m_Calls[0].m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
    EXPECT_EQ(Doc(), kvx_TestNorm("a = 1")) << "only OwnNotifModif copies";
}

// Checks that a target that is the source, lies below it or holds it is reported at the
// description and left out, so that edits neither grow the document nor overwrite the source; the
// other targets are still written.
TEST_F(PropCopy, TargetsOverlappingTheSourceAreLeftOut) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        int m_Reports;
        std::string m_AfterOn;
        std::string m_AfterOff;
    } const Cases[] = {
        {"the source, below it, or below its element 0",
         CopyDesc("a", "[\"a\" \"a/b\" \"a[0]/b\" \"c\"]", "a/flag"), 3,
         "a = { flag = 1 } c = { flag = 1 }", "a = { } c = { }"},
        {"holding the source", CopyDesc("a/flag", "[\"a\" \"b/flag\"]", "a/flag"), 1,
         "a = { flag = 1 } b = { flag = 1 }", "a = { } b = { }"},
        {"quoted: below the source, and a name of its own",
         CopyDesc("a", "[\"\\\"a\\\"/b\" \"\\\"a/b\\\"\"]", "a/flag"), 1,
         "a = { flag = 1 } \"a/b\" = { flag = 1 }", "a = { } \"a/b\" = { }"},
        {"beside the source", CopyDesc("a", "[\"ab\" \"a2/a\"]", "a/flag"), 0,
         "a = { flag = 1 } ab = { flag = 1 } a2 = { a = { flag = 1 } }",
         "a = { } ab = { } a2 = { a = { } }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Env.m_Msgs.Clear();
        auto pProp = MakeProp("prop_copy", Case.m_Desc);
        ASSERT_TRUE(pProp);
        std::string DescInfo(kvx_TestChunk(Case.m_Desc)->GetInfo().GetView());
        EXPECT_EQ(MsgPlaces("gui/stdprop.copy_target_overlaps"),
                  TStrs(std::size_t(Case.m_Reports), DescInfo));
        Bind(pProp.Get(), "a = { }");
        kvx_TestClickCheckBox(Box(), true);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_AfterOn));
        kvx_TestClickCheckBox(Box(), false);
        kvx_TestClickCheckBox(Box(), true);
        kvx_TestClickCheckBox(Box(), false);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_AfterOff)) << "repeated edits do not grow it";
    }
}

// Checks a copy whose child cannot be made: reported at "child_ident", no rows, no jumps.
TEST_F(PropCopy, WithoutAChildItDoesNothing) {
    auto pProp = MakeProp("prop_copy",
                          "from_field_path = \"a\"\nto_field_path_array = [\"b\"]\n"
                          "child_ident = \"prop_nope\"\nchild_param = { }");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(MsgPlaces("comp/suppl.unknown_ident"), TStrs{"test:3"});
    EXPECT_EQ(m_pSizer->GetItemCount(), 0u);
    Bind(pProp.Get(), "a = 1\nb = 2\n");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
    EXPECT_EQ(Doc(), kvx_TestNorm("a = 1 b = 2"));
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}
