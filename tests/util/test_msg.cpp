// Tests of messages and message handlers.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "util/msg/util_msg.h"

#include "test_util_print.h"

namespace {

kvx_CUtilMsg MakeMsg(const char* pText, std::initializer_list<const char*> Infos) {
    kvx_CUtilMsg Msg("test.id", pText);
    for (const char* pInfo : Infos)
        Msg.AddInfo(pInfo);
    return Msg;
}

}  // namespace

TEST(UtilMsg, FormattingTable) {
    struct {
        const char* m_pLabel;
        const char* m_pText;
        std::initializer_list<const char*> m_Infos;  // the first is the location
        const char* m_pFormatted;
    } const kCases[] = {
        {"two placeholders", "[1] and [2]", {"loc", "a", "b"}, "a and b"},
        {"order and repetition", "[2][1][2]", {"", "x", "y"}, "yxy"},
        {"missing parameter stays", "[1] [3]", {"", "a", "b"}, "a [3]"},
        {"[0] is not the location", "[0]", {"loc"}, "[0]"},
        {"not placeholders", "[x] [ [1 1] []", {"", "a"}, "[x] [ [1 1] []"},
        {"two digits", "[10]", {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"parameter text is not rescanned", "[1]", {"", "[2]", "no"}, "[2]"},
        {"huge number is text", "[99999999999999999999]", {"", "a"}, "[99999999999999999999]"},
        {"no parameters at all", "[1]", {}, "[1]"},
        {"text at the end", "end [", {""}, "end ["},
    };
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        EXPECT_EQ(MakeMsg(Case.m_pText, Case.m_Infos).GetFormatted(), Case.m_pFormatted);
    }
}

TEST(UtilMsg, LocationAndInfos) {
    kvx_CUtilMsg Msg = MakeMsg("bad [1]", {"desc.snk:3", "value"});
    EXPECT_EQ(Msg.GetLocation(), "desc.snk:3");
    EXPECT_EQ(Msg.GetInfoCnt(), 2);
    EXPECT_EQ(Msg.GetInfo(1), "value");
    EXPECT_EQ(Msg.GetInfo(2), "");
    EXPECT_EQ(Msg.GetInfo(-1), "");
    EXPECT_EQ(Msg.GetFormattedWithLocation(), "desc.snk:3: bad value");
    EXPECT_EQ(MakeMsg("bad [1]", {"", "value"}).GetFormattedWithLocation(), "bad value");
    EXPECT_EQ(kvx_CUtilMsg().GetFormattedWithLocation(), "");
}

TEST(UtilMsg, ReportBuildsLocationFirst) {
    kvx_CUtilMsgHandlerRecord Record;
    kvx_UtilMsgReport(&Record, kvx_UtilMsgLevelWarning, "a.b", "[1]-[2]", "f:1", {"x", "y"});
    kvx_UtilMsgReport(&Record, kvx_UtilMsgLevelInfo, "a.c", "none", "");
    kvx_UtilMsgReport(nullptr, kvx_UtilMsgLevelError, "a.d", "dropped", "");
    ASSERT_EQ(Record.GetCnt(), 2);
    EXPECT_EQ(Record.GetEntries()[0].m_Level, kvx_UtilMsgLevelWarning);
    EXPECT_EQ(Record.GetEntries()[0].m_Msg.GetFormattedWithLocation(), "f:1: x-y");
    EXPECT_EQ(Record.GetEntries()[1].m_Msg.GetInfoCnt(), 1);
    EXPECT_EQ(Record.CountId("a.b"), 1);
    EXPECT_TRUE(Record.HasId("a.c"));
    EXPECT_FALSE(Record.HasId("a.d"));
    Record.Clear();
    EXPECT_EQ(Record.GetCnt(), 0);
}

TEST(UtilMsg, LevelNames) {
    struct {
        int m_Level;
        const char* m_pName;
    } const kCases[] = {{1, "info"}, {2, "warning"}, {3, "error"}, {0, "message"}, {4, "message"}};
    for (const auto& Case : kCases) {
        SCOPED_TRACE(Case.m_Level);
        EXPECT_STREQ(kvx_UtilMsgLevelName(Case.m_Level), Case.m_pName);
    }
}

namespace {

std::string PrintedBy(int Level, const kvx_CUtilMsg& Msg) {
    std::FILE* pFile = std::tmpfile();
    EXPECT_NE(pFile, nullptr);
    if (!pFile)
        return {};
    kvx_CUtilMsgHandlerPrint Print(pFile);
    Print.Report(Level, Msg);
    std::string Out(std::size_t(std::ftell(pFile)), '\0');
    std::rewind(pFile);
    EXPECT_EQ(std::fread(Out.data(), 1, Out.size(), pFile), Out.size());
    std::fclose(pFile);
    return Out;
}

}  // namespace

TEST(UtilMsg, PrintHandlerWritesOneLine) {
    EXPECT_EQ(PrintedBy(3, MakeMsg("bad [1]", {"f.snk:2", "x"})), "error: f.snk:2: bad x [test.id]\n");
    EXPECT_EQ(PrintedBy(1, MakeMsg("note", {""})), "info: note [test.id]\n");
    kvx_CUtilMsg WithNul("id", kvx_CUtilStr("a\0b", 3));
    EXPECT_EQ(PrintedBy(2, WithNul), std::string("warning: a\0b [id]\n", 18));
}

namespace {

// A translation that swaps the two placeholders of one known text and marks every other text it
// is asked for, so a test sees what passed through the hook.
kvx_CUtilStr TestTranslate(const char* pText) {
    if (std::string(pText) == "[1] before [2]")
        return "[2] vor [1]";
    return kvx_CUtilStr("de:") + pText;
}

// Sets the hook for one test and takes it away again.
class UtilTranslate : public ::testing::Test {
protected:
    void SetUp() override { kvx_UtilSetTranslate(&TestTranslate); }
    void TearDown() override { kvx_UtilSetTranslate(nullptr); }
};

}  // namespace

// Checks that the text is translated before the placeholders are filled: the translation moves
// them, the values themselves pass untranslated, and the text as reported stays English.
TEST_F(UtilTranslate, TextIsTranslatedBeforeItsValuesAreFilled) {
    kvx_CUtilMsg Msg = MakeMsg("[1] before [2]", {"loc", "a", "b"});
    EXPECT_EQ(Msg.GetFormatted(), "b vor a");
    EXPECT_EQ(Msg.GetFormattedWithLocation(), "loc: b vor a");
    EXPECT_EQ(Msg.GetText(), "[1] before [2]");
    EXPECT_EQ(kvx_UtilMsgPart("[1] before [2]", {"x", "y"}), "y vor x");
    EXPECT_EQ(kvx_UtilTr("plain"), "de:plain");
}

// Checks the texts the hook is never asked for: the empty text, and a text holding a NUL, which no
// catalog can hold and which must stay whole.
TEST_F(UtilTranslate, EmptyTextAndTextWithNulStayAsTheyAre) {
    EXPECT_EQ(kvx_UtilTr(""), "");
    const kvx_CUtilStr WithNul("a\0[1]", 5);
    kvx_CUtilMsg Msg("test.id", WithNul);
    Msg.AddInfo("").AddInfo("b");
    EXPECT_EQ(Msg.GetFormatted(), kvx_CUtilStr("a\0b", 3));
}

// Checks that without a hook every text stays English, also after one was set and taken away.
TEST(UtilMsg, WithoutTranslateTextsStayEnglish) {
    kvx_UtilSetTranslate(&TestTranslate);
    kvx_UtilSetTranslate(nullptr);
    EXPECT_EQ(kvx_UtilTr("plain"), "plain");
    EXPECT_EQ(MakeMsg("[1] before [2]", {"", "a", "b"}).GetFormatted(), "a before b");
}
