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
