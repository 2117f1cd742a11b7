// libFuzzer target of the chunk text notation. For every input it checks that reading never
// faults; that a failed read has reported why and a successful one has reported nothing; that a
// tree read from the input writes back as the input byte for byte; and that its fresh form, read
// again, is equal to the first and writes the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
    return 0;
}
