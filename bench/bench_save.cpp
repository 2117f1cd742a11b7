// What saving a big document costs against writing its bytes with plain write() to the same
// directory, in the same run. The save keeps every atomic step (a temporary file beside the
// document, fsync, rename, the directory flushed) and includes turning the tree into text and
// renumbering the fields' infos. Printed: each step's median time and the ratios; the goal is a
// save within 1.2 times plain write().
//   kvx_bench_save [megabytes, default 100]    (KVX_BENCH_DIR: where to write, default ".")
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "edit_fileio.h"
#include "bench_docs.h"
#include "util/snk/util_snk_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(int Runs, const std::function<void()>& Step) {
    std::vector<double> Times;
    for (int Run = 0; Run < Runs; ++Run) {
        const Clock::time_point Start = Clock::now();
        Step();
        Times.push_back(std::chrono::duration<double>(Clock::now() - Start).count());
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// The bytes to Path with plain write() calls, optionally flushed to disk.
bool PlainWrite(const std::string& Path, std::string_view Text, bool Sync) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    bool Ok = true;
    for (size_t Done = 0; Ok && Done < Text.size();) {
        const ssize_t Written = ::write(Fd, Text.data() + Done, Text.size() - Done);
        Ok = Written > 0;
        Done += Ok ? size_t(Written) : 0;
    }
    Ok = Ok && (!Sync || ::fsync(Fd) == 0);
    return ::close(Fd) == 0 && Ok;
}

void Row(const char* pWhat, double Seconds, double Plain) {
    std::printf("  %-48s %8.3fs  %6.2f x plain write()\n", pWhat, Seconds, Seconds / Plain);
}

}  // namespace

int main(int argc, char** argv) {
    const long long MegaBytes = argc > 1 ? std::atoll(argv[1]) : 100;
    const char* pDir = std::getenv("KVX_BENCH_DIR");
    const std::string Dir = std::filesystem::absolute(pDir && *pDir ? pDir : ".").string();
    const std::string DocPath = Dir + "/kvx_bench_save.kvx";
    const std::string PlainPath = Dir + "/kvx_bench_save.plain";

    kvx_CUtilMsgHandlerPrint Print;
    std::string Error;
    // The writer lays the document out in its own way: the generated text is scaled once so that
    // what a save writes has the size asked for.
    const long long Target = MegaBytes << 20;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pDoc;
    kvx_CUtilStr Text;
    for (long long Bytes = Target, Round = 0; Round < 2; ++Round) {
        pDoc = kvx_CUtilSnkText::Read(&Print, "bench", kvx_BenchCatalogueText(Bytes));
        if (!pDoc) {
            std::fprintf(stderr, "the generated document did not read\n");
            return 1;
        }
        Text = kvx_CUtilSnkText::Write(pDoc.Get());
        Bytes = (long long)(double(Bytes) * double(Target) / double(Text.GetLen()));
    }
    std::printf("save of a %.1f MB document in %s\n", double(Text.GetLen()) / (1 << 20),
                Dir.c_str());
    // The document is opened from its file, as the editor opens it, and saved over it again.
    if (!kvx_EditWriteFileAtomic(DocPath, Text.GetView(), Error) ||
        !(pDoc = kvx_EditReadDoc(&Print, DocPath.c_str()))) {
        std::fprintf(stderr, "the document could not be written and opened: %s\n", Error.c_str());
        return 1;
    }

    const int Runs = 3;
    const double Plain = Median(Runs, [&] { PlainWrite(PlainPath, Text.GetView(), false); });
    const double PlainSync = Median(Runs, [&] { PlainWrite(PlainPath, Text.GetView(), true); });
    const double ToText = Median(Runs, [&] { kvx_CUtilSnkText::Write(pDoc.Get()); });
    const double Atomic =
        Median(Runs, [&] { kvx_EditWriteFileAtomic(DocPath, Text.GetView(), Error); });
    auto SaveDoc = [&] { kvx_EditSaveDoc(&Print, pDoc.Get(), DocPath.c_str()); };
    const double Save = Median(Runs, SaveDoc);
    // A user's save: one value changed in the middle of the document; then one field added near
    // its start, which moves every line after it (and so every later field's info).
    kvx_CUtilSnkField* pItems = pDoc->FindField("items");
    kvx_CUtilSnkChunk* pMiddle = pItems->GetChunkAt(pItems->GetChunkCnt() / 2);
    pMiddle->FindField("price")->SetInt(pMiddle->FindField("price")->GetIntVal() + 1);
    const double SaveEdited = Median(Runs, SaveDoc);
    pItems->GetChunkAt(0)->FetchField("added")->SetInt(1);
    const double SaveMoved = Median(1, SaveDoc);
    const double SaveAfterMoved = Median(Runs, SaveDoc);
    ::unlink(PlainPath.c_str());
    ::unlink(DocPath.c_str());

    Row("plain write()", Plain, Plain);
    Row("plain write() + fsync", PlainSync, Plain);
    Row("the tree as text (in memory)", ToText, Plain);
    Row("atomic write of the text (temp, fsync, rename)", Atomic, Plain);
    Row("save: text + atomic write + infos renumbered", Save, Plain);
    Row("save after one value changed", SaveEdited, Plain);
    Row("save after a field added (later lines move)", SaveMoved, Plain);
    Row("the saves after that", SaveAfterMoved, Plain);
    for (auto [pWhat, Seconds] : {std::pair<const char*, double>{"save / plain write()", Save},
                                  {"save after one change / plain write()", SaveEdited}})
        std::printf("  %-48s %8.2f  (goal <= 1.20)%s\n", pWhat, Seconds / Plain,
                    Seconds / Plain <= 1.2 ? "" : "  SHORT");
    return 0;
}
