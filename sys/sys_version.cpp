// Load-time compatibility check.
//
// The record of failed checks is the system library's own bookkeeping and deliberately uses the
// standard heap rather than the allocation hooks: a module loaded during a test must not look like
// a leak of the code under test.

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "sys/sys_tags.h"
#include "sys/sys_version.h"

namespace {

struct SVersionRecord {
    std::mutex m_Mutex;
    int m_CheckCnt = 0;
    int m_MismatchCnt = 0;
    // A deque never moves its elements, so the texts handed out by kvx_SysVersionMismatchText stay
    // valid while later mismatches are added.
    std::deque<std::string> m_Mismatches;
};

// Checks run from static initialisers of modules, possibly before this library's own statics are
// set up; a function-local static is made on first use instead.
SVersionRecord& GetRecord() {
    static SVersionRecord Record;
    return Record;
}

std::string TextOf(const char* pSourcePath, const char* pCompileTag) {
    std::string Text = pSourcePath ? pSourcePath : "";
    Text += ": compile tag ";
    Text += pCompileTag ? pCompileTag : "";
    Text += ", host ";
    Text += kvx_SysTagCompile;
    return Text;
}

}  // namespace

const char* kvx_SysCompileTag() noexcept {
    return kvx_SysTagCompile;
}

void kvx_SysVersionCheckWith(const char* pSourcePath, const char* pCompileTag) noexcept {
    SVersionRecord& Record = GetRecord();
    std::lock_guard<std::mutex> Lock(Record.m_Mutex);
    ++Record.m_CheckCnt;
    if (pCompileTag && std::string(pCompileTag) == kvx_SysTagCompile)
        return;
    ++Record.m_MismatchCnt;
    try {
        Record.m_Mismatches.push_back(TextOf(pSourcePath, pCompileTag));
        std::fprintf(stderr, "korvex: version mismatch: %s\n", Record.m_Mismatches.back().c_str());
    } catch (...) {
        // Out of memory while loading a module: the mismatch can no longer be kept, but the check
        // must not take the process down.
        std::fprintf(stderr, "korvex: version mismatch in %s (not recorded)\n",
                     pSourcePath ? pSourcePath : "");
    }
}

int kvx_SysVersionCheckCount() noexcept {
    SVersionRecord& Record = GetRecord();
    std::lock_guard<std::mutex> Lock(Record.m_Mutex);
    return Record.m_CheckCnt;
}

int kvx_SysVersionMismatchCount() noexcept {
    SVersionRecord& Record = GetRecord();
    std::lock_guard<std::mutex> Lock(Record.m_Mutex);
    return Record.m_MismatchCnt;
}

const char* kvx_SysVersionMismatchText(int Idx) noexcept {
    SVersionRecord& Record = GetRecord();
    std::lock_guard<std::mutex> Lock(Record.m_Mutex);
    if (Idx < 0 || std::size_t(Idx) >= Record.m_Mismatches.size())
        return "";
    return Record.m_Mismatches[std::size_t(Idx)].c_str();
}
