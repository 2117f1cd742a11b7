// Helpers shared by the editor's tests: documents from the text notation, temporary directories.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "util/snk/util_snk.h"

// A chunk read from the text notation; a text that does not read fails the test and gives null.
kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_EditTestChunk(const std::string& Text);
// The chunk in the fresh text form ("<null>" for null): its contents, whatever its layout.
std::string kvx_EditTestText(const kvx_CUtilSnkChunk* pChunk);
// The text notation of a document text as the writer puts it, for comparisons.
std::string kvx_EditTestNorm(const std::string& Text);

// A socket file at Path, as a server leaves one behind.
void kvx_EditTestMakeSocket(const std::string& Path);

// A directory of its own below the system's temporary directory (or below Base), removed with
// what it holds.
class kvx_CEditTestDir {
public:
    explicit kvx_CEditTestDir(const std::string& Base = std::string());
    ~kvx_CEditTestDir();
    const std::string& Path() const noexcept { return m_Path; }
    std::string File(const std::string& Name) const { return m_Path + "/" + Name; }
    void Write(const std::string& Name, const std::string& Text) const;
    std::string Read(const std::string& Name) const;
    // Names of the entries, sorted.
    std::vector<std::string> List() const;

private:
    std::string m_Path;
};

// While it lives, Dir cannot be written to by this process: its permissions are taken away, and a
// process running as root (which ignores them) runs as nobody meanwhile.
class kvx_CEditTestReadOnlyDir {
public:
    explicit kvx_CEditTestReadOnlyDir(const std::string& Dir);
    ~kvx_CEditTestReadOnlyDir();

private:
    std::string m_Dir;
    bool m_WasRoot;
};
