// Memory for the trees the text reader builds. A document of many megabytes holds hundreds of
// thousands of fields and chunks; taking each from the heap on its own costs more than reading
// it. The reader takes them from blocks instead (each block from the host's allocation hooks), and
// a block goes back to the heap when the last object in it is released. Objects in a block behave
// like any others: they are reference-counted one by one and may outlive the reader and each
// other; a block merely stays while any of its objects lives.
#pragma once

#include <cstddef>

#include "util/snk/util_snk.h"

class kvx_CUtilSnkPool {
public:
    kvx_CUtilSnkPool() = default;
    // Lets go of the block being filled; it is freed here when nothing was made in it.
    ~kvx_CUtilSnkPool();
    kvx_CUtilSnkPool(const kvx_CUtilSnkPool&) = delete;
    kvx_CUtilSnkPool& operator=(const kvx_CUtilSnkPool&) = delete;

    kvx_CUtilPtr<kvx_CUtilSnkField> NewField(kvx_CUtilStr&& Name);
    kvx_CUtilPtr<kvx_CUtilSnkChunk> NewChunk();

    // Moves Cnt fields into Chunk (leaving the pointers null) without looking for their names:
    // the caller has made sure that they differ from each other and from the chunk's fields.
    static void AppendUnique(kvx_CUtilSnkChunk& Chunk, kvx_CUtilPtr<kvx_CUtilSnkField>* pFields,
                             std::size_t Cnt);

private:
    // Room for Size bytes (aligned for any field or chunk) in the current block, which may be a new one.
    void* Alloc(std::size_t Size);

    kvx_SUtilSnkPoolBlock* m_pBlock = nullptr;
    std::size_t m_NextBlockSize = 4096;
};
