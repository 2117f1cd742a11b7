// libFuzzer target of the property kinds: a description and a document, both fuzzed, through a
// form row of any of the fourteen kinds, as the editor drives it. Needs a display (run it under a
// virtual one); the toolkit is entered once, and every input builds its row in the same panel.
//
// Input:
//   <ident>            one of the kinds ("prop_float"); any other first line picks one by its
//                      first byte
//   <description>      chunk text notation
//   ---
//   <document>         chunk text notation
//   ---                optional: what the user then types
//   <typed text>       into every text field of the row; check boxes are toggled, the first
//                      entry of every choice picked, chunk editors turned to their text page
//
// For every input it checks that building, binding, refreshing, flushing and jumping never fault
// nor trip a toolkit assertion; that showing the document changes nothing and tells the owner
// nothing; and that the document, edited or not, writes a text that reads back to an equal tree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "comp/comp_module_load.h"
#include "comp/comp_obj.h"
#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/interf/gui_interf_str.h"
#include "gui/util/gui_util_env.h"
#include "sys/sys_version.h"
#include "util/base/util_rtti.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

constexpr const char* kIdents[] = {
    "prop_bool",  "prop_int", "prop_float",    "prop_floatvec", "prop_str",
    "prop_statictext", "prop_choice", "prop_color", "prop_ref", "prop_strarray",
    "prop_res",   "prop_chunk", "prop_multi",  "prop_copy"};
constexpr const char* kSupplierTag = "korvex_c164x12u";

[[noreturn]] void Fail(const char* pWhat, std::string_view Detail = {}) {
    std::fprintf(stderr, "fuzz_form: %s\n%.*s\n", pWhat, int(Detail.size()), Detail.data());
    std::abort();
}

void OnToolkitAssert(const wxString& File, int Line, const wxString&, const wxString& Cond,
                     const wxString& Msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", File.utf8_str().data(), Line,
                 Cond.utf8_str().data(), Msg.utf8_str().data());
    std::abort();
}

class CQuietHandler : public kvx_CUtilMsgHandler {
public:
    void Report(int, const kvx_CUtilMsg& Msg) override {
        if (Msg.GetId().IsEmpty())
            Fail("a message without an id");
    }
};

kvx_CUtilPtr<kvx_CGuiInterfProp> NewProp(kvx_CGuiInterfEnv& Env, const kvx_CUtilStr& Ident) {
    kvx_CUtilPtr<kvx_CCompObj> pObj = kvx_CompSupplObj(Env.EnvGetMsgHandler(), "fuzz",
                                                        Env.EnvGetSuppl(), Ident, kSupplierTag);
    return kvx_CUtilPtr<kvx_CGuiInterfProp>(
        kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
}

// The kind of every chunk: a form of the input's own kind and description, so that a
// "prop_chunk" (or a composite holding one) meets a form that holds itself.
class CFuzzIlk : public kvx_CGuiInterfIlk {
public:
    CFuzzIlk(kvx_CGuiInterfEnv& Env, const kvx_CUtilStr& Ident, kvx_CUtilSnkChunk* pDesc)
        : m_Env(Env), m_Ident(Ident), m_pDesc(pDesc) {}
    kvx_CUtilStr IlkGetName() override { return m_Ident; }
    kvx_CUtilPtr<kvx_CGuiInterfProp> IlkCreateProp() override {
        kvx_CUtilPtr<kvx_CGuiInterfProp> pProp = NewProp(m_Env, m_Ident);
        if (pProp)
            pProp->PropInit(&m_Env, m_pDesc.Get());
        return pProp;
    }

private:
    kvx_CGuiInterfEnv& m_Env;
    kvx_CUtilStr m_Ident;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDesc;
};

// Counts the edits it hears of and answers as an editor would.
class CFuzzOwner : public kvx_CGuiInterfOwn {
public:
    void OwnNotifModif(kvx_CGuiInterfDep*) override { ++m_ModifCnt; }
    void OwnNotifModifDone(kvx_CGuiInterfDep*) override { ++m_ModifCnt; }
    void OwnGetRefList(kvx_CUtilArray<kvx_CUtilStr>& List, kvx_CGuiInterfDep*, bool) override {
        List.InsertBack("first");
        List.InsertBack("");
    }
    kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep*) override { return m_pIlk.Get(); }

    int m_ModifCnt = 0;
    kvx_CUtilPtr<kvx_CGuiInterfIlk> m_pIlk;
};

struct SWorld {
    kvx_CCompModuleLib m_Module;
    CQuietHandler m_Msgs;
    kvx_CGuiUtilEnv m_Env;
    wxFrame* m_pFrame = nullptr;
    wxPanel* m_pPanel = nullptr;
};

SWorld& World() {
    static SWorld* pWorld = new SWorld;  // lives to the end: the toolkit is never left
    return *pWorld;
}

struct SInput {
    kvx_CUtilStr m_Ident;
    std::string_view m_Desc;
    std::string_view m_Doc;
    std::string_view m_Typed;
    bool m_HasTyped = false;
};

// Splits at the first line that is "---" on its own, starting at Pos; false when there is none.
bool CutAtSeparator(std::string_view Text, std::string_view& Before, std::string_view& After) {
    for (std::size_t Pos = 0; Pos <= Text.size();) {
        std::size_t End = Text.find('\n', Pos);
        std::string_view Line = Text.substr(Pos, End == std::string_view::npos ? End : End - Pos);
        if (Line == "---") {
            Before = Text.substr(0, Pos);
            After = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
            return true;
        }
        if (End == std::string_view::npos)
            break;
        Pos = End + 1;
    }
    Before = Text;
    After = {};
    return false;
}

SInput ParseInput(std::string_view Text) {
    SInput In;
    std::size_t LineEnd = Text.find('\n');
    std::string_view First = Text.substr(0, LineEnd);
    In.m_Ident = kIdents[(First.empty() ? 0 : std::uint8_t(First[0])) % std::size(kIdents)];
    for (const char* pIdent : kIdents)
        if (First == pIdent)
            In.m_Ident = pIdent;
    std::string_view Rest = LineEnd == std::string_view::npos ? std::string_view()
                                                               : Text.substr(LineEnd + 1);
    std::string_view AfterDesc;
    CutAtSeparator(Rest, In.m_Desc, AfterDesc);
    In.m_HasTyped = CutAtSeparator(AfterDesc, In.m_Doc, In.m_Typed);
    return In;
}

// As the user would: text into every text field, every check box toggled, every choice set to
// its first entry, every chunk editor turned to its text page. Buttons are never pressed: they
// open modal dialogs.
void ActOnRow(wxWindow* pRoot, const wxString& Typed) {
    for (wxWindow* pChild : pRoot->GetChildren()) {
        if (auto* pText = dynamic_cast<wxTextCtrl*>(pChild)) {
            if (pText->IsEditable())
                pText->SetValue(Typed);  // raises the toolkit's own text event
        } else if (auto* pBox = dynamic_cast<wxCheckBox*>(pChild)) {
            pBox->SetValue(!pBox->GetValue());
            wxCommandEvent Event(wxEVT_CHECKBOX, pBox->GetId());
            Event.SetEventObject(pBox);
            Event.SetInt(pBox->GetValue());
            pBox->HandleWindowEvent(Event);
        } else if (auto* pBook = dynamic_cast<wxNotebook*>(pChild)) {
            // A chunk editor: to its text page, which the typed text then replaces.
            if (pBook->GetPageCount() > 1)
                pBook->SetSelection(1);
        } else if (auto* pChoice = dynamic_cast<wxChoice*>(pChild)) {
            if (pChoice->GetCount() > 0) {
                pChoice->SetSelection(0);
                wxCommandEvent Event(wxEVT_CHOICE, pChoice->GetId());
                Event.SetEventObject(pChoice);
                Event.SetInt(0);
                Event.SetString(pChoice->GetString(0));
                pChoice->HandleWindowEvent(Event);
            }
        }
        ActOnRow(pChild, Typed);
    }
}

void CheckWritesBack(const kvx_CUtilSnkChunk* pDoc, const char* pWhen) {
    kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pDoc);
    CQuietHandler Msgs;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pBack = kvx_CUtilSnkText::Read(&Msgs, "back", Text.GetView());
    if (!pBack)
        Fail(pWhen, Text.GetView());
    if (!kvx_CUtilSnkWork::IsChunkEqual(pDoc, pBack.Get()))
        Fail(pWhen, Text.GetView());
}

void RunForm(const SInput& In) {
    SWorld& W = World();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDesc = kvx_CUtilSnkText::Read(&W.m_Msgs, "desc", In.m_Desc);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_CUtilSnkText::Read(&W.m_Msgs, "doc", In.m_Doc);
    if (!pDoc)
        pDoc = kvx_CUtilPtr<kvx_CUtilSnkChunk>(new kvx_CUtilSnkChunk());
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pShown = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());

    CFuzzOwner Owner;
    Owner.m_pIlk = new CFuzzIlk(W.m_Env, In.m_Ident, pDesc.Get());
    kvx_CUtilPtr<kvx_CGuiInterfProp> pProp = NewProp(W.m_Env, In.m_Ident);
    if (!pProp)
        Fail("the module made no property of a kind it lists", In.m_Ident.GetView());
    auto* pSizer = new wxFlexGridSizer(0, 3, 0, 0);
    W.m_pPanel->SetSizer(pSizer, true);
    pProp->PropInit(&W.m_Env, pDesc.Get());
    pProp->PropCreate(W.m_pPanel, pSizer);
    pProp->DepSetOwn(&Owner);
    pProp->DepSetChunk(pDoc.Get());
    pProp->DepRefresh();
    pProp->DepSetChunk(pDoc.Get());
    W.m_pPanel->Layout();
    wxTheApp->ProcessPendingEvents();
    if (Owner.m_ModifCnt != 0)
        Fail("showing the document told the owner of an edit");
    if (!kvx_CUtilSnkWork::IsChunkEqual(pDoc.Get(), pShown.Get()))
        Fail("showing the document changed it", kvx_CUtilSnkText::Write(pDoc.Get()).GetView());
    pProp->DepFlush();
    pProp->DepJumpToInfo("doc:1");
    CheckWritesBack(pDoc.Get(), "the shown document does not read back equal");

    if (In.m_HasTyped) {
        ActOnRow(W.m_pPanel, kvx_GuiInterfWxStrOfEngStr(kvx_CUtilStr(In.m_Typed)));
        wxTheApp->ProcessPendingEvents();
        pProp->DepFinish();
        CheckWritesBack(pDoc.Get(), "the edited document does not read back equal");
    }

    // The windows go first, as when a form is closed; the kind object outlives them.
    W.m_pPanel->DestroyChildren();
    pProp->DepSetChunk(pDoc.Get());
    // Windows the toolkit deletes only when idle go now, so that memory stays flat over a run.
    wxTheApp->ProcessIdle();
    pProp = nullptr;
    Owner.m_pIlk = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SWorld& W = World();
    // The toolkit sees no fuzzer options.
    static int Argc = 1;
    static char Name[] = "kvx_fuzz_form";
    static char* Argv[] = {Name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(Argc, Argv))
        Fail("the toolkit could not start; run under a display (xvfb-run -a)");
    wxSetAssertHandler(OnToolkitAssert);
    kvx_CUtilMsgHandlerPrint Print;
    if (!W.m_Module.Load(&Print, KVX_FUZZ_MODULE_PATH, kvx_SysCompileTag()))
        Fail("the module did not load", KVX_FUZZ_MODULE_PATH);
    W.m_Env.SetMsgHandler(&W.m_Msgs);
    W.m_Env.SetSuppl(W.m_Module.GetCover()->ModuleSuppl(&Print, "", ""));
    W.m_pFrame = new wxFrame(nullptr, wxID_ANY, "fuzz", wxPoint(0, 0), wxSize(800, 600));
    W.m_pPanel = new wxPanel(W.m_pFrame, wxID_ANY);
    W.m_pFrame->Show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t Size) {
    RunForm(ParseInput(std::string_view(reinterpret_cast<const char*>(pData), Size)));
    return 0;
}
