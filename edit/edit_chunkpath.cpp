#include "edit_chunkpath.h"

#include <charconv>

namespace {

// One component of a chunk path: a field name and an optional element index.
struct SComponent {
    std::string_view m_Name;
    int m_Idx;  // -1: no index
    bool m_Ok;
};

SComponent ParseComponent(std::string_view Text) {
    if (Text.empty() || Text.back() != ']')
        return {Text, -1, !Text.empty()};
    std::size_t Open = Text.rfind('[');
    if (Open == std::string_view::npos || Open == 0)
        return {Text, -1, false};
    int Idx = -1;
    const char* pBegin = Text.data() + Open + 1;
    const char* pEnd = Text.data() + Text.size() - 1;
    auto Result = std::from_chars(pBegin, pEnd, Idx);
    bool Ok = Result.ec == std::errc() && Result.ptr == pEnd && Idx >= 0;
    return {Text.substr(0, Open), Idx, Ok};
}

kvx_CUtilSnkChunk* SubChunk(kvx_CUtilSnkChunk* pChunk, const SComponent& Comp) {
    kvx_CUtilSnkField* pField = pChunk->FindField(Comp.m_Name);
    if (!pField)
        return nullptr;
    if (Comp.m_Idx < 0)
        return pField->GetType() == kvx_EUtilSnkType::Chunk ? pField->GetChunk() : nullptr;
    if (pField->GetType() != kvx_EUtilSnkType::ChunkArray)
        return nullptr;
    return pField->GetChunkAt(Comp.m_Idx);
}

bool Walk(kvx_CUtilSnkChunk* pChunk, const kvx_CUtilStr& Path, int Depth,
          const std::function<bool(const kvx_SEditChunkNode&)>& Visit) {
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
    kvx_CUtilStrBuf Buf(Parent);
    if (!Parent.IsEmpty())
        Buf.AppendChar('/');
    Buf.Append(FieldName);
    if (Idx >= 0) {
        Buf.AppendChar('[');
        Buf.Append(std::to_string(Idx));
        Buf.AppendChar(']');
    }
    return Buf.GetStr();
}

kvx_CUtilStr kvx_EditChunkPathParent(const kvx_CUtilStr& Path) {
    std::size_t Slash = Path.GetView().rfind('/');
    return Slash == std::string_view::npos ? kvx_CUtilStr() : Path.GetSub(0, int(Slash));
}

kvx_CUtilSnkChunk* kvx_EditChunkAt(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path) {
    if (!pRoot || Path.IsEmpty())
        return pRoot;
    kvx_CUtilSnkChunk* pChunk = pRoot;
    std::string_view Rest = Path.GetView();
    for (;;) {
        std::size_t Slash = Rest.find('/');
        SComponent Comp = ParseComponent(Rest.substr(0, Slash));
        pChunk = Comp.m_Ok ? SubChunk(pChunk, Comp) : nullptr;
        if (!pChunk || Slash == std::string_view::npos)
            return pChunk;
        Rest = Rest.substr(Slash + 1);
    }
}

kvx_CUtilStr kvx_EditChunkPathExisting(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path) {
    kvx_CUtilStr Cur = Path;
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
