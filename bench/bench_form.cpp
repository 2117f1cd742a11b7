// What a form of many rows costs: the module's "prop_chunk" form against the same windows made
// directly, in the same run. Rows cycle through a check box, an integer text and a string text,
// each with its help button and label. Printed per row count:
//   build    the form built, laid out and shown (the toolkit's pending work done)
//   refresh  every row rebound to a sibling chunk whose values all differ, shown again
//   leave    the form left for a chunk of another kind (a form of one row), until that is shown
// Anchors: the same windows on sub-panels of 50 rows (each with its own grid), the same windows all
// in one scrolled window, and wxPropertyGrid with the same properties as a peer; for the leave, the
// same windows on sub-panels destroyed directly. The ratios are
// the goals: build linear in rows (5,000 / 1,000 at most 5.5), the module within 1.2 times the
// sub-panels (its own cost within 1.1), refresh within 1.5 times setting the values directly.
// Needs a display (run it through tests/run_on_display.sh or xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "bench_toolkit.h"
#include "comp/comp_module_load.h"
#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/util/gui_util_env.h"
#include "gui/util/gui_util_helpbutton.h"
#include "gui/util/gui_util_theme.h"
#include "sys/sys_version.h"
#include "util/base/util_rtti.h"
#include "util/snk/util_snk_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Since) {
    return std::chrono::duration<double>(Clock::now() - Since).count();
}

// The toolkit's pending work (realising, sizing, drawing) done, as a user would wait for it.
void Settle(wxWindow* pWin) {
    wxTheApp->Yield(true);
    pWin->Update();
    wxTheApp->Yield(true);
}

// The median of Runs timings of Step.
double Median(int Runs, const std::function<double()>& Step) {
    std::vector<double> Times;
    for (int Run = 0; Run < Runs; ++Run)
        Times.push_back(Step());
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

const char* const kRowKinds[] = {"prop_bool", "prop_int", "prop_str"};

std::string KindText(int Rows) {
    std::string Text = "child_array = [\n";
    for (int Row = 0; Row < Rows; ++Row) {
        const std::string Name = "f" + std::to_string(Row);
        Text += std::string("{ ident = \"") + kRowKinds[Row % 3] + "\" param = { help = \"Help of " +
                Name + "\" label = \"Field " + Name + "\" field_path = \"" + Name + "\" } }\n";
    }
    return Text + "]\n";
}

// A document for the rows; Flip gives every field another value.
std::string DocText(int Rows, bool Flip) {
    std::string Text;
    for (int Row = 0; Row < Rows; ++Row) {
        const std::string Name = "f" + std::to_string(Row);
        switch (Row % 3) {
        case 0:
            Text += Name + (Flip ? " = 0\n" : " = 1\n");
            break;
        case 1:
            Text += Name + " = " + std::to_string(Flip ? Row * 7 : Row) + "\n";
            break;
        default:
            Text += Name + " = \"" + (Flip ? "other " : "text ") + Name + "\"\n";
            break;
        }
    }
    return Text;
}

kvx_CUtilPtr<kvx_CUtilSnkChunk> ReadChunk(const std::string& Text) {
    kvx_CUtilMsgHandlerPrint Print;
    return kvx_CUtilSnkText::Read(&Print, "bench", Text);
}

// A kind of chunk whose form is the module's "prop_multi" of Rows rows.
class CBenchIlk : public kvx_CGuiInterfIlk {
public:
    CBenchIlk(kvx_CGuiInterfEnv* pEnv, int Rows) : m_pEnv(pEnv), m_pDesc(ReadChunk(KindText(Rows))) {}

    kvx_CUtilPtr<kvx_CGuiInterfProp> IlkCreateProp() override {
        kvx_CUtilPtr<kvx_CCompObj> pObj = m_pEnv->EnvGetSuppl()->SupplObj(
            m_pEnv->EnvGetMsgHandler(), "bench", "prop_multi", "korvex_c164x12u");
        kvx_CUtilPtr<kvx_CGuiInterfProp> pProp(
            kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp));
        if (pProp)
            pProp->PropInit(m_pEnv, m_pDesc.Get());
        return pProp;
    }

private:
    kvx_CGuiInterfEnv* m_pEnv;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pDesc;
};

class CBenchOwner : public kvx_CGuiInterfOwn {
public:
    void OwnNotifModif(kvx_CGuiInterfDep*) override {}
    void OwnNotifModifDone(kvx_CGuiInterfDep*) override {}
    kvx_CGuiInterfIlk* OwnGetDepIlk(kvx_CGuiInterfDep*) override { return m_pIlk.Get(); }
    kvx_CUtilPtr<kvx_CGuiInterfIlk> m_pIlk;
};

struct SModuleForm {
    kvx_CUtilPtr<kvx_CGuiInterfProp> m_pChunkProp;
    wxWindow* m_pNotebook = nullptr;
};

class CBench {
public:
    CBench(wxFrame* pFrame, kvx_CGuiUtilEnv& Env) : m_pFrame(pFrame), m_Env(Env) {}

    // The module's form of Rows rows bound to pDoc, from nothing to shown.
    double ModuleBuild(int Rows, kvx_CUtilSnkChunk* pDoc) {
        SModuleForm Form;
        const double Time = MakeModuleForm(Rows, pDoc, Form);
        DropAll();
        return Time;
    }

    // Rebinding a shown module form between two chunks; the median of a few rebinds. With
    // Layout, the form's holder is laid out after each, as the editor's view does.
    double ModuleRefresh(int Rows, kvx_CUtilSnkChunk* pDoc, kvx_CUtilSnkChunk* pOther,
                         bool Layout = false) {
        SModuleForm Form;
        MakeModuleForm(Rows, pDoc, Form);
        int Turn = 0;
        const double Time = Median(5, [&] {
            const Clock::time_point Start = Clock::now();
            Form.m_pChunkProp->DepSetChunk(++Turn % 2 ? pOther : pDoc);
            if (Layout)
                Form.m_pNotebook->GetParent()->Layout();
            Settle(m_pFrame);
            return Seconds(Start);
        });
        DropAll();
        return Time;
    }

    // Leaving a shown module form: its chunk's kind replaced by one of a single row, as selecting
    // a chunk of another kind does, until the new form is shown.
    // With pThroughTime, the form is first scrolled from top to bottom, a view at a time, so
    // that every band has been shown; that takes *pThroughTime.
    double ModuleLeave(int Rows, kvx_CUtilSnkChunk* pDoc, double* pThroughTime = nullptr) {
        SModuleForm Form;
        MakeModuleForm(Rows, pDoc, Form);
        if (pThroughTime) {
            const Clock::time_point Start = Clock::now();
            ScrollThrough(Form);
            *pThroughTime = Seconds(Start);
        }
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pSmall = ReadChunk(DocText(1, false));
        m_Owner.m_pIlk = new CBenchIlk(&m_Env, 1);
        return TimeThenDrop([&] { LeaveForm(Form, pSmall.Get()); });
    }

    // The same windows on sub-panels, destroyed directly, until the window is shown again.
    double NativeDrop(int Rows) {
        MakeNative(Rows, true);
        Settle(m_pFrame);
        return TimeThenDrop([&] { DropNative(); });
    }

    struct SJumpTimes {
        double m_Shown = -1;  // until the row's band is shown and drawn
        double m_Ahead = -1;  // until the bands ahead of the view, shown in idle time, are too
    };
    // A jump to a row four fifths down a shown module form, whose band is not shown yet. Idle
    // events are held back until the row is shown: the form shows the bands ahead from them.
    SJumpTimes ModuleJump(int Rows, kvx_CUtilSnkChunk* pDoc) {
        SModuleForm Form;
        MakeModuleForm(Rows, pDoc, Form);
        // The reader's infos are "<name>:<line>", and row r stands on line r + 1.
        const std::string Info = "bench:" + std::to_string(Rows * 4 / 5 + 1);
        SJumpTimes Times;
        const Clock::time_point Start = Clock::now();
        wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
        const bool Found = Form.m_pChunkProp->DepJumpToInfo(Info.c_str());
        Settle(m_pFrame);
        Times.m_Shown = Seconds(Start);
        wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
        Settle(m_pFrame);
        Times.m_Ahead = Seconds(Start);
        DropAll();
        return Found ? Times : SJumpTimes();
    }

    // The same windows on sub-panels of 50 rows (Bands) or all in the scrolled window itself.
    double NativeBuild(int Rows, bool Bands) {
        return TimeThenDrop([&] {
            MakeNative(Rows, Bands);
            Settle(m_pFrame);
        });
    }

    // Setting every control of a shown native form to the other chunk's values.
    double NativeRefresh(int Rows) {
        MakeNative(Rows, true);
        Settle(m_pFrame);
        int Turn = 0;
        const double Time = Median(5, [&] {
            const bool Flip = ++Turn % 2;
            const Clock::time_point Start = Clock::now();
            for (size_t Row = 0; Row < m_Controls.size(); ++Row)
                SetNativeValue(int(Row), Flip);
            Settle(m_pFrame);
            return Seconds(Start);
        });
        DropAll();
        return Time;
    }

    double PropGridBuild(int Rows) {
        const Clock::time_point Start = Clock::now();
        auto* pGrid = new wxPropertyGrid(m_pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxPG_DEFAULT_STYLE);
        for (int Row = 0; Row < Rows; ++Row) {
            const wxString Label = wxString::Format("Field f%d", Row);
            const wxString Name = wxString::Format("f%d", Row);
            wxPGProperty* pProp = nullptr;
            switch (Row % 3) {
            case 0:
                pProp = new wxBoolProperty(Label, Name, true);
                break;
            case 1:
                pProp = new wxIntProperty(Label, Name, Row);
                break;
            default:
                pProp = new wxStringProperty(Label, Name, "text " + Name);
                break;
            }
            pProp->SetHelpString("Help of " + Name);
            pGrid->Append(pProp);
        }
        Place(pGrid);
        const double Time = Seconds(Start);
        DropAll();
        return Time;
    }

private:
    double MakeModuleForm(int Rows, kvx_CUtilSnkChunk* pDoc, SModuleForm& Form) {
        m_Owner.m_pIlk = new CBenchIlk(&m_Env, Rows);
        auto* pHolder = new wxPanel(m_pFrame);
        pHolder->SetSizer(new wxBoxSizer(wxVERTICAL));
        Place(pHolder);
        const Clock::time_point Start = Clock::now();
        kvx_CUtilPtr<kvx_CCompObj> pObj = m_Env.EnvGetSuppl()->SupplObj(
            m_Env.EnvGetMsgHandler(), "bench", "prop_chunk", "korvex_c164x12u");
        Form.m_pChunkProp =
            kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp);
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pNoDesc(new kvx_CUtilSnkChunk());
        Form.m_pChunkProp->PropInit(&m_Env, pNoDesc.Get());
        Form.m_pChunkProp->PropCreate(pHolder, pHolder->GetSizer());
        Form.m_pNotebook = pHolder->GetChildren().back();
        pHolder->GetSizer()->Add(Form.m_pNotebook, 1, wxEXPAND);
        Form.m_pChunkProp->DepSetOwn(&m_Owner);
        Form.m_pChunkProp->DepSetChunk(pDoc);
        pHolder->Layout();
        Settle(m_pFrame);
        return Seconds(Start);
    }

    void MakeNative(int Rows, bool Bands) {
        m_Controls.clear();
        auto* pForm = new wxScrolledWindow(m_pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxHSCROLL | wxVSCROLL);
        auto* pColumn = new wxBoxSizer(wxVERTICAL);
        pForm->SetSizer(pColumn);
        wxWindow* pParent = pForm;
        wxFlexGridSizer* pGrid = nullptr;
        for (int Row = 0; Row < Rows; ++Row) {
            if (Row % 50 == 0 || !pGrid) {
                pGrid = new wxFlexGridSizer(0, 3, 0, 0);
                if (Bands) {
                    pParent = new wxPanel(pForm);
                    pParent->SetSizer(pGrid);
                    pColumn->Add(pParent, 0, wxEXPAND);
                } else if (Row == 0) {
                    pColumn->Add(pGrid);
                } else {
                    pGrid = static_cast<wxFlexGridSizer*>(pColumn->GetItem(size_t(0))->GetSizer());
                }
            }
            AddNativeRow(pParent, pGrid, Row);
        }
        pForm->FitInside();
        pForm->SetScrollRate(1, 1);
        Place(pForm);
    }

    void AddNativeRow(wxWindow* pParent, wxSizer* pGrid, int Row) {
        const int Flags = wxALL | wxALIGN_CENTER_VERTICAL;
        const std::string Name = "f" + std::to_string(Row);
        pGrid->Add(new kvx_CGuiUtilHelpButton(pParent, &m_Env, kvx_CUtilStr("bench"),
                                              kvx_CUtilStr(("Help of " + Name).c_str())),
                   0, Flags,
                   2);
        pGrid->Add(new wxStaticText(pParent, wxID_ANY, "Field " + Name), 0, Flags, 2);
        wxWindow* pCtrl = nullptr;
        if (Row % 3 == 0) {
            pCtrl = new wxCheckBox(pParent, wxID_ANY, wxString());
        } else {
            pCtrl = new wxTextCtrl(pParent, wxID_ANY);
            if (Row % 3 == 2) {
                wxSize Size = pCtrl->GetBestSize();
                Size.x *= 2;
                pCtrl->SetMinSize(Size);
            }
        }
        pGrid->Add(pCtrl, 0, Flags, 2);
        m_Controls.push_back(pCtrl);
        SetNativeValue(Row, false);
    }

    void SetNativeValue(int Row, bool Flip) {
        wxWindow* pCtrl = m_Controls[size_t(Row)];
        if (Row % 3 == 0) {
            static_cast<wxCheckBox*>(pCtrl)->SetValue(!Flip);
            return;
        }
        const std::string Name = "f" + std::to_string(Row);
        const std::string Text = Row % 3 == 1 ? std::to_string(Flip ? Row * 7 : Row)
                                              : (Flip ? "other " : "text ") + Name;
        static_cast<wxTextCtrl*>(pCtrl)->ChangeValue(Text);
    }

    // The window shown as the frame's one content, then the toolkit's pending work done.
    void Place(wxWindow* pWin) {
        m_pFrame->GetSizer()->Add(pWin, 1, wxEXPAND);
        m_pFrame->Layout();
        Settle(m_pFrame);
    }

    [[gnu::noinline]] void ScrollThrough(SModuleForm& Form) {
        auto* pBook = dynamic_cast<wxNotebook*>(Form.m_pNotebook);
        auto* pPage = pBook ? dynamic_cast<wxScrolledWindow*>(pBook->GetPage(0)) : nullptr;
        if (!pPage)
            return;
        const int Step = std::max(1, pPage->GetClientSize().y);
        for (int Top = 0; Top < pPage->GetVirtualSize().y; Top += Step) {
            pPage->Scroll(0, Top);
            Settle(m_pFrame);
        }
    }

    // The time Step takes; everything is dropped after it.
    double TimeThenDrop(const std::function<void()>& Step) {
        const Clock::time_point Start = Clock::now();
        Step();
        const double Time = Seconds(Start);
        DropAll();
        return Time;
    }

    // Out of line, so that a profile shows them apart from the build and the other teardown.
    [[gnu::noinline]] void LeaveForm(SModuleForm& Form, kvx_CUtilSnkChunk* pSmall) {
        Form.m_pChunkProp->DepSetChunk(pSmall);
        Settle(m_pFrame);
    }
    [[gnu::noinline]] void DropNative() {
        m_Controls.clear();
        m_pFrame->GetSizer()->GetItem(size_t(0))->GetWindow()->Destroy();
        m_pFrame->Layout();
        Settle(m_pFrame);
    }

    // Out of line, so that a profile shows the teardown apart from the build.
    [[gnu::noinline]] void DropAll() {
        m_Controls.clear();
        m_pFrame->DestroyChildren();
        m_pFrame->SetSizer(new wxBoxSizer(wxVERTICAL), true);
        wxTheApp->Yield(true);
        m_Owner.m_pIlk = nullptr;
    }

    wxFrame* m_pFrame;
    kvx_CGuiUtilEnv& m_Env;
    CBenchOwner m_Owner;
    std::vector<wxWindow*> m_Controls;
};

void PrintRatio(const char* pWhat, double Value, double Goal) {
    std::printf("  %-56s %6.2f  (goal <= %.2f)%s\n", pWhat, Value, Goal,
                Value <= Goal ? "" : "  SHORT");
}

// With KVX_BENCH_FORM_PROFILE=<rows> set, only the module's form is built, KVX_BENCH_FORM_RUNS
// times (3 unless set), for a profiler to look at; with KVX_BENCH_FORM_NATIVE set as well, the
// sub-panels instead; with KVX_BENCH_FORM_REFRESH, the refresh instead of the build (=layout: with
// the holder laid out after each rebind, as the editor's view does); with
// KVX_BENCH_FORM_LEAVE, one leave (LeaveForm; the sub-panels' teardown is DropNative), of a form
// scrolled through from top to bottom first with KVX_BENCH_FORM_LEAVE=through.
int Profile(CBench& Bench, int Rows) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = ReadChunk(DocText(Rows, false));
    const bool Native = std::getenv("KVX_BENCH_FORM_NATIVE") != nullptr;
    if (const char* pLeave = std::getenv("KVX_BENCH_FORM_LEAVE")) {
        if (!Native && std::string(pLeave) == "through") {
            double Through = 0;
            const double Leave = Bench.ModuleLeave(Rows, pDoc.Get(), &Through);
            std::printf("module of %d rows scrolled through: %.3fs, then left: %.3fs\n", Rows,
                        Through, Leave);
            return 0;
        }
        std::printf("%s leave of %d rows: %.3fs\n", Native ? "direct" : "module", Rows,
                    Native ? Bench.NativeDrop(Rows) : Bench.ModuleLeave(Rows, pDoc.Get()));
        return 0;
    }
    if (const char* pRefresh = std::getenv("KVX_BENCH_FORM_REFRESH")) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pOther = ReadChunk(DocText(Rows, true));
        const bool Layout = std::string(pRefresh) == "layout";
        std::printf("%s refresh of %d rows%s: %.1fms\n", Native ? "direct" : "module", Rows,
                    Layout ? " with the holder's layout" : "",
                    1e3 * (Native ? Bench.NativeRefresh(Rows)
                                  : Bench.ModuleRefresh(Rows, pDoc.Get(), pOther.Get(), Layout)));
        return 0;
    }
    const char* pRuns = std::getenv("KVX_BENCH_FORM_RUNS");
    const int Runs = pRuns ? std::max(1, std::atoi(pRuns)) : 3;
    for (int Run = 0; Run < Runs; ++Run)
        std::printf("%s build of %d rows: %.3fs\n", Native ? "sub-panel" : "module", Rows,
                    Native ? Bench.NativeBuild(Rows, true) : Bench.ModuleBuild(Rows, pDoc.Get()));
    return 0;
}

double MedianOf(std::vector<double>& Times) {
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// Rounds of each variant in turn, so that a machine whose load drifts slows them alike; the
// median of each.
struct SBuildTimes {
    double m_Module, m_Sub, m_Grid;
};
SBuildTimes MeasureBuilds(CBench& Bench, int Rows, kvx_CUtilSnkChunk* pDoc, int Rounds) {
    std::vector<double> Module, Sub, Grid;
    for (int Round = 0; Round < Rounds; ++Round) {
        Sub.push_back(Bench.NativeBuild(Rows, true));
        Module.push_back(Bench.ModuleBuild(Rows, pDoc));
        Grid.push_back(Bench.PropGridBuild(Rows));
    }
    return {MedianOf(Module), MedianOf(Sub), MedianOf(Grid)};
}

// A refresh takes a tenth of a second at 1,000 rows, where the machine's load decides the second
// digit: the two are measured in rounds too, each round a form of each with a few refreshes.
struct SRefreshTimes {
    double m_Rebind, m_Direct;
};
SRefreshTimes MeasureRefreshes(CBench& Bench, int Rows, kvx_CUtilSnkChunk* pDoc,
                               kvx_CUtilSnkChunk* pOther, int Rounds) {
    std::vector<double> Rebind, Direct;
    for (int Round = 0; Round < Rounds; ++Round) {
        Direct.push_back(Bench.NativeRefresh(Rows));
        Rebind.push_back(Bench.ModuleRefresh(Rows, pDoc, pOther));
    }
    return {MedianOf(Rebind), MedianOf(Direct)};
}

// Leaves against the same windows destroyed directly, in rounds as the builds are.
struct SLeaveTimes {
    double m_Module, m_Direct;
};
SLeaveTimes MeasureLeaves(CBench& Bench, int Rows, kvx_CUtilSnkChunk* pDoc, int Rounds) {
    std::vector<double> Module, Direct;
    for (int Round = 0; Round < Rounds; ++Round) {
        Direct.push_back(Bench.NativeDrop(Rows));
        Module.push_back(Bench.ModuleLeave(Rows, pDoc));
    }
    return {MedianOf(Module), MedianOf(Direct)};
}

int Run(wxFrame* pFrame, kvx_CGuiUtilEnv& Env) {
    CBench Bench(pFrame, Env);
    if (const char* pRows = std::getenv("KVX_BENCH_FORM_PROFILE"))
        return Profile(Bench, std::atoi(pRows));
    // The first form of a program loads themes, fonts and icons: not what is measured.
    {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pWarm = ReadChunk(DocText(300, false));
        MeasureBuilds(Bench, 300, pWarm.Get(), 1);
    }
    const int Counts[] = {1000, 5000};
    double ModuleBuilds[2] = {0, 0}, SubBuilds[2] = {0, 0};
    std::printf("%6s %10s %10s %10s %10s | %10s %10s\n", "rows", "module", "subpanels",
                "one-parent", "propgrid", "rebind", "set-direct");
    for (int Idx = 0; Idx < 2; ++Idx) {
        const int Rows = Counts[Idx];
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = ReadChunk(DocText(Rows, false));
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pOther = ReadChunk(DocText(Rows, true));
        const SBuildTimes Builds = MeasureBuilds(Bench, Rows, pDoc.Get(), 3);
        // One parent grows with the square of the rows: shown where it stays bearable.
        const double OneParent = Rows <= 1000 ? Bench.NativeBuild(Rows, false) : 0;
        const SRefreshTimes Refreshes =
            MeasureRefreshes(Bench, Rows, pDoc.Get(), pOther.Get(), Rows <= 1000 ? 5 : 3);
        const double Rebind = Refreshes.m_Rebind, Direct = Refreshes.m_Direct;
        ModuleBuilds[Idx] = Builds.m_Module;
        SubBuilds[Idx] = Builds.m_Sub;
        std::printf("%6d %9.3fs %9.3fs %9.3fs %9.3fs | %9.1fms %9.1fms\n", Rows, Builds.m_Module,
                    Builds.m_Sub, OneParent, Builds.m_Grid, Rebind * 1e3, Direct * 1e3);
        std::printf("  at %d rows:\n", Rows);
        PrintRatio("build: module / same windows on sub-panels of 50", Builds.m_Module / Builds.m_Sub,
                   1.2);
        PrintRatio("module's own cost: module / same windows made directly",
                   Builds.m_Module / Builds.m_Sub, 1.1);
        PrintRatio("refresh: rebind every row / set every value directly", Rebind / Direct, 1.5);
        const CBench::SJumpTimes Jump = Bench.ModuleJump(Rows, pDoc.Get());
        std::printf("  %-56s %6.1fms\n", "jump to a row not shown yet, until shown", 1e3 * Jump.m_Shown);
        std::printf("  %-56s %6.1fms\n", "  and the bands ahead of it, shown in idle time",
                    1e3 * Jump.m_Ahead);
        const SLeaveTimes Leaves = MeasureLeaves(Bench, Rows, pDoc.Get(), 3);
        std::printf("  %-56s %6.3fs\n", "leave for another kind: module form", Leaves.m_Module);
        std::printf("  %-56s %6.3fs\n", "  the same windows destroyed directly", Leaves.m_Direct);
        std::printf("  %-56s %6.2f\n", "leave: module / the same windows destroyed directly",
                    Leaves.m_Module / Leaves.m_Direct);
        std::printf("  %-56s %6.2f\n", "peer: module / wxPropertyGrid", Builds.m_Module / Builds.m_Grid);
        std::fflush(stdout);
    }
    PrintRatio("build growth: module at 5,000 rows / at 1,000", ModuleBuilds[1] / ModuleBuilds[0],
               5.5);
    std::printf("  %-56s %6.2f\n", "the same windows on sub-panels, 5,000 rows / 1,000",
                SubBuilds[1] / SubBuilds[0]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvx_BenchStartToolkit(argc, argv))
        return 2;
    // As the editor styles its forms; KVX_BENCH_FORM_THEME_AS_IS=1 measures the theme untouched.
    if (!std::getenv("KVX_BENCH_FORM_THEME_AS_IS"))
        kvx_GuiUtilTuneTheme();
    std::printf("theme: %s\n", kvx_GuiUtilIsThemeTuned() ? "ticks from the icon theme (as the editor)"
                                                        : "as it is");
    int Result = 1;
    {
        kvx_CUtilMsgHandlerPrint Print;
        kvx_CCompModuleLib Lib;
        if (!Lib.Load(&Print, KVX_BENCH_MODULE_PATH, kvx_SysCompileTag())) {
            std::fprintf(stderr, "the module did not load from %s\n", KVX_BENCH_MODULE_PATH);
        } else {
            kvx_CGuiUtilEnv Env;
            Env.SetMsgHandler(&Print);
            Env.SetSuppl(Lib.GetCover()->ModuleSuppl(&Print, "", ""));
            auto* pFrame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition,
                                       wxSize(900, 700));
            pFrame->SetSizer(new wxBoxSizer(wxVERTICAL));
            pFrame->Show();
            Result = Run(pFrame, Env);
            pFrame->Destroy();
            wxTheApp->Yield(true);
            Env.SetSuppl(nullptr);
        }
        wxTheApp->OnExit();
        wxEntryCleanup();
        Lib.Unload();
    }
    return Result;
}
