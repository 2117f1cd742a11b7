// "prop_chunk": the notebook of a form that the chunk's kind builds and a text page; the hand-over
// between the pages, storing typed text into the bound chunk, kinds that change with the text,
// jumps, and a kind object whose control does not exist (yet, or any more).
#include <algorithm>

#include <gtest/gtest-spi.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tipwin.h>
#include <wx/uiaction.h>

#include "gui/util/gui_util_helpbutton.h"
#include "test_composite_probe.h"
#include "harness_input.h"

namespace {

using TStrs = std::vector<std::string>;

// Kinds of chunk, each described only by the text of a "prop_multi".
const char* const kLampKind = R"(child_array = [
  { ident = "prop_bool" param = { help = "Lit or not" label = "Lit" field_path = "on" } }
  { ident = "prop_bool" param = { help = "" label = "Shadow" field_path = "light/shadow" } }
  { ident = "test_probe" param = { name = "lamp" } }
])";
const char* const kBigKind = R"(child_array = [
  { ident = "prop_statictext" param = { help = "" label = "Kind" text = "big lamp" } }
  { ident = "prop_bool" param = { help = "" label = "Big" field_path = "big" } }
])";
const char* const kStubbornKind = R"(child_array = [
  { ident = "prop_bool" param = { help = "" label = "Lit" field_path = "on" } }
  { ident = "test_probe" param = { name = "stubborn" flush = 0 } }
])";

// A kind of chunk whose form is a "prop_multi" that the module makes from a description text;
// an empty text makes no property. It counts what it made.
class CTextIlk : public kvx_CGuiInterfIlk {
public:
    CTextIlk(kvx_CGuiInterfEnv* pEnv, std::string DescText)
        : m_pEnv(pEnv), m_DescText(std::move(DescText)) {}

    kvx_CUtilPtr<kvx_CGuiInterfProp> IlkCreateProp() override {
        if (m_DescText.empty())
            return nullptr;
        kvx_CUtilPtr<kvx_CCompObj> pObj = kvx_TestSuppl()->SupplObj(
            m_pEnv->EnvGetMsgHandler(), "test", "prop_multi", "korvex_c164x12u");
        kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
            kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
        if (!pProp) {
            ADD_FAILURE() << "the module made no \"prop_multi\"";
            return nullptr;
        }
        pProp->PropInit(m_pEnv, kvx_TestChunk(m_DescText).Get());
        ++m_MadeCnt;
        return pProp;
    }

    int m_MadeCnt = 0;

private:
    kvx_CGuiInterfEnv* m_pEnv;
    std::string m_DescText;
};

// A kind of Rows rows, "f0" to "f<Rows-1>", whose labels differ in length, and a document that
// ticks every box. With Texts, every other row is a string text instead of a check box.
std::pair<std::string, std::string> BoxRows(int Rows, bool Texts) {
    std::string Kind = "child_array = [\n", DocText;
    for (int Row = 0; Row < Rows; ++Row) {
        std::string Name = "f" + std::to_string(Row);
        const char* pIdent = Texts && Row % 2 ? "prop_str" : "prop_bool";
        Kind += "{ ident = \"" + std::string(pIdent) + "\" param = { help = \"Help of " + Name +
                "\" label = \"" +
                Name + std::string(size_t(Row % 7) * 3, 'w') + "\" field_path = \"" + Name +
                "\" } }\n";
        DocText += Name + " = 1\n";
    }
    return {Kind + "]\n", DocText};
}


// An owner that knows the kind of a chunk from its "kind" field: "big", "stubborn", "none" (no
// kind known), "empty" (a kind that makes no property), anything else a lamp.
class CKindOwner : public kvx_CTestOwner {
public:
    kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep* pDep) override {
        kvx_CTestOwner::OwnGetDepIlk(pDep);
        const kvx_CUtilSnkField* pKind = m_pWatchedDoc ? m_pWatchedDoc->FindField("kind") : nullptr;
        std::string Kind = pKind ? std::string(pKind->GetStrVal().GetView()) : std::string();
        if (Kind == "none")
            return nullptr;
        for (const auto& Entry : m_Kinds)
            if (Entry.first == Kind)
                return Entry.second.Get();
        return m_pLamp.Get();
    }

    kvx_CUtilPtr<CTextIlk> m_pLamp;
    std::vector<std::pair<std::string, kvx_CUtilPtr<CTextIlk>>> m_Kinds;
};

class PropChunk : public kvx_CTestCompositeFixture {
protected:
    void SetUp() override {
        kvx_CTestCompositeFixture::SetUp();
        m_Own.m_pLamp = new CTextIlk(&m_Env, kLampKind);
        m_pBig = new CTextIlk(&m_Env, kBigKind);
        m_Own.m_Kinds = {{"big", m_pBig},
                         {"stubborn", new CTextIlk(&m_Env, kStubbornKind)},
                         {"empty", new CTextIlk(&m_Env, "")}};
    }

    // A "prop_chunk" attached to the kind owner (unless WithOwner is false). The host places the
    // notebook itself: here at the panel's corner, in a fixed size.
    kvx_CGuiInterfProp* MakeChunk(bool WithOwner = true, wxSize Size = wxSize(500, 300)) {
        kvx_CUtilPtr<kvx_CGuiInterfProp> pProp = MakeProp("prop_chunk", "", false);
        if (!pProp)
            return nullptr;
        if (WithOwner)
            pProp->DepSetOwn(&m_Own);
        m_pNb = nullptr;
        for (wxWindow* pChild : m_pPanel->GetChildren())
            if (auto* pNb = dynamic_cast<wxNotebook*>(pChild))
                m_pNb = pNb;
        if (!m_pNb)
            return nullptr;
        m_pNb->SetSize(wxRect(wxPoint(0, 0), Size));
        CountChangings(m_pNb);
        kvx_TestYield();
        return pProp.Get();
    }
    // A "prop_chunk" in a notebook of Size whose form is BoxRows(Rows, Texts), bound to its
    // document.
    kvx_CGuiInterfProp* MakeRowsForm(int Rows, bool Texts, wxSize Size) {
        auto [Kind, DocText] = BoxRows(Rows, Texts);
        return MakeForm(Kind, DocText, Size);
    }
    // A "prop_chunk" in a notebook of Size whose form is the kind Kind, bound to DocText.
    kvx_CGuiInterfProp* MakeForm(const std::string& Kind, const std::string& DocText, wxSize Size) {
        m_Own.m_pLamp = new CTextIlk(&m_Env, Kind);
        kvx_CGuiInterfProp* pProp = MakeChunk(true, Size);
        if (pProp)
            BindDoc(pProp, DocText);
        return pProp;
    }
    // Binds pProp to a new document; both owners see it.
    void BindDoc(kvx_CGuiInterfProp* pProp, const std::string& DocText) {
        m_pDoc = kvx_TestChunk(DocText);
        m_Owner.m_pWatchedDoc = m_Own.m_pWatchedDoc = m_pDoc.Get();
        pProp->DepSetChunk(m_pDoc.Get());
        kvx_TestYield();
    }

    wxScrolledWindow* Form() const { return dynamic_cast<wxScrolledWindow*>(m_pNb->GetPage(0)); }
    wxTextCtrl* Text() const { return dynamic_cast<wxTextCtrl*>(m_pNb->GetPage(1)); }
    kvx_CGuiInterfDep* NbDep() const { return dynamic_cast<kvx_CGuiInterfDep*>(m_pNb); }
    wxCheckBox* Box(int Nth) const { return kvx_TestFind<wxCheckBox>(Form(), Nth); }
    int BoxCnt() const { return kvx_TestCount<wxCheckBox>(Form()); }
    // The texts of the form's labels, in order.
    TStrs FormLabels() const {
        TStrs Labels;
        for (int Nth = 0; auto* pLabel = kvx_TestFind<wxStaticText>(Form(), Nth); ++Nth)
            Labels.push_back(pLabel->GetLabel().utf8_string());
        return Labels;
    }
    // pWin's rectangle in the form's visible area.
    wxRect FormRect(wxWindow* pWin) const {
        return wxRect(Form()->ScreenToClient(pWin->GetScreenPosition()), pWin->GetSize());
    }
    // The text page's text read back as a document.
    std::string TextDoc() const { return kvx_TestNorm(Text()->GetValue().utf8_string()); }
    // The text page as the user finds it on opening it from the form, who then goes back.
    std::string ShownTextDoc() {
        if (!PageTo(1))
            return "<the text page did not open>";
        std::string Shown = TextDoc();
        EXPECT_TRUE(PageTo(0));
        return Shown;
    }

    // A page change as the user makes it: a click on the page's tab. The toolkit raises the
    // changing event and honours a veto only for such a change (a programmatic SetSelection raises
    // the event too, but changes the page even when it is vetoed). True when the page changed.
    bool PageTo(int Page) { return ClickTab(m_pNb, Page); }
    bool ClickTab(wxNotebook* pNb, int Page) {
        if (pNb->GetSelection() == Page)
            return true;
        // A notebook made a moment ago has its tabs only once the toolkit has laid it out.
        wxPoint Tab;
        if (!kvx_TestWaitFor([&] { return (Tab = TabPoint(pNb, Page)) != wxDefaultPosition; })) {
            ADD_FAILURE() << "no tab of page " << Page << " found";
            return false;
        }
        int Changings = m_Changings;
        wxUIActionSimulator Sim;
        Sim.MouseMove(pNb->ClientToScreen(Tab));
        kvx_TestYield();
        Sim.MouseClick();
        EXPECT_TRUE(kvx_TestWaitFor([&] { return m_Changings > Changings; }, 3000))
            << "the click on the tab raised no changing event";
        kvx_TestYield();
        return pNb->GetSelection() == Page;
    }
    // A point on the tab of Page, found by the notebook's own hit test along the tab row.
    static wxPoint TabPoint(wxNotebook* pNb, int Page) {
        for (int Y = 4; Y < 40; Y += 4)
            for (int X = 2; X < pNb->GetSize().x; X += 2) {
                long Flags = 0;
                if (pNb->HitTest(wxPoint(X, Y), &Flags) == Page)
                    return wxPoint(X + 4, Y);
            }
        return wxDefaultPosition;
    }
    // Counts pNb's changing events; the notebook's own handler runs after this one.
    void CountChangings(wxNotebook* pNb) {
        pNb->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& Event) {
            ++m_Changings;
            Event.Skip();
        });
    }
    // Text typed into the text page: the toolkit raises the text event and marks the text as
    // modified, as it does for keys.
    void Type(const std::string& Text) {
        this->Text()->SetValue(wxString::FromUTF8(Text));
        this->Text()->MarkDirty();
    }
    // The notices the owner received (its questions for the kind left out).
    TStrs Notices() const {
        TStrs Ops;
        for (const kvx_STestOwnCall& Call : m_Own.m_Calls)
            if (Call.m_Op != "GetDepIlk")
                Ops.push_back(Call.m_Op);
        return Ops;
    }
    void ExpectNoticesNaming(kvx_CGuiInterfDep* pDep) const {
        for (const kvx_STestOwnCall& Call : m_Own.m_Calls)
            if (Call.m_Op != "GetDepIlk") {
                EXPECT_EQ(Call.m_pDep, pDep) << Call.m_Op;
            }
    }
    std::string UnknownText() const { return kvx_GuiUtilDefaultText("label_unknown_ilk"); }

    CKindOwner m_Own;
    kvx_CUtilPtr<CTextIlk> m_pBig;
    wxNotebook* m_pNb = nullptr;
    int m_Changings = 0;
};

}  // namespace

// Checks the control as built: a notebook named "notebook" outside the sizer, the form page with
// the unknown-kind label and the text page, titled by the environment; no description is read.
TEST_F(PropChunk, BuildsTheNotebookOutsideTheSizer) {
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp =
        MakeProp("prop_chunk", "colour = 1\nfield_path = \"x\"", false);
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_pSizer->GetItemCount(), 0u);
    m_pNb = kvx_TestFind<wxNotebook>(m_pPanel);
    ASSERT_NE(m_pNb, nullptr);
    EXPECT_EQ(m_pNb->GetName(), "notebook");
    EXPECT_EQ(m_pNb->GetParent(), m_pPanel);
    ASSERT_EQ(m_pNb->GetPageCount(), 2u);
    ASSERT_NE(Form(), nullptr);
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(m_pNb->GetPageText(0), kvx_GuiUtilDefaultText("tab_prop"));
    EXPECT_EQ(m_pNb->GetPageText(1), kvx_GuiUtilDefaultText("tab_snk"));
    EXPECT_EQ(FormLabels(), TStrs{UnknownText()});
    EXPECT_EQ(m_Env.m_Calls,
              (TStrs{"EnvGetText:tab_prop", "EnvGetText:tab_snk", "EnvGetText:label_unknown_ilk"}));
    EXPECT_TRUE(m_Env.MsgIds().empty()) << "the description is not read";
}

// Done when: a chunk kind described only by text shows as a working form. Checks that the form
// shows the document, that its rows report straight to the owner, naming themselves, and that
// the owner is asked for the kind naming the kind object.
TEST_F(PropChunk, ShowsAWorkingFormForAKindDescribedByText) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1\nlight = { shadow = 0 }");
    EXPECT_EQ(FormLabels(), (TStrs{"Lit", "Shadow", "lamp"}));
    ASSERT_EQ(BoxCnt(), 2);
    EXPECT_TRUE(Box(0)->GetValue());
    EXPECT_FALSE(Box(1)->GetValue());
    EXPECT_EQ(ShownTextDoc(), Doc());
    ASSERT_EQ(m_Own.Ops(), TStrs{"GetDepIlk"}) << "binding notifies nobody";
    EXPECT_EQ(m_Own.m_Calls[0].m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp));
    kvx_CTestProbe* pProbe = kvx_TestFindProbe("lamp");
    ASSERT_NE(pProbe, nullptr);
    EXPECT_EQ(pProbe->m_pOwn, &m_Own) << "the form's property reports to the outer owner";
    EXPECT_EQ(pProbe->m_pChunk, m_pDoc.Get());

    m_Own.Clear();
    kvx_TestClickCheckBox(Box(1), true);
    EXPECT_EQ(Doc(), kvx_TestNorm("on = 1\nlight = { shadow = 1 }"));
    ASSERT_EQ(Notices(), (TStrs{"Modif", "ModifDone"}));
    EXPECT_EQ(m_Own.m_Calls[0].m_Doc, Doc());
    for (const kvx_STestOwnCall& Call : m_Own.m_Calls) {
        EXPECT_NE(Call.m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp));
        EXPECT_NE(Call.m_pDep, NbDep());
        EXPECT_NE(dynamic_cast<kvx_CGuiInterfProp*>(Call.m_pDep), nullptr) << "a row's property";
    }
}

// Checks the three ways to a form without rows: no owner to ask, an owner that knows no kind, and
// a kind that makes no property. The text page shows the chunk all the same.
TEST_F(PropChunk, ShowsTheUnknownKindLabelWhenNoFormCanBeBuilt) {
    struct {
        const char* m_pName;
        bool m_WithOwner;
        std::string m_Doc;
    } const Cases[] = {
        {"no owner", false, "on = 1"},
        {"owner knows no kind", true, "kind = \"none\"\non = 1"},
        {"kind makes no property", true, "kind = \"empty\"\non = 1"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CGuiInterfProp* pProp = MakeChunk(Case.m_WithOwner);
        ASSERT_NE(pProp, nullptr);
        BindDoc(pProp, Case.m_Doc);
        EXPECT_EQ(FormLabels(), TStrs{UnknownText()});
        EXPECT_EQ(BoxCnt(), 0);
        EXPECT_EQ(ShownTextDoc(), kvx_TestNorm(Case.m_Doc));
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc));
    }
    EXPECT_EQ(m_Own.m_pLamp->m_MadeCnt, 0);
}

TEST_F(PropChunk, AnOwnerAttachedAfterTheChunkCountsFromTheNextBind) {
    kvx_CGuiInterfProp* pProp = MakeChunk(false);
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    pProp->DepSetOwn(&m_Own);
    EXPECT_EQ(FormLabels(), TStrs{UnknownText()});
    EXPECT_TRUE(m_Own.m_Calls.empty());
    pProp->DepSetChunk(m_pDoc.Get());
    ASSERT_EQ(BoxCnt(), 2);
    EXPECT_TRUE(Box(0)->GetValue());
}

// Checks that a re-bind to a chunk of the same kind keeps the form's windows and only re-reads.
TEST_F(PropChunk, ABindOfTheSameKindKeepsTheForm) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    wxCheckBox* pFirst = Box(0);
    BindDoc(pProp, "on = 0\nlight = { shadow = 1 }");
    EXPECT_EQ(m_Own.m_pLamp->m_MadeCnt, 1);
    EXPECT_EQ(Box(0), pFirst);
    EXPECT_FALSE(Box(0)->GetValue());
    EXPECT_TRUE(Box(1)->GetValue());
    EXPECT_EQ(ShownTextDoc(), Doc());
    EXPECT_EQ(kvx_TestFindProbe("lamp")->m_pChunk, m_pDoc.Get());
}

// Checks that leaving the form flushes its property and shows the chunk as the form left it.
TEST_F(PropChunk, LeavingTheFormFlushesAndReloadsTheText) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 0");
    kvx_TestClickCheckBox(Box(0), true);
    kvx_TestProbeLog().clear();
    ASSERT_TRUE(PageTo(1));
    EXPECT_EQ(kvx_TestProbeLog(), TStrs{"lamp:Flush"});
    EXPECT_EQ(TextDoc(), kvx_TestNorm("on = 1"));
    EXPECT_FALSE(Text()->IsModified());
}

// Checks that a form whose property refuses to flush keeps the user on it, with the text page as
// it was, and that the flush and the finish each reach the property's own operation.
TEST_F(PropChunk, AFormThatRefusesToFlushKeepsTheUserOnIt) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "kind = \"stubborn\"\non = 1");
    Text()->ChangeValue("left alone");
    EXPECT_FALSE(PageTo(1)) << "the page change is vetoed";
    EXPECT_EQ(m_pNb->GetSelection(), 0);
    EXPECT_EQ(Text()->GetValue(), "left alone") << "the text is not reloaded";
    EXPECT_FALSE(pProp->DepFlush());
    EXPECT_TRUE(pProp->DepFinish());
    EXPECT_EQ(kvx_TestProbeLog().back(), "stubborn:Finish");
}

// Checks each way of leaving the text page: what reaches the document, whether the page change
// is allowed, whether the form re-reads, and what the owner hears.
TEST_F(PropChunk, LeavingTheTextPageStoresWhatChanged) {
    struct {
        const char* m_pName;
        const char* m_pTyped;  // null: nothing typed
        bool m_Allowed;
        std::string m_After;
        TStrs m_Notices;
        bool m_Shadow;  // the form's second box afterwards
    } const Cases[] = {
        {"untouched text stores nothing", nullptr, true, "on = 0\nlight = { shadow = 0 }", {},
         false},
        {"the chunk's own text", "on = 0\nlight = { shadow = 0 }", true,
         "on = 0\nlight = { shadow = 0 }", {}, false},
        {"the same contents in another layout", "on   =   0\n\n light = { shadow = 0 } # c", true,
         "on = 0\nlight = { shadow = 0 }", {"Modif", "ModifDone"}, false},
        {"changed text", "on = 1\nlight = { shadow = 1 }\nextra = \"kept\"", true,
         "on = 1\nlight = { shadow = 1 }\nextra = \"kept\"", {"Modif", "ModifDone"}, true},
        {"text that does not parse", "on = = 1", false, "on = 0\nlight = { shadow = 0 }", {},
         false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CGuiInterfProp* pProp = MakeChunk();
        ASSERT_NE(pProp, nullptr);
        BindDoc(pProp, "on = 1\nlight = { shadow = 0 }");
        ASSERT_TRUE(PageTo(1));
        // The document changes by other means after the text was loaded; only typed text may
        // overwrite it.
        m_pDoc->FindField("on")->SetInt(0);
        if (Case.m_pTyped)
            Type(Case.m_pTyped);
        m_Own.Clear();
        m_Env.m_Msgs.Clear();
        EXPECT_EQ(PageTo(0), Case.m_Allowed);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        EXPECT_EQ(Notices(), Case.m_Notices);
        ExpectNoticesNaming(NbDep());
        if (!Case.m_Notices.empty()) {
            EXPECT_EQ(m_Own.m_Calls.back().m_Doc, Doc()) << "stored before the owner hears";
        }
        EXPECT_EQ(Box(1)->GetValue(), Case.m_Shadow);
        if (!Case.m_Allowed) {
            EXPECT_EQ(Text()->GetValue().utf8_string(), Case.m_pTyped) << "the text stays as typed";
            EXPECT_FALSE(m_Env.m_Msgs.GetEntries().empty()) << "the parse error is reported";
            EXPECT_FALSE(pProp->DepFlush());
            EXPECT_FALSE(pProp->DepFinish());
        }
    }
}

TEST_F(PropChunk, TypingTellsTheOwnerOnlyThatAnEditIsUnderWay) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    ASSERT_TRUE(PageTo(1));
    m_Own.Clear();
    Type("on = 0");
    EXPECT_TRUE(Text()->IsModified());
    EXPECT_EQ(Notices(), TStrs{"ModifDone"});
    ExpectNoticesNaming(NbDep());
    EXPECT_EQ(Doc(), kvx_TestNorm("on = 1"));
}

// Checks that a flush or finish while the text page shows stores the text, without switching.
TEST_F(PropChunk, FlushAndFinishStoreTheTextPage) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    ASSERT_TRUE(PageTo(1));
    Type("on = 0\nextra = 2");
    m_Own.Clear();
    EXPECT_TRUE(pProp->DepFinish());
    EXPECT_EQ(Doc(), kvx_TestNorm("on = 0\nextra = 2"));
    EXPECT_EQ(Notices(), (TStrs{"Modif", "ModifDone"}));
    EXPECT_EQ(m_pNb->GetSelection(), 1);
    m_Own.Clear();
    EXPECT_TRUE(pProp->DepFlush()) << "the same text again";
    EXPECT_TRUE(Notices().empty());
}

// Checks a text that changes the chunk's kind: the form is rebuilt for the new kind, its property
// edits the same chunk object, and the owner hears one notice pair naming the control.
TEST_F(PropChunk, TextThatChangesTheKindRebuildsTheForm) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    kvx_CUtilSnkChunk* pBound = m_pDoc.Get();
    ASSERT_TRUE(PageTo(1));
    Type("kind = \"big\"\nbig = 1");
    m_Own.Clear();
    ASSERT_TRUE(PageTo(0));
    EXPECT_EQ(kvx_TestText(pBound), kvx_TestNorm("kind = \"big\"\nbig = 1"));
    EXPECT_EQ(m_pBig->m_MadeCnt, 1);
    EXPECT_EQ(FormLabels(), (TStrs{"Kind", "big lamp", "Big"}));
    ASSERT_EQ(BoxCnt(), 1);
    EXPECT_TRUE(Box(0)->GetValue()) << "the new form shows the stored chunk";
    EXPECT_EQ(Notices(), (TStrs{"Modif", "ModifDone"}));
    ExpectNoticesNaming(NbDep());
    EXPECT_EQ(kvx_TestFindProbe("lamp"), nullptr) << "the old form's property is released";

    m_Own.Clear();
    kvx_TestClickCheckBox(Box(0), false);
    EXPECT_EQ(kvx_TestText(pBound), kvx_TestNorm("kind = \"big\""));
    EXPECT_EQ(Notices(), (TStrs{"Modif", "ModifDone"}));
}

// Checks that text typed while no chunk is bound (never, or unbound again) stores nothing and is
// not lost: the user stays on the text page with the text, still modified, and is told why.
TEST_F(PropChunk, TextWithoutABoundChunkIsKept) {
    for (bool BindFirst : {false, true}) {
        SCOPED_TRACE(BindFirst ? "unbound again" : "never bound");
        kvx_CGuiInterfProp* pProp = MakeChunk();
        ASSERT_NE(pProp, nullptr);
        if (BindFirst) {
            BindDoc(pProp, "on = 1");
            pProp->DepSetChunk(nullptr);
        }
        ASSERT_TRUE(PageTo(1));
        Type("on = 0\nfresh = 1");
        m_Own.Clear();
        m_Env.m_Msgs.Clear();
        EXPECT_FALSE(PageTo(0));
        EXPECT_EQ(Text()->GetValue(), "on = 0\nfresh = 1");
        EXPECT_TRUE(Text()->IsModified());
        EXPECT_EQ(m_Env.m_Msgs.CountId("gui/stdprop.chunk_text_unbound"), 1);
        EXPECT_FALSE(pProp->DepFlush());
        EXPECT_TRUE(m_Own.m_Calls.empty());
        if (BindFirst) {
            EXPECT_EQ(Doc(), kvx_TestNorm("on = 1")) << "the chunk bound before is not touched";
        }
        // Once a chunk is bound again, the text goes there.
        BindDoc(pProp, "on = 1");
        ASSERT_TRUE(PageTo(1));
        Type("on = 0\nfresh = 1");
        EXPECT_TRUE(PageTo(0));
        EXPECT_EQ(Doc(), kvx_TestNorm("on = 0\nfresh = 1"));
    }
}

// Checks that a jump on the form focuses the row's control and scrolls it to the middle of the
// form, back at the left edge; near the top the scroll stops at 0.
TEST_F(PropChunk, JumpsOnTheFormAndScrollsTheControlIntoTheMiddle) {
    std::string Kind = "child_array = [\n";
    std::string DocText;
    for (int Row = 0; Row < 40; ++Row) {
        std::string Name = "f" + std::to_string(Row);
        Kind += "{ ident = \"prop_bool\" param = { help = \"h\" label = \"" + Name +
                " has a long label that is wider than the form\" field_path = \"" + Name +
                "\" } }\n";
        DocText += Name + " = 1\n";
    }
    Kind += "]\n";
    m_Own.m_pLamp = new CTextIlk(&m_Env, Kind);
    kvx_CGuiInterfProp* pProp = MakeChunk(true, wxSize(200, 300));
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, DocText);
    kvx_TestYield();
    wxScrolledWindow* pForm = Form();
    int ViewX = 0, ViewY = 0;
    pForm->Scroll(30, 0);
    pForm->GetViewStart(&ViewX, &ViewY);
    ASSERT_GT(ViewX, 0) << "the form must be wide enough to scroll";

    ASSERT_TRUE(pProp->DepJumpToInfo("test:31"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Box(30));
    pForm->GetViewStart(&ViewX, &ViewY);
    EXPECT_EQ(ViewX, 0);
    wxRect BoxRect = FormRect(Box(30));
    int Middle = BoxRect.y + BoxRect.height / 2;
    EXPECT_NEAR(Middle, pForm->GetRect().height / 2, 2) << "the row stands in the middle";

    ASSERT_TRUE(pProp->DepJumpToInfo("test:1"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Box(0));
    pForm->GetViewStart(&ViewX, &ViewY);
    EXPECT_EQ(ViewY, 0) << "a line above the start clamps to 0";

    EXPECT_FALSE(pProp->DepJumpToInfo("test:99"));
}


// Checks the structure of a big form: its rows stand in order in three columns that line up over
// the whole form, while no window shares its parent with more than a few dozen rows' windows.
TEST_F(PropChunk, ABigFormLinesUpItsColumnsWhileParentsStaySmall) {
    const int Rows = 130;
    ASSERT_NE(MakeRowsForm(Rows, false, wxSize(500, 300)), nullptr);
    ASSERT_EQ(BoxCnt(), Rows);
    EXPECT_LE(Form()->GetChildren().size(), 10u);
    int LabelsRight = 0, PrevY = -1;
    const int LabelX = kvx_TestFind<wxStaticText>(Form(), 0)->GetScreenPosition().x;
    const int BoxX = Box(0)->GetScreenPosition().x;
    for (int Row = 0; Row < Rows; ++Row) {
        SCOPED_TRACE("row " + std::to_string(Row));
        wxStaticText* pLabel = kvx_TestFind<wxStaticText>(Form(), Row);
        EXPECT_LE(Box(Row)->GetParent()->GetChildren().size(), 3u * 60u);
        EXPECT_EQ(pLabel->GetParent(), Box(Row)->GetParent()) << "a row shares one parent";
        EXPECT_EQ(pLabel->GetScreenPosition().x, LabelX);
        EXPECT_EQ(Box(Row)->GetScreenPosition().x, BoxX);
        LabelsRight = std::max(LabelsRight, pLabel->GetScreenRect().GetRight());
        const int Y = Box(Row)->GetScreenPosition().y;
        EXPECT_GT(Y, PrevY) << "rows stand in their order";
        PrevY = Y;
    }
    EXPECT_GT(BoxX, LabelsRight) << "the control column starts after the widest label";
    EXPECT_NE(Box(0)->GetParent(), Box(Rows - 1)->GetParent()) << "the rows are in bands";
}

// Checks Tab through a big form, forward and back across the bands: every control is reached in
// row order, none skipped, and the row that takes the focus is scrolled into view, even where its
// control is wider than the form.
TEST_F(PropChunk, TabWalksEveryRowInOrderAndScrollsItIntoView) {
    const int Rows = 64;
    ASSERT_NE(MakeRowsForm(Rows, true, wxSize(150, 200)), nullptr);
    auto Ctrl = [&](int Row) -> wxWindow* {
        if (Row % 2 == 0)
            return Box(Row / 2);
        return kvx_TestFind<wxTextCtrl>(Form(), Row / 2);
    };
    ASSERT_GT(Ctrl(1)->GetSize().x, Form()->GetClientSize().x) << "a text wider than the form";
    wxUIActionSimulator Sim;
    Sim.MouseMove(Form()->GetScreenPosition() + wxPoint(5, 5));
    Ctrl(0)->SetFocus();
    kvx_TestYield();
    auto ExpectFocusShown = [&](int Row) {
        ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Ctrl(Row); }, 2000))
            << "Tab did not reach row " << Row;
        kvx_TestYield();
        const wxRect Rect = FormRect(Ctrl(Row));
        EXPECT_GE(Rect.GetTop(), 0) << "row " << Row;
        EXPECT_LT(Rect.GetBottom(), Form()->GetClientSize().y) << "row " << Row;
    };
    for (int Row = 1; Row < Rows; ++Row) {
        Sim.Char(WXK_TAB);
        ExpectFocusShown(Row);
    }
    for (int Row = Rows - 2; Row >= 40; --Row) {
        Sim.Char(WXK_TAB, wxMOD_SHIFT);
        ExpectFocusShown(Row);
    }
}

// Checks a form far longer than its view, whose bands below the view are shown only when the view
// comes near them: a jump to a row near its end focuses that row's control and scrolls it to the
// middle, and Tab and Shift+Tab from there reach the rows next to it across a band's edge, each
// in view, without a warning of the toolkit's widgets.
TEST_F(PropChunk, JumpsAndTabReachRowsFarBelowTheView) {
    kvx_CGuiInterfProp* pProp = MakeRowsForm(400, false, wxSize(400, 250));
    ASSERT_NE(pProp, nullptr);
    wxScrolledWindow* pForm = Form();
    kvx_CTestGLibLog Log;
    const int Far = 349;  // the last row of the seventh band
    EXPECT_FALSE(Box(Far)->IsShownOnScreen()) << "a band far below the view waits to be shown";
    ASSERT_TRUE(pProp->DepJumpToInfo(("test:" + std::to_string(Far + 1)).c_str()));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Box(Far));
    EXPECT_TRUE(Box(Far)->IsShownOnScreen());
    const wxRect FarRect = FormRect(Box(Far));
    EXPECT_NEAR(FarRect.y + FarRect.height / 2, pForm->GetRect().height / 2, 2)
        << "the row stands in the middle";
    wxUIActionSimulator Sim;
    Sim.MouseMove(pForm->GetScreenPosition() + wxPoint(5, 5));
    auto Press = [&](int Modifiers, int Row) {
        Sim.Char(WXK_TAB, Modifiers);
        ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Box(Row); }, 2000))
            << "Tab did not reach row " << Row;
        kvx_TestYield();
        const wxRect Rect = FormRect(Box(Row));
        EXPECT_GE(Rect.GetTop(), 0) << "row " << Row;
        EXPECT_LT(Rect.GetBottom(), pForm->GetClientSize().y) << "row " << Row;
    };
    for (int Row : {Far + 1, Far + 2})
        Press(wxMOD_NONE, Row);
    for (int Row : {Far + 1, Far, Far - 1})
        Press(wxMOD_SHIFT, Row);
    // GdkPixbuf's notice of a deprecated call, when the focus first shows, is not about the form.
    for (const std::string& Line : Log.m_Lines)
        EXPECT_NE(Line.rfind("Gtk", 0), 0u) << "the toolkit warned: " << Line;
}

// Checks that the bands a page key reaches next are shown in idle time, not by the jump itself:
// with idle events held back, a jump shows the rows in view and one band beyond each end; the
// band beyond that follows once the form is idle, and a band far from the view still waits.
TEST_F(PropChunk, BandsAheadOfTheViewFollowInIdleTime) {
    kvx_CGuiInterfProp* pProp = MakeRowsForm(400, false, wxSize(400, 250));
    ASSERT_NE(pProp, nullptr);
    // Bands hold 50 rows; the view, about eight.
    EXPECT_TRUE(Box(100)->IsShownOnScreen()) << "two bands below the view, shown while idle";
    EXPECT_FALSE(Box(150)->IsShownOnScreen());
    const int Far = 349;
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    ASSERT_TRUE(pProp->DepJumpToInfo(("test:" + std::to_string(Far + 1)).c_str()));
    kvx_TestYield();
    const bool FarShown = Box(Far)->IsShownOnScreen();
    const bool NextShown = Box(Far - 50)->IsShownOnScreen();
    const bool AheadShown = Box(Far - 100)->IsShownOnScreen();
    wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
    EXPECT_TRUE(FarShown);
    EXPECT_TRUE(NextShown) << "the band beyond the view's, for Tab";
    EXPECT_FALSE(AheadShown) << "shown by the jump itself";
    kvx_TestYield();
    EXPECT_TRUE(Box(Far - 100)->IsShownOnScreen());
    EXPECT_FALSE(Box(150)->IsShownOnScreen()) << "far from the view";
}

// Checks a form scrolled far from its top: the bands left far behind give back their native
// windows (what a form's teardown costs is theirs), except the one that holds the focus, whose box
// still takes the keyboard; scrolled back, the rows come back with their values.
TEST_F(PropChunk, BandsFarFromTheViewGoAndComeBackAsTheyWere) {
    ASSERT_NE(MakeRowsForm(400, false, wxSize(400, 250)), nullptr);
    wxScrolledWindow* pForm = Form();
    auto Realized = [this](int Row) { return bool(gtk_widget_get_realized(Box(Row)->GetHandle())); };
    kvx_CTestGLibLog Log;
    Box(1)->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Box(1); }));
    EXPECT_TRUE(Realized(60)) << "the band below the view is shown";
    pForm->Scroll(0, pForm->GetVirtualSize().y);
    kvx_TestYield();
    EXPECT_TRUE(Realized(399)) << "the band in view";
    // In idle time, after the bands ahead are shown.
    EXPECT_TRUE(kvx_TestWaitFor([&] { return !Realized(60); }, 2000)) << "a band far from the view";
    EXPECT_TRUE(Realized(1)) << "the band that holds the focus";
    EXPECT_EQ(wxWindow::FindFocus(), Box(1));
    wxUIActionSimulator Sim;
    Sim.Char(WXK_SPACE);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Box(1)->GetValue(); }));
    const kvx_CUtilSnkField* pField = m_pDoc->FindField("f1");
    EXPECT_TRUE(!pField || pField->GetIntVal() == 0) << "the box edits the document";
    pForm->Scroll(0, 0);
    kvx_TestYield();
    EXPECT_TRUE(Realized(60));
    EXPECT_TRUE(Box(60)->GetValue());
    EXPECT_TRUE(kvx_TestWaitFor([&] { return !Realized(399); }, 2000));
    for (const std::string& Line : Log.m_Lines)
        EXPECT_NE(Line.rfind("Gtk", 0), 0u) << "the toolkit warned: " << Line;
}

// Checks the wheel on a form: a notch scrolls about one row, wherever the pointer stands over the
// rows (a band's shown late too, whose windows the toolkit made only when it was shown), the
// jumps' unit of one pixel stays, and the toolkit logs no warning while it scrolls.
TEST_F(PropChunk, TheWheelScrollsAboutARowPerNotch) {
    // BoxRows' rows with a choice after the first 61, which takes the wheel for a change of its
    // own when the form does not route it.
    auto [Kind, DocText] = BoxRows(80, true);
    size_t ChoiceAt = 0;
    for (int Line = 0; Line < 62; ++Line)
        ChoiceAt = Kind.find('\n', ChoiceAt) + 1;
    Kind.insert(ChoiceAt, "{ ident = \"prop_choice\" param = { help = \"Help of pick\" label = "
                          "\"pick\" field_path = \"pick\" elem_array = [\"a\" \"b\" \"c\"] } }\n");
    ASSERT_NE(MakeForm(Kind, DocText + "pick = \"b\"\n", wxSize(400, 250)), nullptr);
    auto* pChoice = kvx_TestFind<wxChoice>(Form(), 0);
    ASSERT_NE(pChoice, nullptr);
    wxScrolledWindow* pForm = Form();
    auto ViewStartY = [pForm] {
        int ViewX = 0, ViewY = 0;
        pForm->GetViewStart(&ViewX, &ViewY);
        return ViewY;
    };
    const int RowStep = FormRect(Box(1)).y - FormRect(Box(0)).y;  // two rows
    ASSERT_GT(RowStep, 0);
    // Each case starts with its box's row at the top of the view; row 58 stands in the second band.
    struct {
        const char* m_pName;
        wxWindow* m_pOver;
        int m_TopBox;
    } const Cases[] = {
        {"over a label", kvx_TestFind<wxStaticText>(Form(), 3), 0},
        {"over a text", kvx_TestFind<wxTextCtrl>(Form(), 1), 0},
        {"over a text of a band shown late", kvx_TestFind<wxTextCtrl>(Form(), 30), 29},
        {"over a choice of a band shown late", pChoice, 29},
    };
    kvx_CTestGLibLog Log;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        pForm->Scroll(0, 0);
        kvx_TestYield();
        pForm->Scroll(0, FormRect(Box(Case.m_TopBox)).y);
        kvx_TestYield();
        const int Start = ViewStartY();
        wxUIActionSimulator Sim;
        Sim.MouseMove(Case.m_pOver->GetScreenRect().GetPosition() + wxPoint(3, 3));
        kvx_TestYield();
        // Each notch is waited for: the X server delivers them at its own pace.
        auto Notch = [&](int Dir) {
            const int Before = ViewStartY();
            kvx_TestTurnWheel(Dir);
            EXPECT_TRUE(kvx_TestWaitFor([&] { return ViewStartY() != Before; }, 2000));
        };
        for (int Turn = 0; Turn < 4; ++Turn)
            Notch(1);
        EXPECT_NEAR(ViewStartY() - Start, 2 * RowStep, RowStep / 2) << "four notches, about four rows";
        Notch(-1);
        EXPECT_NEAR(ViewStartY() - Start, 3 * RowStep / 2, RowStep / 2) << "one back up";
    }
    EXPECT_EQ(pChoice->GetStringSelection(), "b") << "the choice took the wheel";
    int XUnit = 0, YUnit = 0;
    pForm->GetScrollPixelsPerUnit(&XUnit, &YUnit);
    EXPECT_EQ(YUnit, 1);
    // GdkPixbuf's notice of a deprecated call, when the choice's arrow is first drawn, is not
    // about the form.
    for (const std::string& Line : Log.m_Lines)
        EXPECT_NE(Line.rfind("Gtk", 0), 0u) << "the toolkit warned: " << Line;
}

// Checks F1 on a form: it opens the help popup of the row that holds the focus (its "?" button's
// popup), on a check box and on a text, in the first band and in a later one.
TEST_F(PropChunk, F1ShowsTheHelpOfTheFocusedRow) {
    ASSERT_NE(MakeRowsForm(64, true, wxSize(400, 250)), nullptr);
    auto TipOf = [&](int Row) -> wxTipWindow* {
        auto* pButton = kvx_TestFind<kvx_CGuiUtilHelpButton>(Form(), Row);
        for (wxWindow* pChild : pButton->GetChildren())
            if (auto* pTip = dynamic_cast<wxTipWindow*>(pChild))
                return pTip;
        return nullptr;
    };
    struct {
        int m_Row;
        wxWindow* m_pCtrl;
    } const Cases[] = {
        {2, Box(1)},
        {3, kvx_TestFind<wxTextCtrl>(Form(), 1)},
        {58, Box(29)},
        {61, kvx_TestFind<wxTextCtrl>(Form(), 30)},
    };
    wxUIActionSimulator Sim;
    Sim.MouseMove(Form()->GetScreenPosition() + wxPoint(5, 5));
    for (const auto& Case : Cases) {
        SCOPED_TRACE("row " + std::to_string(Case.m_Row));
        Case.m_pCtrl->SetFocus();
        ASSERT_TRUE(kvx_TestWaitFor([&] { return wxWindow::FindFocus() == Case.m_pCtrl; }));
        ASSERT_EQ(TipOf(Case.m_Row), nullptr);
        Sim.Char(WXK_F1);
        EXPECT_TRUE(kvx_TestWaitFor([&] { return TipOf(Case.m_Row) != nullptr; }, 2000));
        for (int Row : {Case.m_Row - 1, Case.m_Row + 1})
            EXPECT_EQ(TipOf(Row), nullptr) << "no other row's help";
        if (wxTipWindow* pTip = TipOf(Case.m_Row)) {
            EXPECT_TRUE(pTip->IsShown());
            pTip->Close();
        }
        kvx_TestYield();
    }
}

// Checks that while the text page shows, a jump goes to the text, even for a field the form
// would take, and never switches pages.
TEST_F(PropChunk, JumpsOnTheTextPageWithoutSwitching) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "light = {\n  shadow = 0\n}\non = 1\n");
    ASSERT_TRUE(PageTo(1));
    EXPECT_TRUE(pProp->DepJumpToInfo("test:4"));
    kvx_TestYield();
    EXPECT_EQ(m_pNb->GetSelection(), 1);
    EXPECT_EQ(wxWindow::FindFocus(), Text());
    long Col = 0, Line = 0;
    Text()->PositionToXY(Text()->GetInsertionPoint(), &Col, &Line);
    EXPECT_EQ(Text()->GetLineText(Line).Strip(wxString::both), "on = 1");
    EXPECT_FALSE(pProp->DepJumpToInfo("test:77"));

    ASSERT_TRUE(PageTo(0));
    EXPECT_TRUE(pProp->DepJumpToInfo("test:4"));
    kvx_TestYield();
    EXPECT_EQ(wxWindow::FindFocus(), Box(0));
}

// Checks that the text page, while hidden, holds nothing (writing a big chunk as text and laying
// it out is most of what opening it costs), and shows the chunk bound last when it opens, whether
// the user opens it or a program selects it.
TEST_F(PropChunk, AHiddenTextPageIsLoadedWhenItShows) {
    for (bool ByProgram : {false, true}) {
        SCOPED_TRACE(ByProgram ? "selected by a program" : "opened by the user");
        kvx_CGuiInterfProp* pProp = MakeChunk();
        ASSERT_NE(pProp, nullptr);
        BindDoc(pProp, "on = 1");
        BindDoc(pProp, "on = 0\nlight = { shadow = 1 }");
        EXPECT_TRUE(Text()->IsEmpty());
        if (ByProgram)
            m_pNb->SetSelection(1);
        else
            ASSERT_TRUE(PageTo(1));
        EXPECT_EQ(TextDoc(), Doc());
        EXPECT_FALSE(Text()->IsModified());
        ASSERT_TRUE(PageTo(0));
        BindDoc(pProp, "on = 1");
        m_pNb->ChangeSelection(1);
        EXPECT_TRUE(pProp->DepJumpToInfo("test:1")) << "a jump finds the text that shows";
        EXPECT_EQ(TextDoc(), Doc());
        m_pNb->ChangeSelection(0);
    }
}

// Checks that the kind object's refresh only repaints, while the control's re-reads the chunk.
TEST_F(PropChunk, TheKindObjectsRefreshOnlyRepaints) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "on = 1");
    ASSERT_TRUE(PageTo(1));
    m_pDoc->FindField("on")->SetInt(0);
    m_Own.Clear();
    pProp->DepRefresh();
    kvx_TestYield();
    EXPECT_TRUE(Box(0)->GetValue());
    EXPECT_EQ(TextDoc(), kvx_TestNorm("on = 1"));
    EXPECT_TRUE(m_Own.m_Calls.empty());

    NbDep()->DepRefresh();
    EXPECT_FALSE(Box(0)->GetValue());
    EXPECT_EQ(TextDoc(), kvx_TestNorm("on = 0"));
    EXPECT_EQ(m_Own.Ops(), TStrs{"GetDepIlk"});
    EXPECT_EQ(m_Own.m_pLamp->m_MadeCnt, 1);
}

// Checks that the kind object is safe without a control: before PropCreate and after the window
// hierarchy destroyed the control, flushes answer true, the jump false, the rest does nothing.
TEST_F(PropChunk, ForwardsNothingWithoutAControl) {
    kvx_CUtilPtr<kvx_CCompObj> pObj =
        kvx_TestSuppl()->SupplObj(&m_Env.m_Msgs, "test", "prop_chunk", "korvex_c164x12u");
    kvx_CUtilPtr<kvx_CGuiInterfProp> pEarly(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
    ASSERT_TRUE(pEarly);
    pEarly->PropInit(&m_Env, nullptr);
    kvx_CGuiInterfProp* pLate = MakeChunk();
    ASSERT_NE(pLate, nullptr);
    BindDoc(pLate, "on = 1");
    m_pPanel->DestroyChildren();
    kvx_TestYield();
    m_Own.Clear();
    for (kvx_CGuiInterfProp* pProp : {pEarly.Get(), pLate}) {
        SCOPED_TRACE(pProp == pLate ? "after the control was destroyed" : "before PropCreate");
        pProp->DepSetOwn(&m_Own);
        pProp->DepSetChunk(m_pDoc.Get());
        pProp->DepRefresh();
        EXPECT_TRUE(pProp->DepFlush());
        EXPECT_TRUE(pProp->DepFinish());
        EXPECT_FALSE(pProp->DepJumpToInfo("test:1"));
    }
    EXPECT_TRUE(m_Own.m_Calls.empty());
    EXPECT_EQ(kvx_TestText(m_pDoc.Get()), kvx_TestNorm("on = 1"));

    // What came before PropCreate was not kept.
    pEarly->PropCreate(m_pPanel, m_pSizer);
    m_pNb = kvx_TestFind<wxNotebook>(m_pPanel);
    ASSERT_NE(m_pNb, nullptr);
    EXPECT_EQ(FormLabels(), TStrs{UnknownText()});
    EXPECT_TRUE(Text()->GetValue().empty());
    EXPECT_NONFATAL_FAILURE(pEarly->PropCreate(m_pPanel, m_pSizer), "PropCreate");
    EXPECT_EQ(kvx_TestCount<wxNotebook>(m_pPanel), 1);
}

// Checks that page changes of a notebook inside the form, which travel up to the chunk editor,
// are left to that notebook: the form is not flushed for them, and its refusal does not veto them.
TEST_F(PropChunk, PageChangesOfNotebooksInsideTheFormAreNotItsOwn) {
    kvx_CGuiInterfProp* pProp = MakeChunk();
    ASSERT_NE(pProp, nullptr);
    BindDoc(pProp, "kind = \"stubborn\"\non = 1");
    auto* pInner = new wxNotebook(Form(), wxID_ANY, wxDefaultPosition, wxSize(240, 120));
    pInner->AddPage(new wxPanel(pInner), "one");
    pInner->AddPage(new wxPanel(pInner), "two");
    Form()->GetSizer()->Add(pInner);
    Form()->Layout();
    CountChangings(pInner);
    kvx_TestYield();
    kvx_TestProbeLog().clear();
    EXPECT_TRUE(ClickTab(pInner, 1));
    EXPECT_EQ(m_pNb->GetSelection(), 0);
    EXPECT_TRUE(kvx_TestProbeLog().empty()) << "the form was not flushed";
}

// Checks that an owner that reports a new kind object on every call, each a form holding a chunk
// editor, cannot nest editors without end: the sixteenth nested editor builds no form and reports
// that, at the place of its description.
TEST_F(PropChunk, EditorsNestNoDeeperThanSixteen) {
    class CFreshKindOwner : public kvx_CTestOwner {
    public:
        explicit CFreshKindOwner(kvx_CGuiInterfEnv* pEnv) : m_pEnv(pEnv) {}
        kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep*) override {
            m_Made.emplace_back(new CTextIlk(m_pEnv, "child_array = [\n"
                                                     "  { ident = \"prop_chunk\" param = { } }\n"
                                                     "]"));
            return m_Made.back().Get();
        }
        std::vector<kvx_CUtilPtr<CTextIlk>> m_Made;

    private:
        kvx_CGuiInterfEnv* m_pEnv;
    } Owner(&m_Env);
    kvx_CGuiInterfProp* pProp = MakeChunk(false);
    ASSERT_NE(pProp, nullptr);
    pProp->DepSetOwn(&Owner);
    BindDoc(pProp, "on = 1");
    EXPECT_EQ(kvx_TestCount<wxNotebook>(m_pNb), 17) << "this editor and sixteen nested ones";
    EXPECT_EQ(Owner.m_Made.size(), 17u) << "the innermost one asked, and built nothing";
    EXPECT_EQ(MsgPlaces("gui/stdprop.chunk_form_cycle"), (TStrs{"test:2"}));
    EXPECT_EQ(Doc(), kvx_TestNorm("on = 1"));
}
