// "prop_ref": the reference combo box. Reading with the hidden prefix and the default, writing on
// every text event, the reference list asked for on each focus (sorted, brought up to date in
// place, the request passed up in the kind object's name), that a focus alone never edits the
// document, and that typing offers the entries that match.
#include <algorithm>
#include <memory>

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "harness_input.h"
#include "test_prop_lists.h"

namespace {

using TStrs = std::vector<std::string>;

class PropRef : public kvx_CTestPropFixture {
protected:
    kvx_CUtilPtr<kvx_CGuiInterfProp> Make(const std::string& Extra) {
        return MakeProp("prop_ref",
                        "help = \"Which lamp\"\nlabel = \"Lamp\"\n"
                        "field_path = \"light/ref\"\nonly_before = 1\n" +
                            Extra);
    }
    // Binds as the fixture does. Every bind asks for the references, which
    // ArrowOpensTheListOnTheFirstClick checks; here that request is taken off the owner's record,
    // so that the other tests see only what they do after binding.
    void Bind(kvx_CGuiInterfProp* pProp, const std::string& DocText) {
        const std::size_t Before = m_Owner.m_Calls.size();
        kvx_CTestPropFixture::Bind(pProp, DocText);
        auto& Calls = m_Owner.m_Calls;
        Calls.erase(std::remove_if(Calls.begin() + long(Before), Calls.end(),
                                   [](const kvx_STestOwnCall& Call) { return Call.m_Op == "GetRefList"; }),
                    Calls.end());
    }
    // The combo box of the last property made.
    wxComboBox* Box() { return kvx_TestFind<wxComboBox>(m_pPanel, int(m_Props.size()) - 1); }

    // The focus event the toolkit sends when the box gets the keyboard focus.
    static void Focus(wxComboBox* pBox) {
        wxFocusEvent Event(wxEVT_SET_FOCUS, pBox->GetId());
        Event.SetEventObject(pBox);
        pBox->HandleWindowEvent(Event);
    }
    // Focuses the box with the owner offering Refs.
    void FocusWith(wxComboBox* pBox, const TStrs& Refs) {
        m_Owner.m_RefList = Refs;
        Focus(pBox);
    }
    // A pick from the drop-down list: the entry becomes active and its text the box's, which the
    // toolkit announces with a text event.
    static void Pick(wxComboBox* pBox, int Idx) {
        pBox->SetSelection(Idx);
        kvx_TestSendCommand(pBox, wxEVT_TEXT, 0, pBox->GetValue());
    }
    static TStrs Entries(wxComboBox* pBox) {
        TStrs Result;
        for (unsigned Idx = 0; Idx < pBox->GetCount(); ++Idx)
            Result.push_back(pBox->GetString(Idx).utf8_string());
        return Result;
    }
    static std::string Text(wxComboBox* pBox) { return pBox->GetValue().utf8_string(); }
    // The owner's calls without the reference requests a bind or an edit makes to check the
    // shown reference (see MarksAReferenceToNothing).
    TStrs Notices() const {
        TStrs Ops = m_Owner.Ops();
        Ops.erase(std::remove(Ops.begin(), Ops.end(), "GetRefList"), Ops.end());
        return Ops;
    }
};

}  // namespace

// Checks the row and that the box is twice as wide as a plain one, also after layout.
TEST_F(PropRef, LaysOutHelpLabelAndWideBox) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    ASSERT_EQ(m_pSizer->GetItemCount(), 3u);
    wxComboBox* pBox = Box();
    ASSERT_NE(pBox, nullptr);
    wxSizerItem* pItem = m_pSizer->GetItem(size_t(2));
    EXPECT_EQ(pItem->GetWindow(), pBox);
    EXPECT_EQ(pItem->GetFlag(), wxALL | wxALIGN_CENTER_VERTICAL);
    EXPECT_EQ(pItem->GetBorder(), 2);
    auto* pPlain = new wxComboBox(m_pPanel, wxID_ANY);
    Layout();
    kvx_TestYield();
    Layout();
    EXPECT_EQ(pBox->GetSize().GetWidth(), 2 * pPlain->GetSize().GetWidth());
    EXPECT_EQ(pItem->CalcMin().GetWidth(), 2 * pPlain->GetSize().GetWidth() + 4)
        << "the form's sizer must keep the doubled width";
    EXPECT_EQ(pBox->GetSize().GetHeight(), pPlain->GetSize().GetHeight());
    EXPECT_EQ(pBox->GetCount(), 0u) << "no entries before the first focus";
    EXPECT_TRUE(m_Env.m_Msgs.GetEntries().empty());
}

// Checks the reading rules: the prefix is hidden, a missing field or a value without the prefix
// shows the default, the reference is shown plainly, and binding notifies nobody.
TEST_F(PropRef, ShowsTheDocumentValue) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        std::string m_Text;
    } const Cases[] = {
        {"plain", "", "light = { ref = \"lamp\" }", "lamp"},
        {"prefix hidden", "val_prefix = \"obj_\"", "light = { ref = \"obj_lamp\" }", "lamp"},
        {"prefix alone", "val_prefix = \"obj_\"", "light = { ref = \"obj_\" }", ""},
        {"no prefix shows default", "val_prefix = \"obj_\" default = \"door\"",
         "light = { ref = \"lamp\" }", "door"},
        {"missing shows default", "default = \"door\"", "light = { }", "door"},
        {"missing without default", "", "", ""},
        {"no literal notation", "", "light = { ref = \"a\\\\b\\\"c\" }", "a\\b\"c"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Box()->ChangeValue("stale");
        Bind(pProp.Get(), Case.m_Doc);
        EXPECT_EQ(Text(Box()), Case.m_Text);
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_Doc)) << "binding must write nothing";
    }
    EXPECT_TRUE(Notices().empty()) << "binding notifies nobody";
}

// Checks the write rules for one typed text each: prefix put back, delete on the default unless
// "req", the default compared without the prefix, the path made, the text stored as typed.
TEST_F(PropRef, TypingWritesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        const char* m_pTyped;
        std::string m_After;
    } const Cases[] = {
        {"prefix put back", "val_prefix = \"obj_\"", "light = { ref = \"obj_lamp\" }", "door",
         "light = { ref = \"obj_door\" }"},
        {"cleared to default deletes", "val_prefix = \"obj_\"",
         "light = { ref = \"obj_lamp\" x = 1 }", "", "light = { x = 1 }"},
        {"req keeps the prefix alone", "val_prefix = \"obj_\" req = 1",
         "light = { ref = \"obj_lamp\" }", "", "light = { ref = \"obj_\" }"},
        {"default deletes despite prefix", "val_prefix = \"obj_\" default = \"door\"",
         "light = { ref = \"obj_lamp\" }", "door", "light = { }"},
        {"typed prefix is no default", "val_prefix = \"obj_\" default = \"door\"", "light = { }",
         "obj_door", "light = { ref = \"obj_obj_door\" }"},
        {"missing path is made", "", "", "lamp", "light = { ref = \"lamp\" }"},
        {"stored as typed", "", "", "a\\b\"c", "light = { ref = \"a\\\\b\\\"c\" }"},
        {"not in the list", "", "", "nowhere", "light = { ref = \"nowhere\" }"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), Case.m_Doc);
        m_Owner.Clear();
        Box()->SetValue(wxString::FromUTF8(Case.m_pTyped));
        EXPECT_EQ(Doc(), kvx_TestNorm(Case.m_After));
        ASSERT_EQ(Notices(), (TStrs{"Modif", "ModifDone"}));
        EXPECT_EQ(m_Owner.m_Calls[0].m_Doc, kvx_TestNorm(Case.m_After))
            << "the document holds the value when the owner hears of it";
    }
}

// Checks that every text event notifies once, also one that leaves the text as it was, and that
// the notices name the kind object, never the control.
TEST_F(PropRef, EachTextEventNotifiesOnceNamingTheProperty) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "light = { ref = \"lamp\" }");
    Box()->SetValue("door");
    Box()->SetValue("door");
    ASSERT_EQ(Notices(), (TStrs{"Modif", "ModifDone", "Modif", "ModifDone"}));
    for (const kvx_STestOwnCall& Call : m_Owner.m_Calls)
        EXPECT_EQ(Call.m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"door\" }"));
}

TEST_F(PropRef, EditsWithoutAnOwner) {
    auto pProp = MakeProp("prop_ref",
                          "help = \"\" label = \"\" field_path = \"ref\" only_before = 0", false);
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    Box()->SetValue("lamp");
    EXPECT_EQ(Doc(), kvx_TestNorm("ref = \"lamp\""));
    FocusWith(Box(), {"a"});
    EXPECT_TRUE(Entries(Box()).empty()) << "without an outer owner nobody offers references";
    EXPECT_TRUE(m_Owner.m_Calls.empty());
}

// Checks that the request reaches the outer owner in the kind object's name with "only_before"
// unchanged, and that the offer is sorted with equal names kept.
TEST_F(PropRef, FocusOffersTheOwnersReferencesSorted) {
    struct {
        const char* m_pName;
        const char* m_pOnlyBefore;
        TStrs m_Refs;
        TStrs m_Entries;
    } const Cases[] = {
        {"sorted", "0", {"zeta", "alpha", "mid"}, {"alpha", "mid", "zeta"}},
        {"flag passes", "1", {"b", "a"}, {"a", "b"}},
        {"equal names stay", "1", {"b", "a", "b", "a"}, {"a", "a", "b", "b"}},
        {"byte order", "0", {"b", "B", "a", "ab", ""}, {"", "B", "a", "ab", "b"}},
        {"none offered", "0", {}, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        m_Owner.Clear();
        auto pProp =
            MakeProp("prop_ref", std::string("help = \"\" label = \"\" field_path = \"ref\" ") +
                                     "only_before = " + Case.m_pOnlyBefore);
        ASSERT_TRUE(pProp);
        Bind(pProp.Get(), "ref = \"x\"");
        m_Owner.Clear();
        FocusWith(Box(), Case.m_Refs);
        EXPECT_EQ(Entries(Box()), Case.m_Entries);
        ASSERT_EQ(m_Owner.Ops(), (TStrs{"GetRefList"}));
        EXPECT_EQ(m_Owner.m_Calls[0].m_pDep, static_cast<kvx_CGuiInterfDep*>(pProp.Get()));
        EXPECT_EQ(m_Owner.m_Calls[0].m_Flag, std::string(Case.m_pOnlyBefore) == "1");
        EXPECT_EQ(Text(Box()), "x");
    }
}

// Checks that an offer that no longer holds some entries loses them from the end, that entries
// that read the same are left alone (a picked entry stays picked), and that an empty offer empties
// the list.
TEST_F(PropRef, FocusBringsTheEntriesUpToDate) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "");
    wxComboBox* pBox = Box();
    FocusWith(pBox, {"a", "b", "c", "d", "e"});
    ASSERT_EQ(Entries(pBox), (TStrs{"a", "b", "c", "d", "e"}));
    Pick(pBox, 1);
    ASSERT_EQ(Doc(), kvx_TestNorm("light = { ref = \"b\" }"));

    // Replacing an entry makes the toolkit raise text events; entries that read right are not
    // replaced, so a focus that finds them so raises none.
    int TextEvents = 0;
    pBox->Bind(wxEVT_TEXT, [&](wxCommandEvent& Event) {
        ++TextEvents;
        Event.Skip();
    });
    FocusWith(pBox, {"c", "a", "b"});
    EXPECT_EQ(Entries(pBox), (TStrs{"a", "b", "c"}));
    EXPECT_EQ(pBox->GetSelection(), 1);
    EXPECT_EQ(TextEvents, 0) << "an unchanged entry must not be replaced";
    FocusWith(pBox, {"a", "b", "c", "f"});
    EXPECT_EQ(Entries(pBox), (TStrs{"a", "b", "c", "f"}));
    EXPECT_EQ(pBox->GetSelection(), 1);
    FocusWith(pBox, {});
    EXPECT_TRUE(Entries(pBox).empty());
    EXPECT_EQ(Text(pBox), "b");
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"b\" }"));
}

// Checks that a focus alone never edits the document: replacing the entries makes the toolkit
// change the text when the picked entry is renamed or removed, and that must neither reach the
// owner nor stay on screen. The shown value also stays the one the next focus restores.
TEST_F(PropRef, FocusNeverChangesTheDocument) {
    struct {
        const char* m_pName;
        std::string m_Desc;
        std::string m_Doc;
        TStrs m_Before;
        int m_Pick;  // -1: none
        TStrs m_Now;
        std::string m_Text;
    } const Cases[] = {
        {"picked entry renamed", "val_prefix = \"obj_\"", "", {"a", "b", "c"}, 1, {"a", "x", "c"},
         "b"},
        {"picked entry removed", "val_prefix = \"obj_\"", "", {"a", "b", "c"}, 2, {"a"}, "c"},
        {"picked first entry removed", "", "", {"a", "b"}, 0, {"b"}, "a"},
        {"stored value without the prefix", "val_prefix = \"obj_\"", "light = { ref = \"lamp\" }",
         {"a", "b"}, -1, {"lamp", "z"}, ""},
        {"default shown", "default = \"a\"", "light = { }", {"a", "b"}, -1, {"b"}, "a"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        auto pProp = Make(Case.m_Desc);
        ASSERT_TRUE(pProp);
        wxComboBox* pBox = Box();
        Bind(pProp.Get(), Case.m_Doc);
        FocusWith(pBox, Case.m_Before);
        if (Case.m_Pick >= 0)
            Pick(pBox, Case.m_Pick);
        std::string Before = Doc();
        m_Owner.Clear();
        FocusWith(pBox, Case.m_Now);
        FocusWith(pBox, Case.m_Now);
        EXPECT_EQ(Text(pBox), Case.m_Text);
        EXPECT_EQ(Doc(), Before);
        EXPECT_EQ(m_Owner.Ops(), (TStrs{"GetRefList", "GetRefList"}));
    }
}

// Checks the toolkit's own focus, by keyboard focus and by a jump to the field: each asks for the
// references anew.
TEST_F(PropRef, RealFocusRefreshesTheList) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    auto* pOther = new wxComboBox(m_pPanel, wxID_ANY);
    Layout();
    Bind(pProp.Get(), "light = {\n  ref = \"lamp\"\n}\n");
    m_Owner.Clear();
    m_Owner.m_RefList = {"b", "a"};
    pOther->SetFocus();
    kvx_TestYield();
    Box()->SetFocus();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return m_Owner.Count("GetRefList") == 1; }));
    EXPECT_EQ(Entries(Box()), (TStrs{"a", "b"}));

    m_Owner.m_RefList = {"c"};
    pOther->SetFocus();
    kvx_TestYield();
    EXPECT_TRUE(pProp->DepJumpToInfo("test:2"));
    ASSERT_TRUE(kvx_TestWaitFor([&] { return m_Owner.Count("GetRefList") == 2; }));
    EXPECT_EQ(Entries(Box()), (TStrs{"c"}));
    EXPECT_EQ(Text(Box()), "lamp");
    EXPECT_EQ(m_Owner.Count("Modif"), 0);
}

// Checks that "only_before" must be given: a description without it is reported and the requests
// say false.
TEST_F(PropRef, OnlyBeforeIsRequired) {
    auto pProp = MakeProp("prop_ref", "help = \"\" label = \"\" field_path = \"ref\"");
    ASSERT_TRUE(pProp);
    EXPECT_EQ(m_Env.m_Msgs.CountId("util/snk/extract.missing"), 1);
    Bind(pProp.Get(), "");
    m_Owner.Clear();
    FocusWith(Box(), {"a"});
    ASSERT_EQ(m_Owner.Ops(), (TStrs{"GetRefList"}));
    EXPECT_FALSE(m_Owner.m_Calls[0].m_Flag);
}

// Checks that once the window hierarchy destroyed the control, the kind object neither touches it
// nor writes, and still passes reference requests on.
TEST_F(PropRef, OutlivesItsControl) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Bind(pProp.Get(), "light = { ref = \"lamp\" }");
    m_pPanel->DestroyChildren();
    kvx_TestYield();
    m_Owner.Clear();
    auto pDoc = kvx_TestChunk("light = {\n ref = \"x\"\n}");
    pProp->DepSetChunk(pDoc.Get());
    EXPECT_FALSE(pProp->DepJumpToInfo("test:2"));
    auto* pOwn = dynamic_cast<kvx_CGuiInterfOwn*>(pProp.Get());
    ASSERT_NE(pOwn, nullptr);
    pOwn->OwnNotifModif(nullptr);
    EXPECT_EQ(kvx_TestText(pDoc.Get()), kvx_TestNorm("light = { ref = \"x\" }"));
    m_Owner.m_RefList = {"a"};
    kvx_CUtilArray<kvx_CUtilStr> List;
    pOwn->OwnGetRefList(List, nullptr, true);
    EXPECT_EQ(List.GetCnt(), 1);
    EXPECT_EQ(m_Owner.Ops(), (TStrs{"GetRefList"}));
}

// Checks the mark of a reference that names nothing the owner offers: set on binding and on
// typing, taken off when the reference is offered or emptied; the document keeps what was typed.
TEST_F(PropRef, MarksAReferenceToNothing) {
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    m_Owner.m_RefList = {"lamp", "door"};
    struct {
        const char* m_pName;
        std::function<void()> m_Act;
        bool m_Marked;
    } const Cases[] = {
        {"bound to an offered name", [&] { Bind(pProp.Get(), "light = { ref = \"lamp\" }"); },
         false},
        {"bound to a name not offered", [&] { Bind(pProp.Get(), "light = { ref = \"sun\" }"); },
         true},
        {"typed an offered name", [&] { Box()->SetValue("door"); }, false},
        {"typed a name not offered", [&] { Box()->SetValue("doo"); }, true},
        {"emptied", [&] { Box()->SetValue(""); }, false},
        {"typed again", [&] { Box()->SetValue("moon"); }, true},
        {"now offered, on the next focus", [&] { FocusWith(Box(), {"moon"}); }, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        Case.m_Act();
        EXPECT_EQ(!Box()->GetToolTipText().empty(), Case.m_Marked) << Box()->GetToolTipText();
    }
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"moon\" }")) << "kept as typed";
    EXPECT_EQ(Box()->GetToolTipText(), "") << "the mark leaves no tooltip of its own behind";
}

// End to end: with the keyboard elsewhere, the first click on the arrow opens the list, which the
// bind has already filled.
TEST_F(PropRef, ArrowOpensTheListOnTheFirstClick) {
    auto* pBefore = new wxTextCtrl(m_pPanel, wxID_ANY, "before");
    m_pSizer->Add(pBefore);
    auto pProp = Make("");
    ASSERT_TRUE(pProp);
    Layout();
    m_Owner.m_RefList = {"zeta", "alpha", "mid"};
    kvx_CTestPropFixture::Bind(pProp.Get(), "light = { ref = \"b\" }");
    EXPECT_EQ(Entries(Box()), (TStrs{"alpha", "mid", "zeta"}));
    EXPECT_EQ(m_Owner.Ops(), (TStrs{"GetRefList"})) << "binding asks, and notifies nobody";
    int Drops = 0;
    Box()->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& Event) {
        ++Drops;
        Event.Skip();
    });
    ASSERT_TRUE(kvx_TestFocus(pBefore));
    wxUIActionSimulator Sim;
    const wxRect Rect = Box()->GetScreenRect();
    Sim.MouseMove(wxPoint(Rect.GetRight() - 8, Rect.y + Rect.height / 2));
    kvx_TestYield();
    Sim.MouseClick();
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Drops == 1; }, 2000));
    Sim.Char(WXK_ESCAPE);
    kvx_TestYield();
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"b\" }"));
}

namespace {

// The tree view at or below pWidget (null: none).
GtkTreeView* FindTreeView(GtkWidget* pWidget) {
    if (GTK_IS_TREE_VIEW(pWidget))
        return GTK_TREE_VIEW(pWidget);
    GtkTreeView* pView = nullptr;
    if (GTK_IS_CONTAINER(pWidget)) {
        GList* pKids = gtk_container_get_children(GTK_CONTAINER(pWidget));
        for (GList* pKid = pKids; pKid && !pView; pKid = pKid->next)
            pView = FindTreeView(GTK_WIDGET(pKid->data));
        g_list_free(pKids);
    }
    return pView;
}

// The popup of the toolkit's completion of pBox, shown or not: the pop-up window whose tree view
// shows the matches out of the completion's list; null when the box offers no completion.
GtkWidget* CompletionPopup(wxComboBox* pBox) {
    GtkWidget* pEntry = gtk_bin_get_child(GTK_BIN(pBox->GetHandle()));
    GtkEntryCompletion* pCompletion =
        pEntry ? gtk_entry_get_completion(GTK_ENTRY(pEntry)) : nullptr;
    GtkTreeModel* pList = pCompletion ? gtk_entry_completion_get_model(pCompletion) : nullptr;
    if (!pList)
        return nullptr;
    GtkWidget* pPopup = nullptr;
    GList* pWindows = gtk_window_list_toplevels();
    for (GList* pIt = pWindows; pIt && !pPopup; pIt = pIt->next) {
        GtkTreeView* pView = FindTreeView(GTK_WIDGET(pIt->data));
        GtkTreeModel* pShown = pView ? gtk_tree_view_get_model(pView) : nullptr;
        if (GTK_IS_TREE_MODEL_FILTER(pShown) &&
            gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(pShown)) == pList)
            pPopup = GTK_WIDGET(pIt->data);
    }
    g_list_free(pWindows);
    return pPopup;
}

// The rows of pBox's completion popup as the user sees them; empty while it is not shown.
TStrs ShownCompletions(wxComboBox* pBox) {
    TStrs Rows;
    GtkWidget* pPopup = CompletionPopup(pBox);
    if (!pPopup || !gtk_widget_get_visible(pPopup))
        return Rows;
    GtkTreeModel* pModel = gtk_tree_view_get_model(FindTreeView(pPopup));
    GtkTreeIter Iter;
    for (bool More = gtk_tree_model_get_iter_first(pModel, &Iter); More;
         More = gtk_tree_model_iter_next(pModel, &Iter)) {
        gchar* pText = nullptr;
        gtk_tree_model_get(pModel, &Iter, 0, &pText, -1);
        Rows.push_back(pText ? pText : "");
        g_free(pText);
    }
    return Rows;
}

// Fails the test and takes the keyboard away from the box when the typing has not settled after
// TimeoutMs: a completion popup and the focus that chased each other would keep the toolkit busy
// for ever, inside a single yield.
class CTypingWatchdog : public wxTimer {
public:
    CTypingWatchdog(wxWindow* pElsewhere, int TimeoutMs) : m_pElsewhere(pElsewhere) {
        StartOnce(TimeoutMs);
    }
    void Notify() override {
        ADD_FAILURE() << "typing into the box kept the toolkit busy";
        m_pElsewhere->SetFocus();
    }

private:
    wxWindow* m_pElsewhere;
};

// Typing into the box with real keys: the box bound to an empty document, the owner offering
// Refs, another text beside it to take the keyboard when the watchdog fires.
class PropRefTyping : public PropRef {
protected:
    void Start(const TStrs& Refs, int TimeoutMs) {
        auto* pElsewhere = new wxTextCtrl(m_pPanel, wxID_ANY, "elsewhere");
        m_pSizer->Add(pElsewhere);
        m_pProp = Make("");
        ASSERT_TRUE(m_pProp);
        Layout();
        m_Owner.m_RefList = Refs;
        Bind(m_pProp.Get(), "");
        m_pWatchdog = std::make_unique<CTypingWatchdog>(pElsewhere, TimeoutMs);
    }
    void TearDown() override {
        m_pWatchdog.reset();
        m_pProp = nullptr;
        kvx_TestSetFrameInputFocus(false);
        PropRef::TearDown();
    }

    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pProp;
    std::unique_ptr<CTypingWatchdog> m_pWatchdog;
};

}  // namespace

// End to end: typed keys make the toolkit offer the entries that begin with the text so far, the
// typed text stays as typed (and marked while it names nothing), and picking an offered entry with
// the keyboard stores it like typing does.
TEST_F(PropRefTyping, OffersTheMatchingEntries) {
    ASSERT_NO_FATAL_FAILURE(Start({"zeta", "alpha", "mid", "alps", "Alto"}, 20000));
    kvx_TestSetFrameInputFocus(true);
    ASSERT_TRUE(kvx_TestFocus(Box()));
    wxUIActionSimulator Sim;
    struct {
        int m_Key;
        std::string m_Text;
        TStrs m_Offered;
    } const Steps[] = {
        {'a', "a", {"Alto", "alpha", "alps"}},
        {'l', "al", {"Alto", "alpha", "alps"}},
        {'p', "alp", {"alpha", "alps"}},
        {'s', "alps", {"alps"}},
        {WXK_BACK, "alp", {"alpha", "alps"}},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.m_Text);
        Sim.Char(Step.m_Key);
        EXPECT_TRUE(kvx_TestWaitFor(
            [&] {
                return Text(Box()) == Step.m_Text && ShownCompletions(Box()) == Step.m_Offered;
            },
            3000))
            << Text(Box()) << " offers " << testing::PrintToString(ShownCompletions(Box()));
        EXPECT_EQ(Box()->GetInsertionPoint(), long(Step.m_Text.size()));
        EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"" + Step.m_Text + "\" }"));
        EXPECT_EQ(!Box()->GetToolTipText().empty(), Step.m_Text != "alps")
            << "only an offered name is unmarked";
    }
    m_Owner.Clear();
    Sim.Char(WXK_DOWN);
    Sim.Char(WXK_RETURN);
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Text(Box()) == "alpha"; }, 3000)) << Text(Box());
    EXPECT_TRUE(kvx_TestWaitFor([&] { return ShownCompletions(Box()).empty(); }, 3000));
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"alpha\" }"));
    EXPECT_EQ(Notices(), (TStrs{"Modif", "ModifDone"})) << "the pick is one edit";
    EXPECT_TRUE(Box()->GetToolTipText().empty());
    EXPECT_EQ(Entries(Box()), (TStrs{"Alto", "alpha", "alps", "mid", "zeta"}))
        << "the box's own list stays whole";
}

// Checks that typing settles where nobody gives the frame the input focus (no window manager):
// there the toolkit takes the completion popup's grab for the frame losing the keyboard, so the
// box loses the focus and gets it back as the popup comes up. A box that handed the completion its
// list again on that focus would bring the popup up again, for ever.
TEST_F(PropRefTyping, SettlesWithoutAWindowManager) {
    ASSERT_NO_FATAL_FAILURE(Start({"alpha", "alps", "mid"}, 10000));
    GtkWidget* pPopup = CompletionPopup(Box());
    ASSERT_NE(pPopup, nullptr) << "the bind hands the completion the entries";
    int Popups = 0;
    g_signal_connect_swapped(pPopup, "show", G_CALLBACK(+[](int* pCount) { ++*pCount; }), &Popups);
    ASSERT_TRUE(kvx_TestFocus(Box()));
    wxUIActionSimulator Sim;
    Sim.Text("alp");
    EXPECT_TRUE(kvx_TestWaitFor([&] { return Popups > 0; }, 3000)) << "the matches came up";
    kvx_TestYield();
    g_signal_handlers_disconnect_by_data(pPopup, &Popups);
    EXPECT_EQ(Text(Box()), "alp");
    EXPECT_EQ(Doc(), kvx_TestNorm("light = { ref = \"alp\" }"));
    EXPECT_EQ(wxWindow::FindFocus(), Box());
}
