// What opening a big document in the editor costs, end to end, against the reader alone and an
// empty editor, in the same run: the editor's own start (module, kinds, window) on a generated
// catalogue until its window is shown and idle, and the resident memory it then holds above the
// same editor on a one-field document. The goals: the open within twice the reader's time for the
// file, and the memory above the empty editor within 4 times the file's size. It also times the
// document's check, whole and in the editor's idle-time slices, with the longest slice: the
// longest the window waits for the check.
//   kvx_bench_open [megabytes, default 100]    (KVX_BENCH_DIR: where to write, default ".")
// Needs a display (run it through tests/run_on_display.sh or xvfb-run).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>

#include "bench_docs.h"
#include "edit_check.h"
#include "edit_core.h"
#include "edit_fileio.h"
#include "edit_frame.h"
#include "edit_options.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

long long ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    long long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * ::sysconf(_SC_PAGESIZE);
}

// Until the toolkit has nothing left to do: the window shown, filled and idle, as a user sees it
// ready.
void Settle() {
    for (int Round = 0; Round < 1000; ++Round) {
        wxTheApp->Yield(true);
        if (!wxTheApp->ProcessIdle())
            break;
    }
}

class CBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// One editor on DocPath, from nothing to a shown and idle window; the core and the frame stay
// until Close.
class CEditor {
public:
    CEditor(wxConfigBase* pConfig, const std::string& DocPath) {
        kvx_SEditOptions Options;
        Options.m_DocPath = DocPath;
        Options.m_ModulePaths.Add(KVX_BENCH_MODULE_PATH);
        Options.m_SearchModuleDirs = false;
        Options.m_KindsPath = KVX_BENCH_EXAMPLE_KINDS;
        m_pCore = std::make_unique<kvx_CEditCore>(pConfig);
        m_pFrame = kvx_EditStart(*m_pCore, Options);
        Settle();
    }
    // Selects the chunk at Path as a click in the tree does and waits until the window is idle;
    // the seconds it took.
    double Select(const char* pPath) {
        const Clock::time_point Start = Clock::now();
        m_pFrame->SelectChunk(pPath);
        Settle();
        return SecondsSince(Start);
    }
    // The check of the open document whole, then in the editor's slices: the seconds of the
    // whole check, and of the sliced one and its longest slice.
    void TimeCheck(double& Whole, double& Sliced, double& LongestSlice) {
        kvx_CUtilMsgHandlerRecord Found;
        const Clock::time_point Start = Clock::now();
        kvx_EditCheckDocument(&Found, m_pCore->GetIlks(), m_pFrame->GetDoc().GetRoot());
        Whole = SecondsSince(Start);
        kvx_CEditCheckRun Run(m_pCore->GetIlks(), m_pFrame->GetDoc());
        const Clock::time_point RunStart = Clock::now();
        LongestSlice = 0;
        for (bool Going = true; Going;) {
            const Clock::time_point SliceStart = Clock::now();
            Going = Run.Step(kvx_EditCheckSlice) == kvx_CEditCheckRun::EResult::Going;
            LongestSlice = std::max(LongestSlice, SecondsSince(SliceStart));
        }
        Sliced = SecondsSince(RunStart);
    }
    void Close() {
        m_pFrame->ReleaseModuleObjects();
        m_pFrame->Destroy();
        // The window goes on an idle round; the core it shows must outlive it.
        for (int Round = 0; Round < 100 && !wxTopLevelWindows.empty(); ++Round)
            Settle();
        m_pCore.reset();
    }

private:
    std::unique_ptr<kvx_CEditCore> m_pCore;
    kvx_CEditFrame* m_pFrame = nullptr;
};

bool WriteFile(const std::string& Path, const std::string& Text) {
    std::ofstream Out(Path, std::ios::binary);
    Out << Text;
    return bool(Out);
}

void Ratio(const char* pWhat, double Value, double Goal) {
    std::printf("  %-44s %8.2f  (goal <= %.2f)%s\n", pWhat, Value, Goal,
                Value <= Goal ? "" : "  SHORT");
}

int Run(long long MegaBytes, const std::string& Dir) {
    const std::string DocPath = Dir + "/kvx_bench_open.kvx";
    const std::string TinyPath = Dir + "/kvx_bench_open_tiny.kvx";
    const std::string Text = kvx_BenchCatalogueText(MegaBytes << 20);
    if (!WriteFile(DocPath, Text) || !WriteFile(TinyPath, "ilk = \"catalogue\"\ntitle = \"t\"\n")) {
        std::fprintf(stderr, "cannot write the documents in %s\n", Dir.c_str());
        return 1;
    }
    wxFileConfig Config("korvex_bench", wxString(), Dir + "/kvx_bench_open.ini", wxString(),
                        wxCONFIG_USE_LOCAL_FILE);

    CEditor Empty(&Config, TinyPath);
    const long long EmptyRss = ResidentBytes();
    Empty.Close();

    const Clock::time_point Start = Clock::now();
    CEditor Full(&Config, DocPath);
    const double OpenTime = SecondsSince(Start);
    const long long FullRss = ResidentBytes();
    const double SelectTime = Full.Select("items[1000]");
    double CheckTime = 0, SlicedTime = 0, LongestSlice = 0;
    Full.TimeCheck(CheckTime, SlicedTime, LongestSlice);
    Full.Close();

    // The tree's own share of the memory: what the reader alone holds for the document, with the
    // heap the editor gave back returned to the system first.
    ::malloc_trim(0);
    const long long BeforeReadRss = ResidentBytes();
    kvx_CUtilMsgHandlerPrint Print;
    const Clock::time_point ReadStart = Clock::now();
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditReadDoc(&Print, DocPath.c_str());
    const double ReadTime = SecondsSince(ReadStart);
    const long long TreeRss = ResidentBytes() - BeforeReadRss;
    pDoc = nullptr;
    for (const std::string& Path : {DocPath, TinyPath, Dir + "/kvx_bench_open.ini"})
        ::unlink(Path.c_str());

    const double FileMb = double(Text.size()) / (1 << 20);
    const double AboveMb = double(FullRss - EmptyRss) / (1 << 20);
    const double TreeMb = double(TreeRss) / (1 << 20);
    std::printf("editor open of a %.1f MB document\n", FileMb);
    std::printf("  %-44s %8.3fs\n", "reader alone (file to tree)", ReadTime);
    std::printf("  %-44s %8.3fs\n", "editor: start to a shown, idle window", OpenTime);
    std::printf("  %-44s %8.1f MB\n", "resident, empty editor", double(EmptyRss) / (1 << 20));
    std::printf("  %-44s %8.1f MB\n", "resident above it with the document", AboveMb);
    std::printf("  %-44s %8.1f MB\n", "  of which the tree (the reader alone)", TreeMb);
    std::printf("  %-44s %8.1f MB\n", "  of which the editor's own", AboveMb - TreeMb);
    std::printf("  %-44s %8.3fs\n", "an item selected, its form shown", SelectTime);
    std::printf("  %-44s %8.3fs\n", "check of the document, whole", CheckTime);
    std::printf("  %-44s %8.3fs\n", "check in idle-time slices, all of them", SlicedTime);
    std::printf("  %-44s %8.1f ms\n", "  its longest slice (the window's longest wait)",
                LongestSlice * 1000);
    Ratio("open / reader", OpenTime / ReadTime, 2.0);
    Ratio("memory above the empty editor / file size", AboveMb / FileMb, 4.0);
    std::printf("  %-44s %8.2f\n", "  the tree's / file size", TreeMb / FileMb);
    std::printf("  %-44s %8.2f\n", "  the editor's own / file size", (AboveMb - TreeMb) / FileMb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long long MegaBytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const char* pDir = std::getenv("KVX_BENCH_DIR");
    const std::string Dir = std::filesystem::absolute(pDir && *pDir ? pDir : ".").string();
    // Neither the settings nor the recovery copies of whoever runs it are touched.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("XDG_STATE_HOME", Dir.c_str(), 1);
    wxApp::SetInstance(new CBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start; is there a display (xvfb-run)?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    // The toolkit's messages go to standard error: a message box would wait for a user.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int Result = Run(MegaBytes, Dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return Result;
}
