// Tests of the chunk text notation: what the reader accepts and rejects, what the writer writes,
// and that writing and reading back gives an equal tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "sys/sys_alloc.h"
#include "test_snk_util.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;

std::string Write(const kvx_CUtilSnkChunk* pChunk) {
    return kvx_CUtilSnkText::Write(pChunk).GetStr();
}

std::string WriteFresh(const kvx_CUtilSnkChunk* pChunk) {
    return kvx_CUtilSnkText::WriteFresh(pChunk).GetStr();
}

// ----- reading

// Each text reads without a message, writes back byte for byte, and writes in the fresh form as
// the canonical text, which shows the types (1 is an int, 1.0 a float, int[] an empty int array).
TEST(SnkTextRead, AcceptedForms) {
    struct SCase {
        const char* m_pLabel;
        const char* m_pText;
        const char* m_pCanonical;
    } const kCases[] = {
        {"empty text", "", ""},
        {"blanks and comments only", "  \n# just a comment\n\t\n", ""},
        {"ints", "a = 1\nb = -2\nc = +3\nd = 007", "a = 1\nb = -2\nc = 3\nd = 7\n"},
        {"int limits", "a = 2147483647 b = -2147483648", "a = 2147483647\nb = -2147483648\n"},
        {"floats", "a = 1.5\nb = -0.0\nc = 1e3\nd = 2.\ne = .5\nf = 1E-2",
         "a = 1.5\nb = -0.0\nc = 1000.0\nd = 2.0\ne = 0.5\nf = 0.01\n"},
        {"float words", "a = inf\nb = -inf\nc = nan\nd = +inf",
         "a = inf\nb = -inf\nc = nan\nd = inf\n"},
        {"too small rounds to zero", "a = 1e-60\nb = -1e-60", "a = 0.0\nb = -0.0\n"},
        {"booleans are ints", "a = true\nb = false", "a = 1\nb = 0\n"},
        {"none", "a = none", "a = none\n"},
        {"strings", R"(a = "plain" b = "" c = "q\"b\\n\n")",
         "a = \"plain\"\nb = \"\"\nc = \"q\\\"b\\\\n\\n\"\n"},
        {"unknown escapes stay", R"(a = "\q\x4")", "a = \"\\\\q\\\\x4\"\n"},
        {"utf-8 stays plain", "a = \"gr\u00f6\u00dfe \u20ac\"", "a = \"gr\u00f6\u00dfe \u20ac\"\n"},
        {"int array", "a = [1 2 -3]", "a = [1 2 -3]\n"},
        {"commas allowed", "a = [1, 2, 3,],\nb = 2,", "a = [1 2 3]\nb = 2\n"},
        {"float array", "a = [1.0 2.5]", "a = [1.0 2.5]\n"},
        {"ints among floats widen", "a = [1 2.5 3]", "a = [1.0 2.5 3.0]\n"},
        {"typed float array", "a = float[1 2]", "a = [1.0 2.0]\n"},
        {"string array", "a = [\"x\" \"y\"]", "a = [\"x\" \"y\"]\n"},
        {"typed empties", "a = int[]\nb = float[ ]\nc = str[]\nd = chunk[]",
         "a = int[]\nb = float[]\nc = str[]\nd = chunk[]\n"},
        {"chunk", "a = { x = 1 y = { z = 2 } }",
         "a = {\n    x = 1\n    y = {\n        z = 2\n    }\n}\n"},
        {"empty chunk", "a = {}", "a = {}\n"},
        {"chunk array", "a = [{ x = 1 } {}]", "a = [\n    {\n        x = 1\n    }\n    {}\n]\n"},
        {"typed chunk array", "a = chunk[{}]", "a = [\n    {}\n]\n"},
        {"chunks side by side", "a = [{}{x=1} ]", "a = [\n    {}\n    {\n        x = 1\n    }\n]\n"},
        {"quoted names", R"("odd name" = 1 "" = 2 "a/b" = 3)",
         "\"odd name\" = 1\n\"\" = 2\n\"a/b\" = 3\n"},
        {"bare names", "x_1 = 1\na.b-c = 2\n9 = 3\ntrue = 4",
         "x_1 = 1\na.b-c = 2\n9 = 3\ntrue = 4\n"},
        {"comments everywhere", "a = [1 # one\n 2] # two\n# end", "a = [1 2]\n"},
        {"crlf and tabs", "a = 1\r\n\tb = 2\r\n", "a = 1\nb = 2\n"},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a = 1",
         "a = 1\n"},
        {"no blank needed", "a=1 b=\"s\"c={d=[1]}", "a = 1\nb = \"s\"\nc = {\n    d = [1]\n}\n"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_TChunkPtr pChunk = kvx_TestSnkRead(Case.m_pText);
        ASSERT_TRUE(pChunk);
        EXPECT_EQ(Write(pChunk.Get()), std::string(Case.m_pText));
        EXPECT_EQ(WriteFresh(pChunk.Get()), std::string(Case.m_pCanonical));
    }
}

TEST(SnkTextRead, ValuesAndTypes) {
    kvx_TChunkPtr pChunk = kvx_TestSnkRead(R"(i = 42
f = 0.5
s = "a\x00b"
ia = [1 2]
fa = [1.0]
sa = ["x"]
c = { }
ca = [{}]
)");
    ASSERT_TRUE(pChunk);
    EXPECT_EQ(pChunk->FindField("i")->GetIntVal(), 42);
    EXPECT_EQ(pChunk->FindField("f")->GetType(), kvx_EUtilSnkType::Float);
    EXPECT_EQ(pChunk->FindField("f")->GetFloatVal(), 0.5f);
    EXPECT_EQ(pChunk->FindField("s")->GetStrVal(), kvx_CUtilStr("a\0b", 3));
    EXPECT_EQ(pChunk->FindField("ia")->GetType(), kvx_EUtilSnkType::IntArray);
    EXPECT_EQ(pChunk->FindField("ia")->GetIntArr().GetAtDefault(1), 2);
    EXPECT_EQ(pChunk->FindField("fa")->GetType(), kvx_EUtilSnkType::FloatArray);
    EXPECT_EQ(pChunk->FindField("sa")->GetType(), kvx_EUtilSnkType::StrArray);
    EXPECT_EQ(pChunk->FindField("c")->GetType(), kvx_EUtilSnkType::Chunk);
    EXPECT_EQ(pChunk->FindField("ca")->GetType(), kvx_EUtilSnkType::ChunkArray);
    EXPECT_EQ(pChunk->FindField("ca")->GetChunkCnt(), 1);
}

TEST(SnkTextRead, EveryFieldAndChunkKnowsItsLine) {
    kvx_TChunkPtr pChunk = kvx_TestSnkRead(
        "a = 1\n\nsub = {\n  b = 2\n}\narr = [\n  {\n    c = 3\n  }\n]\n", "src.kvx");
    ASSERT_TRUE(pChunk);
    EXPECT_EQ(pChunk->GetInfo(), kvx_CUtilStr("src.kvx:1"));
    EXPECT_EQ(pChunk->FindField("a")->GetInfo(), kvx_CUtilStr("src.kvx:1"));
    kvx_CUtilSnkField* pSub = pChunk->FindField("sub");
    EXPECT_EQ(pSub->GetInfo(), kvx_CUtilStr("src.kvx:3"));
    EXPECT_EQ(pSub->GetChunk()->GetInfo(), kvx_CUtilStr("src.kvx:3"));
    EXPECT_EQ(pSub->GetChunk()->FindField("b")->GetInfo(), kvx_CUtilStr("src.kvx:4"));
    kvx_CUtilSnkChunk* pElem = pChunk->FindField("arr")->GetChunkAt(0);
    EXPECT_EQ(pElem->GetInfo(), kvx_CUtilStr("src.kvx:7"));
    EXPECT_EQ(pElem->FindField("c")->GetInfo(), kvx_CUtilStr("src.kvx:8"));
    EXPECT_EQ(pElem->FindField("c")->GetInfoRef().GetSource().Get(),
              pChunk->GetInfoRef().GetSource().Get())
        << "one source for the whole text";
}

// A text whose every field and chunk stands on a line known as it is written: line ends "\n" and
// "\r\n", a '\r' alone (which ends no line), comments, blank lines, escaped line breaks in
// strings, a chunk's '{' on the line after its name, chunk arrays over several lines, and two
// fields on one line.
struct SLinedText {
    std::string m_Text;
    // By name (every name is used once): the field's line, and the line of its chunk's '{' or
    // of each element's (none for a scalar).
    std::map<std::string, std::pair<int, std::vector<int>>> m_Lines;
};

SLinedText LinedText(int ItemCnt, unsigned Seed) {
    std::mt19937 Rng(Seed);
    SLinedText Doc;
    std::string& Out = Doc.m_Text;
    int Line = 1;
    const char* pEnd = "\n";
    auto EndLine = [&] {
        Out += pEnd;
        ++Line;
    };
    auto Field = [&](const std::string& Name, const std::string& Value) {
        Doc.m_Lines[Name].first = Line;
        Out += Name + " = " + Value;
    };
    Out = "\xEF\xBB\xBF";  // a BOM, on no line of its own
    for (int Idx = 0; Idx < ItemCnt; ++Idx) {
        pEnd = Rng() % 2 ? "\n" : "\r\n";
        const std::string Id = std::to_string(Idx);
        switch (Rng() % 4) {
        case 0:
            Out += "# comment " + Id + " with a lone \r in it";
            EndLine();
            break;
        case 1:
            EndLine();
            break;
        default:
            break;
        }
        switch (Rng() % 5) {
        case 0:
            Field("s" + Id, "\"one\\ntwo\" # a \"quote\" in a comment");
            EndLine();
            break;
        case 1:
            Field("c" + Id, "");
            EndLine();
            Doc.m_Lines["c" + Id].second = {Line};
            Out += "{ i" + Id + " = 1";
            Doc.m_Lines["i" + Id].first = Line;
            EndLine();
            Out += "  # inside";
            EndLine();
            Out += "}";
            EndLine();
            break;
        case 2: {
            Field("a" + Id, "[");
            EndLine();
            std::vector<int>& Elems = Doc.m_Lines["a" + Id].second;
            for (int Elem = 0; Elem < 2; ++Elem) {
                Elems.push_back(Line);
                Out += "  {";
                EndLine();
                Out += "    ";
                Field("e" + Id + "_" + std::to_string(Elem), std::to_string(Elem));
                EndLine();
                Out += "  }";
                EndLine();
            }
            Out += "]";
            EndLine();
            break;
        }
        case 3:
            Field("x" + Id, "1,\r ");
            Field("y" + Id, "2.5");
            EndLine();
            break;
        default:
            Field("n" + Id, "int[1, 2, 3]");
            EndLine();
            break;
        }
    }
    return Doc;
}

// Checks every field and chunk of Chunk against the lines Doc knows; a chunk's own line is Line.
void ExpectLines(const kvx_CUtilSnkChunk& Top, const SLinedText& Doc, const char* pSource) {
    std::vector<std::pair<const kvx_CUtilSnkChunk*, int>> Todo{{&Top, 1}};
    int Checked = 0;
    while (!Todo.empty()) {
        auto [pChunk, Line] = Todo.back();
        Todo.pop_back();
        ASSERT_EQ(pChunk->GetInfoRef().GetLine(), Line) << "a chunk";
        ASSERT_EQ(pChunk->GetInfoRef().GetSource()->GetText(), kvx_CUtilStr(pSource));
        for (int Idx = 0; Idx < pChunk->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *pChunk->GetFieldAt(Idx);
            const auto Found = Doc.m_Lines.find(Field.GetName().GetStr());
            ASSERT_NE(Found, Doc.m_Lines.end()) << Field.GetName().GetStr();
            ASSERT_EQ(Field.GetInfoRef().GetLine(), Found->second.first) << Field.GetName().GetStr();
            ASSERT_EQ(Field.GetPlace().GetLineAsSet(), Found->second.first);
            ASSERT_EQ(std::size_t(Field.GetChunkCnt()), Found->second.second.size());
            for (int Elem = 0; Elem < Field.GetChunkCnt(); ++Elem)
                Todo.emplace_back(Field.GetChunkAt(Elem), Found->second.second[std::size_t(Elem)]);
            ++Checked;
        }
    }
    EXPECT_EQ(std::size_t(Checked), Doc.m_Lines.size());
}

// The infos of a text read tell the lines that the text has, as the reader counts them, in a
// small text (counted from its start) and in a large one (its lines indexed), read from a view
// and taken over.
TEST(SnkTextRead, InfosTellTheLinesOfTheText) {
    for (int ItemCnt : {3, 40, 6000}) {
        SCOPED_TRACE(ItemCnt);
        const SLinedText Doc = LinedText(ItemCnt, unsigned(ItemCnt));
        kvx_TChunkPtr pRead = kvx_TestSnkRead(Doc.m_Text, "lines.kvx");
        ASSERT_TRUE(pRead);
        ExpectLines(*pRead, Doc, "lines.kvx");
        kvx_TChunkPtr pTaken =
            kvx_CUtilSnkText::ReadKeeping(nullptr, "taken.kvx", kvx_CUtilStr(Doc.m_Text));
        ASSERT_TRUE(pTaken);
        ExpectLines(*pTaken, Doc, "taken.kvx");
    }
}

// The lines of a large text asked from several threads at once, each of a fresh source (its
// index made on the first question, by whichever thread comes first).
TEST(SnkTextRead, LinesAskedFromThreadsAtOnce) {
    const SLinedText Doc = LinedText(3000, 7);
    constexpr int kThreadCnt = 4;
    for (int Round = 0; Round < 8; ++Round) {
        kvx_TChunkPtr pRead = kvx_TestSnkRead(Doc.m_Text);
        ASSERT_TRUE(pRead);
        // Positions and the lines they are on, gathered without a question of a line.
        std::vector<std::pair<std::uint32_t, int>> Wanted;
        for (int Idx = 0; Idx < pRead->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *pRead->GetFieldAt(Idx);
            Wanted.emplace_back(Field.GetSpan().m_Begin,
                                Doc.m_Lines.at(Field.GetName().GetStr()).first);
        }
        const kvx_CUtilSnkSource* pSource = pRead->GetSpan().m_pSource.Get();
        std::atomic<int> Ready{0};
        std::atomic<int> Wrong{0};
        std::vector<std::thread> Threads;
        for (int Thread = 0; Thread < kThreadCnt; ++Thread)
            Threads.emplace_back([&, Thread] {
                ++Ready;
                while (Ready.load() < kThreadCnt) {
                }
                for (std::size_t Idx = std::size_t(Thread); Idx < Wanted.size(); ++Idx)
                    if (pSource->LineAt(Wanted[Idx].first) != Wanted[Idx].second)
                        ++Wrong;
            });
        for (std::thread& Thread : Threads)
            Thread.join();
        EXPECT_EQ(Wrong.load(), 0) << "round " << Round;
    }
}

// Each text is rejected: null comes back, and the first message has the syntax id, the place as
// "<source>:<line>:<column>" and a text that says what was wrong.
TEST(SnkTextRead, ErrorsNameTheirPlace) {
    struct SCase {
        const char* m_pText;
        const char* m_pLocation;
        const char* m_pTextPart;
    } const kCases[] = {
        {"a 1", "t:1:3", "expected '=' after field name 'a', found '1'"},
        {"a", "t:1:2", "expected '=' after field name 'a', found the end of the text"},
        {"a =", "t:1:4", "expected a value for field 'a', found the end of the text"},
        {"a = \n", "t:2:1", "expected a value for field 'a', found the end of the text"},
        {"a = )", "t:1:5", "expected a value for field 'a', found ')'"},
        {"= 1", "t:1:1", "expected a field name, found '='"},
        {"a = 1\n  ] = 2", "t:2:3", "expected a field name, found ']'"},
        {"a = \"abc", "t:1:5", "unterminated string"},
        {"a = \"abc\nb = 1\"", "t:1:5", "unterminated string"},
        {"a = \"ends in \\\"", "t:1:5", "unterminated string"},
        {"\"name = 1", "t:1:1", "unterminated string"},
        {"a = {\n  b = 1\n", "t:3:1",
         "expected '}' to close the chunk opened at line 1, found the end"},
        {"}", "t:1:1", "unexpected '}': no chunk is open here"},
        {"a = [1 2", "t:1:9", "expected ']' to close the array opened at line 1"},
        {"a = [1 \"x\"]", "t:1:8", "str element in an array of int elements"},
        {"a = [{} 1]", "t:1:9", "int element in an array of chunk elements"},
        {"a = int[1.5]", "t:1:9", "float element in an array of int elements"},
        {"a = [[1]]", "t:1:6", "expected an array element or ']', found '['"},
        {"a = []", "t:1:5", "an empty array needs its element type"},
        {"a = 1\nb = 2\na = 3", "t:3:1",
         "field 'a' is defined twice in one chunk (first at line 1)"},
        {"a = 99999999999", "t:1:5", "integer '99999999999' is out of range"},
        {"a = -2147483649", "t:1:5", "out of range"},
        {"a = 1e39", "t:1:5", "float '1e39' is too large for single precision"},
        {"a = 1.2.3", "t:1:5", "malformed number '1.2.3'"},
        {"a = 12abc", "t:1:5", "malformed number '12abc'"},
        {"a = -", "t:1:5", "malformed number '-'"},
        {"a = 1e", "t:1:5", "malformed number '1e'"},
        {"a = abc", "t:1:5",
         "unknown value 'abc' for field 'a' (a string is written in double quotes)"},
        {"a = trueish", "t:1:5", "unknown value 'trueish'"},
        {"a = list[1]", "t:1:5", "unknown array type 'list'"},
        {"a = 1\n\"gr\xC3\xB6\xC3\x9F\" 2", "t:2:8",
         "expected '=' after field name 'gr\xC3\xB6\xC3\x9F'"},
        {"a = \x01", "t:1:5", "found byte 0x01"},
        {"a = 1,, b = 2", "t:1:7", "expected a field name, found ','"},
        {"a = [1,, 2]", "t:1:8", "expected an array element or ']', found ','"},
    };
    for (const SCase& Case : kCases) {
        std::string Text = Case.m_pText;
        SCOPED_TRACE(Text);
        kvx_CUtilMsgHandlerRecord Record;
        EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "t", Text));
        ASSERT_GE(Record.GetCnt(), 1);
        const kvx_CUtilMsg& Msg = Record.GetEntries()[0].m_Msg;
        EXPECT_EQ(Msg.GetId(), kvx_CUtilStr("util/snk/text.syntax"));
        EXPECT_EQ(Msg.GetLocation(), kvx_CUtilStr(Case.m_pLocation));
        std::string Formatted = Msg.GetFormatted().GetStr();
        EXPECT_NE(Formatted.find(Case.m_pTextPart), std::string::npos) << Formatted;
    }
}

TEST(SnkTextRead, NulByteIsAnError) {
    kvx_CUtilMsgHandlerRecord Record;
    EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "t", std::string_view("a = 1\nb\0 = 2", 13)));
    kvx_TestSnkExpectMsg(Record, {"util/snk/text.syntax", "t:2:2", "found byte 0x00"});
    Record.Clear();
    // A NUL inside quotes is a byte of the string like any other.
    kvx_TChunkPtr pChunk =
        kvx_CUtilSnkText::Read(&Record, "t", std::string_view("a = \"x\0y\"", 9));
    ASSERT_TRUE(pChunk);
    EXPECT_EQ(pChunk->FindField("a")->GetStrVal(), kvx_CUtilStr("x\0y", 3));
}

// Checks that errors in values of known extent are all reported in one pass.
TEST(SnkTextRead, ValueErrorsAreAllReported) {
    kvx_CUtilMsgHandlerRecord Record;
    EXPECT_FALSE(
        kvx_CUtilSnkText::Read(&Record, "t", "a = 1\na = 2\nb = 9999999999\nc = [1 \"s\"]\nd = 4"));
    ASSERT_EQ(Record.GetCnt(), 3);
    EXPECT_EQ(Record.GetEntries()[0].m_Msg.GetLocation(), kvx_CUtilStr("t:2:1"));
    EXPECT_EQ(Record.GetEntries()[1].m_Msg.GetLocation(), kvx_CUtilStr("t:3:5"));
    EXPECT_EQ(Record.GetEntries()[2].m_Msg.GetLocation(), kvx_CUtilStr("t:4:8"));
    // ... up to a limit.
    std::string Many;
    for (int Idx = 0; Idx < 100; ++Idx)
        Many += "a = 1\n";
    Record.Clear();
    EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "t", Many));
    EXPECT_EQ(Record.GetCnt(), 21);
    EXPECT_NE(
        std::string(Record.GetEntries()[20].m_Msg.GetFormatted().GetStr()).find("too many errors"),
        std::string::npos);
}

// Checks that hostile nesting is refused without exhausting the stack.
TEST(SnkTextRead, DeepNestingIsBounded) {
    struct SCase {
        const char* m_pLabel;
        std::string m_Open;
        std::string m_Close;
    } const kCases[] = {{"chunks", "a = {", "}"}, {"chunk arrays", "a = [{", "}]"}};
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        std::string Ok, TooDeep;
        for (int Level = 0; Level < 100; ++Level)
            Ok += Case.m_Open;
        for (int Level = 0; Level < 100; ++Level)
            Ok += Case.m_Close;
        kvx_TChunkPtr pOk = kvx_TestSnkRead(Ok);
        EXPECT_TRUE(pOk);
        EXPECT_TRUE(
            kvx_CUtilSnkWork::IsChunkEqual(kvx_TestSnkRead(Write(pOk.Get())).Get(), pOk.Get()));
        for (int Level = 0; Level < 200000; ++Level)
            TooDeep += Case.m_Open;
        kvx_CUtilMsgHandlerRecord Record;
        EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "t", TooDeep));
        ASSERT_EQ(Record.GetCnt(), 1);
        EXPECT_NE(std::string(Record.GetEntries()[0].m_Msg.GetFormatted().GetStr())
                      .find("deeper than 256"),
                  std::string::npos);
    }
}

// Checks the reader's quick paths for short decimals against the library's conversion, bit by
// bit: digits within a float's 24 bits, and longer ones (up to 16 digits) that go through a double.
TEST(SnkTextRead, ShortDecimalsRoundLikeFromChars) {
    std::mt19937_64 Rng(42);
    static constexpr std::uint64_t kDigitLimits[] = {17000000u, 100000000u, 10000000000000000u};
    std::string Text;
    std::vector<std::string> Numbers;
    for (int Idx = 0; Idx < 60000; ++Idx) {
        std::string Digits = std::to_string(Rng() % kDigitLimits[Idx % 3]);
        std::size_t Point = Rng() % (Digits.size() + 1);
        std::string Number =
            (Rng() % 2 ? "-" : "") + Digits.substr(0, Point) + "." + Digits.substr(Point);
        if (Number == "." || Number == "-.")
            continue;
        Numbers.push_back(Number);
        Text += "f" + std::to_string(Numbers.size()) + " = " + Number + "\n";
    }
    kvx_TChunkPtr pChunk = kvx_TestSnkRead(Text);
    ASSERT_TRUE(pChunk);
    for (std::size_t Idx = 0; Idx < Numbers.size(); ++Idx) {
        float Want = 0.0f;
        const std::string& Number = Numbers[Idx];
        std::from_chars(Number.data(), Number.data() + Number.size(), Want);
        float Got = pChunk->GetFieldAt(int(Idx))->GetFloatVal();
        ASSERT_EQ(kvx_TestSnkFloatBits(Got), kvx_TestSnkFloatBits(Want)) << Number;
    }
}

TEST(SnkTextRead, NoHandlerNoCrash) {
    EXPECT_FALSE(kvx_CUtilSnkText::Read(nullptr, "t", "a = [1 \"x\""));
    EXPECT_TRUE(kvx_CUtilSnkText::Read(nullptr, "t", "a = 1"));
}

TEST(SnkTextRead, ReadFile) {
    std::string Path = ::testing::TempDir() + "snk_text_read_file.kvx";
    std::FILE* pFile = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fputs("a = 1\nb = \"two\"\n", pFile);
    std::fclose(pFile);
    kvx_CUtilMsgHandlerRecord Record;
    kvx_TChunkPtr pChunk = kvx_CUtilSnkText::ReadFile(&Record, Path.c_str());
    ASSERT_TRUE(pChunk);
    EXPECT_EQ(pChunk->FindField("b")->GetInfo(), kvx_CUtilStr((Path + ":2").c_str()));
    std::remove(Path.c_str());

    EXPECT_FALSE(kvx_CUtilSnkText::ReadFile(&Record, Path.c_str()));
    kvx_TestSnkExpectMsg(Record, {"util/snk/text.file_read", Path.c_str(), "cannot read the file"});
}

// Checks that a regular file is read in one go into a buffer of its size, which the tree keeps: as
// many heap calls as a read of the same text from memory (which copies it once), sizes at and
// around the reader's 64 KB room included.
TEST(SnkTextRead, ReadFileTakesOneBufferOfTheFilesSize) {
    const std::string Path = ::testing::TempDir() + "snk_text_read_one_buffer.kvx";
    for (std::size_t Size : {std::size_t(20), std::size_t(65535), std::size_t(65536),
                             std::size_t(65537), std::size_t(3) << 20}) {
        SCOPED_TRACE(Size);
        const std::string Text = "s = \"" + std::string(Size - 7, 'x') + "\"\n";
        std::FILE* pFile = std::fopen(Path.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fwrite(Text.data(), 1, Text.size(), pFile);
        std::fclose(pFile);
        auto CallsOf = [](auto Read) {
            const long long Before = kvx_SysTotalAllocCount();
            kvx_TChunkPtr pChunk = Read();
            EXPECT_TRUE(pChunk);
            return kvx_SysTotalAllocCount() - Before;
        };
        kvx_CUtilMsgHandlerRecord Record;
        const long long FromMemory = CallsOf(
            [&] { return kvx_CUtilSnkText::Read(&Record, Path.c_str(), Text); });
        const long long FromFile = CallsOf(
            [&] { return kvx_CUtilSnkText::ReadFile(&Record, Path.c_str()); });
        EXPECT_EQ(FromFile, FromMemory);
        EXPECT_EQ(Record.GetCnt(), 0);
    }
    std::remove(Path.c_str());
}

// Checks that a directory, which opens but has no bytes to read, is reported as unreadable.
TEST(SnkTextRead, ReadFileOfADirectoryFails) {
    kvx_CUtilMsgHandlerRecord Record;
    std::string Dir = ::testing::TempDir();
    EXPECT_FALSE(kvx_CUtilSnkText::ReadFile(&Record, Dir.c_str()));
    kvx_TestSnkExpectMsg(Record, {"util/snk/text.file_read", Dir.c_str(), "cannot read the file"});
}

// Checks that a text handed over to the reader reads as the same text copied does, and that the
// tree keeps it for the writer (it writes back byte for byte).
TEST(SnkTextRead, ReadKeepingTakesTheTextOver) {
    const char* pText = "# kept\r\na = 007 , b = { c = [1 2] }\r\ns = \"\\x41\"";
    kvx_TChunkPtr pCopied = kvx_CUtilSnkText::Read(nullptr, "t", pText);
    kvx_TChunkPtr pKept = kvx_CUtilSnkText::ReadKeeping(nullptr, "t", kvx_CUtilStr(pText));
    ASSERT_TRUE(pCopied);
    ASSERT_TRUE(pKept);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopied.Get(), pKept.Get()));
    EXPECT_EQ(pKept->FindField("b")->GetInfo(), "t:2");
    EXPECT_EQ(kvx_CUtilSnkText::Write(pKept.Get()), pText);
}

// Checks that the long strings of a read tree, field values and array elements alike, are made in
// the reader's blocks without a heap call of their own, and that they stay sound when they are
// changed, copied and moved out of the tree and the tree is released before them.
TEST(SnkTextRead, LongStringsAreMadeInTheTreesBlocks) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    // Heap calls of a read of 200 strings, short or long: the long ones add none.
    auto CallsOfRead = [](const std::string& Val) {
        std::string Text;
        for (int Idx = 0; Idx < 200; ++Idx)
            Text += "s" + std::to_string(Idx) + " = \"" + Val + "\" a" + std::to_string(Idx) +
                    " = [\"" + Val + "\"]\n";
        const long long Before = kvx_SysTotalAllocCount();
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
        EXPECT_EQ(pDoc->FindField("a7")->GetStrArr()[0].GetView(), Val);
        return kvx_SysTotalAllocCount() - Before;
    };
    const long long ShortCalls = CallsOfRead("short");
    const long long LongCalls = CallsOfRead("a value well beyond the inline bytes");
    EXPECT_LT(LongCalls - ShortCalls, 10) << "short " << ShortCalls << ", long " << LongCalls;

    const std::string kVal = "a value long enough to be lent";
    const std::string kElem = "an element long enough to be lent";
    kvx_CUtilStr Copy, MovedOut;
    kvx_CUtilArray<kvx_CUtilStr> ArrCopy;
    kvx_CUtilPtr<kvx_CUtilSnkField> pKept;
    {
        const std::string kEsc = "esc = \"an escaped\\tstring, long enough\"\n";
        kvx_TChunkPtr pDoc = kvx_TestSnkRead("v = \"" + kVal + "\"\nshort = \"short\"\n" + kEsc +
                                             "arr = [\"" + kElem + "\" \"x\" \"" + kElem + "\" \"" +
                                             kElem + "\"]\n");
        const kvx_CUtilStr& Val = pDoc->FindField("v")->GetStrVal();
        EXPECT_TRUE(Val.IsLent());
        EXPECT_FALSE(pDoc->FindField("short")->GetStrVal().IsLent());
        EXPECT_TRUE(pDoc->FindField("esc")->GetStrVal().IsLent());
        EXPECT_EQ(pDoc->FindField("esc")->GetStrVal(), "an escaped\tstring, long enough");
        kvx_CUtilArray<kvx_CUtilStr>& Arr = pDoc->FindField("arr")->ModStrArr();
        EXPECT_TRUE(Arr[0].IsLent());
        EXPECT_FALSE(Arr[1].IsLent());

        Copy = Val;
        ArrCopy = Arr;
        pKept = pDoc->FindField("v");
        Arr[0].Truncate(5);  // a text of its own, inline
        EXPECT_FALSE(Arr[0].IsLent());
        Arr[2].Append(", grown past its bytes");  // onto the heap
        EXPECT_FALSE(Arr[2].IsLent());
        MovedOut = std::move(Arr[3]);  // takes its bytes along
        EXPECT_TRUE(MovedOut.IsLent());
        Arr[1] = std::move(Arr[0]);
        pDoc->FindField("short")->SetStr(Val);
        EXPECT_EQ(std::string(kvx_CUtilSnkText::Write(pDoc.Get()).GetView()),
                  "v = \"" + kVal + "\"\nshort = \"" + kVal + "\"\n" + kEsc +
                      "arr = [\"\" \"an el\" \"" + kElem + ", grown past its bytes\" \"\"]\n");
    }
    EXPECT_EQ(Copy.GetView(), kVal);
    EXPECT_EQ(MovedOut.GetView(), kElem);
    EXPECT_EQ(pKept->GetStrVal().GetView(), kVal);
    ASSERT_EQ(ArrCopy.GetCnt(), 4);
    for (int Idx : {0, 2, 3})
        EXPECT_EQ(ArrCopy[Idx].GetView(), kElem);
    EXPECT_FALSE(ArrCopy[0].IsLent());
    Copy.Append(" and more");
    EXPECT_EQ(Copy.GetView(), kVal + " and more");
    pKept = nullptr;
    MovedOut = kvx_CUtilStr();
    Copy = kvx_CUtilStr();
    ArrCopy = {};
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Checks that the long strings of one read that have the same text share it, field values and
// array elements alike, escaped or not; that each of them changes alone, whatever the change; and
// that one of them outlives the tree and the others.
TEST(SnkTextRead, EqualLongStringsShareTheirText) {
    const std::string kVal = "textures/metal_01.png, long enough to be lent";
    const std::string kEsc = "an escaped\tstring, long enough";
    const std::string Text = "a = \"" + kVal + "\"\nb = \"" + kVal + "\"\nsub = { c = \"" + kVal +
                             "\" }\narr = [\"" + kVal + "\" \"short\" \"" + kVal +
                             "\"]\ne1 = \"an escaped\\tstring, long enough\"\n"
                             "e2 = \"an escaped\\tstring, long enough\"\n";
    // Every string of kVal, as the fields hold them.
    auto StrsOf = [](kvx_CUtilSnkChunk& Doc) {
        kvx_CUtilArray<kvx_CUtilStr>& Arr = Doc.FindField("arr")->ModStrArr();
        return std::vector<const kvx_CUtilStr*>{
            &Doc.FindField("a")->GetStrVal(), &Doc.FindField("b")->GetStrVal(),
            &Doc.FindField("sub")->GetChunk()->FindField("c")->GetStrVal(), &Arr[0], &Arr[2]};
    };
    const kvx_CUtilStr kOther(std::string_view("another text of the same size, or nearly"));
    struct {
        const char* m_pWhat;
        std::function<void(kvx_CUtilSnkChunk&)> m_Do;
        std::size_t m_Changed;  // in StrsOf
        std::string m_Want;
    } const kCases[] = {
        {"append",
         [](kvx_CUtilSnkChunk& Doc) {
             Doc.FindField("a")->SetStr(Doc.FindField("a")->GetStrVal() + "!");
         },
         0, kVal + "!"},
        {"truncate to a long text",
         [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("arr")->ModStrArr()[0].Truncate(20); }, 3,
         kVal.substr(0, 20)},
        {"truncate to a short text",
         [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("arr")->ModStrArr()[2].Truncate(8); }, 4,
         kVal.substr(0, 8)},
        {"clear", [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("arr")->ModStrArr()[0].Clear(); }, 3,
         ""},
        {"assign", [&](kvx_CUtilSnkChunk& Doc) { Doc.FindField("arr")->ModStrArr()[2] = kOther; },
         4, std::string(kOther.GetView())},
        {"append to an element",
         [](kvx_CUtilSnkChunk& Doc) { Doc.FindField("arr")->ModStrArr()[0].Append(" and more"); },
         3, kVal + " and more"},
        {"set the field",
         [&](kvx_CUtilSnkChunk& Doc) {
             Doc.FindField("sub")->GetChunk()->FindField("c")->SetStr(kOther);
         },
         2, std::string(kOther.GetView())},
    };
    const long long LiveBefore = kvx_SysLiveAllocCount();
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pWhat);
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
        ASSERT_TRUE(pDoc);
        const std::vector<const kvx_CUtilStr*> Strs = StrsOf(*pDoc);
        for (const kvx_CUtilStr* pStr : Strs) {
            EXPECT_EQ(pStr->GetView(), kVal);
            EXPECT_EQ(pStr->GetStr(), Strs[0]->GetStr()) << "not one shared text";
        }
        const kvx_CUtilStr& E1 = pDoc->FindField("e1")->GetStrVal();
        EXPECT_EQ(E1.GetView(), kEsc);
        EXPECT_EQ(E1.GetStr(), pDoc->FindField("e2")->GetStrVal().GetStr());
        Case.m_Do(*pDoc);
        const std::vector<const kvx_CUtilStr*> After = StrsOf(*pDoc);
        for (std::size_t Idx = 0; Idx < After.size(); ++Idx)
            EXPECT_EQ(After[Idx]->GetView(), Idx == Case.m_Changed ? Case.m_Want : kVal)
                << "string " << Idx;
        EXPECT_EQ(pDoc->FindField("arr")->GetStrArr()[1], "short");
    }
    // One string outlives the tree and the other strings of its text.
    kvx_CUtilPtr<kvx_CUtilSnkField> pKept;
    kvx_CUtilStr MovedOut;
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
        ASSERT_TRUE(pDoc);
        pKept = pDoc->FindField("b");
        MovedOut = std::move(pDoc->FindField("arr")->ModStrArr()[2]);
    }
    EXPECT_EQ(pKept->GetStrVal().GetView(), kVal);
    pKept = nullptr;
    EXPECT_TRUE(MovedOut.IsLent());
    EXPECT_EQ(MovedOut.GetView(), kVal);
    MovedOut = kvx_CUtilStr();
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Checks that a text kept for sharing stays sound when every string of it is gone during the read:
// a field given twice is dropped with its value, a chunk whose arrays fill whole blocks of the
// reader around a long string, and a later field of the same text takes it. The read fails (a
// name given twice) and leaves nothing behind; the sanitizer build would report a text used once
// its block had gone.
TEST(SnkTextRead, SharedTextOfADroppedFieldOutlivesItsBlock) {
    const std::string kVal = "a long text first read in a field that is dropped";
    std::string Ints = "[";
    for (int Idx = 0; Idx < 500; ++Idx)
        Ints += " " + std::to_string(Idx);
    Ints += " ]";
    std::string Before, After, Names;
    for (int Idx = 0; Idx < 60; ++Idx) {
        Before += "a" + std::to_string(Idx) + " = " + Ints + "\n";
        After += "z" + std::to_string(Idx) + " = " + Ints + "\n";
        Names += "a" + std::to_string(Idx) + " = 0 z" + std::to_string(Idx) + " = 0\n";
    }
    // The names come first, so that the dropped chunk's blocks hold none of them.
    const std::string Text = "names = {\n" + Names + "s = 0 }\ndup = 0\ndup = {\n" + Before +
                             "s = \"" + kVal + "\"\n" + After + "}\nlater = \"" + kVal +
                             "\"\nagain = \"" + kVal + "\"\n";
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_CUtilMsgHandlerRecord Record;
        EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "doc", Text));
        EXPECT_EQ(Record.GetCnt(), 1);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    // The same text without the first "dup": it reads, and the later fields share the text.
    const std::string Once = Text.substr(0, Text.find("dup = 0\n")) +
                             Text.substr(Text.find("dup = 0\n") + 8);
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(Once);
        ASSERT_TRUE(pDoc);
        const kvx_CUtilStr& Later = pDoc->FindField("later")->GetStrVal();
        EXPECT_EQ(Later.GetView(), kVal);
        EXPECT_EQ(Later.GetStr(), pDoc->FindField("again")->GetStrVal().GetStr());
        EXPECT_EQ(Later.GetStr(),
                  pDoc->FindField("dup")->GetChunk()->FindField("s")->GetStrVal().GetStr());
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// A document that fills many pages of the reader's blocks with everything they hold, in sizes
// that leave every kind of object at a page's end somewhere: fields and chunks, int arrays of 1
// to 512 elements and strings of 16 to 2,047 bytes, both lent up to the largest.
struct SPagesDoc {
    static constexpr int kItems = 360;
    static int ArrCnt(int Item) { return 1 + (Item * 37) % 512; }
    static std::string StrVal(int Item) {
        return std::string(std::size_t(16 + (Item * 131) % 2032), char('a' + Item % 26));
    }
    static std::string Text() {
        std::string Text;
        for (int Item = 0; Item < kItems; ++Item) {
            const std::string Tag = std::to_string(Item);
            Text += "i" + Tag + " = " + Tag + "\na" + Tag + " = [";
            for (int Elem = 0; Elem < ArrCnt(Item); ++Elem)
                Text += " " + std::to_string(Item + Elem);
            Text += " ]\ns" + Tag + " = \"" + StrVal(Item) + "\"\nt" + Tag + " = [\"" +
                    StrVal(Item + 1) + "\"]\nc" + Tag + " = { x = " + Tag + " }\n";
        }
        return Text;
    }
    // Whether the values of item Item in Doc are the ones written.
    static bool IsItemIntact(const kvx_CUtilSnkChunk& Doc, int Item) {
        const std::string Tag = std::to_string(Item);
        const kvx_CUtilSnkField* pInt = Doc.FindField(("i" + Tag).c_str());
        const kvx_CUtilSnkField* pArr = Doc.FindField(("a" + Tag).c_str());
        const kvx_CUtilSnkField* pStr = Doc.FindField(("s" + Tag).c_str());
        const kvx_CUtilSnkField* pStrs = Doc.FindField(("t" + Tag).c_str());
        const kvx_CUtilSnkField* pSub = Doc.FindField(("c" + Tag).c_str());
        if (!pInt || !pArr || !pStr || !pStrs || !pSub || pInt->GetIntVal() != Item ||
            pStr->GetStrVal().GetView() != StrVal(Item) || !IsArrIntact(pArr->GetIntArr(), Item) ||
            pStrs->GetStrArr().GetCnt() != 1 || pStrs->GetStrArr()[0].GetView() != StrVal(Item + 1))
            return false;
        const kvx_CUtilSnkField* pX = pSub->GetChunk()->FindField("x");
        return pX && pX->GetIntVal() == Item;
    }
    static bool IsArrIntact(const kvx_CUtilArray<int>& Arr, int Item) {
        if (Arr.GetCnt() != ArrCnt(Item))
            return false;
        for (int Elem = 0; Elem < Arr.GetCnt(); ++Elem)
            if (Arr[Elem] != Item + Elem)
                return false;
        return true;
    }
};

// Whether the Size bytes at pAt lie in one 4 KB page.
bool IsInOnePage(const void* pAt, std::size_t Size) {
    const auto At = reinterpret_cast<std::uintptr_t>(pAt);
    return At / kvx_kSysPageSize == (At + Size - 1) / kvx_kSysPageSize;
}

// Checks that what the reader makes in its blocks never crosses a page's end (each page begins
// with its block's address, which a crossing object would overwrite or be overwritten by), that
// it all reads back intact, and that parts kept beyond the tree, fields and moved-out arrays and
// strings alike, keep their blocks until they go.
TEST(SnkTextRead, BlocksPagesHoldObjectsWhole) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    std::vector<kvx_CUtilPtr<kvx_CUtilSnkField>> Kept;
    std::vector<kvx_CUtilArray<int>> MovedArrs;
    std::vector<kvx_CUtilStr> MovedStrs;
    long long LiveWithTree = 0;
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(SPagesDoc::Text());
        ASSERT_TRUE(pDoc);
        LiveWithTree = kvx_SysLiveAllocCount();
        int Straddling = 0;
        for (int Idx = 0; Idx < pDoc->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField* pField = pDoc->GetFieldAt(Idx);
            Straddling += !IsInOnePage(pField, sizeof *pField);
            Straddling += !IsInOnePage(&pField->GetName(), sizeof(kvx_CUtilStr));
            const kvx_CUtilArray<int>& Arr = pField->GetIntArr();
            if (pField->GetType() == kvx_EUtilSnkType::IntArray)
                Straddling += !IsInOnePage(Arr.GetData(), sizeof(int) * std::size_t(Arr.GetCnt()));
            const kvx_CUtilStr& Str = pField->GetType() == kvx_EUtilSnkType::StrArray
                                          ? pField->GetStrArr()[0]
                                          : pField->GetStrVal();
            EXPECT_EQ(Str.IsLent(), Str.GetLen() > kvx_CUtilStr::kInlineCap);
            if (Str.IsLent())
                Straddling += !IsInOnePage(Str.GetStr(), std::size_t(Str.GetLen()) + 1);
            if (const kvx_CUtilSnkChunk* pSub = pField->GetChunk())
                Straddling += !IsInOnePage(pSub, sizeof *pSub);
        }
        EXPECT_EQ(Straddling, 0);
        for (int Item = 0; Item < SPagesDoc::kItems; ++Item)
            ASSERT_TRUE(SPagesDoc::IsItemIntact(*pDoc, Item)) << "item " << Item;
        // Parts of the first blocks only, so that the others have nothing left in them.
        for (int Item = 0; Item < SPagesDoc::kItems / 10; Item += 7) {
            const std::string Tag = std::to_string(Item);
            Kept.push_back(pDoc->FindField(("c" + Tag).c_str()));
            MovedArrs.push_back(std::move(pDoc->FindField(("a" + Tag).c_str())->ModIntArr()));
            MovedStrs.push_back(std::move(pDoc->FindField(("t" + Tag).c_str())->ModStrArr()[0]));
        }
    }
    const long long LiveKept = kvx_SysLiveAllocCount();
    EXPECT_GT(LiveKept, LiveBefore) << "the kept parts' blocks went with the tree";
    EXPECT_LT(LiveKept, LiveWithTree) << "the blocks nothing holds stayed";
    for (std::size_t Idx = 0; Idx < Kept.size(); ++Idx) {
        const int Item = int(Idx) * 7;
        EXPECT_EQ(Kept[Idx]->GetChunk()->FindField("x")->GetIntVal(), Item);
        EXPECT_TRUE(SPagesDoc::IsArrIntact(MovedArrs[Idx], Item)) << "item " << Item;
        EXPECT_TRUE(MovedStrs[Idx].IsLent());
        EXPECT_EQ(MovedStrs[Idx].GetView(), SPagesDoc::StrVal(Item + 1));
    }
    // The kinds let go in turn: each block goes with the last of what it holds.
    Kept.clear();
    MovedStrs.clear();
    EXPECT_GT(kvx_SysLiveAllocCount(), LiveBefore) << "the moved-out arrays still hold blocks";
    MovedArrs.clear();
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Checks that a read that runs out of memory anywhere, a new block among the rest, gives back all
// it had taken.
TEST(SnkTextRead, OutOfMemoryMidReadLeaksNothing) {
    const std::string Text = SPagesDoc::Text();
    const long long LiveBefore = kvx_SysLiveAllocCount();
    int Failed = 0;
    for (long long Skip = 0;; ++Skip) {
        kvx_SysAllocFailAfter(Skip);
        bool Threw = false;
        try {
            kvx_TChunkPtr pDoc = kvx_CUtilSnkText::Read(nullptr, "doc", Text);
            EXPECT_TRUE(pDoc);
        } catch (const std::bad_alloc&) {
            Threw = true;
        }
        kvx_SysAllocFailAfter(-1);
        ASSERT_EQ(kvx_SysLiveAllocCount(), LiveBefore) << "after a failure at block " << Skip;
        if (!Threw)
            break;
        ++Failed;
    }
    EXPECT_GT(Failed, 20) << "the read took fewer blocks than its pages need";
}

// The fields of a small chunk stand side by side in the reader's block; every edit of the chunk
// must find them, keep them and let them go as a list's would, also when they are held apart.
TEST(SnkTextRead, FieldsReadSideBySideStayRightThroughEdits) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    kvx_CUtilPtr<kvx_CUtilSnkField> pHeld;
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(
            "a = { x = 1 y = \"two\" z = [1 2 3] }\n"
            "b = { x = 1 y = 2 }\n"
            "c = { x = 1 y = 2 }\n"
            "d = { x = 1 y = 2 }\n");
        ASSERT_TRUE(pDoc);
        kvx_CUtilSnkChunk* pA = pDoc->FindField("a")->GetChunk();
        pHeld = pA->FindField("y");
        ASSERT_EQ(pA->GetFieldCnt(), 3);
        EXPECT_EQ(pA->GetFieldAt(2)->GetIntArr().GetCnt(), 3);
        EXPECT_EQ(pA->GetFieldAt(3), nullptr);
        EXPECT_TRUE(pA->RemoveField("x"));
        EXPECT_TRUE(pA->RenameField(0, "why"));
        pA->FetchField("w")->SetInt(4);
        EXPECT_FALSE(pA->AddField(pA->FindField("z")));
        kvx_CUtilSnkChunk* pB = pDoc->FindField("b")->GetChunk();
        EXPECT_TRUE(pB->RenameField(1, "x2"));
        EXPECT_FALSE(pB->RenameField(0, "x2"));
        pB->ReserveFields(40);
        for (int Idx = 0; Idx < 30; ++Idx)
            pB->FetchField(("n" + std::to_string(Idx)).c_str())->SetInt(Idx);
        EXPECT_EQ(pB->FindField("n29")->GetIntVal(), 29);
        EXPECT_EQ(pB->FindField("x2")->GetIntVal(), 2);
        pDoc->FindField("c")->GetChunk()->RemoveAll();
        kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pDoc.Get()));
        std::string Text = kvx_CUtilSnkText::WriteFresh(pDoc.Get()).GetStr();
        EXPECT_NE(Text.find("why = \"two\""), std::string::npos) << Text;
        EXPECT_EQ(Text.find("x = 1", Text.find("a = {")), Text.find("x = 1", Text.find("b = {")))
            << "the removed field is still written:\n" << Text;
        kvx_TChunkPtr pAgain = kvx_TestSnkRead(kvx_CUtilSnkText::Write(pDoc.Get()).GetView());
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pAgain.Get(), pDoc.Get()));
    }
    // The field held apart outlives its chunk, renamed as it was.
    EXPECT_EQ(pHeld->GetName(), kvx_CUtilStr("why"));
    EXPECT_EQ(pHeld->GetStrVal(), kvx_CUtilStr("two"));
    pHeld = nullptr;
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Depth chunks, each inside the one before as its field "sub", with Fields fields "f0" ...
// before it (of the values Level * 100 + Idx), and Wide fields "w0" ... innermost. Chunks this
// deep are nested deeper than the reader keeps fields waiting for (about 70 levels of 13): theirs
// come in a list in the reader's block instead of side by side.
std::string DeepText(int Depth, int Fields, int Wide) {
    std::string Text;
    for (int Level = 0; Level < Depth; ++Level) {
        for (int Idx = 0; Idx < Fields; ++Idx)
            Text += "f" + std::to_string(Idx) + " = " + std::to_string(Level * 100 + Idx) + " ";
        Text += "sub = {\n";
    }
    for (int Idx = 0; Idx < Wide; ++Idx)
        Text += "w" + std::to_string(Idx) + " = \"" + std::to_string(Idx) + "\"\n";
    return Text + std::string(Depth, '}');
}

// Chunks nested deeper than the reader keeps fields waiting for, chunks that grow past the fields
// that wait, and a name given twice deep inside: values in their places, nothing left behind.
TEST(SnkTextRead, DeepAndWideChunksKeepEveryField) {
    constexpr int kDepth = 90, kFields = 12, kWide = 40;
    const std::string Text = DeepText(kDepth, kFields, kWide);
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
        ASSERT_TRUE(pDoc);
        const kvx_CUtilSnkChunk* pChunk = pDoc.Get();
        for (int Level = 0; Level < kDepth; ++Level) {
            ASSERT_EQ(pChunk->GetFieldCnt(), kFields + 1) << "level " << Level;
            for (int Idx = 0; Idx < kFields; ++Idx) {
                const kvx_CUtilSnkField* pField = pChunk->GetFieldAt(Idx);
                ASSERT_EQ(pField->GetName(), kvx_CUtilStr(("f" + std::to_string(Idx)).c_str()));
                ASSERT_EQ(pField->GetIntVal(), Level * 100 + Idx) << "level " << Level;
                ASSERT_EQ(pField->GetInfoRef().GetLine(), Level + 1);
            }
            pChunk = pChunk->FindField("sub")->GetChunk();
        }
        ASSERT_EQ(pChunk->GetFieldCnt(), kWide);
        for (int Idx = 0; Idx < kWide; ++Idx)
            ASSERT_EQ(pChunk->FindField(("w" + std::to_string(Idx)).c_str())->GetStrVal(),
                      kvx_CUtilStr(std::to_string(Idx).c_str()));
        EXPECT_EQ(kvx_CUtilSnkText::Write(pDoc.Get()).GetView(), Text);
        // The same with a name given twice in the innermost chunk: the read fails whole.
        std::string Twice = Text;
        Twice.insert(Twice.find("w1 ="), "w0 = 0\n");
        kvx_CUtilMsgHandlerRecord Record;
        EXPECT_FALSE(kvx_CUtilSnkText::Read(&Record, "doc", Twice));
        EXPECT_EQ(Record.GetCnt(), 1);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// An edit of a chunk's fields may need a list of them first (a run has none, nor has a chunk
// without fields) or a larger one: refused that memory, it leaves the chunk as it was and nothing
// behind; given it, the chunk reads back as edited. The chunks: read whole (a run), read nested
// past the fields the reader keeps waiting (a list in the reader's block, as full as it is long),
// made empty, and made by a program with as many fields as its list has room for.
TEST(SnkTextRead, EditsWithoutMemoryLeaveTheChunkAsItWas) {
    const std::string Text =
        "run = { a = 1 b = \"two\" c = [3] }\nemptied = { a = 1 }\ndeep = {\n" +
        DeepText(90, 12, 2) + "\n}\n";
    enum EForm { Run, Deep, Emptied, Full };
    enum EEdit { Add, Fetch, Remove, Reserve };
    struct SCase {
        EForm m_Form;
        EEdit m_Edit;
        bool m_TakesMemory;
    };
    const SCase Cases[] = {
        {Run, Add, true},       {Run, Fetch, true},       {Run, Remove, true},
        {Run, Reserve, true},   {Deep, Add, true},        {Deep, Fetch, true},
        {Deep, Remove, false},  {Deep, Reserve, true},    {Emptied, Add, true},
        {Emptied, Fetch, true}, {Emptied, Reserve, true}, {Full, Add, true},
        {Full, Fetch, true},    {Full, Remove, false},    {Full, Reserve, true},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE("form " + std::to_string(Case.m_Form) + ", edit " +
                     std::to_string(Case.m_Edit));
        const long long LiveBefore = kvx_SysLiveAllocCount();
        {
            kvx_TChunkPtr pDoc = kvx_TestSnkRead(Text);
            ASSERT_TRUE(pDoc);
            kvx_CUtilSnkChunk* pChunk = pDoc->FindField("run")->GetChunk();
            if (Case.m_Form == Deep) {
                pChunk = pDoc->FindField("deep")->GetChunk();
                for (int Level = 0; Level < 85; ++Level)
                    pChunk = pChunk->FindField("sub")->GetChunk();
            } else if (Case.m_Form == Emptied) {
                pChunk = pDoc->FindField("emptied")->GetChunk();
                pChunk->RemoveAll();
            } else if (Case.m_Form == Full) {
                kvx_CUtilSnkField* pFull = pDoc->FetchField("full");
                pFull->SetChunk(nullptr);
                pChunk = pFull->GetChunk();
                for (const char* pName : {"a", "b", "c", "d"})
                    pChunk->FetchField(pName)->SetInt(1);
            }
            const std::string Before = Write(pDoc.Get());
            const int CntBefore = pChunk->GetFieldCnt();
            const kvx_CUtilStr First =
                CntBefore ? pChunk->GetFieldAt(0)->GetName() : kvx_CUtilStr();
            kvx_CUtilPtr<kvx_CUtilSnkField> pNew(new kvx_CUtilSnkField("added"));
            pNew->SetInt(7);
            int Failed = 0;
            for (long long Skip = 0;; ++Skip) {
                kvx_SysAllocFailAfter(Skip);
                bool Threw = false;
                try {
                    switch (Case.m_Edit) {
                    case Add: EXPECT_TRUE(pChunk->AddField(pNew)); break;
                    case Fetch: pChunk->FetchField("added")->SetInt(7); break;
                    case Remove: EXPECT_TRUE(pChunk->RemoveField(First)); break;
                    case Reserve: pChunk->ReserveFields(100); break;
                    }
                } catch (const std::bad_alloc&) {
                    Threw = true;
                }
                kvx_SysAllocFailAfter(-1);
                if (!Threw)
                    break;
                ++Failed;
                ASSERT_EQ(pChunk->GetFieldCnt(), CntBefore) << "after a failure at block " << Skip;
                ASSERT_EQ(Write(pDoc.Get()), Before) << "after a failure at block " << Skip;
            }
            EXPECT_EQ(Failed > 0, Case.m_TakesMemory);
            const int Grown = Case.m_Edit == Add || Case.m_Edit == Fetch;
            const int Shrunk = Case.m_Edit == Remove;
            ASSERT_EQ(pChunk->GetFieldCnt(), CntBefore + Grown - Shrunk);
            if (Grown) {
                EXPECT_EQ(pChunk->FindField("added")->GetIntVal(), 7);
            }
            if (Shrunk) {
                EXPECT_EQ(pChunk->FindField(First), nullptr);
            }
            kvx_TChunkPtr pAgain = kvx_TestSnkRead(Write(pDoc.Get()));
            EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pAgain.Get(), pDoc.Get()));
        }
        EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    }
}

// ----- writing

TEST(SnkTextWrite, LayoutForPeople) {
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    pChunk->FetchField("width")->SetFloat(2.0f);
    pChunk->FetchField("count")->SetInt(3);
    pChunk->FetchField("title")->SetStr("Line 1\nLine \"2\"");
    pChunk->FetchField("my name")->SetStr("x");
    kvx_CUtilSnkField* pSub = pChunk->FetchField("sub");
    pSub->SetChunk(nullptr);
    pSub->GetChunk()->FetchField("v")->ModFloatArr().InsertBack(0.1f);
    pSub->GetChunk()->FetchField("e")->ModStrArr();
    kvx_CUtilSnkField* pItems = pChunk->FetchField("items");
    pItems->ModChunkArr().InsertBack(new kvx_CUtilSnkChunk);
    pItems->ModChunkArr().GetAt(0)->FetchField("k")->SetInt(1);
    pItems->ModChunkArr().InsertBack(new kvx_CUtilSnkChunk);
    EXPECT_EQ(Write(pChunk.Get()), std::string(R"(width = 2.0
count = 3
title = "Line 1\nLine \"2\""
"my name" = "x"
sub = {
    v = [0.1]
    e = str[]
}
items = [
    {
        k = 1
    }
    {}
]
)"));
    EXPECT_EQ(Write(nullptr), "");
}

TEST(SnkTextWrite, LongArraysWrap) {
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    kvx_CUtilArray<int>& Ints = pChunk->FetchField("ints")->ModIntArr();
    for (int Idx = 0; Idx < 200; ++Idx)
        Ints.InsertBack(1000000 + Idx);
    std::string Text = Write(pChunk.Get());
    std::size_t LineStart = 0, Longest = 0;
    int Lines = 0;
    for (std::size_t Pos = Text.find('\n'); Pos != std::string::npos;
         Pos = Text.find('\n', LineStart)) {
        Longest = std::max(Longest, Pos - LineStart);
        LineStart = Pos + 1;
        ++Lines;
    }
    EXPECT_GT(Lines, 10);
    EXPECT_LE(Longest, 110u);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(kvx_TestSnkRead(Text).Get(), pChunk.Get()));
}

// Checks the written floats: shortest form, always recognisable as a float, bit-exact on reading.
TEST(SnkTextWrite, FloatsReadBackBitExact) {
    struct SCase {
        float m_Val;
        const char* m_pText;
    } const kCases[] = {
        {1.0f, "1.0"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {0.1f, "0.1"},
        {16777216.0f, "16777216.0"},
        {123456792.0f, "123456792.0"},
        {1e20f, "1e+20"},
        {1e-7f, "1e-07"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pText);
        kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
        pChunk->FetchField("f")->SetFloat(Case.m_Val);
        std::string Text = Write(pChunk.Get());
        EXPECT_EQ(Text, "f = " + std::string(Case.m_pText) + "\n");
        kvx_TChunkPtr pBack = kvx_TestSnkRead(Text);
        ASSERT_TRUE(pBack);
        EXPECT_EQ(pBack->FindField("f")->GetType(), kvx_EUtilSnkType::Float);
        EXPECT_EQ(kvx_TestSnkFloatBits(pBack->FindField("f")->GetFloatVal()),
                  kvx_TestSnkFloatBits(Case.m_Val));
    }
}

// Checks that the places name the line where each field's text begins (in the fresh form, where
// each field has a line of its own).
TEST(SnkTextWrite, PlacesGiveEachFieldsLine) {
    kvx_TChunkPtr pChunk =
        kvx_TestSnkRead("a = 1 sub = { b = 2 c = { d = 3 } } arr = [{ e = 4 } { f = 5 }] g = 6");
    std::vector<kvx_SUtilSnkTextPlace> Places;
    Places.push_back({nullptr, 99});  // the writer starts the list afresh
    kvx_CUtilStr Text = kvx_CUtilSnkText::WriteFresh(pChunk.Get(), &Places);
    std::vector<std::string> Lines;
    std::string All = Text.GetStr();
    for (std::size_t Start = 0; Start < All.size();) {
        std::size_t End = All.find('\n', Start);
        Lines.push_back(All.substr(Start, End - Start));
        Start = End + 1;
    }
    const char* const kNames[] = {"a", "sub", "b", "c", "d", "arr", "e", "f", "g"};
    ASSERT_EQ(Places.size(), sizeof kNames / sizeof kNames[0]);
    for (std::size_t Idx = 0; Idx < Places.size(); ++Idx) {
        SCOPED_TRACE(kNames[Idx]);
        ASSERT_NE(Places[Idx].m_pField, nullptr);
        EXPECT_EQ(Places[Idx].m_pField->GetName(), kvx_CUtilStr(kNames[Idx]));
        ASSERT_GE(Places[Idx].m_Line, 1);
        ASSERT_LE(Places[Idx].m_Line, int(Lines.size()));
        std::string Line = Lines[std::size_t(Places[Idx].m_Line - 1)];
        std::string Want = std::string(kNames[Idx]) + " = ";
        EXPECT_EQ(Line.substr(Line.find_first_not_of(' '), Want.size()), Want);
    }
    // Reading the text back gives each field the line the writer reported.
    kvx_TChunkPtr pBack = kvx_TestSnkRead(Text.GetView(), "w");
    EXPECT_EQ(kvx_CUtilSnkWork::FindFieldWithInfo(pBack.Get(),
                                                  ("w:" + std::to_string(Places[4].m_Line)).c_str())
                  ->GetName(),
              kvx_CUtilStr("d"));
}

// ----- round trip

// Checks on many random trees (every type, nesting, odd names and strings, every float) that the
// written text reads back into an equal tree with bit-exact floats, and that writing that tree
// again gives the same text.
TEST(SnkTextRoundTrip, RandomTreesReadBackEqual) {
    for (unsigned Seed = 1; Seed <= 400; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        kvx_CTestSnkRandomTree Gen(Seed);
        kvx_TChunkPtr pTree = Gen.MakeChunk(0);
        kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pTree.Get());
        kvx_CUtilMsgHandlerRecord Record;
        kvx_TChunkPtr pBack = kvx_CUtilSnkText::Read(&Record, "rt", Text.GetView());
        ASSERT_TRUE(pBack)
            << Text.GetStr() << "\n"
            << (Record.GetCnt() ? Record.GetEntries()[0].m_Msg.GetFormattedWithLocation().GetStr()
                                : "");
        ASSERT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pBack.Get(), pTree.Get())) << Text.GetStr();
        ASSERT_EQ(kvx_CUtilSnkText::Write(pBack.Get()), Text);
    }
}

// Checks the floats of a written float array bit by bit (the equality test counts 0.0 == -0.0).
TEST(SnkTextRoundTrip, FloatArraysKeepEveryBit) {
    kvx_CTestSnkRandomTree Gen(77);
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    kvx_CUtilArray<float>& Floats = pChunk->FetchField("f")->ModFloatArr();
    for (int Idx = 0; Idx < 5000; ++Idx)
        Floats.InsertBack(Gen.MakeFloat());
    kvx_TChunkPtr pBack = kvx_TestSnkRead(Write(pChunk.Get()));
    ASSERT_TRUE(pBack);
    const kvx_CUtilArray<float>& Back = pBack->FindField("f")->GetFloatArr();
    ASSERT_EQ(Back.GetCnt(), Floats.GetCnt());
    for (int Idx = 0; Idx < Floats.GetCnt(); ++Idx)
        ASSERT_EQ(kvx_TestSnkFloatBits(Back[Idx]), kvx_TestSnkFloatBits(Floats[Idx]))
            << "element " << Idx;
}

TEST(SnkTextRoundTrip, OddStringsInNamesAndValues) {
    const kvx_CUtilStr kOdd[] = {
        kvx_CUtilStr(""),
        kvx_CUtilStr("\0", 1),
        kvx_CUtilStr("\"\"\""),
        kvx_CUtilStr("\\"),
        kvx_CUtilStr("\\\""),
        kvx_CUtilStr("a\nb\r\tc"),
        kvx_CUtilStr("\xFF\xFE"),
        kvx_CUtilStr("\xC3"),
        kvx_CUtilStr("\xED\xA0\x80"),
        kvx_CUtilStr("# not a comment"),
        kvx_CUtilStr("x = 1"),
        kvx_CUtilStr("\\x41\\n"),
    };
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    int Idx = 0;
    for (const kvx_CUtilStr& Odd : kOdd) {
        pChunk->FetchField(Odd)->SetStr(Odd);
        pChunk->FetchField(("v" + std::to_string(Idx++)).c_str())->ModStrArr().InsertBack(Odd);
    }
    std::string Text = Write(pChunk.Get());
    kvx_TChunkPtr pBack = kvx_TestSnkRead(Text);
    ASSERT_TRUE(pBack);
    EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pBack.Get(), pChunk.Get())) << Text;
    EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), pChunk->GetFieldCnt())
        << "a string never breaks its line";
}

// Checks that the objects of a read tree live on their own: a part kept after the rest is
// released, edited, copied and released in turn, gives all memory back.
TEST(SnkTextRoundTrip, PartsOfAReadTreeOutliveIt) {
    long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CUtilPtr<kvx_CUtilSnkField> pKept;
        kvx_TChunkPtr pSub;
        {
            kvx_TChunkPtr pDoc = kvx_TestSnkRead(
                "s = \"a string long enough for the heap\"\nsub = { x = [1 2 3] y = \"y\" }\n");
            pKept = pDoc->FindField("s");
            pSub = pDoc->FindField("sub")->GetChunk();
        }
        EXPECT_EQ(pKept->GetStrVal(), kvx_CUtilStr("a string long enough for the heap"));
        pKept->SetStr("changed");
        pKept->ModIntArr().SetAtExpand(4, 7);
        EXPECT_EQ(pKept->GetIntArr().GetAtDefault(4), 7);
        pSub->FetchField("z")->SetFloat(1.0f);
        EXPECT_TRUE(pSub->RemoveField("x"));
        pSub->FindField("y")->SetChunk(nullptr);
        kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pSub.Get());
        EXPECT_TRUE(kvx_CUtilSnkWork::IsChunkEqual(pCopy.Get(), pSub.Get()));
        pSub = nullptr;
        EXPECT_EQ(pCopy->FindField("z")->GetFloatVal(), 1.0f);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

TEST(SnkTextRoundTrip, ReadAndWriteLeakNothing) {
    long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CTestSnkRandomTree Gen(3);
        kvx_TChunkPtr pTree = Gen.MakeChunk(0);
        kvx_CUtilStr Text = kvx_CUtilSnkText::Write(pTree.Get());
        kvx_TChunkPtr pBack = kvx_CUtilSnkText::Read(nullptr, "x", Text.GetView());
        EXPECT_TRUE(pBack);
        // Failed reads release what they had built.
        for (const char* pBad : {"a = { b = [1 2 {", "a = 1\na = 2", "x = \"unterminated",
                                 "a = [\"long enough to sit on the heap\" 1]"})
            EXPECT_FALSE(kvx_CUtilSnkText::Read(nullptr, "x", pBad));
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace
