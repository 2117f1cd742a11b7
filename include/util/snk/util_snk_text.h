// The chunk text notation: a document as a person writes it in any text editor. The notation is
// described in docs/chunk-notation.md.
#pragma once

#include <optional>
#include <vector>

#include "sys/sys_export.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"

// Where the writer put each field: the line (1 based) of the field's first character. A save
// (kvx_CUtilSnkText::WriteSaved) names chunks too: then m_pField is null, and the line is the one
// of the chunk's '{'.
struct kvx_SUtilSnkTextPlace {
    const kvx_CUtilSnkField* m_pField;
    int m_Line;
    const kvx_CUtilSnkChunk* m_pChunk = nullptr;
};

// A written text as the pieces it is made of, in order: long runs copied from a document's source
// (which the pieces keep alive) and the writer's own text between them. A save writes the pieces
// out one after the other, so that the unchanged bulk of a big document is not copied first.
class KVX_EXPORT kvx_CUtilSnkTextPieces {
public:
    // The pieces, valid while this object lives and is not moved.
    std::vector<std::string_view> GetPieces() const;
    std::size_t GetSize() const noexcept;
    // The whole text in one string.
    kvx_CUtilStr Join() const;

private:
    friend class kvx_CUtilSnkText;
    kvx_CUtilStr m_Own;
    kvx_CUtilPtr<kvx_CUtilSnkSource> m_pSource;
    // The runs of the source, each before the position of m_Own where it goes.
    std::vector<std::pair<std::size_t, std::string_view>> m_Runs;
    // For the infos after the save (kvx_CUtilSnkText::TakeSaved): the shifts of the source's
    // lines, when the save notes them (kvx_CUtilSnkSource::SetSavedAs).
    std::optional<std::vector<kvx_CUtilSnkSource::SLineShift>> m_Shifts;
};

class KVX_EXPORT kvx_CUtilSnkText {
public:
    // Reads a whole text into a new chunk. Every field and chunk gets the info "<SourceName>:<line>".
    // Errors are reported to pMsgHandler with id "util/snk/text.syntax" (or a more specific id),
    // location "<SourceName>:<line>:<column>" and a text that says what was expected; on any error
    // the result is null (a partly read document is never returned).
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> Read(kvx_CUtilMsgHandler* pMsgHandler,
                                                const kvx_CUtilStr& SourceName,
                                                std::string_view Text);
    // The same for a text that the tree's source takes over as it is (Read copies the text it is
    // given): the way to read a text held for nothing else, such as a file's.
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> ReadKeeping(kvx_CUtilMsgHandler* pMsgHandler,
                                                       const kvx_CUtilStr& SourceName,
                                                       kvx_CUtilStr&& Text);
    // Reads a file; an unreadable file is reported ("util/snk/text.file_read") and gives null.
    static kvx_CUtilPtr<kvx_CUtilSnkChunk> ReadFile(kvx_CUtilMsgHandler* pMsgHandler,
                                                    const kvx_CUtilStr& Path);

    // The chunk's fields as text that Read turns back into an equal chunk (IsChunkEqual). A tree
    // read from text is written as it was read, with its edits: comments, blanks, line ends and
    // the spelling of values stay, and only what changed is written anew, in the layout of its
    // neighbours. A nested chunk read from text is written as the text of its inside, without the
    // indentation of its place. A tree built by a program gets the fresh form (WriteFresh). Floats
    // are written with enough digits to read back exactly. When pPlaces is given it receives the
    // line of each field written.
    static kvx_CUtilStr Write(const kvx_CUtilSnkChunk* pChunk,
                              std::vector<kvx_SUtilSnkTextPlace>* pPlaces = nullptr);
    // Write for a file that infos name InfoName (a save). Parts that nothing edited since they
    // were read are copied in one go. While the infos of the text read are those the reader gave
    // (kvx_CUtilSnkSource::AreInfosAsRead), the fields of such parts are not visited: the text
    // notes by how many lines each part moved, and their infos follow (TakeSaved). Moved receives
    // the fields that need an info of their own, with the line they are written on: those written
    // anew, those whose info was set since they were read (kvx_CUtilSnkSource::NoteInfoSet) and
    // is not "<InfoName>:<line>" there, and every such field once the infos set were too many to
    // note.
    // The text comes in pieces (kvx_CUtilSnkTextPieces).
    static kvx_CUtilSnkTextPieces WriteSaved(const kvx_CUtilSnkChunk* pChunk,
                                             const kvx_CUtilStr& InfoName,
                                             std::vector<kvx_SUtilSnkTextPlace>& Moved);
    // After the text of WriteSaved is saved: the infos of the document name InfoName and the
    // lines of the saved text.
    static void TakeSaved(const kvx_CUtilSnkTextPieces& Text,
                          const std::vector<kvx_SUtilSnkTextPlace>& Moved,
                          const kvx_CUtilStr& InfoName);
    // The fresh form, whatever the tree was read from: one field per line, four spaces of
    // indentation per level, values in their shortest exact spelling, no comments. Equal trees
    // give equal texts.
    static kvx_CUtilStr WriteFresh(const kvx_CUtilSnkChunk* pChunk,
                                   std::vector<kvx_SUtilSnkTextPlace>* pPlaces = nullptr);
};
