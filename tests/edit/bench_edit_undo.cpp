// The memory one undo step takes, against the size of the document: one field of one item is
// edited in catalogues of growing size. The counters print the step's bytes, the document's bytes
// and their ratio; the step stays the same while the document grows, so the ratio falls. The
// shadow's ratio shows the copy of the document the history keeps to compare the next edit with.
#include <string>

#include <benchmark/benchmark.h>

#include "edit_chunkpath.h"
#include "edit_undo.h"
#include "sys/sys_alloc.h"
#include "util/snk/util_snk_text.h"

namespace {

kvx_CUtilPtr<kvx_CUtilSnkChunk> MakeCatalogue(int Cnt) {
    std::string Text = "title = \"big\"\nitems = [\n";
    for (int Idx = 0; Idx < Cnt; ++Idx)
        Text += "{ name = \"item" + std::to_string(Idx) + "\" price = " + std::to_string(Idx) +
                " tags = [\"a\" \"b\"] stats = { hp = 10 speed = 1.5 } }\n";
    kvx_CUtilMsgHandlerPrint Print;
    return kvx_CUtilSnkText::Read(&Print, "bench", Text + "]\n");
}

void BM_EditUndoStep(benchmark::State& State) {
    int Cnt = int(State.range(0));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(Cnt);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    kvx_CUtilStr Path("items[5]");
    kvx_CUtilSnkField* pPrice = kvx_EditChunkAt(pDoc.Get(), Path)->FindField("price");
    long long StepBytes = 0, StepBlocks = 0;
    int Val = 0;
    for (auto _ : State) {
        pPrice->SetInt(++Val);
        long long Before = kvx_SysLiveAllocCount();
        const kvx_CEditUndoStep* pStep = Undo.Record(Path, "Price");
        StepBlocks = kvx_SysLiveAllocCount() - Before;
        StepBytes = pStep ? pStep->GetBytes() : 0;
        // The history is not what is measured: it is emptied, outside the timing, now and then.
        if (Undo.GetStepCnt() >= 1000) {
            State.PauseTiming();
            Undo.Reset(pDoc);
            State.ResumeTiming();
        }
    }
    long long DocBytes = kvx_EditChunkBytes(pDoc.Get());
    State.counters["items"] = Cnt;
    State.counters["step_bytes"] = double(StepBytes);
    State.counters["step_blocks"] = double(StepBlocks);
    State.counters["doc_bytes"] = double(DocBytes);
    State.counters["step/doc"] = double(StepBytes) / double(DocBytes);
    // What the history holds besides its steps: the shadow copy the next edit is compared with.
    State.counters["shadow/doc"] = double(kvx_EditChunkBytes(Undo.GetShadow())) / double(DocBytes);
}

}  // namespace

BENCHMARK(BM_EditUndoStep)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
