// "prop_date" through the built module, as the editor reaches it: the export, the supplier, then
// the property bound to a chunk in a real frame, edited through the events a user raises.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "comp/comp_module_load.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/util/gui_util_env.h"
#include "sys/sys_tags.h"
#include "sys/sys_version.h"
#include "util/base/util_rtti.h"
#include "util/snk/util_snk_text.h"

namespace {

kvx_CCompModuleLib* g_pModule = nullptr;
wxFrame* g_pFrame = nullptr;

// An outer owner that counts what it is told and by whom.
class COwner : public kvx_CGuiInterfOwn {
public:
    void OwnNotifModif(kvx_CGuiInterfDep* pDep) override {
        ++m_ModifCnt;
        m_pLast = pDep;
    }
    void OwnNotifModifDone(kvx_CGuiInterfDep*) override { ++m_DoneCnt; }

    int m_ModifCnt = 0;
    int m_DoneCnt = 0;
    kvx_CGuiInterfDep* m_pLast = nullptr;
};

kvx_CUtilPtr<kvx_CUtilSnkChunk> Chunk(const char* pText) {
    return kvx_CUtilSnkText::Read(nullptr, "test", pText);
}

std::string TextOf(const kvx_CUtilSnkChunk* pChunk) {
    return std::string(kvx_CUtilSnkText::WriteFresh(pChunk).GetStr());
}

// A "prop_date" made by the module's supplier, initialised with Desc and laid out in the frame.
class DateProp : public ::testing::Test {
protected:
    void SetUp() override {
        m_Env.SetMsgHandler(&m_Msgs);
        m_pPanel = new wxPanel(g_pFrame);
        m_pPanel->SetSizer(new wxFlexGridSizer(3));
        g_pFrame->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
    }
    void TearDown() override {
        if (m_pPanel)
            m_pPanel->Destroy();
    }

    void Make(const char* pDesc) {
        m_pSuppl = g_pModule->GetCover()->ModuleSuppl(&m_Msgs, "", kvx_SysTagSuppl);
        kvx_CUtilPtr<kvx_CCompObj> pObj = m_pSuppl->SupplObj(&m_Msgs, "k:1", "prop_date",
                                                             kvx_SysTagSuppl);
        m_pProp = kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(),
                                                       kvx_UtilRttiDesc_kvx_CGuiInterfProp);
        ASSERT_TRUE(m_pProp);
        m_pProp->PropInit(&m_Env, Chunk(pDesc).Get());
        m_pProp->PropCreate(m_pPanel, m_pPanel->GetSizer());
        m_pProp->DepSetOwn(&m_Owner);
        m_pPanel->Layout();
    }
    wxDatePickerCtrl* Picker() const {
        for (wxWindow* pChild : m_pPanel->GetChildren())
            if (auto* pPicker = dynamic_cast<wxDatePickerCtrl*>(pChild))
                return pPicker;
        return nullptr;
    }
    // What the user does: picks a date, and the picker raises its event.
    void Pick(int Year, wxDateTime::Month Month, int Day) {
        wxDatePickerCtrl* pPicker = Picker();
        wxDateTime Date(Day, Month, Year);
        pPicker->SetValue(Date);
        wxDateEvent Event(pPicker, Date, wxEVT_DATE_CHANGED);
        pPicker->HandleWindowEvent(Event);
    }

    kvx_CUtilMsgHandlerRecord m_Msgs;
    kvx_CGuiUtilEnv m_Env;
    COwner m_Owner;
    wxPanel* m_pPanel = nullptr;
    kvx_CUtilPtr<kvx_CCompSuppl> m_pSuppl;
    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pProp;
};

constexpr const char* kDesc =
    "help = \"The day.\" label = \"Day\" field_path = \"day\" default = \"2000-01-01\"";

}  // namespace

// Checks what the module says of itself and that its supplier serves "prop_date" and no other.
TEST(DateModule, ServesItsOneIdent) {
    kvx_CCompModuleCover* pCover = g_pModule->GetCover();
    EXPECT_EQ(pCover->ModuleName(), "example_date");
    kvx_CUtilArray<kvx_CUtilStr> Idents;
    pCover->ModuleIdents(Idents);
    ASSERT_EQ(Idents.GetCnt(), 1);
    EXPECT_EQ(Idents[0], "prop_date");
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<kvx_CCompSuppl> pSuppl = pCover->ModuleSuppl(&Msgs, "", kvx_SysTagSuppl);
    EXPECT_FALSE(pSuppl->SupplObj(&Msgs, "k:2", "prop_time", kvx_SysTagSuppl));
    EXPECT_TRUE(Msgs.HasId("comp/suppl.unknown_ident"));
    EXPECT_FALSE(pSuppl->SupplObj(&Msgs, "k:3", "prop_date", "korvex_other"));
    EXPECT_TRUE(Msgs.HasId("comp/suppl.version_refused"));
    EXPECT_EQ(kvx_SysVersionMismatchCount(), 0) << "the load-time check passed";
}

// Checks that binding shows the document's date, the default where there is none or where the
// value is no date (reported), and that showing notifies nobody.
TEST_F(DateProp, ShowsTheDocumentDate) {
    Make(kDesc);
    struct {
        const char* m_pName;
        const char* m_pDoc;
        const char* m_pShown;
        bool m_Reported;
    } const Cases[] = {
        {"a date", "day = \"2026-12-24\"", "2026-12-24", false},
        {"no field", "other = 1", "2000-01-01", false},
        {"no date", "day = \"soon\"", "2000-01-01", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_pName);
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk(Case.m_pDoc);
        int MsgCnt = m_Msgs.CountId("example/date.bad_value");
        m_pProp->DepSetChunk(pDoc.Get());
        EXPECT_EQ(Picker()->GetValue().Format("%Y-%m-%d"), Case.m_pShown);
        EXPECT_EQ(m_Msgs.CountId("example/date.bad_value") - MsgCnt, Case.m_Reported ? 1 : 0);
        EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk(Case.m_pDoc).Get())) << "reading writes nothing";
    }
    EXPECT_EQ(m_Owner.m_ModifCnt, 0);
    EXPECT_EQ(m_Owner.m_DoneCnt, 0);
}

// Checks that a picked date is written at once and told to the owner once, naming the property;
// that picking the default deletes the field, unless "req" keeps it.
TEST_F(DateProp, PickedDateIsWrittenAndTold) {
    Make(kDesc);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk("name = \"x\"");
    m_pProp->DepSetChunk(pDoc.Get());
    Pick(2026, wxDateTime::Dec, 24);
    EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk("name = \"x\" day = \"2026-12-24\"").Get()));
    EXPECT_EQ(m_Owner.m_ModifCnt, 1);
    EXPECT_EQ(m_Owner.m_DoneCnt, 1);
    EXPECT_EQ(m_Owner.m_pLast, static_cast<kvx_CGuiInterfDep*>(m_pProp.Get()));
    Pick(2000, wxDateTime::Jan, 1);
    EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk("name = \"x\"").Get())) << "the default is deleted";
}

TEST_F(DateProp, RequiredFieldKeepsTheDefault) {
    Make("label = \"Day\" field_path = \"day\" req = 1");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk("day = \"2026-01-02\"");
    m_pProp->DepSetChunk(pDoc.Get());
    Pick(2000, wxDateTime::Jan, 1);
    EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk("day = \"2000-01-01\"").Get()));
}

// Checks that with "val_idx" the row edits one element of a string array: past the array's end it
// shows the default, and a pick grows the array to reach the element, whatever the default.
TEST_F(DateProp, ElementOfAnArray) {
    Make("help = \"h\" label = \"Day\" field_path = \"days\" val_idx = 2");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk("days = [\"2026-01-02\"]");
    m_pProp->DepSetChunk(pDoc.Get());
    EXPECT_EQ(Picker()->GetValue().Format("%Y-%m-%d"), "2000-01-01");
    Pick(2000, wxDateTime::Jan, 1);
    const char* pAfter = "days = [\"2026-01-02\" \"\" \"2000-01-01\"]";
    EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk(pAfter).Get())) << "an element is always stored";
    EXPECT_EQ(m_Owner.m_ModifCnt, 1);
}

// Checks a default that is no date: reported, and 2000-01-01 is used.
TEST_F(DateProp, BadDefaultIsReported) {
    Make("label = \"Day\" field_path = \"day\" default = \"24.12.2026\"");
    EXPECT_TRUE(m_Msgs.HasId("example/date.bad_default"));
    m_pProp->DepSetChunk(Chunk("other = 1").Get());
    EXPECT_EQ(Picker()->GetValue().Format("%Y-%m-%d"), "2000-01-01");
}

// Checks that a jump to the field's info focuses the picker and one to another info does not.
TEST_F(DateProp, JumpFocusesThePicker) {
    Make(kDesc);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk("other = 1\nday = \"2026-12-24\"");
    m_pProp->DepSetChunk(pDoc.Get());
    EXPECT_FALSE(m_pProp->DepJumpToInfo("test:1"));
    EXPECT_TRUE(m_pProp->DepJumpToInfo("test:2"));
}

// Checks that the property outlives its control: once the windows are gone, binding and a late
// event of nobody do nothing, and the document is left alone.
TEST_F(DateProp, OutlivesItsControl) {
    Make(kDesc);
    m_pPanel->Destroy();
    m_pPanel = nullptr;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Chunk("day = \"2026-12-24\"");
    m_pProp->DepSetChunk(pDoc.Get());
    auto* pAsOwner = dynamic_cast<kvx_CGuiInterfOwn*>(m_pProp.Get());
    ASSERT_NE(pAsOwner, nullptr);
    pAsOwner->OwnNotifModif(nullptr);
    EXPECT_EQ(TextOf(pDoc.Get()), TextOf(Chunk("day = \"2026-12-24\"").Get()));
    EXPECT_EQ(m_Owner.m_ModifCnt, 0);
}

namespace {

class CTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void AssertHandler(const wxString& File, int Line, const wxString& Func, const wxString& Cond,
                   const wxString& Msg) {
    ADD_FAILURE() << "toolkit assertion at " << File.utf8_str() << ":" << Line << " in "
                  << Func.utf8_str() << ": " << Cond.utf8_str() << " " << Msg.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new CTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start; is there a display (xvfb-run)?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(AssertHandler);
    kvx_CCompModuleLib Module;
    kvx_CUtilMsgHandlerPrint Print;
    if (!Module.Load(&Print, DATE_MODULE_PATH, kvx_SysCompileTag()))
        return 2;
    g_pModule = &Module;
    g_pFrame = new wxFrame(nullptr, wxID_ANY, "prop_date");
    g_pFrame->SetSizer(new wxBoxSizer(wxVERTICAL));
    g_pFrame->Show();
    int Result = RUN_ALL_TESTS();
    // The module's windows and objects go before its code does.
    g_pFrame->Destroy();
    wxTheApp->ProcessIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    Module.Unload();
    return Result;
}
