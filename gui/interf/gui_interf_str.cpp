#include "gui/interf/gui_interf_str.h"

#include <cstddef>

namespace {

// Byte b that cannot be shown as itself stands as the character U+F0000 + b. Plane 15 is private
// use, so no real text needs these characters; the few documents that hold one get it back
// byte by byte, because its own encoding is escaped too.
constexpr wxUint32 kEscapeBase = 0xF0000;

bool IsEscapeChar(wxUint32 Code) { return Code >= kEscapeBase && Code <= kEscapeBase + 0xFF; }

bool IsContByte(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

// Length of the sequence that Lead opens (2 to 4), with the range its second byte must lie in; 0
// for a byte that opens no well-formed sequence. The narrowed ranges rule out overlong forms,
// surrogates and code points above U+10FFFF.
int SeqLenOfLead(unsigned char Lead, unsigned char& SecondLo, unsigned char& SecondHi) {
    SecondLo = 0x80;
    SecondHi = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return 2;
    if (Lead == 0xE0)
        SecondLo = 0xA0;
    if (Lead == 0xED)
        SecondHi = 0x9F;
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return 3;
    if (Lead == 0xF0)
        SecondLo = 0x90;
    if (Lead == 0xF4)
        SecondHi = 0x8F;
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the well-formed UTF-8 sequence at pBytes and its length; length 0 when the
// bytes there form none.
int DecodeUtf8(const unsigned char* pBytes, std::size_t Left, wxUint32& Code) {
    unsigned char Lead = pBytes[0];
    if (Lead < 0x80) {
        Code = Lead;
        return 1;
    }
    unsigned char SecondLo, SecondHi;
    int Len = SeqLenOfLead(Lead, SecondLo, SecondHi);
    if (Len == 0 || std::size_t(Len) > Left || pBytes[1] < SecondLo || pBytes[1] > SecondHi)
        return 0;
    Code = Lead & (0xFF >> (Len + 1));
    for (int Idx = 1; Idx < Len; ++Idx) {
        if (!IsContByte(pBytes[Idx]))
            return 0;
        Code = (Code << 6) | (pBytes[Idx] & 0x3F);
    }
    return Len;
}

void AppendUtf8(kvx_CUtilStr& Out, wxUint32 Code) {
    // A window text can hold what no byte string came from (a lone surrogate); it stands as the
    // replacement character rather than as bytes that are no UTF-8.
    if ((Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF)
        Code = 0xFFFD;
    if (Code < 0x80) {
        Out.AppendChar(char(Code));
    } else if (Code < 0x800) {
        Out.AppendChar(char(0xC0 | (Code >> 6)));
        Out.AppendChar(char(0x80 | (Code & 0x3F)));
    } else if (Code < 0x10000) {
        Out.AppendChar(char(0xE0 | (Code >> 12)));
        Out.AppendChar(char(0x80 | ((Code >> 6) & 0x3F)));
        Out.AppendChar(char(0x80 | (Code & 0x3F)));
    } else {
        Out.AppendChar(char(0xF0 | (Code >> 18)));
        Out.AppendChar(char(0x80 | ((Code >> 12) & 0x3F)));
        Out.AppendChar(char(0x80 | ((Code >> 6) & 0x3F)));
        Out.AppendChar(char(0x80 | (Code & 0x3F)));
    }
}

}  // namespace

wxString kvx_GuiInterfWxStrOfEngStr(const kvx_CUtilStr& Str) {
    const auto* pBytes = reinterpret_cast<const unsigned char*>(Str.GetStr());
    const std::size_t Len = std::size_t(Str.GetLen());
    wxString Out;
    Out.reserve(Len);
    for (std::size_t Pos = 0; Pos < Len;) {
        wxUint32 Code = 0;
        int SeqLen = DecodeUtf8(pBytes + Pos, Len - Pos, Code);
        // NUL would end the text in the toolkit's C strings; an escape character read as itself
        // could not be told from an escaped byte.
        if (SeqLen == 0 || Code == 0 || IsEscapeChar(Code)) {
            Out += wxUniChar(kEscapeBase + pBytes[Pos]);
            ++Pos;
            continue;
        }
        Out += wxUniChar(Code);
        Pos += std::size_t(SeqLen);
    }
    return Out;
}

kvx_CUtilStr kvx_GuiInterfEngStrOfWxStr(const wxString& Str) {
    kvx_CUtilStr Out;
    Out.Reserve(Str.length());
    for (wxUniChar Ch : Str) {
        wxUint32 Code = Ch.GetValue();
        if (IsEscapeChar(Code))
            Out.AppendChar(char(Code - kEscapeBase));
        else
            AppendUtf8(Out, Code);
    }
    return Out;
}
