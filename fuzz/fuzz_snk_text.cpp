// libFuzzer target of the chunk text notation. For every input it checks that reading never
// faults; that a failed read has reported why and a successful one has reported nothing; that a
// tree read from the input writes back as the input byte for byte; and that its fresh form, read
// again, is equal to the first and writes the same text; and that after saves that move lines,
// every field and chunk has the info of the line it stands on in the saved text (fields given
// infos of their own between them included).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

[[noreturn]] void Fail(const char* pWhat, const kvx_CUtilStr& Text) {
    std::fprintf(stderr, "fuzz_snk_text: %s\n--- text ---\n", pWhat);
    std::fwrite(Text.GetStr(), 1, std::size_t(Text.GetLen()), stderr);
    std::fprintf(stderr, "\n------------\n");
    std::abort();
}

// Counts the messages and checks that each names a place in the text.
class CCheckingHandler : public kvx_CUtilMsgHandler {
public:
    void Report(int, const kvx_CUtilMsg& Msg) override {
        ++m_Cnt;
        if (!Msg.GetLocation().IsEqualAt(0, "fuzz:"))
            Fail("a message without the text's place", Msg.GetFormattedWithLocation());
    }
    int m_Cnt = 0;
};

// True when every field and chunk of Doc has the info of its counterpart in Again, the saved text
// read anew (which gives each the line it stands on).
bool HaveSameInfos(const kvx_CUtilSnkChunk& Doc, const kvx_CUtilSnkChunk& Again) {
    std::vector<std::pair<const kvx_CUtilSnkChunk*, const kvx_CUtilSnkChunk*>> Todo{{&Doc, &Again}};
    while (!Todo.empty()) {
        auto [pDoc, pAgain] = Todo.back();
        Todo.pop_back();
        if (pDoc->GetInfo() != pAgain->GetInfo() || pDoc->GetFieldCnt() != pAgain->GetFieldCnt())
            return false;
        for (int Idx = 0; Idx < pDoc->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *pDoc->GetFieldAt(Idx);
            const kvx_CUtilSnkField& Other = *pAgain->GetFieldAt(Idx);
            if (Field.GetInfo() != Other.GetInfo() || Field.GetChunkCnt() != Other.GetChunkCnt())
                return false;
            for (int Elem = 0; Elem < Field.GetChunkCnt(); ++Elem)
                Todo.emplace_back(Field.GetChunkAt(Elem), Other.GetChunkAt(Elem));
        }
    }
    return true;
}

// Saves Doc as a file of that name, as the editor does, and checks the infos after it.
void SaveAndCheckInfos(kvx_CUtilSnkChunk& Doc, const char* pName) {
    std::vector<kvx_SUtilSnkTextPlace> Moved;
    const kvx_CUtilSnkTextPieces Saved = kvx_CUtilSnkText::WriteSaved(&Doc, pName, Moved);
    kvx_CUtilSnkText::TakeSaved(Saved, Moved, pName);
    const kvx_CUtilStr Text = Saved.Join();
    kvx_CUtilMsgHandlerRecord Quiet;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pAgain = kvx_CUtilSnkText::Read(&Quiet, pName, Text.GetView());
    if (!pAgain)
        Fail("a saved text does not read", Text);
    if (!HaveSameInfos(Doc, *pAgain))
        Fail("an info after a save is not the line it stands on", Text);
}

// The first sub-chunk of Doc's fields, or Doc.
kvx_CUtilSnkChunk& FirstSubChunk(kvx_CUtilSnkChunk& Doc) {
    for (int Idx = 0; Idx < Doc.GetFieldCnt(); ++Idx)
        if (Doc.GetFieldAt(Idx)->GetChunkCnt() > 0)
            return *Doc.GetFieldAt(Idx)->GetChunkAt(0);
    return Doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t Size) {
    std::string_view Input(reinterpret_cast<const char*>(pData), Size);
    CCheckingHandler Handler;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pFirst = kvx_CUtilSnkText::Read(&Handler, "fuzz", Input);
    if (!pFirst) {
        if (Handler.m_Cnt == 0)
            Fail("a read failed without a message", kvx_CUtilStr(Input));
        return 0;
    }
    if (Handler.m_Cnt != 0)
        Fail("a read succeeded with messages", kvx_CUtilStr(Input));

    if (kvx_CUtilSnkText::Write(pFirst.Get()).GetView() != Input)
        Fail("the tree read does not write back as its text", kvx_CUtilStr(Input));
    kvx_CUtilStr Text = kvx_CUtilSnkText::WriteFresh(pFirst.Get());
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pSecond =
        kvx_CUtilSnkText::Read(&Handler, "fuzz", Text.GetView());
    if (!pSecond)
        Fail("the written text does not read", Text);
    if (!kvx_CUtilSnkWork::IsChunkEqual(pFirst.Get(), pSecond.Get()))
        Fail("the tree read back differs", Text);
    if (kvx_CUtilSnkText::WriteFresh(pSecond.Get()) != Text)
        Fail("writing the tree read back gives another text", Text);

    // Saves that move lines: a field added to the first sub-chunk, the first field removed, then
    // one more added, saved under another name; between them the last field of the document and
    // of the first sub-chunk get infos of their own, as a jump gives them.
    FirstSubChunk(*pFirst).FetchField("fuzz_added")->SetInt(1);
    SaveAndCheckInfos(*pFirst, "fuzz");
    for (kvx_CUtilSnkChunk* pChunk : {pFirst.Get(), &FirstSubChunk(*pFirst)})
        if (pChunk->GetFieldCnt() > 0)
            pChunk->GetFieldAt(pChunk->GetFieldCnt() - 1)->SetInfo(kvx_CUtilStr("fuzz:edit-1"));
    if (pFirst->GetFieldCnt() > 0)
        pFirst->RemoveField(pFirst->GetFieldAt(0)->GetName());
    SaveAndCheckInfos(*pFirst, "fuzz");
    FirstSubChunk(*pFirst).FetchField("fuzz_more")->SetStr("x");
    SaveAndCheckInfos(*pFirst, "fuzz.saved");
    return 0;
}
