// What the editor's chunk tree costs as documents grow: a catalogue of N items, each with a
// sub-chunk, shown in kvx_CEditTree (nodes made when first opened, arrays of more than a thousand
// chunks opened as ranges). Printed per size:
//   show     the tree shown for a new document (the toolkit's pending work done)
//   nodes    the nodes the tree holds afterwards
//   select   selecting one chunk as the editor does (its node made, selected, scrolled to and
//            drawn): the median and the slowest of chunks spread over the document, deep ones too
//   insert   a chunk inserted in the middle of the array and recorded as an undo step, and the
//            memory that step keeps (the undo history's, not the tree's)
// Anchor: the same document put into a plain tree control node by node at once, as the editor
// did before (up to 100,000 chunks; beyond it takes minutes). The goal: selecting any chunk under
// 20 ms at every size. Needs a display (run it through tests/run_on_display.sh or xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "bench_toolkit.h"
#include "edit_chunkpath.h"
#include "edit_doc.h"
#include "edit_struct.h"
#include "edit_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point Since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

void Settle(wxWindow* pWin) {
    wxTheApp->Yield(true);
    pWin->Update();
    wxTheApp->Yield(true);
}

// N chunks: N / 2 items, each holding a "stats" chunk.
kvx_CUtilPtr<kvx_CUtilSnkChunk> Catalogue(int Cnt) {
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pRoot(new kvx_CUtilSnkChunk());
    pRoot->FetchField("ilk")->SetStr("catalogue");
    kvx_CUtilPtrArray<kvx_CUtilSnkChunk>& Items = pRoot->FetchField("items")->ModChunkArr();
    for (int Idx = 0; Idx < Cnt / 2; ++Idx) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pItem(new kvx_CUtilSnkChunk());
        pItem->FetchField("ilk")->SetStr("item");
        pItem->FetchField("name")->SetStr(kvx_CUtilStr(("item_" + std::to_string(Idx)).c_str()));
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pStats(new kvx_CUtilSnkChunk());
        pStats->FetchField("attack")->SetInt(Idx);
        pItem->FetchField("stats")->SetChunk(pStats);
        Items.InsertBack(pItem);
    }
    return pRoot;
}

// The old way: every chunk a node at once.
void FillAll(wxTreeCtrl& Tree, const wxTreeItemId& Parent, kvx_CUtilSnkChunk* pChunk) {
    for (int FieldIdx = 0; FieldIdx < pChunk->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(FieldIdx);
        for (int Idx = 0; Idx < pField->GetChunkCnt(); ++Idx) {
            kvx_CUtilSnkChunk* pSub = pField->GetChunkAt(Idx);
            FillAll(Tree, Tree.AppendItem(Parent, kvx_CEditTree::LabelOf(pSub, "chunk")), pSub);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!kvx_BenchStartToolkit(argc, argv))
        return 2;
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 700));
    pFrame->SetSizer(new wxBoxSizer(wxVERTICAL));
    pFrame->Show();
    std::printf("%10s %10s %9s %12s %12s %14s %10s %10s %10s\n", "chunks", "show ms", "nodes",
                "select med", "select max", "all-at-once ms", "ratio", "insert ms", "step KB");
    double FirstSelect = 0;
    for (int Cnt : {1000, 10000, 100000, 1000000}) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc = Catalogue(Cnt);
        auto* pTree = new kvx_CEditTree(pFrame);
        pFrame->GetSizer()->Add(pTree, 1, wxEXPAND);
        pFrame->Layout();
        Clock::time_point Start = Clock::now();
        pTree->Rebuild(pDoc.Get(), "catalogue.kvx");
        Settle(pTree);
        double Show = Ms(Start);
        std::vector<double> Selects;
        int Items = Cnt / 2;
        for (int Step = 0; Step < 16; ++Step) {
            int Item = int((long long)(Items - 1) * Step / 15);
            kvx_CUtilStr Path = kvx_EditChunkPathJoin({}, "items", Item);
            if (Step % 2)
                Path = kvx_EditChunkPathJoin(Path, "stats", -1);
            Start = Clock::now();
            pTree->SelectPaths({Path});
            Settle(pTree);
            Selects.push_back(Ms(Start));
        }
        std::sort(Selects.begin(), Selects.end());
        unsigned Nodes = pTree->GetCount();
        pTree->Destroy();
        double AllAtOnce = -1;
        if (Cnt <= 100000) {
            auto* pPlain = new wxTreeCtrl(pFrame);
            pFrame->GetSizer()->Add(pPlain, 1, wxEXPAND);
            pFrame->Layout();
            Start = Clock::now();
            pPlain->Freeze();
            FillAll(*pPlain, pPlain->AddRoot("catalogue.kvx"), pDoc.Get());
            pPlain->Expand(pPlain->GetRootItem());
            pPlain->Thaw();
            Settle(pPlain);
            AllAtOnce = Ms(Start);
            pPlain->Destroy();
        }
        kvx_CEditDoc Doc;
        Doc.New(pDoc);
        kvx_CEditIlkTable NoKinds;
        kvx_CEditStruct Struct(Doc.GetRoot(), NoKinds);
        Start = Clock::now();
        Struct.Put(kvx_SEditSlot{"", "items", Items / 2}, {Struct.NewChunk("item")});
        const kvx_CEditUndoStep* pStep = Doc.RecordEdit("", "Insert");
        double Insert = Ms(Start);
        double StepKb = pStep ? double(pStep->GetBytes()) / 1024 : 0;
        double Median = Selects[Selects.size() / 2];
        if (FirstSelect == 0)
            FirstSelect = std::max(Median, 0.001);
        std::printf("%10d %10.1f %9u %12.2f %12.2f %14s %10.2f %10.1f %10.1f\n", Cnt, Show,
                    Nodes, Median, Selects.back(),
                    AllAtOnce < 0 ? "-" : std::to_string(int(AllAtOnce)).c_str(),
                    Median / FirstSelect, Insert, StepKb);
        wxTheApp->Yield(true);
    }
    std::printf("ratio: the median select time against the smallest document's (goal: flat, "
                "and every select under 20 ms)\n");
    pFrame->Destroy();
    kvx_BenchStopToolkit();
    return 0;
}
