// What saving a big document costs against writing its bytes with plain write() to the same
// directory, in the same run. The save keeps every atomic step (a temporary file beside the
// document, fsync, rename, the directory flushed) and includes turning the tree into text and
// renumbering the fields' infos. Printed: each step's median time and the ratios; the goal is a
// save within 1.2 times plain write().
//   kvx_bench_save [megabytes, default 100]    (KVX_BENCH_DIR: where to write, default ".")
// With KVX_BENCH_SAVE_PROFILE set it only saves three times after one change, for a profile.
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

// The median time of each step over Rounds rounds, the steps taking turns within a round, so that
// a machine whose load drifts slows them alike. Each starts once what the steps before it left in
// the page cache is on the disk: a plain write() leaves its bytes to be written later, which would
// otherwise slow the step after it.
std::vector<double> Interleaved(int Rounds, const std::vector<std::function<void()>>& Steps) {
    std::vector<std::vector<double>> Times(Steps.size());
    for (int Round = 0; Round < Rounds; ++Round)
        for (std::size_t Idx = 0; Idx < Steps.size(); ++Idx) {
            ::sync();
            const Clock::time_point Start = Clock::now();
            Steps[Idx]();
            Times[Idx].push_back(std::chrono::duration<double>(Clock::now() - Start).count());
        }
    std::vector<double> Medians;
    for (std::vector<double>& Of : Times) {
        std::sort(Of.begin(), Of.end());
        Medians.push_back(Of[Of.size() / 2]);
    }
    return Medians;
}

// How a plain write of the bytes ends: left in the page cache, flushed with fsync, or flushed with
// fsync after the file's room was taken at once and each window of it handed to the disk as soon as
// it was written, as a save writes (what the same ways give a file without the save's other steps).
enum class EPlain { Cached, Synced, SyncedBehind };

// The bytes to Path with plain write() calls, ended as How says.
bool PlainWrite(const std::string& Path, std::string_view Text, EPlain How) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    const bool Behind = How == EPlain::SyncedBehind;
    if (Behind)
        ::fallocate(Fd, 0, 0, off_t(Text.size()));
    const size_t Window = Behind ? kvx_EditWriteBehind : Text.size();
    bool Ok = true;
    for (size_t Done = 0, Started = 0; Ok && Done < Text.size();) {
        const ssize_t Written =
            ::write(Fd, Text.data() + Done, std::min(Text.size(), Started + Window) - Done);
        Ok = Written > 0;
        Done += Ok ? size_t(Written) : 0;
        if (Behind && Done - Started == Window) {
            ::sync_file_range(Fd, off_t(Started), off_t(Window), SYNC_FILE_RANGE_WRITE);
            Started = Done;
        }
    }
    Ok = Ok && (How == EPlain::Cached || ::fsync(Fd) == 0);
    return ::close(Fd) == 0 && Ok;
}

void Row(const char* pWhat, double Seconds, double Plain) {
    std::printf("  %-48s %8.3fs  %6.2f x plain write()\n", pWhat, Seconds, Seconds / Plain);
}

// A block of two steps: its plain write() anchor and the step measured against it.
void AnchoredRow(const char* pWhat, const std::vector<double>& Times) {
    Row("plain write()", Times[0], Times[0]);
    Row(pWhat, Times[1], Times[0]);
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

    // Each save is the editor's: it also takes the stamp of the written file (its hash).
    kvx_SEditDiskStamp Stamp;
    auto Plain = [&] { PlainWrite(PlainPath, Text.GetView(), EPlain::Cached); };
    auto Save = [&] { kvx_EditSaveDoc(&Print, pDoc.Get(), DocPath.c_str(), &Stamp); };
    if (std::getenv("KVX_BENCH_SAVE_PROFILE")) {
        // For a profile: only saves after one value changed.
        kvx_CUtilSnkField* pItems = pDoc->FindField("items");
        pItems->GetChunkAt(pItems->GetChunkCnt() / 2)->FindField("price")->SetInt(-1);
        for (int Run = 0; Run < 3; ++Run)
            Save();
        return 0;
    }
    const int Rounds = 5;
    const std::vector<double> Same = Interleaved(
        Rounds, {Plain, [&] { PlainWrite(PlainPath, Text.GetView(), EPlain::Synced); },
                 [&] { PlainWrite(PlainPath, Text.GetView(), EPlain::SyncedBehind); },
                 [&] { kvx_CUtilSnkText::Write(pDoc.Get()); },
                 [&] { kvx_EditWriteFileAtomic(DocPath, Text.GetView(), Error); }, Save});
    // A user's save: one value changed in the middle of the document; then one field added near
    // its start, which moves every line after it (and so every later field's info).
    kvx_CUtilSnkField* pItems = pDoc->FindField("items");
    kvx_CUtilSnkChunk* pMiddle = pItems->GetChunkAt(pItems->GetChunkCnt() / 2);
    pMiddle->FindField("price")->SetInt(pMiddle->FindField("price")->GetIntVal() + 1);
    const std::vector<double> Edited = Interleaved(Rounds, {Plain, Save});
    pItems->GetChunkAt(0)->FetchField("added")->SetInt(1);
    const std::vector<double> Moved = Interleaved(1, {Plain, Save});
    const std::vector<double> AfterMoved = Interleaved(Rounds, {Plain, Save});
    // A jump to a field that shares its line with its siblings gives it an info of its own, as
    // the editor does so that the form can find its control; then a field added above it again.
    kvx_CUtilSnkField* pJumped = pItems->GetChunkAt(pItems->GetChunkCnt() * 3 / 4)
                                     ->FindField("stats")->GetChunk()->FindField("attack");
    pJumped->SetInfo(kvx_CUtilStr("kvx_bench_save.kvx:edit-1"));
    const std::vector<double> Jumped = Interleaved(1, {Plain, Save});
    const std::vector<double> AfterJumped = Interleaved(Rounds, {Plain, Save});
    pItems->GetChunkAt(1)->FetchField("added")->SetInt(2);
    const std::vector<double> MovedAfterJump = Interleaved(1, {Plain, Save});
    // Save As: each time to another name than the last, so that every info names a new file.
    const std::string OtherPath = Dir + "/kvx_bench_save_as.kvx";
    int SavedAs = 0;
    const std::vector<double> SaveAs = Interleaved(Rounds, {Plain, [&] {
        kvx_EditSaveDoc(&Print, pDoc.Get(), (++SavedAs % 2 ? OtherPath : DocPath).c_str(), &Stamp);
    }});
    ::unlink(PlainPath.c_str());
    ::unlink(DocPath.c_str());
    ::unlink(OtherPath.c_str());

    std::printf("  unchanged document, as opened from its file:\n");
    AnchoredRow("plain write() + fsync", Same);
    Row("plain write() + fsync, written behind as a save", Same[2], Same[0]);
    Row("the tree as text (in memory)", Same[3], Same[0]);
    Row("atomic write of the text (temp, fsync, rename)", Same[4], Same[0]);
    Row("save: text, atomic write, infos, stamp", Same[5], Same[0]);
    std::printf("  one value changed in the middle:\n");
    AnchoredRow("save", Edited);
    std::printf("  one field added near the start (every later line moves):\n");
    AnchoredRow("the first save after it", Moved);
    AnchoredRow("the saves after it", AfterMoved);
    std::printf("  a jump gave one field far below its own info:\n");
    AnchoredRow("the first save after it", Jumped);
    AnchoredRow("the saves after it", AfterJumped);
    AnchoredRow("then a field added above it, the save", MovedAfterJump);
    std::printf("  Save As, to another name each time:\n");
    AnchoredRow("Save As", SaveAs);
    const std::pair<const char*, double> Goals[] = {
        {"save / plain write()", Same[5] / Same[0]},
        {"save after one change / plain write()", Edited[1] / Edited[0]},
        {"saves after a jump / plain write()", AfterJumped[1] / AfterJumped[0]},
        {"Save As / plain write()", SaveAs[1] / SaveAs[0]}};
    for (const auto& [pWhat, Ratio] : Goals)
        std::printf("  %-48s %8.2f  (goal <= 1.20)%s\n", pWhat, Ratio, Ratio <= 1.2 ? "" : "  SHORT");
    return 0;
}
