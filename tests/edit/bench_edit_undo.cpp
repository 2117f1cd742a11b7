// The memory and time of one undo step against the size of the document, in catalogues of growing
// size: one field of one item edited (the form's edit, with that item watched), the root's title
// edited (with the root watched, its image sharing the items), and one item
// inserted into the array of all items (a structural command, with the root watched). The counters
// print the step's bytes, the document's bytes and their ratio; a step stays the same while the
// document grows, so the ratio falls. "image/doc" is what the history holds besides its steps: the
// image of the watched chunks that the next edit is compared with.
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

void Report(benchmark::State& State, int Cnt, const kvx_CEditUndo& Undo, long long StepBytes,
            long long StepBlocks, const kvx_CUtilSnkChunk* pDoc) {
    long long DocBytes = kvx_EditChunkBytes(pDoc);
    State.counters["items"] = Cnt;
    State.counters["step_bytes"] = double(StepBytes);
    State.counters["step_blocks"] = double(StepBlocks);
    State.counters["doc_bytes"] = double(DocBytes);
    State.counters["step/doc"] = double(StepBytes) / double(DocBytes);
    State.counters["image/doc"] = double(Undo.GetImageBytes()) / double(DocBytes);
}

// Edits one value of the chunk at Path again and again, each edit a step, as typing into a field
// of the form that shows that chunk does. The history is not what is measured: it is emptied,
// outside the timing, now and then.
template <class TEdit>
void TimeValueEdits(benchmark::State& State, const kvx_CUtilStr& Path, TEdit Edit) {
    int Cnt = int(State.range(0));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(Cnt);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    Undo.Watch({Path});
    kvx_CUtilSnkChunk* pChunk = kvx_EditChunkAt(pDoc.Get(), Path);
    long long StepBytes = 0, StepBlocks = 0;
    int Val = 0;
    for (auto _ : State) {
        Edit(*pChunk, ++Val);
        long long Before = kvx_SysLiveAllocCount();
        const kvx_CEditUndoStep* pStep = Undo.Record(Path, "Edit");
        StepBlocks = kvx_SysLiveAllocCount() - Before;
        StepBytes = pStep ? pStep->GetBytes() : 0;
        if (Undo.GetStepCnt() >= 1000) {
            State.PauseTiming();
            Undo.Reset(pDoc);
            Undo.Watch({Path});
            State.ResumeTiming();
        }
    }
    Report(State, Cnt, Undo, StepBytes, StepBlocks, pDoc.Get());
}

// A form's edit: the shown item is watched, its price typed.
void BM_EditUndoStep(benchmark::State& State) {
    TimeValueEdits(State, "items[5]", [](kvx_CUtilSnkChunk& Item, int Val) {
        Item.FindField("price")->SetInt(Val);
    });
}

// A form's edit in the root, whose image shares the array of all items: the title typed.
void BM_EditUndoRootField(benchmark::State& State) {
    TimeValueEdits(State, "", [](kvx_CUtilSnkChunk& Root, int Val) {
        Root.FindField("title")->SetStr(kvx_CUtilStr(std::to_string(Val)));
    });
}

// A structural command: a new item inserted in the middle of the array of all items, with the root
// (the array's holder) watched; each round records the insertion and undoes it.
void BM_EditUndoInsert(benchmark::State& State) {
    int Cnt = int(State.range(0));
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = MakeCatalogue(Cnt);
    kvx_CEditUndo Undo;
    Undo.Reset(pDoc);
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Items = pDoc->FindField("items")->ModChunkArr();
    long long StepBytes = 0, StepBlocks = 0;
    for (auto _ : State) {
        Undo.Watch({kvx_CUtilStr()});
        Items.InsertAt(Cnt / 2, kvx_CUtilPtr<kvx_CUtilSnkChunk>(new kvx_CUtilSnkChunk()));
        long long Before = kvx_SysLiveAllocCount();
        const kvx_CEditUndoStep* pStep = Undo.Record(kvx_CUtilStr(), "Insert");
        StepBlocks = kvx_SysLiveAllocCount() - Before;
        StepBytes = pStep ? pStep->GetBytes() : 0;
        Undo.Undo();
    }
    Report(State, Cnt, Undo, StepBytes, StepBlocks, pDoc.Get());
}

}  // namespace

BENCHMARK(BM_EditUndoStep)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditUndoRootField)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditUndoInsert)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
