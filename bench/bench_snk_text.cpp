// Speed of the chunk text notation and of path access.
//
// Reading and writing run on generated documents of about 1 MB and 50 MB, shaped like editor
// documents (an array of entity chunks with numbers, vectors, names and nested parameters). The
// same content is also written as JSON and parsed with RapidJSON's DOM parser, the reference: a
// fast, widely used parser that builds a full tree as our reader does. The summary at the end
// prints MB/s for each (the fastest of five repetitions) and the ratio ours / RapidJSON, both per
// byte of text and per document (our text is shorter than the JSON for the same content). Our
// reader gets the text as a file's read would hand it over, in a buffer that the tree keeps
// (ReadKeeping), as RapidJSON parses a buffer its caller holds; reading from a view, which copies
// the text for the tree, is shown beside it.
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

// ----- text benchmarks

// The text as a file's would reach the reader: in a buffer of its own, which the tree's source
// takes over (ReadKeeping). The copy is made outside the timed part, as the file's read would be.
kvx_CUtilStr TextToHandOver(benchmark::State& State, const SDoc& Doc) {
    State.PauseTiming();
    kvx_CUtilStr Text = Doc.m_Text;
    State.ResumeTiming();
    return Text;
}

void BM_SnkRead(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        kvx_TChunkPtr pChunk =
            kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", TextToHandOver(State, Doc));
        if (!pChunk)
            State.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(pChunk.Get());
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Text.GetLen()));
}

// The same two reads with the tree released outside the timed part: the reading alone.
void BM_SnkReadOnly(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        kvx_TChunkPtr pChunk =
            kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", TextToHandOver(State, Doc));
        State.PauseTiming();
        pChunk = nullptr;
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Text.GetLen()));
}

// Reading from a view of text that stays the caller's: the source keeps a copy of its own.
void BM_SnkReadCopying(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        kvx_TChunkPtr pChunk = kvx_CUtilSnkText::Read(nullptr, "bench.kvx", Doc.m_Text.GetView());
        State.PauseTiming();
        pChunk = nullptr;
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Text.GetLen()));
}

void BM_RapidJsonParseOnly(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        auto* pJson = new rapidjson::Document;
        pJson->Parse(Doc.m_Json.data(), Doc.m_Json.size());
        State.PauseTiming();
        delete pJson;
        State.ResumeTiming();
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Json.size()));
}

void BM_SnkWrite(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        kvx_CUtilStr Text = kvx_CUtilSnkText::Write(Doc.m_pTree.Get());
        benchmark::DoNotOptimize(Text.GetStr());
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Text.GetLen()));
}

void BM_RapidJsonParse(benchmark::State& State) {
    const SDoc& Doc = DocOfSize(std::size_t(State.range(0)));
    for (auto _ : State) {
        rapidjson::Document Json;
        Json.Parse(Doc.m_Json.data(), Doc.m_Json.size());
        if (Json.HasParseError())
            State.SkipWithError("the JSON did not parse");
        benchmark::DoNotOptimize(&Json);
    }
    State.SetBytesProcessed(State.iterations() * int64_t(Doc.m_Json.size()));
}

BENCHMARK(BM_SnkRead)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RapidJsonParse)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SnkReadOnly)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RapidJsonParseOnly)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SnkReadCopying)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(5);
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
    double m_Json = 0;
};

SMemory MeasureMemory(const SDoc& Doc) {
    SMemory Mem;
    std::size_t Before = HeapInUse();
    {
        kvx_TChunkPtr pChunk =
            kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", kvx_CUtilStr(Doc.m_Text));
        Mem.m_Ours = double(HeapInUse() - Before);
    }
    Before = HeapInUse();
    {
        rapidjson::Document Json;
        Json.Parse(Doc.m_Json.data(), Doc.m_Json.size());
        Mem.m_Json = double(HeapInUse() - Before);
    }
    return Mem;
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
            double Read = Get("BM_SnkRead" + Arg), Json = Get("BM_RapidJsonParse" + Arg);
            double ReadOnly = Get("BM_SnkReadOnly" + Arg);
            double ReadCopying = Get("BM_SnkReadCopying" + Arg);
            double JsonOnly = Get("BM_RapidJsonParseOnly" + Arg);
            double Write = Get("BM_SnkWrite" + Arg);
            if (Read <= 0 || Json <= 0 || ReadOnly <= 0 || JsonOnly <= 0)
                continue;
            double TextMb = Doc.m_Text.GetLen() / 1e6, JsonMb = Doc.m_Json.size() / 1e6;
            auto Line = [](const char* pWhat, double Mb, double Seconds) {
                std::printf("    %-40s %8.1f MB/s %9.2f ms\n", pWhat, Mb / Seconds, Seconds * 1e3);
            };
            auto Ratio = [&](const char* pWhat, double Ours, double Theirs) {
                double PerByte = (TextMb / Ours) / (JsonMb / Theirs);
                std::printf("    ratio ours/RapidJSON, %s: %.2f in MB/s, %.2f in documents/s "
                            "(goal at least 1.00)%s\n",
                            pWhat, PerByte, Theirs / Ours, PerByte < 1.0 ? " SHORT" : "");
            };
            std::printf("%3zu MB document: text %.2f MB, JSON %.2f MB\n", Mb, TextMb, JsonMb);
            Line("read, tree with infos, then released", TextMb, Read);
            Line("RapidJSON DOM parse, then released", JsonMb, Json);
            Line("read alone (release not timed)", TextMb, ReadOnly);
            Line("RapidJSON DOM parse alone", JsonMb, JsonOnly);
            if (ReadCopying > 0)
                Line("read alone from a view (the text copied)", TextMb, ReadCopying);
            if (Write > 0)
                Line("write", TextMb, Write);
            Ratio("read and release", Read, Json);
            Ratio("read alone", ReadOnly, JsonOnly);
            if (ReadCopying > 0)
                Ratio("read alone from a view", ReadCopying, JsonOnly);
            SMemory Mem = MeasureMemory(Doc);
            double OursPerByte = Mem.m_Ours / double(Doc.m_Text.GetLen());
            double JsonPerByte = Mem.m_Json / double(Doc.m_Json.size());
            std::printf("    tree memory: ours %.1f MB (%.2f bytes per text byte, the kept source "
                        "text included), RapidJSON %.1f MB (%.2f bytes per JSON byte)\n",
                        Mem.m_Ours / 1e6, OursPerByte, Mem.m_Json / 1e6, JsonPerByte);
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

// Minor page faults of the process so far: memory touched for the first time since the kernel
// handed it out (or since it went back to the kernel).
long MinorFaults() {
    struct rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_minflt;
}

// For profiles (callgrind): KVX_BENCH_SNK_PROFILE=N reads the N MB document five times
// (KVX_BENCH_SNK_ROUNDS times if set), each tree released before the next read, and does nothing
// else. Each round prints the times and page faults of the read and of the release, and those of
// RapidJSON's parse and release of the same content beside them.
bool RunProfile() {
    const char* pMb = std::getenv("KVX_BENCH_SNK_PROFILE");
    if (!pMb)
        return false;
    const char* pRounds = std::getenv("KVX_BENCH_SNK_ROUNDS");
    const SDoc& Doc = DocOfSize(std::size_t(std::max(1, std::atoi(pMb))));
    using TClock = std::chrono::steady_clock;
    auto Ms = [](TClock::time_point From, TClock::time_point To) {
        return std::chrono::duration<double, std::milli>(To - From).count();
    };
    for (int Round = 0, Rounds = pRounds ? std::atoi(pRounds) : 5; Round < Rounds; ++Round) {
        kvx_CUtilStr Text = Doc.m_Text;
        long Faults0 = MinorFaults();
        TClock::time_point T0 = TClock::now();
        kvx_TChunkPtr pChunk = kvx_CUtilSnkText::ReadKeeping(nullptr, "bench.kvx", std::move(Text));
        long Faults1 = MinorFaults();
        TClock::time_point T1 = TClock::now();
        if (!pChunk)
            std::printf("the document did not read\n");
        pChunk = nullptr;
        long Faults2 = MinorFaults();
        TClock::time_point T2 = TClock::now();
        auto* pJson = new rapidjson::Document;
        pJson->Parse(Doc.m_Json.data(), Doc.m_Json.size());
        long Faults3 = MinorFaults();
        TClock::time_point T3 = TClock::now();
        delete pJson;
        long Faults4 = MinorFaults();
        TClock::time_point T4 = TClock::now();
        std::printf("read %7.2f ms %6ld faults, release %7.2f ms %6ld faults | RapidJSON parse "
                    "%7.2f ms %6ld faults, release %7.2f ms %6ld faults\n",
                    Ms(T0, T1), Faults1 - Faults0, Ms(T1, T2), Faults2 - Faults1, Ms(T2, T3),
                    Faults3 - Faults2, Ms(T3, T4), Faults4 - Faults3);
    }
    return true;
}

int main(int Argc, char** ppArgv) {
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
