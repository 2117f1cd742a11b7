// What opening a big document in the editor costs, end to end, against the reader alone and an
// empty editor, in the same run: the editor's own start (module, kinds, window) on a generated
// catalogue until its window is shown and idle, and the resident memory it then holds above the
// same editor on a one-field document. The goals: the open within twice the reader's time for the
// file, and the memory above the empty editor within 4 times the file's size. It also times the
// document's check, whole and in the editor's idle-time slices, with the longest slice: the
// longest the window waits for the check. The memory is shown in its parts: the heap in use,
// the freed heap that malloc keeps, and the tree's share with its bytes per field.
//   kvx_bench_open [megabytes, default 100]    (KVX_BENCH_DIR: where to write, default ".")
//   KVX_BENCH_OPEN_ROUNDS=N: rounds of the open and the reader, taken in turns (default 3).
//   KVX_BENCH_OPEN_PROFILE=N: only the editor's open, N times, for a profile.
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
#include <vector>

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

// Where the process's memory is at one moment: resident, the heap in use (malloc's count of the
// blocks handed out, the measure kvx_bench_snk_text gives for the tree), and resident once malloc
// has given back to the system what it holds free (freed blocks it keeps for the next malloc).
struct SMemory {
    long long m_Resident = 0;
    long long m_HeapUsed = 0;
    long long m_Trimmed = 0;
};

SMemory MemoryNow() {
    const struct mallinfo2 Info = ::mallinfo2();
    SMemory Now{ResidentBytes(), (long long)(Info.uordblks + Info.hblkhd), 0};
    ::malloc_trim(0);
    Now.m_Trimmed = ResidentBytes();
    return Now;
}

SMemory operator-(const SMemory& A, const SMemory& B) {
    return {A.m_Resident - B.m_Resident, A.m_HeapUsed - B.m_HeapUsed, A.m_Trimmed - B.m_Trimmed};
}

// The fields and chunks of a tree, for its bytes per field.
void CountTree(const kvx_CUtilSnkChunk& Chunk, long long& Fields, long long& Chunks) {
    ++Chunks;
    Fields += Chunk.GetFieldCnt();
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
        const kvx_CUtilSnkField& Field = *Chunk.GetFieldAt(Idx);
        if (Field.GetType() == kvx_EUtilSnkType::Chunk)
            CountTree(*Field.GetChunk(), Fields, Chunks);
        else if (Field.GetType() == kvx_EUtilSnkType::ChunkArray)
            for (int Elem = 0; Elem < Field.GetChunkCnt(); ++Elem)
                CountTree(*Field.GetChunkAt(Elem), Fields, Chunks);
    }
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

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

bool WriteFile(const std::string& Path, const std::string& Text) {
    std::ofstream Out(Path, std::ios::binary);
    Out << Text;
    return bool(Out);
}

void Ratio(const char* pWhat, double Value, double Goal) {
    std::printf("  %-44s %8.2f  (goal <= %.2f)%s\n", pWhat, Value, Goal,
                Value <= Goal ? "" : "  SHORT");
}

// For a profile: only the editor's open of the document, KVX_BENCH_OPEN_PROFILE times, so that the
// profile holds the open and nothing of the anchors.
int Profile(int Runs, const std::string& DocPath, wxConfigBase& Config) {
    for (int Idx = 0; Idx < Runs; ++Idx) {
        const Clock::time_point Start = Clock::now();
        CEditor Full(&Config, DocPath);
        std::printf("open %d: %.3fs\n", Idx + 1, SecondsSince(Start));
        Full.Close();
    }
    return 0;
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

    if (const char* pRuns = std::getenv("KVX_BENCH_OPEN_PROFILE"))
        return Profile(std::atoi(pRuns), DocPath, Config);
    const Clock::time_point EmptyStart = Clock::now();
    CEditor Empty(&Config, TinyPath);
    const double EmptyTime = SecondsSince(EmptyStart);
    const SMemory EmptyMem = MemoryNow();
    Empty.Close();

    // Rounds of the editor's open and the reader alone, one after the other, so that a load on
    // the machine that comes and goes weighs on both alike; the memory is measured in the first.
    const int Rounds = std::max(1, std::getenv("KVX_BENCH_OPEN_ROUNDS")
                                       ? std::atoi(std::getenv("KVX_BENCH_OPEN_ROUNDS"))
                                       : 3);
    std::vector<double> OpenTimes, ReadTimes;
    SMemory FullMem, TreeMem;
    double SelectTime = 0, CheckTime = 0, SlicedTime = 0, LongestSlice = 0;
    long long Fields = 0, Chunks = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
        const Clock::time_point Start = Clock::now();
        CEditor Full(&Config, DocPath);
        OpenTimes.push_back(SecondsSince(Start));
        if (Round == 0) {
            FullMem = MemoryNow() - EmptyMem;
            SelectTime = Full.Select("items[1000]");
            Full.TimeCheck(CheckTime, SlicedTime, LongestSlice);
        }
        Full.Close();

        // The tree's own share of the memory: what the reader alone holds for the document, with
        // the heap the editor gave back returned to the system first.
        ::malloc_trim(0);
        const SMemory BeforeRead = MemoryNow();
        kvx_CUtilMsgHandlerPrint Print;
        const Clock::time_point ReadStart = Clock::now();
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = kvx_EditReadDoc(&Print, DocPath.c_str());
        ReadTimes.push_back(SecondsSince(ReadStart));
        if (Round == 0) {
            TreeMem = MemoryNow() - BeforeRead;
            if (pDoc)
                CountTree(*pDoc, Fields, Chunks);
        }
        pDoc = nullptr;
        ::malloc_trim(0);
    }
    std::vector<double> Ratios;
    for (int Round = 0; Round < Rounds; ++Round)
        Ratios.push_back(OpenTimes[std::size_t(Round)] / ReadTimes[std::size_t(Round)]);
    const double OpenTime = Median(OpenTimes), ReadTime = Median(ReadTimes);
    for (const std::string& Path : {DocPath, TinyPath, Dir + "/kvx_bench_open.ini"})
        ::unlink(Path.c_str());

    const double FileMb = double(Text.size()) / (1 << 20);
    auto Mb = [](long long Bytes) { return double(Bytes) / (1 << 20); };
    auto PrintMb = [&](const char* pWhat, long long Bytes) {
        std::printf("  %-44s %8.1f MB  %5.2f x the file\n", pWhat, Mb(Bytes), Mb(Bytes) / FileMb);
    };
    std::printf("editor open of a %.1f MB document\n", FileMb);
    std::printf("  %-44s %8.3fs  (of %d rounds)\n", "reader alone (file to tree), median", ReadTime,
                Rounds);
    std::printf("  %-44s %8.3fs\n", "editor: to a shown, idle window, median", OpenTime);
    std::printf("  %-44s %8.3fs\n", "  of which what an empty editor takes", EmptyTime);
    std::printf("  %-44s %8.1f MB\n", "resident, empty editor", Mb(EmptyMem.m_Resident));
    PrintMb("resident above it with the document", FullMem.m_Resident);
    PrintMb("  heap in use above the empty editor's", FullMem.m_HeapUsed);
    PrintMb("  freed heap kept by malloc (trim frees it)", FullMem.m_Resident - FullMem.m_Trimmed);
    PrintMb("the tree alone (reader alone): resident", TreeMem.m_Resident);
    PrintMb("  heap in use (kvx_bench_snk_text's count)", TreeMem.m_HeapUsed);
    PrintMb("  freed heap kept by malloc after the read", TreeMem.m_Resident - TreeMem.m_Trimmed);
    PrintMb("the editor's own (above empty - tree)", FullMem.m_Resident - TreeMem.m_Resident);
    std::printf("  %-44s %8.1f\n", "the tree: bytes of text per field", double(Text.size()) / double(Fields));
    std::printf("  %-44s %8.1f\n", "  heap bytes per field, chunks included",
                double(TreeMem.m_HeapUsed) / double(Fields));
    std::printf("  %-44s %8lld / %lld\n", "  fields / chunks", Fields, Chunks);
    std::printf("  %-44s %8.3fs\n", "an item selected, its form shown", SelectTime);
    std::printf("  %-44s %8.3fs\n", "check of the document, whole", CheckTime);
    std::printf("  %-44s %8.3fs\n", "check in idle-time slices, all of them", SlicedTime);
    std::printf("  %-44s %8.1f ms\n", "  its longest slice (the window's longest wait)",
                LongestSlice * 1000);
    Ratio("open / reader (medians)", OpenTime / ReadTime, 2.0);
    std::printf("  %-44s %8.2f to %.2f\n", "  open / reader, round by round",
                *std::min_element(Ratios.begin(), Ratios.end()),
                *std::max_element(Ratios.begin(), Ratios.end()));
    Ratio("memory above the empty editor / file size", Mb(FullMem.m_Resident) / FileMb, 4.0);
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
