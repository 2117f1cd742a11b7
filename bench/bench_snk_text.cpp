// Speed of the chunk text notation and of path access.
//
// Reading and writing run on generated documents of about 1 MB and 50 MB, shaped like editor
// documents (an array of entity chunks with numbers, vectors, names and nested parameters). The
// same content is also written as JSON and parsed with RapidJSON's DOM parser, the reference: a
// fast, widely used parser that builds a full tree as our reader does. The reads are measured in
// rounds that run ours and RapidJSON's one after the other (a load on the shared machine that
// drifts slows both alike), and the summary at the end prints the medians in MB/s and the ratio
// ours / RapidJSON, both per byte of text and per document (our text is shorter than the JSON for
// the same content), with the page faults of each read. Our reader gets the text as a file's read
// would hand it over, in a buffer that the tree keeps (ReadKeeping), as RapidJSON parses a buffer
// its caller holds; reading from a view, which copies the text for the tree, is shown beside it.
// Writing is a Google Benchmark of its own.
//
// Path access resolves a 4-deep path in chunks of 1,000 and of 10,000 fields; the ratio of the two
// times shows whether lookup grows with the chunk size.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "util/snk/util_snk.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_text.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;

// ----- documents

class CDocGen {
public:
    explicit CDocGen(unsigned Seed) : m_Rng(Seed) {}

    kvx_TChunkPtr MakeDoc(std::size_t TargetBytes) {
        kvx_TChunkPtr pDoc(new kvx_CUtilSnkChunk);
        pDoc->FetchField("format")->SetStr("korvex-scene");
        pDoc->FetchField("version")->SetInt(3);
        kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Entities =
            pDoc->FetchField("entities")->ModChunkArr();
        // About 560 bytes of text per entity.
        for (std::size_t Cnt = TargetBytes / 560 + 1; Cnt > 0; --Cnt)
            Entities.InsertBack(MakeEntity(int(Entities.GetCnt())));
        return pDoc;
    }

private:
    int Pick(int Below) { return int(m_Rng() % unsigned(Below)); }

    // Half the values are short decimals as people type them, half arbitrary floats.
    float MakeFloat() {
        if (Pick(2) == 0)
            return float(Pick(4000) - 2000) * 0.25f;
        std::uniform_real_distribution<float> Dist(-1000.0f, 1000.0f);
        return Dist(m_Rng);
    }

    kvx_CUtilStr MakeWord() {
        static const char* const kWords[] = {"static",  "visible", "light", "door",  "crate",
                                             "trigger", "spawn",   "water", "glass", "metal"};
        return kWords[Pick(10)];
    }

    void SetFloats(kvx_CUtilSnkChunk& Chunk, const char* pName, int Cnt) {
        kvx_CUtilArray<float>& Floats = Chunk.FetchField(pName)->ModFloatArr();
        for (int Idx = 0; Idx < Cnt; ++Idx)
            Floats.InsertBack(MakeFloat());
    }

    kvx_TChunkPtr MakeEntity(int Id) {
        kvx_TChunkPtr pEnt(new kvx_CUtilSnkChunk);
        pEnt->FetchField("id")->SetInt(Id);
        pEnt->FetchField("name")->SetStr(kvx_CUtilStr(("entity_" + std::to_string(Id)).c_str()));
        pEnt->FetchField("class")->SetStr(kvx_CUtilStr("prop_") + MakeWord());
        SetFloats(*pEnt, "pos", 3);
        SetFloats(*pEnt, "rot", 3);
        pEnt->FetchField("scale")->SetFloat(MakeFloat());
        kvx_CUtilArray<int>& Flags = pEnt->FetchField("flags")->ModIntArr();
        for (int Idx = 0; Idx < 4; ++Idx)
            Flags.InsertBack(Pick(100000));
        kvx_CUtilArray<kvx_CUtilStr>& Tags = pEnt->FetchField("tags")->ModStrArr();
        for (int Idx = Pick(4); Idx >= 0; --Idx)
            Tags.InsertBack(MakeWord());
        kvx_CUtilSnkField* pParams = pEnt->FetchField("params");
        pParams->SetChunk(nullptr);
        kvx_CUtilSnkChunk& Params = *pParams->GetChunk();
        SetFloats(Params, "color", 3);
        Params.FetchField("intensity")->SetFloat(MakeFloat());
        Params.FetchField("radius")->SetInt(Pick(1000));
        Params.FetchField("texture")->SetStr(kvx_CUtilStr("textures/") + MakeWord() + "_01.png");
        Params.FetchField("comment")->SetStr("placed by hand, see the level notes");
        if (Pick(3) == 0) {
            kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Links = pEnt->FetchField("links")->ModChunkArr();
            for (int Idx = Pick(3); Idx >= 0; --Idx) {
                kvx_TChunkPtr pLink(new kvx_CUtilSnkChunk);
                pLink->FetchField("target")->SetInt(Pick(Id + 1));
                pLink->FetchField("event")->SetStr(MakeWord());
                Links.InsertBack(pLink);
            }
        }
        return pEnt;
    }

    std::mt19937 m_Rng;
};

// The same tree as JSON: chunks as objects, arrays as arrays, numbers as the notation writes them.
class CJsonWriter {
public:
    std::string Write(const kvx_CUtilSnkChunk& Chunk) {
        WriteChunk(Chunk, 0);
        m_Out.push_back('\n');
        return std::move(m_Out);
    }

private:
    void NewLine(int Level) {
        m_Out.push_back('\n');
        m_Out.append(std::size_t(Level) * 4, ' ');
    }

    void WriteStr(const kvx_CUtilStr& Str) {
        m_Out.push_back('"');
        for (char Ch : Str.GetView()) {
            if (Ch == '"' || Ch == '\\')
                m_Out.push_back('\\');
            m_Out.push_back(Ch);
        }
        m_Out.push_back('"');
    }

    void WriteFloat(float Val) {
        char Buf[32];
        std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof Buf, Val);
        m_Out.append(Buf, Res.ptr);
        if (std::string_view(Buf, std::size_t(Res.ptr - Buf)).find_first_of(".e") ==
            std::string_view::npos)
            m_Out.append(".0");
    }

    template <class T, class FWrite>
    void WriteArray(const kvx_CUtilArray<T>& Array, FWrite WriteElem) {
        m_Out.push_back('[');
        for (int Idx = 0; Idx < Array.GetCnt(); ++Idx) {
            if (Idx > 0)
                m_Out.append(", ");
            WriteElem(Array.GetData()[Idx]);
        }
        m_Out.push_back(']');
    }

    void WriteChunk(const kvx_CUtilSnkChunk& Chunk, int Level) {
        m_Out.push_back('{');
        for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *Chunk.GetFieldAt(Idx);
            if (Idx > 0)
                m_Out.push_back(',');
            NewLine(Level + 1);
            WriteStr(Field.GetName());
            m_Out.append(": ");
            WriteValue(Field, Level + 1);
        }
        NewLine(Level);
        m_Out.push_back('}');
    }

    void WriteValue(const kvx_CUtilSnkField& Field, int Level) {
        char Buf[16];
        switch (Field.GetType()) {
        case kvx_EUtilSnkType::Int:
            m_Out.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, Field.GetIntVal()).ptr);
            break;
        case kvx_EUtilSnkType::Float:
            WriteFloat(Field.GetFloatVal());
            break;
        case kvx_EUtilSnkType::Str:
            WriteStr(Field.GetStrVal());
            break;
        case kvx_EUtilSnkType::IntArray:
            WriteArray(Field.GetIntArr(), [&](int Val) {
                m_Out.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, Val).ptr);
            });
            break;
        case kvx_EUtilSnkType::FloatArray:
            WriteArray(Field.GetFloatArr(), [&](float Val) { WriteFloat(Val); });
            break;
        case kvx_EUtilSnkType::StrArray:
            WriteArray(Field.GetStrArr(), [&](const kvx_CUtilStr& Val) { WriteStr(Val); });
            break;
        case kvx_EUtilSnkType::Chunk:
            WriteChunk(*Field.GetChunk(), Level);
            break;
        case kvx_EUtilSnkType::ChunkArray:
            m_Out.push_back('[');
            for (int Idx = 0; Idx < Field.GetChunkCnt(); ++Idx) {
                m_Out.append(Idx > 0 ? ", " : "");
                WriteChunk(*Field.GetChunkAt(Idx), Level);
            }
            m_Out.push_back(']');
            break;
        case kvx_EUtilSnkType::None:
            m_Out.append("null");
            break;
        }
    }

    std::string m_Out;
};

// One generated document in both notations, made once per size.
struct SDoc {
    kvx_TChunkPtr m_pTree;
    kvx_CUtilStr m_Text;
    std::string m_Json;
};

const SDoc& DocOfSize(std::size_t Mb) {
    static std::map<std::size_t, SDoc> s_Docs;
    SDoc& Doc = s_Docs[Mb];
    if (!Doc.m_pTree) {
        CDocGen Gen{unsigned(Mb)};
        Doc.m_pTree = Gen.MakeDoc(Mb * 1000000);
        Doc.m_Text = kvx_CUtilSnkText::Write(Doc.m_pTree.Get());
        Doc.m_Json = CJsonWriter().Write(*Doc.m_pTree);
    }
    return Doc;
}

// ----- reading, round by round

// Minor page faults of the process so far: memory touched for the first time since the kernel
// handed it out (or since it went back to the kernel).
long MinorFaults() {
    struct rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_minflt;
}

// One round of every reading measured, ours and RapidJSON's one after the other, so that a load on
// the machine that drifts from round to round slows them alike. Milliseconds, and page faults.
struct SReadRound {
    double m_Read = 0, m_Release = 0, m_ReadCopying = 0, m_Json = 0, m_JsonRelease = 0;
    long m_ReadFaults = 0, m_JsonFaults = 0;
};

// Out of line, so that a profile counts RapidJSON's parse on its own (callgrind's --toggle-collect).
[[gnu::noinline]] void ParseJson(rapidjson::Document& Json, const std::string& Text) {
    Json.Parse(Text.data(), Text.size());
}

// Cold: the heap's free memory goes back to the kernel before each timed read, so that the read
// touches every page anew, as the first read in a program does; otherwise it reads into the heap
// that the tree before it gave back.
SReadRound MeasureReadRound(const SDoc& Doc, bool Cold) {
    auto Prepare = [Cold] {
        if (Cold)
            ::malloc_trim(0);
    };
    using TClock = std::chrono::steady_clock;
    auto Ms = [](TClock::time_point From, TClock::time_point To) {
        return std::chrono::duration<double, std::milli>(To - From).count();
    };
    SReadRound Round;
    // The text as a file's read hands it over: in a buffer of its own, which the tree's source
    // takes (ReadKeeping). The copy is made before the clock starts, as the file's read would be.
    kvx_CUtilStr Text = Doc.m_Text;
    Prepare();
    long Faults = MinorFaults();
    TClock::time_point Start = TClock::now();
    kvx_TChunkPtr pChunk = kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", std::move(Text));
    TClock::time_point Read = TClock::now();
    Round.m_ReadFaults = MinorFaults() - Faults;
    if (!pChunk)
        std::printf("the document did not read\n");
    pChunk = nullptr;
    TClock::time_point Released = TClock::now();
    Round.m_Read = Ms(Start, Read);
    Round.m_Release = Ms(Read, Released);

    // Reading from a view of text that stays the caller's: the source keeps a copy of its own.
    Prepare();
    Start = TClock::now();
    pChunk = kvx_CUtilSnkText::Read(nullptr, "bench.kvx", Doc.m_Text.GetView());
    Round.m_ReadCopying = Ms(Start, TClock::now());
    pChunk = nullptr;

    Prepare();
    Faults = MinorFaults();
    Start = TClock::now();
    auto* pJson = new rapidjson::Document;
    ParseJson(*pJson, Doc.m_Json);
    TClock::time_point Parsed = TClock::now();
    Round.m_JsonFaults = MinorFaults() - Faults;
    if (pJson->HasParseError())
        std::printf("the JSON did not parse\n");
    delete pJson;
    Round.m_Json = Ms(Start, Parsed);
    Round.m_JsonRelease = Ms(Parsed, TClock::now());
    return Round;
}

void BM_SnkWrite(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        kvx_CUtilStr Text = kvx_CUtilSnkText::Write(Doc.m_pTree.Get());
        benchmark::DoNotOptimize(Text.GetStr());
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Text.GetLen()));
}

BENCHMARK(BM_SnkWrite)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);

// ----- path access

// Four levels of chunks of FieldCnt fields each; the path runs through the middle field of each.
kvx_TChunkPtr MakeWideTree(int FieldCnt) {
    kvx_TChunkPtr pRoot(new kvx_CUtilSnkChunk);
    kvx_CUtilSnkChunk* pChunk = pRoot.Get();
    std::string Mid = "field_" + std::to_string(FieldCnt / 2);
    for (int Level = 0; Level < 4; ++Level) {
        for (int Idx = 0; Idx < FieldCnt; ++Idx)
            pChunk->FetchField(("field_" + std::to_string(Idx)).c_str())->SetInt(Idx);
        kvx_CUtilSnkField* pNext = pChunk->FindField(Mid.c_str());
        pNext->SetChunk(nullptr);
        pChunk = pNext->GetChunk();
    }
    pChunk->FetchField("leaf")->SetInt(1);
    return pRoot;
}

void BM_PathAccess(benchmark::State& State) {
    const int FieldCnt = int(State.range(0));
    kvx_TChunkPtr pRoot = MakeWideTree(FieldCnt);
    std::string Mid = "field_" + std::to_string(FieldCnt / 2);
    kvx_CUtilStr Path = (Mid + "/" + Mid + "/" + Mid + "/" + Mid + "/leaf").c_str();
    const kvx_CUtilStr Info = "bench";
    for (auto _ : State) {
        kvx_CUtilPtr<kvx_CUtilSnkField> pField =
            kvx_CUtilSnkAccessTree::AccessFieldVal(nullptr, Info, pRoot.Get(), Path, true, false);
        if (!pField)
            State.SkipWithError("the path did not resolve");
        benchmark::DoNotOptimize(pField.Get());
    }
}

BENCHMARK(BM_PathAccess)->Arg(1000)->Arg(10000)->Repetitions(5);

// ----- memory

// Heap bytes in use (the arena's and the large blocks' taken from the system): the same measure
// for both trees, since our hooks and RapidJSON's allocator both end in malloc.
std::size_t HeapInUse() {
    struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
}

// Heap bytes that a tree holds while it lives. Our tree keeps the text it was read from, which
// counts; RapidJSON's does not, and the JSON text is not counted.
struct SMemory {
    double m_Ours = 0;
    // Ours once an info was asked for, which indexes the lines of the kept text.
    double m_OursLined = 0;
    double m_Json = 0;
};

SMemory MeasureMemory(const SDoc& Doc) {
    SMemory Mem;
    std::size_t Before = HeapInUse();
    {
        kvx_TChunkPtr pChunk =
            kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", kvx_CUtilStr(Doc.m_Text));
        Mem.m_Ours = double(HeapInUse() - Before);
        int Line = pChunk->GetFieldAt(pChunk->GetFieldCnt() - 1)->GetInfoRef().GetLine();
        benchmark::DoNotOptimize(Line);
        Mem.m_OursLined = double(HeapInUse() - Before);
    }
    Before = HeapInUse();
    {
        rapidjson::Document Json;
        Json.Parse(Doc.m_Json.data(), Doc.m_Json.size());
        Mem.m_Json = double(HeapInUse() - Before);
    }
    return Mem;
}

// The medians of Rounds rounds of MeasureReadRound, in milliseconds.
struct SReadMedians {
    int m_Rounds = 0;
    double m_ReadAndRelease = 0, m_JsonAndRelease = 0, m_Read = 0, m_Json = 0, m_ReadCopying = 0;
    long m_ReadFaults = 0, m_JsonFaults = 0, m_FirstReadFaults = 0, m_FirstJsonFaults = 0;
};

template <class T, class FOf>
T MedianOf(const std::vector<SReadRound>& Rounds, FOf Of) {
    std::vector<T> Vals;
    for (const SReadRound& R : Rounds)
        Vals.push_back(Of(R));
    std::nth_element(Vals.begin(), Vals.begin() + Vals.size() / 2, Vals.end());
    return Vals[Vals.size() / 2];
}

SReadMedians MeasureReads(const SDoc& Doc, int Rounds, bool Cold) {
    std::vector<SReadRound> All;
    for (int Round = 0; Round < Rounds; ++Round)
        All.push_back(MeasureReadRound(Doc, Cold));
    SReadMedians Med;
    Med.m_Rounds = Rounds;
    Med.m_ReadAndRelease =
        MedianOf<double>(All, [](const SReadRound& R) { return R.m_Read + R.m_Release; });
    Med.m_JsonAndRelease =
        MedianOf<double>(All, [](const SReadRound& R) { return R.m_Json + R.m_JsonRelease; });
    Med.m_Read = MedianOf<double>(All, [](const SReadRound& R) { return R.m_Read; });
    Med.m_Json = MedianOf<double>(All, [](const SReadRound& R) { return R.m_Json; });
    Med.m_ReadCopying = MedianOf<double>(All, [](const SReadRound& R) { return R.m_ReadCopying; });
    Med.m_ReadFaults = MedianOf<long>(All, [](const SReadRound& R) { return R.m_ReadFaults; });
    Med.m_JsonFaults = MedianOf<long>(All, [](const SReadRound& R) { return R.m_JsonFaults; });
    Med.m_FirstReadFaults = All.front().m_ReadFaults;
    Med.m_FirstJsonFaults = All.front().m_JsonFaults;
    return Med;
}

// ----- summary

// Keeps the time per iteration of every run, for the ratios printed at the end.
class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        // The fastest repetition: on a shared machine the others measure the neighbours too.
        for (const Run& R : Runs) {
            if (R.error_occurred || R.iterations == 0 || R.run_type != Run::RT_Iteration)
                continue;
            double Seconds = R.real_accumulated_time / double(R.iterations);
            std::string Name = R.run_name.function_name + "/" + R.run_name.args;
            auto It = m_Seconds.find(Name);
            if (It == m_Seconds.end() || Seconds < It->second)
                m_Seconds[Name] = Seconds;
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    void PrintSummary() const {
        std::printf("\nSummary (MB = 10^6 bytes)\n");
        for (std::size_t Mb : {std::size_t(1), std::size_t(50)}) {
            const SDoc& Doc = DocOfSize(Mb);
            std::string Arg = "/" + std::to_string(Mb);
            SReadMedians Med = MeasureReads(Doc, Mb == 1 ? 41 : 9, false);
            SReadMedians Cold = MeasureReads(Doc, Mb == 1 ? 21 : 9, true);
            double Write = Get("BM_SnkWrite" + Arg) * 1e3;
            double TextMb = Doc.m_Text.GetLen() / 1e6, JsonMb = Doc.m_Json.size() / 1e6;
            auto Line = [](const char* pWhat, double Mb, double Ms) {
                std::printf("    %-40s %8.1f MB/s %9.2f ms\n", pWhat, Mb / Ms * 1e3, Ms);
            };
            auto Ratio = [&](const char* pWhat, double Ours, double Theirs) {
                double PerByte = (TextMb / Ours) / (JsonMb / Theirs);
                std::printf("    ratio ours/RapidJSON, %s: %.2f in MB/s, %.2f in documents/s "
                            "(goal at least 1.00)%s\n",
                            pWhat, PerByte, Theirs / Ours, PerByte < 1.0 ? " SHORT" : "");
            };
            std::printf("%3zu MB document: text %.2f MB, JSON %.2f MB; medians of %d rounds\n", Mb,
                        TextMb, JsonMb, Med.m_Rounds);
            Line("read, tree with infos, then released", TextMb, Med.m_ReadAndRelease);
            Line("RapidJSON DOM parse, then released", JsonMb, Med.m_JsonAndRelease);
            Line("read alone", TextMb, Med.m_Read);
            Line("RapidJSON DOM parse alone", JsonMb, Med.m_Json);
            Line("read alone from a view (the text copied)", TextMb, Med.m_ReadCopying);
            if (Write > 0)
                Line("write", TextMb, Write);
            std::printf("    page faults of a read: ours %ld (first round %ld), RapidJSON's %ld "
                        "(first round %ld)\n",
                        Med.m_ReadFaults, Med.m_FirstReadFaults, Med.m_JsonFaults,
                        Med.m_FirstJsonFaults);
            Ratio("read and release", Med.m_ReadAndRelease, Med.m_JsonAndRelease);
            Ratio("read alone", Med.m_Read, Med.m_Json);
            Ratio("read alone from a view", Med.m_ReadCopying, Med.m_Json);
            std::printf("    cold, every page of the tree fresh from the kernel (medians of %d rounds): "
                        "read %.2f ms, %ld faults; RapidJSON's parse %.2f ms, %ld faults\n",
                        Cold.m_Rounds, Cold.m_Read, Cold.m_ReadFaults, Cold.m_Json,
                        Cold.m_JsonFaults);
            Ratio("cold read and release", Cold.m_ReadAndRelease, Cold.m_JsonAndRelease);
            Ratio("cold read alone", Cold.m_Read, Cold.m_Json);
            SMemory Mem = MeasureMemory(Doc);
            double OursPerByte = Mem.m_Ours / double(Doc.m_Text.GetLen());
            double JsonPerByte = Mem.m_Json / double(Doc.m_Json.size());
            std::printf("    tree memory: ours %.1f MB (%.2f bytes per text byte, the kept source "
                        "text included), RapidJSON %.1f MB (%.2f bytes per JSON byte)\n",
                        Mem.m_Ours / 1e6, OursPerByte, Mem.m_Json / 1e6, JsonPerByte);
            std::printf("    with the lines of its text indexed (on the first info asked): %.2f "
                        "bytes per text byte\n",
                        Mem.m_OursLined / double(Doc.m_Text.GetLen()));
            double MemRatio = OursPerByte / JsonPerByte;
            std::printf("    ratio ours/RapidJSON, memory: %.2f per text byte, %.2f per document "
                        "(goal at most 1.50)%s\n",
                        MemRatio, Mem.m_Ours / Mem.m_Json, MemRatio > 1.5 ? " SHORT" : "");
        }
        double Small = Get("BM_PathAccess/1000"), Large = Get("BM_PathAccess/10000");
        if (Small > 0 && Large > 0)
            std::printf(
                "path access, 4 levels: %.0f ns with 1,000 fields, %.0f ns with 10,000 "
                "fields per chunk; ratio %.2f (linear growth would give 10)\n",
                Small * 1e9, Large * 1e9, Large / Small);
    }

private:
    double Get(const std::string& Name) const {
        auto It = m_Seconds.find(Name);
        return It == m_Seconds.end() ? -1.0 : It->second;
    }

    std::map<std::string, double> m_Seconds;
};

}  // namespace

// For profiles (callgrind): KVX_BENCH_SNK_PROFILE=N reads the N MB document five times
// (KVX_BENCH_SNK_ROUNDS times if set) as the summary's rounds do (cold ones with
// KVX_BENCH_SNK_COLD set), and does nothing else; each round prints its times and page faults.
bool RunProfile() {
    const char* pMb = std::getenv("KVX_BENCH_SNK_PROFILE");
    if (!pMb)
        return false;
    const char* pRounds = std::getenv("KVX_BENCH_SNK_ROUNDS");
    const SDoc& Doc = DocOfSize(std::size_t(std::max(1, std::atoi(pMb))));
    for (int Round = 0, Rounds = pRounds ? std::atoi(pRounds) : 5; Round < Rounds; ++Round) {
        SReadRound R = MeasureReadRound(Doc, std::getenv("KVX_BENCH_SNK_COLD") != nullptr);
        std::printf("read %7.2f ms %6ld faults, release %7.2f ms, read from a view %7.2f ms | "
                    "RapidJSON parse %7.2f ms %6ld faults, release %7.2f ms\n",
                    R.m_Read, R.m_ReadFaults, R.m_Release, R.m_ReadCopying, R.m_Json,
                    R.m_JsonFaults, R.m_JsonRelease);
    }
    return true;
}

// glibc moves its thresholds with the sizes of the blocks freed so far, and with them whether the
// heap that a tree gives back is kept for the next read or returned to the kernel (and touched anew,
// page fault by page fault): fixed, a warm round stays warm and a cold one is made so on purpose.
void FixHeapThresholds() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

int main(int Argc, char** ppArgv) {
    FixHeapThresholds();
    if (RunProfile())
        return 0;
    benchmark::Initialize(&Argc, ppArgv);
    if (benchmark::ReportUnrecognizedArguments(Argc, ppArgv))
        return 1;
    CSummaryReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
