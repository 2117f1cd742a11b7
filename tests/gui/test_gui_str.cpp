// Tests of the conversion between document strings and window texts: what each kind of byte
// sequence becomes, and that every byte string comes back unchanged, also through native controls.
#include <random>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "gui/interf/gui_interf_str.h"
#include "harness.h"

namespace {

// Takes the size from the std::string, so NUL bytes stay part of the document string.
kvx_CUtilStr Bytes(const std::string& Str) { return kvx_CUtilStr(std::string_view(Str)); }

std::vector<wxUint32> CodesOf(const wxString& Str) {
    std::vector<wxUint32> Codes;
    for (wxUniChar Ch : Str)
        Codes.push_back(Ch.GetValue());
    return Codes;
}

// Gives two digits and a blank for each byte, so C3 A9 reads "c3 a9 ". The casts matter: where
// char is signed, C3 is negative and would index before the digits.
std::string Hex(const kvx_CUtilStr& Str) {
    static const char kDigits[] = "0123456789abcdef";
    std::string Text;
    for (char Ch : Str.GetView()) {
        Text += kDigits[(unsigned char)Ch >> 4];
        Text += kDigits[(unsigned char)Ch & 15];
        Text += ' ';
    }
    return Text;
}

// Byte strings made to hit the edges: NUL, stray continuation bytes, truncated and overlong
// sequences, surrogates, escape characters in their UTF-8 form, valid text of every length, and
// newlines and tabs that controls like to touch.
class CNastyBytes {
public:
    // A fixed seed repeats the same strings in each run with the same standard library, so a
    // reported round can be found again.
    explicit CNastyBytes(unsigned Seed) : m_Rng(Seed) {}

    // Joins 0 to MaxPieces pieces, so the empty string comes up as well. Nothing separates the
    // pieces, and neighbours can form new sequences: the truncated E2 82 followed by 80 is a valid
    // three-byte character.
    kvx_CUtilStr Next(int MaxPieces) {
        std::string Out;
        int Pieces = Pick(0, MaxPieces);
        for (int Idx = 0; Idx < Pieces; ++Idx)
            Out += Piece();
        return Bytes(Out);
    }

private:
    // Both ends are included, hence the "size - 1" where a piece is picked.
    int Pick(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(m_Rng); }

    std::string Piece() {
        // The NUL is built by count, because a string made from the literal "\0" would be empty.
        static const std::vector<std::string> kPieces = {
            std::string(1, '\0'), "\x80", "\xbf", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf",
            "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\xfe",
            "\xe2\x82", "\xf0\x9f\x98", "\xf3\xb0\x80\x80", "\xf3\xb0\x83\xbf", "\xf3\xb0\x81\x81",
            "\xf3\xb0\x84\x80", "\xf4\x8f\xbf\xbf", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
            "\n", "\r\n", "\r", "\t", " ", "abc", "\x7f", "\x01",
        };
        // One time in four the piece is a random byte instead of a table entry, which reaches
        // values the table lacks.
        if (Pick(0, 3) == 0)
            return std::string(1, char(Pick(0, 255)));
        return kPieces[std::size_t(Pick(0, int(kPieces.size()) - 1))];
    }

    std::mt19937 m_Rng;
};

class GuiStrControl : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPanel = new wxPanel(kvx_TestFrame());
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        m_pMulti = new wxTextCtrl(m_pPanel, wxID_ANY, "", wxDefaultPosition, wxSize(400, 200),
                                  wxTE_MULTILINE);
        m_pSingle = new wxTextCtrl(m_pPanel, wxID_ANY, "");
        pSizer->Add(m_pMulti, 1, wxEXPAND);
        pSizer->Add(m_pSingle, 0, wxEXPAND);
        m_pPanel->SetSizer(pSizer);
        kvx_TestFrame()->GetSizer()->Add(m_pPanel, 1, wxEXPAND);
        kvx_TestFrame()->Layout();
    }
    void TearDown() override {
        m_pPanel->Destroy();
        kvx_TestYield();
    }

    wxPanel* m_pPanel = nullptr;
    wxTextCtrl* m_pMulti = nullptr;
    wxTextCtrl* m_pSingle = nullptr;
};

}  // namespace

// Checks what each kind of byte sequence becomes in a window text.
TEST(GuiStr, BytesBecomeTheirCharactersOrEscapes) {
    struct SCase {
        const char* m_pLabel;
        std::string m_Bytes;
        std::vector<wxUint32> m_Codes;
    };
    // A byte that is not part of valid UTF-8 becomes the character 0xF0000 plus its value, so 80
    // becomes F0080. NUL is escaped too, though it is valid. Characters U+F0000 to U+F00FF in a
    // document would look like such escapes, so their bytes are escaped one by one: F3 B0 81 81,
    // which decodes to U+F0041, becomes four characters. U+F0100 lies past that range and stays
    // itself.
    const SCase Cases[] = {
        {"empty", "", {}},
        {"ascii", "a=1", {'a', '=', '1'}},
        {"two-byte", "\xc3\xa9", {0xE9}},
        {"three-byte", "\xe2\x82\xac", {0x20AC}},
        {"four-byte", "\xf0\x9f\x98\x80", {0x1F600}},
        {"highest code point", "\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"NUL", std::string(1, '\0'), {0xF0000}},
        {"NUL inside", std::string("a\0b", 3), {'a', 0xF0000, 'b'}},
        {"stray continuation", "\x80", {0xF0080}},
        {"invalid lead", "\xff\xfe", {0xF00FF, 0xF00FE}},
        {"overlong slash", "\xc0\xaf", {0xF00C0, 0xF00AF}},
        {"overlong three-byte", "\xe0\x80\xaf", {0xF00E0, 0xF0080, 0xF00AF}},
        {"surrogate", "\xed\xa0\x80", {0xF00ED, 0xF00A0, 0xF0080}},
        {"above U+10FFFF", "\xf4\x90\x80\x80", {0xF00F4, 0xF0090, 0xF0080, 0xF0080}},
        {"truncated at end", "x\xe2\x82", {'x', 0xF00E2, 0xF0082}},
        {"truncated before ascii", "\xe2\x82x", {0xF00E2, 0xF0082, 'x'}},
        {"escape character U+F0041 itself", "\xf3\xb0\x81\x81", {0xF00F3, 0xF00B0, 0xF0081, 0xF0081}},
        {"first escape character U+F0000", "\xf3\xb0\x80\x80", {0xF00F3, 0xF00B0, 0xF0080, 0xF0080}},
        {"last escape character U+F00FF", "\xf3\xb0\x83\xbf", {0xF00F3, 0xF00B0, 0xF0083, 0xF00BF}},
        {"just past the escapes U+F0100", "\xf3\xb0\x84\x80", {0xF0100}},
        {"just before the escapes U+EFFFF", "\xf3\xaf\xbf\xbf", {0xEFFFF}},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        wxString Text = kvx_GuiInterfWxStrOfEngStr(Bytes(Case.m_Bytes));
        EXPECT_EQ(CodesOf(Text), Case.m_Codes);
        // The way back is checked on the same text, so each row covers both directions.
        EXPECT_EQ(kvx_GuiInterfEngStrOfWxStr(Text), Bytes(Case.m_Bytes)) << Hex(Bytes(Case.m_Bytes));
    }
}

// Checks the reverse direction for texts that did not come from a document.
TEST(GuiStr, WindowTextsBecomeUtf8) {
    struct SCase {
        const char* m_pLabel;
        std::vector<wxUint32> m_Codes;
        std::string m_Bytes;
    };
    // An escape gives back its one byte: F0041 less F0000 is 41, the letter A. Text that did not
    // come from a document therefore need not return to the same characters. A lone surrogate has
    // no UTF-8 form and becomes EF BF BD, the replacement character U+FFFD.
    const SCase Cases[] = {
        {"plain", {'a', 0xE9, 0x20AC, 0x1F600}, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"escape of a printable byte", {0xF0041}, "A"},
        {"escape of NUL", {0xF0000}, std::string(1, '\0')},
        {"lone surrogate", {0xD800}, "\xef\xbf\xbd"},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        wxString Text;
        for (wxUint32 Code : Case.m_Codes)
            Text += wxUniChar(Code);
        EXPECT_EQ(kvx_GuiInterfEngStrOfWxStr(Text), Bytes(Case.m_Bytes));
    }
}

TEST(GuiStr, EveryByteStringSurvivesTheRoundTrip) {
    // One generator serves all the rounds, so each round goes on in the sequence and does not
    // repeat the first string.
    CNastyBytes Gen(20261222);
    for (int Round = 0; Round < 5000; ++Round) {
        kvx_CUtilStr Str = Gen.Next(12);
        kvx_CUtilStr Back = kvx_GuiInterfEngStrOfWxStr(kvx_GuiInterfWxStrOfEngStr(Str));
        ASSERT_EQ(Back, Str) << "round " << Round << ": " << Hex(Str);
    }
}

TEST(GuiStr, EverySingleAndPairOfBytesSurvivesTheRoundTrip) {
    for (int First = 0; First < 256; ++First) {
        // Second = -1 stands for the single byte alone. That makes 256 times 257, or 65792
        // strings.
        for (int Second = -1; Second < 256; ++Second) {
            std::string Raw(1, char(First));
            if (Second >= 0)
                Raw += char(Second);
            kvx_CUtilStr Str = Bytes(Raw);
            ASSERT_EQ(kvx_GuiInterfEngStrOfWxStr(kvx_GuiInterfWxStrOfEngStr(Str)), Str) << Hex(Str);
        }
    }
}

// Checks that texts set into the toolkit's text widgets read back as the same bytes.
TEST_F(GuiStrControl, ByteStringsSurviveARealMultiLineTextControl) {
    CNastyBytes Gen(7);
    for (int Round = 0; Round < 300; ++Round) {
        kvx_CUtilStr Str = Gen.Next(20);
        m_pMulti->SetValue(kvx_GuiInterfWxStrOfEngStr(Str));
        // The bytes go through the native control here, so a control that changed "\r\n" or a lone
        // "\r" would fail the comparison.
        ASSERT_EQ(kvx_GuiInterfEngStrOfWxStr(m_pMulti->GetValue()), Str)
            << "round " << Round << ": " << Hex(Str);
    }
}

TEST_F(GuiStrControl, ByteStringsSurviveARealSingleLineTextControl) {
    // The strings hold newlines as well, which a one-line control must also give back unchanged.
    CNastyBytes Gen(11);
    for (int Round = 0; Round < 300; ++Round) {
        kvx_CUtilStr Str = Gen.Next(20);
        m_pSingle->SetValue(kvx_GuiInterfWxStrOfEngStr(Str));
        ASSERT_EQ(kvx_GuiInterfEngStrOfWxStr(m_pSingle->GetValue()), Str)
            << "round " << Round << ": " << Hex(Str);
    }
}
