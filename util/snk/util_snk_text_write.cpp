// Writer of the chunk text notation (docs/chunk-notation.md): the form that the reader turns back
// into an equal chunk, laid out for a person (one field per line, four spaces per level).

#include <charconv>

#include "util_snk_intern.h"
#include "util/snk/util_snk_text.h"

namespace {

// Scalar arrays break onto a further line once a line has grown past this column.
constexpr std::size_t kWrapColumn = 96;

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

class CWriter {
public:
    CWriter(kvx_TUtilStdStr& Out, std::vector<kvx_SUtilSnkTextPlace>* pPlaces)
        : m_Out(Out), m_pPlaces(pPlaces) {}

    void WriteFields(const kvx_CUtilSnkChunk& Chunk, int Level) {
        for (int Idx = 0; Idx < Chunk.GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *Chunk.GetFieldAt(Idx);
            Indent(Level);
            if (m_pPlaces)
                m_pPlaces->push_back({&Field, m_Line});
            WriteName(Field.GetName());
            m_Out.append(" = ");
            WriteValue(Field, Level);
            NewLine();
        }
    }

private:
    void NewLine() {
        m_Out.push_back('\n');
        m_LineStart = m_Out.size();
        ++m_Line;
    }

    void Indent(int Level) { m_Out.append(std::size_t(Level) * 4, ' '); }

    void WriteName(const kvx_CUtilStr& Name) {
        if (IsBareName(Name.GetView()))
            m_Out.append(Name.GetStr(), std::size_t(Name.GetLen()));
        else
            kvx_UtilSnkAppendQuoted(m_Out, Name);
    }

    void WriteInt(int Val) {
        char Buf[16];
        std::to_chars_result Res = std::to_chars(Buf, Buf + sizeof Buf, Val);
        m_Out.append(Buf, std::size_t(Res.ptr - Buf));
    }

    void WriteValue(const kvx_CUtilSnkField& Field, int Level) {
        switch (Field.GetType()) {
        case kvx_EUtilSnkType::None:
            m_Out.append("none");
            break;
        case kvx_EUtilSnkType::Int:
            WriteInt(Field.GetIntVal());
            break;
        case kvx_EUtilSnkType::Float:
            kvx_UtilSnkAppendFloat(m_Out, Field.GetFloatVal());
            break;
        case kvx_EUtilSnkType::Str:
            kvx_UtilSnkAppendQuoted(m_Out, Field.GetStrVal());
            break;
        case kvx_EUtilSnkType::IntArray:
            WriteScalarArray("int", Field.GetIntArr(), Level, [this](int Val) { WriteInt(Val); });
            break;
        case kvx_EUtilSnkType::FloatArray:
            WriteScalarArray("float", Field.GetFloatArr(), Level,
                             [this](float Val) { kvx_UtilSnkAppendFloat(m_Out, Val); });
            break;
        case kvx_EUtilSnkType::StrArray:
            WriteScalarArray("str", Field.GetStrArr(), Level, [this](const kvx_CUtilStr& Val) {
                kvx_UtilSnkAppendQuoted(m_Out, Val);
            });
            break;
        case kvx_EUtilSnkType::Chunk:
            WriteChunk(Field.GetChunk(), Level);
            break;
        case kvx_EUtilSnkType::ChunkArray:
            WriteChunkArray(Field, Level);
            break;
        }
    }

    // "[a b c]", continued on further lines when long; an empty array carries its type.
    template <class T, class FWrite>
    void WriteScalarArray(const char* pType, const kvx_CUtilArray<T>& Array, int Level,
                          FWrite WriteElem) {
        if (Array.IsEmpty()) {
            m_Out.append(pType);
            m_Out.append("[]");
            return;
        }
        m_Out.push_back('[');
        for (int Idx = 0; Idx < Array.GetCnt(); ++Idx) {
            if (Idx > 0 && m_Out.size() - m_LineStart > kWrapColumn) {
                NewLine();
                Indent(Level + 1);
            } else if (Idx > 0) {
                m_Out.push_back(' ');
            }
            WriteElem(Array.GetData()[Idx]);
        }
        m_Out.push_back(']');
    }

    // "{}" for an empty (or missing) chunk, else its fields on their own lines.
    void WriteChunk(const kvx_CUtilSnkChunk* pChunk, int Level) {
        if (!pChunk || pChunk->GetFieldCnt() == 0) {
            m_Out.append("{}");
            return;
        }
        m_Out.push_back('{');
        NewLine();
        WriteFields(*pChunk, Level + 1);
        Indent(Level);
        m_Out.push_back('}');
    }

    void WriteChunkArray(const kvx_CUtilSnkField& Field, int Level) {
        if (Field.GetChunkCnt() == 0) {
            m_Out.append("chunk[]");
            return;
        }
        m_Out.push_back('[');
        NewLine();
        for (int Idx = 0; Idx < Field.GetChunkCnt(); ++Idx) {
            Indent(Level + 1);
            WriteChunk(Field.GetChunkAt(Idx), Level + 1);
            NewLine();
        }
        Indent(Level);
        m_Out.push_back(']');
    }

    kvx_TUtilStdStr& m_Out;
    std::vector<kvx_SUtilSnkTextPlace>* m_pPlaces;
    std::size_t m_LineStart = 0;
    int m_Line = 1;
};

}  // namespace

kvx_CUtilStr kvx_CUtilSnkText::Write(const kvx_CUtilSnkChunk* pChunk,
                                     std::vector<kvx_SUtilSnkTextPlace>* pPlaces) {
    if (pPlaces)
        pPlaces->clear();
    kvx_CUtilStr Text;
    if (!pChunk)
        return Text;
    CWriter Writer(Text.GetStd(), pPlaces);
    Writer.WriteFields(*pChunk, 0);
    return Text;
}
