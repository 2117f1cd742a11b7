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
        m_Todo.assign({{&Root, 0, nullptr, -1}});
        m_Way.clear();
        m_Order = 0;
    }
    bool IsDone() const noexcept { return m_Todo.empty(); }
    // Visits the next chunk in document order (the walk is not done); Visit's result.
    template <class TVisit>
    bool VisitNext(TVisit&& Visit) {
        STodo One = m_Todo.back();
        m_Todo.pop_back();
        // The way to a chunk is the way to its parent and the field it stands in.
        if (One.m_Depth > 0) {
            m_Way.resize(std::size_t(One.m_Depth - 1));
            m_Way.push_back({One.m_pName, One.m_Elem});
        }
        if (!Visit(*One.m_pChunk, m_Order++)) {
            m_Todo.clear();
            return false;
        }
        PushSubs(*One.m_pChunk, One.m_Depth + 1, m_Todo);
        return true;
    }
    // The path of the chunk being visited.
    kvx_CUtilStr PathNow() const {
        kvx_CUtilStr Path;
        for (const SStep& Step : m_Way)
            Path = kvx_EditChunkPathJoin(Path, *Step.m_pName, Step.m_Elem);
        return Path;
    }

private:
    struct STodo {
        const kvx_CUtilSnkChunk* m_pChunk;
        int m_Depth;
        const kvx_CUtilStr* m_pName;
        int m_Elem;
    };
    struct SStep {
        const kvx_CUtilStr* m_pName;
        int m_Elem;
    };
    // The next in document order goes on top.
    static void PushSubs(const kvx_CUtilSnkChunk& Chunk, int Depth, std::vector<STodo>& Todo) {
        for (int Idx = Chunk.GetFieldCnt() - 1; Idx >= 0; --Idx) {
            const kvx_CUtilSnkField* pField = Chunk.GetFieldAt(Idx);
            if (pField->GetType() == kvx_EUtilSnkType::Chunk)
                Todo.push_back({pField->GetChunk(), Depth, &pField->GetName(), -1});
            else if (pField->GetType() == kvx_EUtilSnkType::ChunkArray)
                for (int Elem = pField->GetChunkCnt() - 1; Elem >= 0; --Elem)
                    Todo.push_back({pField->GetChunkAt(Elem), Depth, &pField->GetName(), Elem});
        }
    }

    std::vector<STodo> m_Todo;
    std::vector<SStep> m_Way;
    int m_Order = 0;
};
