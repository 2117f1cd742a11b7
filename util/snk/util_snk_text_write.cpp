// Writer of the chunk text notation (docs/chunk-notation.md).
//
// A tree built by a program is laid out for a person: one field per line, four spaces per level
// (the fresh form). A tree read from text is written as it was read: the writer copies the source
// text between and around the values (blanks, comments, commas, line ends) and renders anew only
// what an edit changed, in the layout of its neighbours (the kept form). Whether a value changed
// is found out at writing time, by decoding its source token and comparing: edits reach a tree in
// many ways (setters, element writes, copies), and none of them has to report to the writer.
//
// Both forms walk the tree without recursion over its depth: a program can build trees far deeper
// than any stack. The kept form descends only through chunks that carry a span, whose depth the
// reader bounds; below a depth that no read text reaches, the rest is written in the fresh form.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "util_snk_intern.h"
#include "util_snk_lex.h"
#include "util/snk/util_snk_text.h"

namespace {

// Scalar arrays break onto a further line once a line has grown past this column.
constexpr std::size_t kWrapColumn = 96;
// Chunks of the kept form nest at most this deep (a text-page store can put a read chunk inside
// another); deeper ones are written in the fresh form.
constexpr int kMaxKeptDepth = 320;
// Lines deeper than this many levels are indented as this level: a program can build trees of any
// depth, and indentation in proportion to the depth would make the text of a deep tree grow as
// the square of its depth.
constexpr int kMaxIndentLevels = 32;

bool IsBareName(std::string_view Name) {
    if (Name.empty())
        return false;
    for (char Ch : Name) {
        bool Plain = (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') ||
                     (Ch >= '0' && Ch <= '9') || Ch == '_' || Ch == '-' || Ch == '.';
        if (!Plain)
            return false;
    }
    return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsLineBlank(char Ch) {
    return Ch == ' ' || Ch == '\t';
}

// A character that ends a token of its own: what follows it never runs into it.
bool IsCloser(char Ch) { return Ch == '}' || Ch == ']' || Ch == '"'; }

// Blanks within a line (a CR of a CR LF included) from Pos on, up to End.
std::size_t SkipLineBlanks(std::string_view Text, std::size_t Pos, std::size_t End) {
    while (Pos < End && (IsLineBlank(Text[Pos]) || Text[Pos] == '\r'))
        ++Pos;
    return Pos;
}

std::uint32_t FloatBits(float Val) {
    if (std::isnan(Val))
        return 0x7FC00000u;
    std::uint32_t Bits;
    std::memcpy(&Bits, &Val, sizeof Bits);
    return Bits;
}

// The blanks that open the line holding Pos.
std::string_view LineIndentAt(std::string_view Text, std::size_t Pos) {
    std::size_t Start = Text.rfind('\n', Pos == 0 ? 0 : Pos - 1);
    Start = Start == std::string_view::npos || Pos == 0 ? 0 : Start + 1;
    std::size_t End = Start;
    while (End < Text.size() && IsLineBlank(Text[End]))
        ++End;
    return Text.substr(Start, End - Start);
}

// The lead of an item on its line without a comma in it: a line may open with the comma of the
// item before it (", b = 2"), which must go when no item comes before it any more.
std::string LeadWithoutComma(std::string_view Lead) {
    std::size_t Comma = Lead.find(',');
    if (Comma == std::string_view::npos)
        return std::string(Lead);
    std::size_t After = Comma + 1;
    while (After < Lead.size() && IsLineBlank(Lead[After]))
        ++After;
    return std::string(Lead.substr(0, Comma)).append(Lead.substr(After));
}

// Calls Fn with each line of Text, its line end included.
template <class FLine>
void ForEachLine(std::string_view Text, FLine Fn) {
    for (std::size_t Pos = 0; Pos < Text.size();) {
        std::size_t End = std::min(Text.size(), Text.find('\n', Pos) + 1);
        if (End == 0)
            End = Text.size();
        Fn(Text.substr(Pos, End - Pos));
        Pos = End;
    }
}

// How a source ends its lines, and one level of its indentation: the writer's new lines follow
// the document they go into.
struct SStyle {
    std::string_view m_NewLine = "\n";
    std::string_view m_Unit = "    ";
};

SStyle StyleOf(std::string_view Text) {
    SStyle Style;
    std::size_t Nl = Text.find('\n');
    if (Nl != std::string_view::npos && Nl > 0 && Text[Nl - 1] == '\r')
        Style.m_NewLine = "\r\n";
    // The first indented line that holds something gives the unit.
    for (std::size_t Pos = 0; Nl != std::string_view::npos; Nl = Text.find('\n', Pos)) {
        Pos = Nl + 1;
        std::size_t End = Pos;
        while (End < Text.size() && IsLineBlank(Text[End]))
            ++End;
        if (End == Pos || End >= Text.size() || Text[End] == '\r' || Text[End] == '\n' ||
            Text[End] == '#')
            continue;
        std::string_view Run = Text.substr(Pos, End - Pos);
        Style.m_Unit = Run[0] == '\t' ? std::string_view("\t") : Run.size() <= 8 ? Run : "    ";
        break;
    }
    return Style;
}

// Where the writer left a run of the body out of its output: before m_At of it.
struct SHole {
    std::size_t m_At;
    std::string_view m_Text;
};

// What the writer tells of the fields it writes: nothing, the line of every field, or (for a save)
// only the fields whose info is not yet "<InfoName>:<line>".
struct SPlacesWanted {
    bool m_Want = false;
    const kvx_CUtilStr* m_pInfoName = nullptr;
};

class CWriter {
public:
    CWriter(kvx_CUtilStr& Out, SPlacesWanted Wanted, const SStyle& Style,
            const kvx_CUtilSnkSource* pBodySource)
        : m_rOut(Out),
          m_WantPlaces(Wanted.m_Want),
          m_pInfoName(Wanted.m_pInfoName),
          m_Style(Style),
          m_pBodySource(pBodySource),
          m_Body(pBodySource ? pBodySource->GetBody() : std::string_view()),
          // The fields of the body that nothing edited or gave an info carry the infos of their
          // lines: where the output keeps those lines, a save has nothing to give them.
          m_InfosAsRead(pBodySource && pBodySource->AreInfosAsRead()),
          m_Shifting(m_pInfoName && pBodySource) {}

    // Long runs of the body may be left out of the output, listed in Holes; Finish ends them.
    void LeaveOutInto(std::vector<SHole>& Holes) { m_pHoles = &Holes; }
    void Finish() { FlushRun(); }

    const std::vector<kvx_SUtilSnkTextPlace>& GetPlaces() const { return m_Places; }
    std::vector<kvx_SUtilSnkTextPlace>& GetPlaces() { return m_Places; }
    // For a save: the runs of the body copied, with the lines the output is ahead there
    // (kvx_CUtilSnkSource::SetSavedAs). While the body's infos are as read, the fields in them
    // are not visited. Null for a text that is not saved from a body.
    std::vector<kvx_CUtilSnkSource::SLineShift>* GetShifts() {
        return m_Shifting ? &m_Shifts : nullptr;
    }

    // The fields of a chunk at indentation Base, in the fresh form.
    void WriteFreshFields(const kvx_CUtilSnkChunk& Chunk, std::string_view Base) {
        m_FreshBase = Base;
        RunFresh(SFrame{&Chunk, nullptr, 0, 0, false});
    }

    // The fields of a chunk with a span, in the kept form; Base is the indentation of the line
    // that opens the chunk (for fields added to a chunk that had none).
    void WriteKeptBody(const kvx_CUtilSnkChunk& Chunk, std::string_view Base, int Depth);

    // A chunk's text on its own (the text page): a document as it is, the inside of a nested
    // chunk with the indentation of its place taken off.
    void WriteKeptAlone(const kvx_CUtilSnkChunk& Chunk);

private:
    // ----- output

    void Append(std::string_view Text) { Out().Append(Text); }
    void NewLine() { Append(m_Style.m_NewLine); }
    bool AtLineStart() { return OutSize() == m_LineStartAllowed || EndsWithNewLine(); }
    bool EndsWithNewLine() { return !Out().IsEmpty() && LastOut() == '\n'; }
    // The output's last byte; the output is not empty.
    char LastOut() { return Out()[Out().GetLen() - 1]; }
    std::size_t OutSize() { return std::size_t(Out().GetLen()); }
    // True when an item written now, with no blank before it, would run into the output's end.
    // Items may touch in the text read only after a closing bracket or quote ("t=[{}{}]",
    // "b={}c=2"); an item written anew before them may end otherwise ("b=18").
    bool RunsIntoLast() {
        return !AtLineStart() && !Out().IsEmpty() && !IsLineBlank(LastOut()) &&
               !IsCloser(LastOut()) && LastOut() != '{' && LastOut() != '[';
    }

    // Text of the body, copied as it is. Its lines are not counted: the writer keeps by how many
    // lines the output is ahead of the body at the end of the last copy (m_Ahead), and counts
    // only what it wrote itself since (m_Written) and the body it skipped or went back over.
    // True when the run is one of the save's shifts (GetShifts) and its fields need no visit.
    bool AppendSource(std::string_view Text) {
        const std::size_t Begin = std::size_t(Text.data() - m_Body.data());
        if (Text.empty() || m_Body.empty() || Text.data() < m_Body.data() ||
            Begin + Text.size() > m_Body.size()) {
            Append(Text);
            return false;
        }
        CountWritten();
        if (Begin != m_SrcPos || m_Written != 0) {
            m_Ahead += m_Written - BodyLinesBetween(m_SrcPos, Begin);
            m_Written = 0;
        }
        const bool Shifted = m_Shifting && NoteShift(Begin, Begin + Text.size()) && m_InfosAsRead;
        if (m_pHoles && m_Run.data() && m_Run.data() + m_Run.size() == Text.data()) {
            m_Run = std::string_view(m_Run.data(), m_Run.size() + Text.size());
        } else {
            FlushRun();
            if (m_pHoles)
                m_Run = Text;
            else
                m_rOut.Append(Text);
        }
        m_CountedTo = std::size_t(m_rOut.GetLen());
        m_SrcPos = Begin + Text.size();
        return Shifted;
    }

    // Runs come in the order of the body unless parts were moved or copied: a run at or before
    // one noted already is not noted, and its fields are visited.
    bool NoteShift(std::size_t Begin, std::size_t End) {
        if (!m_Shifts.empty() && Begin < m_Shifts.back().m_End)
            return false;
        if (!m_Shifts.empty() && Begin == m_Shifts.back().m_End &&
            m_Shifts.back().m_Lines == m_Ahead)
            m_Shifts.back().m_End = std::uint32_t(End);
        else
            m_Shifts.push_back({std::uint32_t(Begin), std::uint32_t(End), std::int32_t(m_Ahead)});
        return true;
    }

    // The output, with the run of the body that is pending put in first.
    kvx_CUtilStr& Out() {
        FlushRun();
        return m_rOut;
    }

    // A long run of the body is left out of the output, as a hole that the body fills when the
    // text is written out (kvx_CUtilSnkTextPieces); its end stays, so that what looks back at the
    // output's last line sees it. Only a run whose end holds a line end: the output's last line
    // then starts within the part kept.
    void FlushRun() {
        if (!m_Run.data())
            return;
        constexpr std::size_t kKept = 4096, kLeftOutMin = std::size_t(1) << 16;
        std::string_view Run = m_Run;
        m_Run = std::string_view();
        if (Run.size() >= kLeftOutMin &&
            Run.substr(Run.size() - kKept).find('\n') != std::string_view::npos) {
            m_pHoles->push_back({std::size_t(m_rOut.GetLen()), Run.substr(0, Run.size() - kKept)});
            Run.remove_prefix(Run.size() - kKept);
        }
        m_rOut.Append(Run);
        m_CountedTo = std::size_t(m_rOut.GetLen());  // a run has no lines to count
    }

    // The line (from 1) of body position Pos, from the source's index of its lines.
    long BodyLineAt(std::size_t Pos) const {
        return m_pBodySource ? m_pBodySource->LineAt(std::uint32_t(Pos)) : 1;
    }
    // The lines from body position From to To; negative when To comes first.
    long BodyLinesBetween(std::size_t From, std::size_t To) const {
        return BodyLineAt(To) - BodyLineAt(From);
    }

    void CountWritten() {
        if (m_Run.data())
            return;  // nothing follows the pending run
        m_Written += long(kvx_UtilSnkCountLineEnds(m_rOut.GetView().substr(m_CountedTo)));
        m_CountedTo = std::size_t(m_rOut.GetLen());
    }

    // The line of the output's end.
    int LineHere() {
        CountWritten();
        return int(BodyLineAt(m_SrcPos) + m_Ahead + m_Written);
    }

    // Where the output stands, to go back to (WriteKeptScalarArray tries a layout and may drop it).
    struct SMark {
        std::size_t m_Size, m_SrcPos, m_CountedTo;
        long m_Ahead, m_Written;
        std::size_t m_ShiftCnt;
        kvx_CUtilSnkSource::SLineShift m_LastShift;
    };
    SMark MarkHere() {
        CountWritten();
        return SMark{OutSize(), m_SrcPos,        m_CountedTo,
                     m_Ahead,   m_Written,       m_Shifts.size(),
                     m_Shifts.empty() ? kvx_CUtilSnkSource::SLineShift{} : m_Shifts.back()};
    }
    void BackTo(const SMark& Mark) {
        FlushRun();
        while (m_pHoles && !m_pHoles->empty() && m_pHoles->back().m_At >= Mark.m_Size)
            m_pHoles->pop_back();
        Out().Truncate(int(Mark.m_Size));
        m_SrcPos = Mark.m_SrcPos;
        m_CountedTo = Mark.m_CountedTo;
        m_Ahead = Mark.m_Ahead;
        m_Written = Mark.m_Written;
        m_Shifts.resize(Mark.m_ShiftCnt);
        if (!m_Shifts.empty())
            m_Shifts.back() = Mark.m_LastShift;  // it may have grown since
    }

    void Place(const kvx_CUtilSnkField& Field) {
        if (m_WantPlaces)
            PlaceAt(Field, LineHere());
    }

    void PlaceAt(const kvx_CUtilSnkField& Field, int Line) {
        if (!m_pInfoName || !HasInfoAfterSave(Field, Line))
            m_Places.push_back({&Field, Line});
    }

    // A chunk of a run of the body that a save visits, on the line of its '{'. Other chunks
    // follow the save's shifts.
    void PlaceChunkAt(const kvx_CUtilSnkChunk& Chunk, int Line) {
        if (m_pInfoName && !HasInfoAfterSave(Chunk, Line))
            m_Places.push_back({nullptr, Line, &Chunk});
    }

    // True when the field's (or chunk's) info reads "<InfoName>:<Line>" after the save without
    // being given one. An info as read follows the save's shifts, which are known at the end
    // only: a field visited gets its own, and its info is not made.
    template <class T>
    bool HasInfoAfterSave(const T& Object, int Line) {
        if (Object.GetPlace().IsInfoAsRead())
            return false;
        const kvx_CUtilSnkInfo Info = Object.GetInfoRef();
        return Info.GetLine() == Line && IsInfoNameSource(Info.GetSource().Get());
    }

    // True when infos of pSource name the file written for. Most fields share a few sources.
    bool IsInfoNameSource(const kvx_CUtilSnkSource* pSource) {
        if (!pSource || pSource == m_pNotInfoName)
            return false;
        if (pSource == m_pInfoNameSource)
            return true;
        const bool Is = pSource->GetText() == *m_pInfoName;
        (Is ? m_pInfoNameSource : m_pNotInfoName) = pSource;
        return Is;
    }

    // The text of Begin to End of Text, read there and not edited since, copied in one go: the
    // fields in it are those of Chunk (or Field alone, when not null) and what they hold.
    void CopyUnedited(std::string_view Text, std::size_t Begin, std::size_t End,
                      const kvx_CUtilSnkChunk* pChunk, const kvx_CUtilSnkField* pField);
    void PlaceUnedited(std::string_view Text, std::size_t Begin, int FirstLine,
                       const kvx_CUtilSnkChunk* pChunk, const kvx_CUtilSnkField* pField);

    void WriteName(const kvx_CUtilStr& Name) {
        if (IsBareName(Name.GetView()))
            Append(Name.GetView());
        else
            kvx_UtilSnkAppendQuoted(Out(), Name);
    }

    void WriteInt(int Val) {
        char Buf[16];
        std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof Buf, Val);
        Out().Append(std::string_view(Buf, std::size_t(Res.ptr - Buf)));
    }

    // ----- the fresh form

    void FreshIndent(int Level) {
        Append(m_FreshBase);
        for (int Idx = 0; Idx < std::min(Level, kMaxIndentLevels); ++Idx)
            Append(m_Style.m_Unit);
    }

    // One level of the fresh form's walk: the fields of a chunk, or the chunks of an array. The
    // frame that opened it has written the '{' or '[' and its line end; the level closes with the
    // matching bracket on a line of its own (Close), then ends that line unless it is the value
    // the walk was asked for (Outer).
    struct SFrame {
        const kvx_CUtilSnkChunk* m_pChunk;
        const kvx_CUtilSnkField* m_pArray;
        int m_Idx;
        int m_Level;
        bool m_Close;
        bool m_Outer = false;
    };

    void RunFresh(SFrame First) {
        std::vector<SFrame> Stack{First};
        while (!Stack.empty()) {
            SFrame& Frame = Stack.back();
            int Cnt = Frame.m_pChunk ? Frame.m_pChunk->GetFieldCnt() : Frame.m_pArray->GetChunkCnt();
            if (Frame.m_Idx == Cnt) {
                SFrame Done = Frame;
                Stack.pop_back();
                if (!Done.m_Close)
                    continue;
                FreshIndent(Done.m_Level - 1);
                Out().AppendChar(Done.m_pChunk ? '}' : ']');
                if (!Done.m_Outer)
                    NewLine();
                continue;
            }
            int Level = Frame.m_Level;
            if (Frame.m_pChunk) {
                const kvx_CUtilSnkField& Field = *Frame.m_pChunk->GetFieldAt(Frame.m_Idx++);
                FreshIndent(Level);
                Place(Field);
                WriteName(Field.GetName());
                Append(" = ");
                if (std::optional<SFrame> Inner = FreshOpen(Field, Level))
                    Stack.push_back(*Inner);
                else
                    NewLine();
            } else {
                const kvx_CUtilSnkChunk* pElem = Frame.m_pArray->GetChunkAt(Frame.m_Idx++);
                FreshIndent(Level);
                if (std::optional<SFrame> Inner = FreshOpenChunk(pElem, Level))
                    Stack.push_back(*Inner);
                else
                    NewLine();
            }
        }
    }

    // Writes Field's value at Level: a scalar or an empty value in full (nothing returned), else
    // its opening line, and the frame that writes the rest.
    std::optional<SFrame> FreshOpen(const kvx_CUtilSnkField& Field, int Level) {
        if (Field.GetType() == kvx_EUtilSnkType::Chunk)
            return FreshOpenChunk(Field.GetChunk(), Level);
        if (Field.GetType() != kvx_EUtilSnkType::ChunkArray) {
            WriteFreshScalar(Field, Level);
            return std::nullopt;
        }
        if (Field.GetChunkCnt() == 0) {
            Append("chunk[]");
            return std::nullopt;
        }
        Out().AppendChar('[');
        NewLine();
        return SFrame{nullptr, &Field, 0, Level + 1, true};
    }

    std::optional<SFrame> FreshOpenChunk(const kvx_CUtilSnkChunk* pChunk, int Level) {
        if (!pChunk || pChunk->GetFieldCnt() == 0) {
            Append("{}");
            return std::nullopt;
        }
        Out().AppendChar('{');
        NewLine();
        return SFrame{pChunk, nullptr, 0, Level + 1, true};
    }

    // A whole value in the fresh form at indentation Base, without a line end after it: Open
    // writes it or its opening line (FreshOpen, FreshOpenChunk).
    template <class FOpen>
    void WriteFreshAt(std::string_view Base, FOpen Open) {
        std::string_view Saved = m_FreshBase;
        m_FreshBase = Base;
        if (std::optional<SFrame> Inner = Open()) {
            Inner->m_Outer = true;
            RunFresh(*Inner);
        }
        m_FreshBase = Saved;
    }

    void WriteFreshValue(const kvx_CUtilSnkField& Field, std::string_view Base) {
        WriteFreshAt(Base, [&] { return FreshOpen(Field, 0); });
    }

    void WriteFreshChunk(const kvx_CUtilSnkChunk* pChunk, std::string_view Base) {
        WriteFreshAt(Base, [&] { return FreshOpenChunk(pChunk, 0); });
    }

    void WriteFreshScalar(const kvx_CUtilSnkField& Field, int Level) {
        switch (Field.GetType()) {
        case kvx_EUtilSnkType::None:
            Append("none");
            break;
        case kvx_EUtilSnkType::Int:
            WriteInt(Field.GetIntVal());
            break;
        case kvx_EUtilSnkType::Float:
            kvx_UtilSnkAppendFloat(Out(), Field.GetFloatVal());
            break;
        case kvx_EUtilSnkType::Str:
            kvx_UtilSnkAppendQuoted(Out(), Field.GetStrVal());
            break;
        case kvx_EUtilSnkType::IntArray:
            WriteScalarArray("int", Field.GetIntArr(), Level, [this](int Val) { WriteInt(Val); });
            break;
        case kvx_EUtilSnkType::FloatArray:
            WriteScalarArray("float", Field.GetFloatArr(), Level,
                             [this](float Val) { kvx_UtilSnkAppendFloat(Out(), Val); });
            break;
        case kvx_EUtilSnkType::StrArray:
            WriteScalarArray("str", Field.GetStrArr(), Level, [this](const kvx_CUtilStr& Val) {
                kvx_UtilSnkAppendQuoted(Out(), Val);
            });
            break;
        case kvx_EUtilSnkType::Chunk:
        case kvx_EUtilSnkType::ChunkArray:
            break;
        }
    }

    // "[a b c]", continued on further lines when long; an empty array carries its type.
    template <class T, class FWrite>
    void WriteScalarArray(const char* pType, const kvx_CUtilArray<T>& Array, int Level,
                          FWrite WriteElem) {
        if (Array.IsEmpty()) {
            Append(pType);
            Append("[]");
            return;
        }
        Out().AppendChar('[');
        std::size_t LineStart = Out().GetView().rfind('\n');
        LineStart = LineStart == std::string_view::npos ? 0 : LineStart + 1;
        for (int Idx = 0; Idx < Array.GetCnt(); ++Idx) {
            if (Idx > 0 && OutSize() - LineStart > kWrapColumn) {
                NewLine();
                LineStart = OutSize();
                FreshIndent(Level + 1);
            } else if (Idx > 0) {
                Out().AppendChar(' ');
            }
            WriteElem(Array.GetData()[Idx]);
        }
        Out().AppendChar(']');
    }

    // ----- the kept form

public:
    struct SUnit;
    struct SSeq;
    // The start of the output is inside a line (the inside of a chunk written on its own).
    void StartInsideLine() { m_LineStartAllowed = std::string::npos; }

private:
    void WriteKeptField(const kvx_CUtilSnkField& Field, std::string_view Text,
                        const kvx_SUtilSnkLexItem& Item, int Depth);
    void WriteNewField(const kvx_CUtilSnkField& Field, std::string_view Indent, int Depth);
    template <class FItemOf, class FPlace, class FWrite>
    void WriteUneditedList(std::size_t Begin, std::size_t End, int Cnt, FItemOf ItemOf,
                           FPlace PlaceMember, FWrite WriteMember);
    void MatchFieldItems(const kvx_CUtilSnkChunk& Chunk, std::string_view Text,
                         std::vector<kvx_SUtilSnkLexItem>& Items, std::vector<int>& Orig);
    void WriteKeptValue(const kvx_CUtilSnkField& Field, std::string_view Text, std::size_t Begin,
                        std::size_t End, std::string_view Indent, int Depth);
    void WriteChunkAnywhere(const kvx_CUtilSnkChunk* pChunk, std::string_view Indent, int Depth);
    bool WriteKeptChunkIfHere(const kvx_CUtilSnkChunk* pChunk, std::string_view Text,
                              std::size_t Open, std::string_view Indent, int Depth);
    void WriteKeptChunkArray(const kvx_CUtilSnkField& Field, std::string_view Text,
                             std::size_t Begin, std::size_t End, std::string_view Indent,
                             int Depth);
    void MatchElemItems(const kvx_CUtilSnkField& Field, std::string_view Text, std::size_t Open,
                        std::size_t End, std::vector<kvx_SUtilSnkLexItem>& Items,
                        std::vector<int>& Orig);
    bool WriteKeptScalarArray(const kvx_CUtilSnkField& Field, std::string_view Text,
                              std::size_t Begin, std::size_t End);
    bool IsScalarKept(const kvx_CUtilSnkField& Field, std::string_view Token);
    template <class FWrite>
    void WriteSequence(const SSeq& Seq, const std::vector<int>& Orig, FWrite WriteItem);
    template <class FWrite>
    void WriteIntoEmpty(const SSeq& Seq, std::size_t Cnt, FWrite WriteItem);
    void SpliceAlone(std::string_view Body, const std::vector<kvx_SUtilSnkTextPlace>& Places,
                     std::string_view Indent);

    kvx_CUtilStr& m_rOut;  // through Out(), which first puts the pending run in
    bool m_WantPlaces;
    const kvx_CUtilStr* m_pInfoName;
    SStyle m_Style;
    std::vector<kvx_SUtilSnkTextPlace> m_Places;
    // The body that AppendSource copies from (the written chunk's source), and the lines.
    const kvx_CUtilSnkSource* m_pBodySource;
    std::string_view m_Body;
    bool m_InfosAsRead;
    bool m_Shifting;
    std::vector<kvx_CUtilSnkSource::SLineShift> m_Shifts;
    std::vector<SHole>* m_pHoles = nullptr;  // where runs may be left out; null: none
    std::string_view m_Run;                   // copied from the body, not yet in the output
    const kvx_CUtilSnkSource* m_pInfoNameSource = nullptr;
    const kvx_CUtilSnkSource* m_pNotInfoName = nullptr;
    std::size_t m_SrcPos = 0;     // the body's position at the end of the last copy
    long m_Ahead = 0;             // the output's line there less the body's
    long m_Written = 0;           // line ends written since, up to m_CountedTo
    std::size_t m_CountedTo = 0;
    // The output position that counts as a line start although no line end precedes it: the
    // start of a document.
    std::size_t m_LineStartAllowed = 0;
    std::string_view m_FreshBase;
    kvx_SUtilSnkLexScalar m_Decoded;
};

// ----- sequences: the fields of a chunk, the elements of an array

// An item of the source with the text around it that goes where it goes. An item alone on its
// line (OwnLine) owns that line: its indentation, and after it a comma, a comment and the line
// end. An item that shares its line owns the blanks before it and its comma. The rest (blank
// lines, comments on lines of their own, a shared line's comment) is free text, which stays where
// it was: after the item before it.
struct CWriter::SUnit {
    std::size_t m_Begin;
    std::size_t m_CommaEnd;
    std::size_t m_End;
    bool m_FirstOnLine;
    bool m_OwnLine;
    std::size_t m_FreeEnd;  // free text after the item: [m_End, m_FreeEnd)
};

struct CWriter::SSeq {
    std::string_view m_Text;
    std::size_t m_Begin;
    std::size_t m_End;
    const std::vector<kvx_SUtilSnkLexItem>* m_pItems;
    bool m_Document;         // a document's top chunk: its start and end are line starts and ends
    std::string_view m_Base;  // the indentation of the line that opens the sequence
};

template <class FWrite>
void CWriter::WriteSequence(const SSeq& Seq, const std::vector<int>& Orig, FWrite WriteItem) {
    std::string_view Text = Seq.m_Text;
    const std::vector<kvx_SUtilSnkLexItem>& Items = *Seq.m_pItems;
    const std::size_t Cnt = Items.size();
    if (Cnt == 0) {
        WriteIntoEmpty(Seq, Orig.size(), WriteItem);
        return;
    }
    bool InOrder = Orig.size() == Cnt;
    for (std::size_t Idx = 0; InOrder && Idx < Cnt; ++Idx)
        InOrder = Orig[Idx] == int(Idx);
    if (InOrder) {
        // Nothing added, removed or moved: the text between the items stays as it is.
        std::size_t Pos = Seq.m_Begin;
        for (std::size_t Idx = 0; Idx < Cnt; ++Idx) {
            const std::string_view Between = Text.substr(Pos, Items[Idx].m_Begin - Pos);
            if (Idx > 0 && Between.empty() && RunsIntoLast())
                Append(" ");
            AppendSource(Between);
            WriteItem(Idx, LineIndentAt(Text, Items[Idx].m_Begin));
            Pos = Items[Idx].m_End;
        }
        AppendSource(Text.substr(Pos, Seq.m_End - Pos));
        return;
    }
    std::vector<SUnit> Units(Cnt);
    std::size_t Pos = Seq.m_Begin;
    if (Seq.m_Document && Text.substr(0, 3) == kBom)
        Pos = 3;
    bool MultiLine = false, Commas = false;
    std::string_view SiblingIndent, SiblingLead = " ";
    for (std::size_t Idx = 0; Idx < Cnt; ++Idx) {
        SUnit& Unit = Units[Idx];
        const kvx_SUtilSnkLexItem& Item = Items[Idx];
        std::string_view Lead = Text.substr(Pos, Item.m_Begin - Pos);
        std::size_t Nl = Lead.rfind('\n');
        // The line end before the item may belong to the item before it.
        bool AfterLineEnd = Idx > 0 ? Text[Pos - 1] == '\n' : Seq.m_Document;
        Unit.m_FirstOnLine = Nl != std::string_view::npos || AfterLineEnd;
        Unit.m_Begin = Nl != std::string_view::npos ? Pos + Nl + 1 : Pos;
        if (Idx > 0)
            Units[Idx - 1].m_FreeEnd = Unit.m_Begin;
        // Only the blanks: a line may open with the comma of the item before it (",b = 2"),
        // which is that item's, not a layout a new item should copy.
        if (Unit.m_FirstOnLine)
            SiblingIndent = LineIndentAt(Text, Item.m_Begin);
        else if (Idx > 0)
            SiblingLead = Lead;
        // After the item: blanks, a comma, blanks, a comment, and the line end if one follows.
        std::size_t Next = Idx + 1 < Cnt ? Items[Idx + 1].m_Begin : Seq.m_End;
        std::size_t After = SkipLineBlanks(Text, Item.m_End, Next);
        Unit.m_CommaEnd = Item.m_End;
        if (After < Next && Text[After] == ',') {
            Unit.m_CommaEnd = ++After;
            Commas = true;
        }
        After = SkipLineBlanks(Text, After, Next);
        if (After < Next && Text[After] == '#')
            After = std::min(Next, Text.find('\n', After));
        bool ReachesEnd = (After < Next && Text[After] == '\n') ||
                          (After == Seq.m_End && Seq.m_Document);
        Unit.m_OwnLine = Unit.m_FirstOnLine && ReachesEnd;
        MultiLine |= Unit.m_OwnLine;
        Unit.m_End = !Unit.m_OwnLine ? Unit.m_CommaEnd : After < Next ? After + 1 : After;
        Pos = Unit.m_End;
    }
    if (SiblingIndent.data() == nullptr)
        SiblingIndent = Seq.m_Base;
    // The blanks before the closing bracket stay at the end, wherever the last item goes.
    const std::size_t TailBegin = Units[Cnt - 1].m_End;
    const std::size_t RestNl = Text.substr(TailBegin, Seq.m_End - TailBegin).rfind('\n');
    const std::size_t Tail = RestNl == std::string_view::npos ? TailBegin : TailBegin + RestNl + 1;
    Units[Cnt - 1].m_FreeEnd = Tail;
    const bool CloseOnOwnLine =
        !Seq.m_Document && (RestNl != std::string_view::npos || Units[Cnt - 1].m_OwnLine);
    const bool LastEndsLine = Tail > Seq.m_Begin && Text[Tail - 1] == '\n';

    std::vector<char> Present(Cnt, 0);
    for (int Idx : Orig)
        if (Idx >= 0)
            Present[std::size_t(Idx)] = 1;
    // The text after item Idx up to the next (its free text, or the tail after the last) may hold
    // its comma (",# about x" on the next line); a removed item's goes with it.
    auto AppendAfter = [&](std::size_t Idx, std::string_view After) {
        const std::size_t Comma =
            Present[Idx] ? After.size() : kvx_UtilSnkLexSkipGap(After, 0, After.size(), false);
        if (Comma < After.size() && After[Comma] == ',') {
            Append(After.substr(0, Comma));
            After.remove_prefix(Comma + 1);
        }
        Append(After);
    };
    // The free text of item Idx, and of the removed items right after it.
    auto WriteFreeFrom = [&](std::size_t Idx) {
        for (;;) {
            AppendAfter(Idx, Text.substr(Units[Idx].m_End, Units[Idx].m_FreeEnd - Units[Idx].m_End));
            if (++Idx >= Cnt || Present[Idx])
                return;
        }
    };
    const std::size_t SeqOut = OutSize();
    Append(Text.substr(Seq.m_Begin, Units[0].m_Begin - Seq.m_Begin));
    if (!Present[0])
        WriteFreeFrom(0);
    bool Wrote = false;  // an item is written before the current one
    for (std::size_t Cur = 0; Cur < Orig.size(); Wrote = true, ++Cur) {
        // A line of its own also where the line of its one-line siblings has ended already
        // ("a = 1, b = 2,\n"): a lead and a comma there would open the next line.
        if (Orig[Cur] < 0 && (MultiLine || AtLineStart())) {
            if (!AtLineStart())
                NewLine();
            Append(SiblingIndent);
            WriteItem(Cur, SiblingIndent);
            if (Cur + 1 < Orig.size() || LastEndsLine)
                NewLine();
            continue;
        }
        if (Orig[Cur] < 0) {
            // On one line with its neighbours, separated as they are.
            std::size_t Back = OutSize();
            while (Back > SeqOut && IsLineBlank(Out()[int(Back) - 1]))
                --Back;
            if (Commas && Back > SeqOut && Out()[int(Back) - 1] != ',')
                Out().AppendChar(',');
            std::string_view NewLead = OutSize() == SeqOut
                                           ? Text.substr(Seq.m_Begin, Items[0].m_Begin - Seq.m_Begin)
                                           : SiblingLead;
            // Siblings may touch ("t=\"\"a=1"); a new one after a value must not run into it.
            if (NewLead.empty() && OutSize() > SeqOut && !IsLineBlank(LastOut()))
                NewLead = " ";
            Append(NewLead);
            WriteItem(Cur, SiblingIndent);
            continue;
        }
        const SUnit& Unit = Units[std::size_t(Orig[Cur])];
        const kvx_SUtilSnkLexItem& Item = Items[std::size_t(Orig[Cur])];
        std::string_view Lead = Text.substr(Unit.m_Begin, Item.m_Begin - Unit.m_Begin);
        if (Unit.m_FirstOnLine && MultiLine && !AtLineStart())
            NewLine();
        if (AtLineStart() && !Unit.m_FirstOnLine)
            Lead = LineIndentAt(Text, Item.m_Begin);
        else if (Lead.empty() && RunsIntoLast())
            Lead = " ";  // only where the two would run together: "t=[{}{}]" stays as it is
        if (Wrote)
            Append(Lead);
        else
            Append(LeadWithoutComma(Lead));
        // A name that opens with the byte order mark's bytes, now first in a document, would be
        // read as the mark and the name without it: a mark of its own goes first.
        if (Seq.m_Document && OutSize() == 0 && Text.substr(Item.m_Begin, kBom.size()) == kBom)
            Append(kBom);
        WriteItem(Cur, LineIndentAt(Text, Item.m_Begin));
        Append(Text.substr(Item.m_End, Unit.m_End - Item.m_End));
        WriteFreeFrom(std::size_t(Orig[Cur]));
    }
    if (CloseOnOwnLine && !AtLineStart())
        NewLine();
    AppendAfter(Cnt - 1, Text.substr(Tail, Seq.m_End - Tail));
}

// Items into a sequence that had none: on lines of their own, one level deeper than the line that
// opens it (a document's fields at the margin), after what the sequence held (comments).
template <class FWrite>
void CWriter::WriteIntoEmpty(const SSeq& Seq, std::size_t Cnt, FWrite WriteItem) {
    std::string_view Body = Seq.m_Text.substr(Seq.m_Begin, Seq.m_End - Seq.m_Begin);
    if (Cnt == 0) {
        Append(Body);
        return;
    }
    std::string Indent(Seq.m_Base);
    if (!Seq.m_Document)
        Indent.append(m_Style.m_Unit.data(), m_Style.m_Unit.size());
    std::size_t Nl = Body.rfind('\n');
    std::string_view Close = Nl == std::string_view::npos ? std::string_view() : Body.substr(Nl + 1);
    if (Nl != std::string_view::npos)
        Append(Body.substr(0, Nl + 1));
    else if (Seq.m_Document)
        Append(Body);
    if (!AtLineStart() && !(Seq.m_Document && Body == kBom))
        NewLine();
    for (std::size_t Cur = 0; Cur < Cnt; ++Cur) {
        Append(Indent);
        WriteItem(Cur, std::string_view(Indent));
        NewLine();
    }
    Append(Nl == std::string_view::npos && !Seq.m_Document ? Seq.m_Base : Close);
}

// ----- chunks

// A list read from the body and not changed since (the fields of a chunk, the elements of a chunk
// array), from Begin to End: its members are the items, in order, at their spans (ItemOf gives
// member Idx's). The stretches without an edit are copied as one run each, found by where the
// source noted its edits, so that one edit in a list of a million members costs a search, not a
// walk; a member with an edit in it (or an info set since, which a save looks at) is written by
// WriteMember. What this writes is what the sequence of its items gives (WriteSequence).
// PlaceMember(Idx) places the fields of a copied member.
template <class FItemOf, class FPlace, class FWrite>
void CWriter::WriteUneditedList(std::size_t Begin, std::size_t End, int Cnt, FItemOf ItemOf,
                                FPlace PlaceMember, FWrite WriteMember) {
    std::size_t Pos = Begin;
    for (int Idx = 0; Idx < Cnt;) {
        const std::size_t Edit = m_pBodySource->FirstTouchFrom(std::uint32_t(Pos));
        int Lo = Idx, Hi = Cnt;
        while (Lo < Hi) {
            const int Mid = Lo + (Hi - Lo) / 2;
            if (ItemOf(Mid).second <= Edit)
                Lo = Mid + 1;
            else
                Hi = Mid;
        }
        const std::size_t StretchEnd = Lo < Cnt ? ItemOf(Lo).first : End;
        const bool Shifted = AppendSource(m_Body.substr(Pos, StretchEnd - Pos));
        if (m_WantPlaces && !Shifted)
            for (int Clean = Idx; Clean < Lo; ++Clean)
                PlaceMember(Clean);
        if (Lo == Cnt) {
            AppendSource(m_Body.substr(StretchEnd, End - StretchEnd));
            return;
        }
        WriteMember(Lo);
        Pos = ItemOf(Lo).second;
        Idx = Lo + 1;
        if (Idx < Cnt && ItemOf(Idx).first == Pos && RunsIntoLast())
            Append(" ");
    }
    AppendSource(m_Body.substr(Pos, End - Pos));
}

void CWriter::WriteKeptBody(const kvx_CUtilSnkChunk& Chunk, std::string_view Base, int Depth) {
    const kvx_SUtilSnkSpan& Span = Chunk.GetSpan();
    std::string_view Text = Span.m_pSource->GetBody();
    if (!Span.m_pSource->IsTouchedWithin(Span.m_Begin, Span.m_End)) {
        CopyUnedited(Text, Span.m_Begin, Span.m_End, &Chunk, nullptr);
        return;
    }
    // The '{' just written; a document's top chunk is on line 1 at every save.
    if (m_pInfoName && Depth > 0)
        PlaceChunkAt(Chunk, LineHere());
    const int Cnt = Chunk.GetFieldCnt();
    if (Cnt > 0 && Text.data() == m_Body.data() && !Span.m_pSource->IsEditedAt(Span.m_Begin, true)) {
        auto ItemOf = [&](int Idx) {
            const kvx_SUtilSnkSpan& Of = Chunk.GetFieldAt(Idx)->GetSpan();
            return std::pair<std::size_t, std::size_t>(Of.m_Begin, Of.m_End);
        };
        WriteUneditedList(
            Span.m_Begin, Span.m_End, Cnt, ItemOf,
            [&](int Idx) {
                PlaceUnedited(Text, ItemOf(Idx).first, 0, nullptr, Chunk.GetFieldAt(Idx));
            },
            [&](int Idx) {
                auto [ItemBegin, ItemEnd] = ItemOf(Idx);
                const kvx_SUtilSnkLexItem Item{ItemBegin, std::string_view::npos,
                                               std::string_view::npos, ItemEnd};
                WriteKeptField(*Chunk.GetFieldAt(Idx), Text, Item, Depth);
            });
        return;
    }
    std::vector<kvx_SUtilSnkLexItem> Items;
    std::vector<int> Orig;
    MatchFieldItems(Chunk, Text, Items, Orig);
    SSeq Seq{Text, Span.m_Begin, Span.m_End, &Items, Span.m_Begin == 0, Base};
    WriteSequence(Seq, Orig, [&](std::size_t Cur, std::string_view Indent) {
        const kvx_CUtilSnkField& Field = *Chunk.GetFieldAt(int(Cur));
        if (Orig[Cur] >= 0)
            WriteKeptField(Field, Text, Items[std::size_t(Orig[Cur])], Depth);
        else
            WriteNewField(Field, Indent, Depth);
    });
}

// The items of a chunk's text found by reading it, and the item of each field.
void CWriter::MatchFieldItems(const kvx_CUtilSnkChunk& Chunk, std::string_view Text,
                              std::vector<kvx_SUtilSnkLexItem>& Items, std::vector<int>& Orig) {
    const kvx_SUtilSnkSpan& Span = Chunk.GetSpan();
    kvx_UtilSnkLexItems(Text, Span.m_Begin, Span.m_End, true, Items);
    // Each field takes the item that its span names, once (a copy of a field elsewhere in the
    // chunk is a new field with a known text).
    Orig.assign(std::size_t(Chunk.GetFieldCnt()), -1);
    std::vector<char> Taken(Items.size(), 0);
    for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
        const kvx_SUtilSnkSpan& FieldSpan = Chunk.GetFieldAt(Idx)->GetSpan();
        if (FieldSpan.m_pSource != Span.m_pSource)
            continue;
        auto It = std::lower_bound(
            Items.begin(), Items.end(), std::size_t(FieldSpan.m_Begin),
            [](const kvx_SUtilSnkLexItem& Item, std::size_t Pos) { return Item.m_Begin < Pos; });
        if (It == Items.end() || It->m_Begin != FieldSpan.m_Begin || Taken[It - Items.begin()])
            continue;
        Taken[It - Items.begin()] = 1;
        Orig[std::size_t(Idx)] = int(It - Items.begin());
    }
}

// True when Object's span is Begin to End of Text and nothing in it was edited or given an info
// since it was read.
template <class T>
bool IsUneditedAt(const T& Object, std::string_view Text, std::size_t Begin, std::size_t End) {
    const kvx_SUtilSnkSpan& Span = Object.GetSpan();
    return Span.IsSet() && Span.m_pSource->GetBody().data() == Text.data() &&
           Span.m_Begin == Begin && Span.m_End == End &&
           !Span.m_pSource->IsTouchedWithin(Span.m_Begin, Span.m_End);
}

// "name = value" of a field that was read from Text at Item.
void CWriter::WriteKeptField(const kvx_CUtilSnkField& Field, std::string_view Text,
                             const kvx_SUtilSnkLexItem& Found, int Depth) {
    if (IsUneditedAt(Field, Text, Found.m_Begin, Found.m_End)) {
        CopyUnedited(Text, Found.m_Begin, Found.m_End, nullptr, &Field);
        return;
    }
    kvx_SUtilSnkLexItem Item = Found;
    if (Item.m_NameEnd == std::string_view::npos)
        kvx_UtilSnkLexFieldHead(Text, Item);  // an item known by its span alone
    Place(Field);
    std::string_view NameToken = Text.substr(Item.m_Begin, Item.m_NameEnd - Item.m_Begin);
    if (kvx_UtilSnkLexName(NameToken) == Field.GetName())
        Append(NameToken);
    else
        WriteName(Field.GetName());
    Append(Text.substr(Item.m_NameEnd, Item.m_ValueBegin - Item.m_NameEnd));
    WriteKeptValue(Field, Text, Item.m_ValueBegin, Item.m_End, LineIndentAt(Text, Item.m_Begin),
                   Depth);
}

// A field that its chunk did not hold when it was read: its own text when it has one (a copy, a
// field moved here), else the fresh form at the indentation of its new neighbours.
void CWriter::WriteNewField(const kvx_CUtilSnkField& Field, std::string_view Indent, int Depth) {
    const kvx_SUtilSnkSpan& Span = Field.GetSpan();
    if (Span.IsSet()) {
        std::string_view Text = Span.m_pSource->GetBody();
        std::vector<kvx_SUtilSnkLexItem> Items;
        kvx_UtilSnkLexItems(Text, Span.m_Begin, Span.m_End, true, Items);
        if (Items.size() == 1 && Items[0].m_End == Span.m_End) {
            WriteKeptField(Field, Text, Items[0], Depth);
            return;
        }
    }
    Place(Field);
    WriteName(Field.GetName());
    Append(" = ");
    WriteFreshValue(Field, Indent);
}

void CWriter::WriteKeptValue(const kvx_CUtilSnkField& Field, std::string_view Text,
                             std::size_t Begin, std::size_t End, std::string_view Indent,
                             int Depth) {
    std::string_view Token = Text.substr(Begin, End - Begin);
    switch (Field.GetType()) {
    case kvx_EUtilSnkType::Chunk:
        if (!WriteKeptChunkIfHere(Field.GetChunk(), Text, Begin, Indent, Depth))
            WriteChunkAnywhere(Field.GetChunk(), Indent, Depth);
        return;
    case kvx_EUtilSnkType::ChunkArray:
        WriteKeptChunkArray(Field, Text, Begin, End, Indent, Depth);
        return;
    case kvx_EUtilSnkType::IntArray:
    case kvx_EUtilSnkType::FloatArray:
    case kvx_EUtilSnkType::StrArray:
        if (!WriteKeptScalarArray(Field, Text, Begin, End))
            WriteFreshValue(Field, Indent);
        return;
    default:
        if (IsScalarKept(Field, Token))
            Append(Token);
        else
            WriteFreshValue(Field, Indent);
        return;
    }
}

// A chunk read at Open ('{') of Text, written there with its kept layout; false when the chunk
// comes from elsewhere.
bool CWriter::WriteKeptChunkIfHere(const kvx_CUtilSnkChunk* pChunk, std::string_view Text,
                                   std::size_t Open, std::string_view Indent, int Depth) {
    if (!pChunk || Depth >= kMaxKeptDepth || Open >= Text.size() || Text[Open] != '{')
        return false;
    const kvx_SUtilSnkSpan& Span = pChunk->GetSpan();
    if (!Span.IsSet() || Span.m_pSource->GetBody().data() != Text.data() ||
        Span.m_Begin != Open + 1)
        return false;
    if (!Span.m_pSource->IsTouchedWithin(Span.m_Begin, Span.m_End)) {
        CopyUnedited(Text, Open, std::size_t(Span.m_End) + 1, pChunk, nullptr);
        return true;
    }
    Out().AppendChar('{');
    WriteKeptBody(*pChunk, Indent, Depth + 1);
    Out().AppendChar('}');
    return true;
}

// A chunk in a place it was not read at: a nested chunk's text as it was; a document (the text
// page stores one into a nested chunk) between braces, one level deeper than Indent; a chunk
// without a span in the fresh form.
void CWriter::WriteChunkAnywhere(const kvx_CUtilSnkChunk* pChunk, std::string_view Indent,
                                 int Depth) {
    if (!pChunk || !pChunk->GetSpan().IsSet() || Depth >= kMaxKeptDepth) {
        WriteFreshChunk(pChunk, Indent);
        return;
    }
    const kvx_SUtilSnkSpan& Span = pChunk->GetSpan();
    if (Span.m_Begin > 0) {
        Out().AppendChar('{');
        WriteKeptBody(*pChunk, Indent, Depth + 1);
        Out().AppendChar('}');
        return;
    }
    kvx_CUtilStr Body;
    CWriter Inner(Body, SPlacesWanted{m_WantPlaces, nullptr}, m_Style, Span.m_pSource.Get());
    Inner.WriteKeptBody(*pChunk, "", Depth + 1);
    SpliceAlone(Body.GetView(), Inner.GetPlaces(), Indent);
}

// Puts a document's text in braces here: on one line when it is one line, else each line one
// level deeper than Indent. Its places move to the lines they land on.
void CWriter::SpliceAlone(std::string_view Body, const std::vector<kvx_SUtilSnkTextPlace>& Places,
                          std::string_view Indent) {
    std::size_t First = 0, Last = Body.size();
    while (First < Last && (IsLineBlank(Body[First]) || Body[First] == '\r' || Body[First] == '\n'))
        ++First;
    while (Last > First && (IsLineBlank(Body[Last - 1]) || Body[Last - 1] == '\r' ||
                            Body[Last - 1] == '\n'))
        --Last;
    std::string_view Inside = Body.substr(First, Last - First);
    int LinesBefore = int(std::count(Body.begin(), Body.begin() + long(First), '\n'));
    int Line = LineHere();
    if (Inside.empty()) {
        Append("{}");
        return;
    }
    bool OneLine = Body.find('\n') == std::string_view::npos;
    if (OneLine) {
        Append("{ ");
        Append(Inside);
        Append(" }");
    } else {
        Out().AppendChar('{');
        NewLine();
        ForEachLine(Inside, [&](std::string_view Line) {
            if (Line != "\n" && Line != "\r\n") {
                Append(Indent);
                Append(m_Style.m_Unit);
            }
            Append(Line);
        });
        NewLine();
        Append(Indent);
        Out().AppendChar('}');
    }
    for (const kvx_SUtilSnkTextPlace& Place : Places)
        if (Place.m_pField)
            PlaceAt(*Place.m_pField, OneLine ? Line : Line + Place.m_Line - LinesBefore);
}

void CWriter::WriteKeptAlone(const kvx_CUtilSnkChunk& Chunk) {
    const kvx_SUtilSnkSpan& Span = Chunk.GetSpan();
    if (Span.m_Begin == 0) {
        WriteKeptBody(Chunk, "", 0);
        return;
    }
    std::string_view Base = LineIndentAt(Span.m_pSource->GetBody(), Span.m_Begin - 1);
    kvx_CUtilStr Body;
    CWriter Inner(Body, SPlacesWanted{m_WantPlaces, nullptr}, m_Style, Span.m_pSource.Get());
    Inner.StartInsideLine();
    Inner.WriteKeptBody(Chunk, Base, 1);
    // The lines of a nested chunk start with the indentation of its place; the text of the chunk
    // alone starts at the left margin. A chunk written on one line stays one line.
    std::string_view All = Body.GetView();
    int LinesDropped = 0;
    std::size_t FirstNl = All.find('\n');
    if (FirstNl != std::string_view::npos &&
        All.substr(0, FirstNl).find_first_not_of(" \t\r") == std::string_view::npos) {
        All.remove_prefix(FirstNl + 1);
        LinesDropped = 1;
    }
    while (!All.empty() && IsLineBlank(All.back()))
        All.remove_suffix(1);
    if (All.find('\n') == std::string_view::npos) {
        std::size_t Start = All.find_first_not_of(" \t");
        Append(Start == std::string_view::npos ? std::string_view() : All.substr(Start));
    } else {
        std::size_t Common = std::string_view::npos;
        ForEachLine(All, [&](std::string_view Line) {
            std::size_t Blanks = Line.find_first_not_of(" \t");
            if (Blanks != std::string_view::npos && Line[Blanks] != '\r' && Line[Blanks] != '\n')
                Common = std::min(Common, Blanks);
        });
        ForEachLine(All, [&](std::string_view Line) {
            std::size_t Blanks = std::min(Line.find_first_not_of(" \t"), Line.size());
            Append(Line.substr(std::min(Common, Blanks)));
        });
    }
    for (const kvx_SUtilSnkTextPlace& Place : Inner.GetPlaces())
        if (Place.m_pField)
            PlaceAt(*Place.m_pField, Place.m_Line - LinesDropped);
}

void CWriter::CopyUnedited(std::string_view Text, std::size_t Begin, std::size_t End,
                           const kvx_CUtilSnkChunk* pChunk, const kvx_CUtilSnkField* pField) {
    const bool InBody = !m_Body.empty() && Text.data() == m_Body.data();
    const int FirstLine = m_WantPlaces && !InBody ? LineHere() : 0;
    const bool Shifted = AppendSource(Text.substr(Begin, End - Begin));
    if (!m_WantPlaces || Shifted)
        return;
    PlaceUnedited(Text, Begin, FirstLine, pChunk, pField);
}

// The places of the fields in a text just copied from Begin of Text: each on the line of its
// span's start, the lines those of the text's source (kvx_CUtilSnkSource::LineAt) from FirstLine,
// or by the lines the output is ahead of the body. Walked in the order of the text, with a list
// of its own: a copied text nests as deep as the reader allows.
void CWriter::PlaceUnedited(std::string_view Text, std::size_t Begin, int FirstLine,
                            const kvx_CUtilSnkChunk* pChunk, const kvx_CUtilSnkField* pField) {
    const bool InBody = !m_Body.empty() && Text.data() == m_Body.data();
    // The text is the body of the span's source of what was copied.
    const kvx_CUtilSnkSource* pText =
        InBody ? m_pBodySource : (pField ? pField->GetSpan() : pChunk->GetSpan()).m_pSource.Get();
    auto LineAt = [&](std::size_t Pos) -> long {
        return pText ? pText->LineAt(std::uint32_t(Pos)) : 1;
    };
    const long Ahead = InBody ? m_Ahead : FirstLine - LineAt(Begin);
    struct SAt {
        const kvx_CUtilSnkChunk* m_pChunk;  // its fields, or
        const kvx_CUtilSnkField* m_pOwner;  // the chunks of this field
        int m_Idx;
    };
    std::vector<SAt> Pending;
    auto EnterChunk = [&](const kvx_CUtilSnkChunk& Chunk) {
        const kvx_SUtilSnkSpan& Span = Chunk.GetSpan();
        // The inside of a chunk starts on the line of its '{'.
        if (Span.m_pSource && Span.m_pSource->GetBody().data() == Text.data() && Span.m_Begin >= Begin) {
            PlaceChunkAt(Chunk, int(LineAt(Span.m_Begin) + Ahead));
        }
        Pending.push_back({&Chunk, nullptr, 0});
    };
    auto Enter = [&](const kvx_CUtilSnkField& Field) {
        PlaceAt(Field, int(LineAt(Field.GetSpan().m_Begin) + Ahead));
        if (Field.GetChunkCnt() > 0)
            Pending.push_back({nullptr, &Field, 0});
    };
    if (pField)
        Enter(*pField);
    else if (pChunk)
        EnterChunk(*pChunk);
    while (!Pending.empty()) {
        SAt& At = Pending.back();
        if (At.m_pChunk) {
            if (At.m_Idx == At.m_pChunk->GetFieldCnt()) {
                Pending.pop_back();
                continue;
            }
            const kvx_CUtilSnkField* pNext = At.m_pChunk->GetFieldAt(At.m_Idx++);
            Enter(*pNext);
            continue;
        }
        if (At.m_Idx == At.m_pOwner->GetChunkCnt()) {
            Pending.pop_back();
            continue;
        }
        if (const kvx_CUtilSnkChunk* pElem = At.m_pOwner->GetChunkAt(At.m_Idx++))
            EnterChunk(*pElem);
    }
}

// ----- arrays

void CWriter::WriteKeptChunkArray(const kvx_CUtilSnkField& Field, std::string_view Text,
                                  std::size_t Begin, std::size_t End, std::string_view Indent,
                                  int Depth) {
    std::size_t Open = kvx_UtilSnkLexOpenOf(Text, Begin);
    int Cnt = Field.GetChunkCnt();
    if (Open >= End || Text[Open] != '[' || Cnt == 0 || Depth >= kMaxKeptDepth) {
        if (Cnt == 0 && Open < End && Text.substr(Begin, End - Begin).find('{') ==
                                          std::string_view::npos)
            Append(Text.substr(Begin, End - Begin));  // an empty array as it was written
        else
            WriteFreshValue(Field, Indent);
        return;
    }
    const kvx_SUtilSnkSpan& FieldSpan = Field.GetSpan();
    const bool ListEdited = !FieldSpan.IsSet() || Text.data() != m_Body.data() ||
                            FieldSpan.m_pSource->GetBody().data() != Text.data() ||
                            FieldSpan.m_pSource->IsEditedAt(FieldSpan.m_Begin, false);
    if (!ListEdited) {
        auto ItemOf = [&](int Idx) {
            const kvx_SUtilSnkSpan& Of = Field.GetChunkAt(Idx)->GetSpan();
            return std::pair<std::size_t, std::size_t>(std::size_t(Of.m_Begin) - 1,
                                                       std::size_t(Of.m_End) + 1);
        };
        AppendSource(Text.substr(Begin, Open + 1 - Begin));
        WriteUneditedList(
            Open + 1, End - 1, Cnt, ItemOf,
            [&](int Idx) {
                PlaceUnedited(Text, ItemOf(Idx).first, 0, Field.GetChunkAt(Idx), nullptr);
            },
            [&](int Idx) {
                const std::size_t ItemBegin = ItemOf(Idx).first;
                const std::string_view ElemIndent = LineIndentAt(Text, ItemBegin);
                if (!WriteKeptChunkIfHere(Field.GetChunkAt(Idx), Text, ItemBegin, ElemIndent, Depth))
                    WriteChunkAnywhere(Field.GetChunkAt(Idx), ElemIndent, Depth);
            });
        AppendSource(Text.substr(End - 1, 1));
        return;
    }
    std::vector<kvx_SUtilSnkLexItem> Items;
    std::vector<int> Orig;
    MatchElemItems(Field, Text, Open, End, Items, Orig);
    Append(Text.substr(Begin, Open + 1 - Begin));
    SSeq Seq{Text, Open + 1, End - 1, &Items, false, Indent};
    WriteSequence(Seq, Orig, [&](std::size_t Cur, std::string_view ElemIndent) {
        const kvx_CUtilSnkChunk* pElem = Field.GetChunkAt(int(Cur));
        if (Orig[Cur] < 0 ||
            !WriteKeptChunkIfHere(pElem, Text, Items[std::size_t(Orig[Cur])].m_Begin, ElemIndent,
                                  Depth))
            WriteChunkAnywhere(pElem, ElemIndent, Depth);
    });
    Out().AppendChar(']');
}

// The elements of a chunk array's text found by reading it, and the item of each chunk.
void CWriter::MatchElemItems(const kvx_CUtilSnkField& Field, std::string_view Text,
                             std::size_t Open, std::size_t End,
                             std::vector<kvx_SUtilSnkLexItem>& Items, std::vector<int>& Orig) {
    const int Cnt = Field.GetChunkCnt();
    kvx_UtilSnkLexItems(Text, Open + 1, End - 1, false, Items);
    Orig.assign(std::size_t(Cnt), -1);
    std::vector<char> Taken(Items.size(), 0);
    for (int Idx = 0; Idx < Cnt; ++Idx) {
        const kvx_CUtilSnkChunk* pElem = Field.GetChunkAt(Idx);
        const kvx_SUtilSnkSpan& Span = pElem->GetSpan();
        if (!Span.IsSet() || Span.m_pSource->GetBody().data() != Text.data())
            continue;
        auto It = std::lower_bound(
            Items.begin(), Items.end(), std::size_t(Span.m_Begin - 1),
            [](const kvx_SUtilSnkLexItem& Item, std::size_t Pos) { return Item.m_Begin < Pos; });
        if (It == Items.end() || It->m_Begin + 1 != Span.m_Begin || Taken[It - Items.begin()])
            continue;
        Taken[It - Items.begin()] = 1;
        Orig[std::size_t(Idx)] = int(It - Items.begin());
    }
}

// An array of numbers or strings: unchanged elements keep their text and the blanks between
// them; changed ones are written anew in their place; elements added or removed in the middle
// go with single blanks. False when the array is of another type than its text (then it is
// written anew).
bool CWriter::WriteKeptScalarArray(const kvx_CUtilSnkField& Field, std::string_view Text,
                                   std::size_t Begin, std::size_t End) {
    using EKind = kvx_SUtilSnkLexScalar::EKind;
    std::size_t Open = kvx_UtilSnkLexOpenOf(Text, Begin);
    if (Open >= End || Text[Open] != '[')
        return false;
    std::string_view Word = Text.substr(Begin, Open - Begin);
    std::vector<kvx_SUtilSnkLexItem> Items;
    kvx_UtilSnkLexItems(Text, Open + 1, End - 1, false, Items);
    const kvx_EUtilSnkType Type = Field.GetType();
    std::vector<kvx_SUtilSnkLexScalar> Vals(Items.size());
    bool AnyFloat = Word == "float", AnyStr = Word == "str";
    for (std::size_t Idx = 0; Idx < Items.size(); ++Idx) {
        kvx_UtilSnkLexDecode(
            Text.substr(Items[Idx].m_Begin, Items[Idx].m_End - Items[Idx].m_Begin), Vals[Idx]);
        AnyFloat |= Vals[Idx].m_Kind == EKind::Float;
        AnyStr |= Vals[Idx].m_Kind == EKind::Str;
    }
    const kvx_EUtilSnkType WrittenType = AnyStr     ? kvx_EUtilSnkType::StrArray
                                         : AnyFloat ? kvx_EUtilSnkType::FloatArray
                                                    : kvx_EUtilSnkType::IntArray;
    const int Cnt = Type == kvx_EUtilSnkType::IntArray     ? Field.GetIntArr().GetCnt()
                    : Type == kvx_EUtilSnkType::FloatArray ? Field.GetFloatArr().GetCnt()
                                                           : Field.GetStrArr().GetCnt();
    const char* pTypeWord = Type == kvx_EUtilSnkType::IntArray     ? "int"
                            : Type == kvx_EUtilSnkType::FloatArray ? "float"
                                                                   : "str";
    if (!Word.empty() && Word != pTypeWord)
        return false;
    if (Items.empty() || Cnt == 0) {
        // An empty array stays as it was written ("int[]"); one that got or lost all its
        // elements is written anew.
        if (!Items.empty() || Cnt != 0)
            return false;
        Append(Text.substr(Begin, End - Begin));
        return true;
    }
    if (WrittenType != Type)
        return false;
    auto IsSame = [&](int Cur, std::size_t Idx) {
        const kvx_SUtilSnkLexScalar& Val = Vals[Idx];
        if (Type == kvx_EUtilSnkType::IntArray)
            return Val.m_Kind == EKind::Int && Val.m_Int == Field.GetIntArr()[Cur];
        if (Type == kvx_EUtilSnkType::FloatArray) {
            float Was = Val.m_Kind == EKind::Int ? float(Val.m_Int) : Val.m_Float;
            return (Val.m_Kind == EKind::Int || Val.m_Kind == EKind::Float) &&
                   FloatBits(Was) == FloatBits(Field.GetFloatArr()[Cur]);
        }
        return Val.m_Kind == EKind::Str && Val.m_Str == Field.GetStrArr()[Cur];
    };
    auto WriteElem = [&](int Cur) {
        if (Type == kvx_EUtilSnkType::IntArray)
            WriteInt(Field.GetIntArr()[Cur]);
        else if (Type == kvx_EUtilSnkType::FloatArray)
            kvx_UtilSnkAppendFloat(Out(), Field.GetFloatArr()[Cur]);
        else
            kvx_UtilSnkAppendQuoted(Out(), Field.GetStrArr()[Cur]);
    };
    // Elements that match from the front and from the back keep their text.
    const std::size_t Old = Items.size();
    std::size_t Front = 0, Back = 0;
    if (std::size_t(Cnt) == Old) {
        Front = Old;
    } else {
        while (Front < Old && Front < std::size_t(Cnt) && IsSame(int(Front), Front))
            ++Front;
        while (Back < Old - Front && Back < std::size_t(Cnt) - Front &&
               IsSame(Cnt - 1 - int(Back), Old - 1 - Back))
            ++Back;
    }
    const SMark Start = MarkHere();
    // Without a type word a float array must show a float among its elements to read as one.
    bool ShowsFloat = Type != kvx_EUtilSnkType::FloatArray || !Word.empty();
    Append(Text.substr(Begin, Items[0].m_Begin - Begin));
    long PrevOrig = -2;
    for (int Cur = 0; Cur < Cnt; ++Cur) {
        long OrigIdx = std::size_t(Cur) < Front                  ? long(Cur)
                       : std::size_t(Cur) >= std::size_t(Cnt) - Back ? long(Old) - (Cnt - Cur)
                                                                    : -1;
        if (Cur > 0) {
            if (OrigIdx >= 0 && PrevOrig >= 0 && OrigIdx == PrevOrig + 1)
                Append(Text.substr(Items[std::size_t(PrevOrig)].m_End,
                                   Items[std::size_t(OrigIdx)].m_Begin -
                                       Items[std::size_t(PrevOrig)].m_End));
            else
                Out().AppendChar(' ');
        }
        if (OrigIdx >= 0 && IsSame(Cur, std::size_t(OrigIdx))) {
            const kvx_SUtilSnkLexItem& Item = Items[std::size_t(OrigIdx)];
            Append(Text.substr(Item.m_Begin, Item.m_End - Item.m_Begin));
            ShowsFloat |= Vals[std::size_t(OrigIdx)].m_Kind == EKind::Float;
        } else {
            WriteElem(Cur);
            ShowsFloat = true;
        }
        PrevOrig = OrigIdx;
    }
    if (!ShowsFloat) {
        BackTo(Start);
        return false;
    }
    Append(Text.substr(Items[Old - 1].m_End, End - Items[Old - 1].m_End));
    return true;
}

// True when Token, as read, gives the field's value: the token is written again as it was.
bool CWriter::IsScalarKept(const kvx_CUtilSnkField& Field, std::string_view Token) {
    using EKind = kvx_SUtilSnkLexScalar::EKind;
    kvx_UtilSnkLexDecode(Token, m_Decoded);
    switch (Field.GetType()) {
    case kvx_EUtilSnkType::None:
        return m_Decoded.m_Kind == EKind::None;
    case kvx_EUtilSnkType::Int:
        return m_Decoded.m_Kind == EKind::Int && m_Decoded.m_Int == Field.GetIntVal();
    case kvx_EUtilSnkType::Float:
        return m_Decoded.m_Kind == EKind::Float &&
               FloatBits(m_Decoded.m_Float) == FloatBits(Field.GetFloatVal());
    case kvx_EUtilSnkType::Str:
        return m_Decoded.m_Kind == EKind::Str && m_Decoded.m_Str == Field.GetStrVal();
    default:
        return false;
    }
}

}  // namespace

namespace {

void WriteInto(kvx_CUtilStr& Out, const kvx_CUtilSnkChunk* pChunk,
               std::vector<kvx_SUtilSnkTextPlace>* pPlaces, bool Keep,
               const kvx_CUtilStr* pInfoName, std::vector<SHole>* pHoles,
               std::optional<std::vector<kvx_CUtilSnkSource::SLineShift>>* pShifts = nullptr) {
    if (pPlaces)
        pPlaces->clear();
    if (!pChunk)
        return;
    const kvx_SUtilSnkSpan& Span = pChunk->GetSpan();
    Keep = Keep && Span.IsSet();
    SStyle Style = Keep ? StyleOf(Span.m_pSource->GetBody()) : SStyle();
    // A text read and written again is about as long as it was: one allocation.
    if (Keep && !pHoles)
        Out.Reserve(std::size_t(Span.m_End - Span.m_Begin) + 4096);
    CWriter Writer(Out, SPlacesWanted{pPlaces != nullptr, pInfoName}, Style,
                   Keep ? Span.m_pSource.Get() : nullptr);
    if (pHoles)
        Writer.LeaveOutInto(*pHoles);
    if (Keep)
        Writer.WriteKeptAlone(*pChunk);
    else
        Writer.WriteFreshFields(*pChunk, "");
    Writer.Finish();
    if (pPlaces)
        *pPlaces = std::move(Writer.GetPlaces());
    if (pShifts && Writer.GetShifts())
        *pShifts = std::move(*Writer.GetShifts());
}

kvx_CUtilStr WriteText(const kvx_CUtilSnkChunk* pChunk,
                       std::vector<kvx_SUtilSnkTextPlace>* pPlaces, bool Keep) {
    kvx_CUtilStr Text;
    WriteInto(Text, pChunk, pPlaces, Keep, nullptr, nullptr);
    return Text;
}

}  // namespace

kvx_CUtilStr kvx_CUtilSnkText::Write(const kvx_CUtilSnkChunk* pChunk,
                                     std::vector<kvx_SUtilSnkTextPlace>* pPlaces) {
    return WriteText(pChunk, pPlaces, true);
}

kvx_CUtilStr kvx_CUtilSnkText::WriteFresh(const kvx_CUtilSnkChunk* pChunk,
                                          std::vector<kvx_SUtilSnkTextPlace>* pPlaces) {
    return WriteText(pChunk, pPlaces, false);
}

kvx_CUtilSnkTextPieces kvx_CUtilSnkText::WriteSaved(const kvx_CUtilSnkChunk* pChunk,
                                                    const kvx_CUtilStr& InfoName,
                                                    std::vector<kvx_SUtilSnkTextPlace>& Moved) {
    kvx_CUtilSnkTextPieces Text;
    std::vector<SHole> Holes;
    WriteInto(Text.m_Own, pChunk, &Moved, true, &InfoName, &Holes, &Text.m_Shifts);
    if (pChunk)
        Text.m_pSource = pChunk->GetSpan().m_pSource;
    for (const SHole& Hole : Holes)
        Text.m_Runs.emplace_back(Hole.m_At, Hole.m_Text);
    return Text;
}

void kvx_CUtilSnkText::TakeSaved(const kvx_CUtilSnkTextPieces& Text,
                                 const std::vector<kvx_SUtilSnkTextPlace>& Moved,
                                 const kvx_CUtilStr& InfoName) {
    kvx_CUtilPtr<kvx_CUtilSnkSource> pFile(new kvx_CUtilSnkSource(InfoName));
    if (Text.m_pSource)
        Text.m_pSource->SetSavedAs(Text.m_Shifts ? pFile.Get() : nullptr,
                                   Text.m_Shifts ? *Text.m_Shifts
                                                 : std::vector<kvx_CUtilSnkSource::SLineShift>());
    // The writer hands out const fields and chunks; they are the document's own, which the caller
    // may change.
    for (const kvx_SUtilSnkTextPlace& Place : Moved)
        if (Place.m_pField)
            const_cast<kvx_CUtilSnkField*>(Place.m_pField)
                ->SetInfo(kvx_CUtilSnkInfo(pFile, Place.m_Line));
        else if (Place.m_pChunk)
            const_cast<kvx_CUtilSnkChunk*>(Place.m_pChunk)
                ->SetInfo(kvx_CUtilSnkInfo(pFile, Place.m_Line));
}

std::vector<std::string_view> kvx_CUtilSnkTextPieces::GetPieces() const {
    std::string_view Own = m_Own.GetView();
    std::vector<std::string_view> Pieces;
    std::size_t At = 0;
    for (const auto& [Before, Run] : m_Runs) {
        Pieces.push_back(Own.substr(At, Before - At));
        Pieces.push_back(Run);
        At = Before;
    }
    Pieces.push_back(Own.substr(At));
    return Pieces;
}

std::size_t kvx_CUtilSnkTextPieces::GetSize() const noexcept {
    std::size_t Size = std::size_t(m_Own.GetLen());
    for (const auto& Run : m_Runs)
        Size += Run.second.size();
    return Size;
}

kvx_CUtilStr kvx_CUtilSnkTextPieces::Join() const {
    kvx_CUtilStr Text;
    Text.Reserve(GetSize());
    for (std::string_view Piece : GetPieces())
        Text.Append(Piece);
    return Text;
}
