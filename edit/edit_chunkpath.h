// How the editor names the chunks of a document. The root chunk is "", the chunk of a Chunk field
// "stats" of the root is "stats", element 2 of a chunk-array field "items" is "items[2]", and
// deeper chunks join these with '/' ("items[2]/stats"). A field name that holds '/', '[', ']', a
// quote or a backslash is written between quotes: "a/b"/c is the chunk c in the field "a/b",
// never b in a, so every chunk has a path of its own. This is the form of the field paths of
// kvx_CUtilSnkAccessTree, so a chunk path followed by '/' and a field name is a field path below
// the root.
#pragma once

#include <functional>
#include <vector>

#include "util/snk/util_snk.h"

// A chunk of the document with its path and its depth (the root: 0).
struct kvx_SEditChunkNode {
    const kvx_CUtilStr& m_Path;
    kvx_CUtilSnkChunk* m_pChunk;
    int m_Depth;
};

// The path of a sub-chunk of the chunk at Parent: field FieldName, element Idx (-1 for a Chunk
// field).
kvx_CUtilStr kvx_EditChunkPathJoin(const kvx_CUtilStr& Parent, const kvx_CUtilStr& FieldName,
                                   int Idx);
// The path of the chunk that holds the chunk at Path ("" for the root and its direct sub-chunks;
// the root has no parent and gives "" too).
kvx_CUtilStr kvx_EditChunkPathParent(const kvx_CUtilStr& Path);
// The last component of Path, as written there ("items[2]", "\"a/b\""); Path itself when it does
// not read as a path.
kvx_CUtilStr kvx_EditChunkPathLast(const kvx_CUtilStr& Path);
// The chunk at Path below pRoot; null when the path names none (malformed, a missing field, an
// index past the end, a field that holds no chunk).
kvx_CUtilSnkChunk* kvx_EditChunkAt(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path);
// The path of the deepest existing chunk on the way to Path: Path itself when it exists, else the
// nearest ancestor that does (at worst the root, "").
kvx_CUtilStr kvx_EditChunkPathExisting(kvx_CUtilSnkChunk* pRoot, const kvx_CUtilStr& Path);

// Visits every chunk of the document in document order: a chunk before its sub-chunks, sub-chunks
// in the order of their fields (the order of the tree, and of "defined before"). Visit returns
// false to stop the walk; the result tells whether the walk went to the end.
bool kvx_EditChunkWalk(kvx_CUtilSnkChunk* pRoot,
                       const std::function<bool(const kvx_SEditChunkNode&)>& Visit);

// True when the field holds sub-chunks (a Chunk or a chunk-array field).
bool kvx_EditFieldHoldsChunks(const kvx_CUtilSnkField* pField);

// Every chunk of the document in document order, as kvx_EditChunkWalk gives them, but with a
// stack of its own and no path spelled: the path of the chunk being visited is spelled only when
// asked for (PathNow), from the fields on the way to it. Visit(chunk, order) is called with the
// chunk's place in document order (the root: 0) and returns false to stop the walk. For walks over every chunk of a big document,
// where a path per chunk would cost more than the visit.
class kvx_CEditChunkOrderWalk {
public:
    template <class TVisit>
    void Run(const kvx_CUtilSnkChunk& Root, TVisit&& Visit) {
        Start(Root);
        while (!IsDone() && VisitNext(Visit)) {
        }
    }
    // Starts a walk taken a chunk at a time (VisitNext), for walks spread over several events.
    // The walk holds pointers into the tree: whoever resumes it makes sure the tree has not
    // changed since Start.
    void Start(const kvx_CUtilSnkChunk& Root) {
        m_Open.clear();
        m_Way.clear();
        m_Next = {&Root, 0, {nullptr, -1}};
        m_Order = 0;
    }
    bool IsDone() const noexcept { return !m_Next.m_pChunk; }
    // Visits the next chunk in document order (the walk is not done); Visit's result.
    template <class TVisit>
    bool VisitNext(TVisit&& Visit) {
        const SNext One = m_Next;
        // The way to a chunk is the way to its parent and the field it stands in.
        if (One.m_Depth > 0) {
            m_Way.resize(std::size_t(One.m_Depth - 1));
            m_Way.push_back(One.m_Step);
        }
        if (!Visit(*One.m_pChunk, m_Order++)) {
            m_Open.clear();
            m_Next = SNext();
            return false;
        }
        m_Open.push_back({One.m_pChunk, 0, 0});
        FindNext();
        return true;
    }
    // A step of the way from the root to a chunk: the field it stands in and its element.
    struct SStep {
        const kvx_CUtilStr* m_pName;
        int m_Elem;
    };
    // The way to the chunk being visited, for a caller that spells its path later (PathOf),
    // while the tree is as it was.
    const std::vector<SStep>& GetWay() const noexcept { return m_Way; }
    // The path of the chunk being visited.
    kvx_CUtilStr PathNow() const { return PathOf(m_Way.begin(), m_Way.end()); }
    // The path of the chunk at the way of the steps from First to Last.
    template <class TIt>
    static kvx_CUtilStr PathOf(TIt First, TIt Last) {
        kvx_CUtilStr Path;
        for (; First != Last; ++First)
            Path = kvx_EditChunkPathJoin(Path, *First->m_pName, First->m_Elem);
        return Path;
    }

private:
    // A chunk whose sub-chunks are being visited, with the place of the next one: a cursor per
    // level rather than every sub-chunk on a stack, which for an array of a million chunks would
    // be a stack of a million.
    struct SOpen {
        const kvx_CUtilSnkChunk* m_pChunk;
        int m_Field;
        int m_Elem;
    };
    struct SNext {
        const kvx_CUtilSnkChunk* m_pChunk = nullptr;
        int m_Depth = 0;
        SStep m_Step{nullptr, -1};
    };
    // The next in document order: the next sub-chunk of the deepest open chunk that has one left.
    void FindNext() {
        while (!m_Open.empty()) {
            SOpen& Top = m_Open.back();
            for (; Top.m_Field < Top.m_pChunk->GetFieldCnt(); ++Top.m_Field, Top.m_Elem = 0) {
                const kvx_CUtilSnkField* pField = Top.m_pChunk->GetFieldAt(Top.m_Field);
                const int Depth = int(m_Open.size());
                if (pField->GetType() == kvx_EUtilSnkType::Chunk && Top.m_Elem == 0) {
                    Top.m_Elem = 1;
                    m_Next = {pField->GetChunk(), Depth, {&pField->GetName(), -1}};
                    return;
                }
                if (pField->GetType() == kvx_EUtilSnkType::ChunkArray &&
                    Top.m_Elem < pField->GetChunkCnt()) {
                    const int Elem = Top.m_Elem++;
                    m_Next = {pField->GetChunkAt(Elem), Depth, {&pField->GetName(), Elem}};
                    return;
                }
            }
            m_Open.pop_back();
        }
        m_Next = SNext();
    }

    std::vector<SOpen> m_Open;
    SNext m_Next;
    std::vector<SStep> m_Way;
    int m_Order = 0;
};
