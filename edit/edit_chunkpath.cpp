/*
 * Turns chunk paths into chunks and back. Lookups read a path from the left, one component at a
 * time, and go down one chunk per component, while the parent and last-component functions only
 * cut the string where its components start and never look at the document. The walk goes the
 * other way: it recurses through the fields and builds each path by joining a component to the
 * parent's. Nothing is kept between calls.
 */
#include "edit_chunkpath.h"

#include <vector>

#include "util/snk/util_snk_access.h"

namespace {

using SComponent = kvx_SUtilSnkPathComp;

// Offsets of the components of Path, in order; false when Path does not read as a path.
bool ComponentStarts(std::string_view Path, std::vector<std::size_t>& Starts) {
    // The scan shortens Rest from the front, so the length already consumed is the offset of the
    // next component: "items[2]/stats" gives 0 and 9. On failure Starts keeps what was pushed so
    // far, so callers must test the result first.
    std::string_view Rest = Path;
    SComponent Comp;
    while (!Rest.empty()) {
        Starts.push_back(Path.size() - Rest.size());
        if (kvx_UtilSnkScanPathComp(Rest, Comp))
            return false;
    }
    return true;
}

kvx_CUtilSnkChunk* SubChunk(kvx_CUtilSnkChunk* pChunk, const SComponent& Comp) {
    kvx_CUtilSnkField* pField = pChunk->FindField(Comp.m_Name);
    if (!pField)
        return nullptr;
    // A negative element means the component has no index. The form must fit the field type: an
    // index on a Chunk field, or none on a chunk array, finds nothing.
    if (Comp.m_Elem < 0)
        return pField->GetType() == kvx_EUtilSnkType::Chunk ? pField->GetChunk() : nullptr;
    if (pField->GetType() != kvx_EUtilSnkType::ChunkArray)
        return nullptr;
    return pField->GetChunkAt(Comp.m_Elem);
}

bool Walk(kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Path, int Depth,
          const std::function<bool(const kvx_SEditChunkNode&)>& Visit) {
    // The node refers to Path, which for a sub-chunk is a temporary of the recursive call, so a
    // Visit that keeps the path must copy it.
    if (!Visit(kvx_SEditChunkNode{Path, pChunk, Depth}))
        return false;
    for (int FieldIdx = 0; FieldIdx < pChunk->GetFieldCnt(); ++FieldIdx) {
        const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(FieldIdx);
        if (pField->GetType() == kvx_EUtilSnkType::Chunk) {
            if (!Walk(pField->GetChunk(), kvx_EditChunkPathJoin(Path, pField->GetName(), -1),
                      Depth + 1, Visit))
                return false;
        } else if (pField->GetType() == kvx_EUtilSnkType::ChunkArray) {
            for (int Idx = 0; Idx < pField->GetChunkCnt(); ++Idx)
                if (!Walk(pField->GetChunkAt(Idx),
                          kvx_EditChunkPathJoin(Path, pField->GetName(), Idx), Depth + 1, Visit))
                    return false;
        }
    }
    return true;
}

}  // namespace

kvx_CUtilStr kvx_EditChunkPathJoin(const kvx_CUtilStr& Parent, const kvx_CUtilStr& FieldName,
                                   int Idx) {
    kvx_CUtilStr Path = Parent;
    kvx_UtilSnkAppendPathComp(Path, FieldName.GetView(), Idx);
    return Path;
}

kvx_CUtilStr kvx_EditChunkPathParent(const kvx_CUtilStr& Path) {
    std::vector<std::size_t> Starts;
    if (!ComponentStarts(Path.GetView(), Starts) || Starts.size() < 2)
        return kvx_CUtilStr();
    // The last component starts just after its '/', hence the minus one: for "items[2]/stats" the
    // start is 9 and the first 8 characters, "items[2]", remain.
    return Path.GetSub(0, int(Starts.back() - 1));
}

kvx_CUtilStr kvx_EditChunkPathLast(const kvx_CUtilStr& Path) {
    std::vector<std::size_t> Starts;
    if (!ComponentStarts(Path.GetView(), Starts) || Starts.empty())
        return Path;
    return kvx_CUtilStr(Path.GetView().substr(Starts.back()));
}

kvx_CUtilSnkChunk* kvx_EditChunkAt(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path) {
    if (!pRoot || Path.IsEmpty())
        return pRoot;
    kvx_CUtilSnkChunk* pChunk = pRoot;
    std::string_view Rest = Path.GetView();
    SComponent Comp;
    while (pChunk && !Rest.empty())
        pChunk = kvx_UtilSnkScanPathComp(Rest, Comp) ? nullptr : SubChunk(pChunk, Comp);
    return pChunk;
}

kvx_CUtilStr kvx_EditChunkPathExisting(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path) {
    kvx_CUtilStr Cur = Path;
    // This ends even for a malformed path or a null root, since each parent is shorter and an
    // unreadable path has the parent "".
    while (!Cur.IsEmpty() && !kvx_EditChunkAt(pRoot, Cur))
        Cur = kvx_EditChunkPathParent(Cur);
    return Cur;
}

bool kvx_EditChunkWalk(kvx_CUtilSnkChunk* pRoot,
                       const std::function<bool(const kvx_SEditChunkNode&)>& Visit) {
    return pRoot ? Walk(pRoot, kvx_CUtilStr(), 0, Visit) : true;
}

bool kvx_EditFieldHoldsChunks(const kvx_CUtilSnkField* pField) {
    return pField && (pField->GetType() == kvx_EUtilSnkType::Chunk ||
                      pField->GetType() == kvx_EUtilSnkType::ChunkArray);
}
