// The module as the editor meets it: loaded through the dynamic loader, asked through its export,
// its cover and its supplier.
#include <cstring>

#include "comp/comp_module_load.h"
#include "gui/interf/gui_interf_prop.h"
#include "harness.h"
#include "sys/sys_alloc.h"
#include "sys/sys_version.h"

namespace {

// The tag is 32 characters long, so the length the export reports, which counts the terminator, is
// 33. The loader test passes the same tag as the one it expects.
const char* const kCompileTag = "korvex_c164x12u_fwin32vc7x1debug";
// The first 15 characters of kCompileTag. Supplier requests are checked against this shorter tag,
// without the platform and build part.
const char* const kSupplTag = "korvex_c164x12u";

// A function that returns a value cannot use ASSERT, so a null entrance is only recorded here and
// still returned. Each caller has to assert on the pointer before calling through it.
kvx_TCompModuleEntrance Entrance() {
    kvx_TCompModuleEntrance pEntrance = kvx_TestModule().GetEntrance();
    EXPECT_NE(pEntrance, nullptr) << "module not loaded from " << KVX_TEST_MODULE_PATH;
    return pEntrance;
}

std::string Str(const kvx_CUtilStr& S) { return std::string(S.GetView()); }

}  // namespace

TEST(ModuleExport, ReportsTagLengthAndCopiesTag) {
    kvx_TCompModuleEntrance pEntrance = Entrance();
    ASSERT_NE(pEntrance, nullptr);
    pEntrance(nullptr, 0, nullptr, nullptr);  // changes nothing but is allowed

    int Len = 0;
    pEntrance(&Len, 0, nullptr, nullptr);
    EXPECT_EQ(Len, 33);

    // The buffer has exactly the reported size and starts without a zero, so the terminator that
    // the comparison relies on must come from the call.
    std::vector<char> Buf(std::size_t(Len), 'x');
    pEntrance(nullptr, Len, Buf.data(), nullptr);
    EXPECT_STREQ(Buf.data(), kCompileTag);
}

// Checks that a short buffer gets a terminated prefix and that a size below 1 never reaches the copy
// (a negative size used to stand for a huge count).
TEST(ModuleExport, BufferSizeBelowOneWritesNothing) {
    kvx_TCompModuleEntrance pEntrance = Entrance();
    ASSERT_NE(pEntrance, nullptr);
    // A size counts the terminator: 10 gives nine characters and a zero, 1 gives just the zero.
    // The last size is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int.
    struct {
        int m_Size;
        const char* m_pExpected;
    } const Cases[] = {{10, "korvex_c1"}, {1, ""}, {0, "untouched"}, {-1, "untouched"},
                       {-2147483647 - 1, "untouched"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_Size);
        char Buf[64] = "untouched";
        pEntrance(nullptr, Case.m_Size, Buf, nullptr);
        EXPECT_STREQ(Buf, Case.m_pExpected);
        // The initializer zeroes the rest of the array, so a non-zero last byte would mean a write
        // ran far past the requested size.
        EXPECT_EQ(Buf[sizeof(Buf) - 1], '\0');
    }
}

TEST(ModuleExport, GivesTheSameCoverEveryTime) {
    kvx_TCompModuleEntrance pEntrance = Entrance();
    ASSERT_NE(pEntrance, nullptr);
    kvx_CCompModuleCover* pFirst = nullptr;
    kvx_CCompModuleCover* pSecond = nullptr;
    int Len = 0;
    pEntrance(&Len, 0, nullptr, &pFirst);
    pEntrance(nullptr, 0, nullptr, &pSecond);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(Str(pFirst->ModuleName()), "gui_stdprop");
    EXPECT_EQ(Str(pFirst->ModuleBuildTag()),
              "korvex_v5x0x6_t164x12u_c164x12u_vantr_win32_vc7x1_debug_fwin32vc7x1debug");
}

TEST(ModuleExport, LoadTimeCheckRanAndPassed) {
    ASSERT_TRUE(kvx_TestModule().IsLoaded());
    // Without this count, zero mismatches would also be the result of a check that never ran.
    EXPECT_GE(kvx_SysVersionCheckCount(), 1);
    EXPECT_EQ(kvx_SysVersionMismatchCount(), 0);
}

class ModuleSuppl : public ::testing::Test {
protected:
    // The location passed here is the one that reported messages must carry. Messages pile up in
    // m_Msgs across calls within a test, so a test that counts them per request clears it first.
    kvx_CUtilPtr<kvx_CCompObj> Ask(const char* pIdent, const char* pVersion = kSupplTag) {
        return kvx_TestSuppl()->SupplObj(&m_Msgs, "desc.kvx:4", pIdent, pVersion);
    }
    kvx_CUtilMsgHandlerRecord m_Msgs;
};

TEST_F(ModuleSuppl, EveryCoverCallMakesANewSupplier) {
    kvx_CCompModuleCover* pCover = kvx_TestModule().GetCover();
    ASSERT_NE(pCover, nullptr);
    kvx_CUtilPtr<kvx_CCompSuppl> pA = pCover->ModuleSuppl(nullptr, "", "");
    kvx_CUtilPtr<kvx_CCompSuppl> pB = pCover->ModuleSuppl(nullptr, "", "");
    ASSERT_TRUE(pA && pB);
    // Both suppliers are still held here, so different addresses cannot come from one being freed
    // and its memory reused.
    EXPECT_NE(pA.Get(), pB.Get());
    EXPECT_EQ(pA->RefGetCnt(), 1);
}

// The version differs from kSupplTag in one digit while the ident is a known one, so the refusal
// can only come from the version.
TEST_F(ModuleSuppl, RefusedVersionGivesNullWithoutUnknownIdent) {
    EXPECT_FALSE(Ask("prop_bool", "korvex_c164x11u"));
    EXPECT_TRUE(m_Msgs.HasId("comp/suppl.version_refused"));
    EXPECT_FALSE(m_Msgs.HasId("comp/suppl.unknown_ident"));
}

TEST_F(ModuleSuppl, UnknownIdentIsReportedAtItsInfo) {
    // Near misses of a known ident, with a trailing space or in upper case, must fail too: the
    // match is exact.
    for (const char* pIdent : {"prop_nothing", "prop_bool ", "PROP_BOOL", ""}) {
        SCOPED_TRACE(pIdent);
        m_Msgs.Clear();
        EXPECT_FALSE(Ask(pIdent));
        // Stops the test on a wrong count, since the next line indexes the first entry.
        ASSERT_EQ(m_Msgs.CountId("comp/suppl.unknown_ident"), 1);
        EXPECT_EQ(Str(m_Msgs.GetEntries()[0].m_Msg.GetLocation()), "desc.kvx:4");
    }
}

// Checks that each request gives a distinct new object holding one reference, reachable as a
// property, living in hooked memory that is released with it.
TEST_F(ModuleSuppl, EachObjectIsNewAndHoldsOneReference) {
    // Asking for the supplier before the baseline is taken keeps anything it may allocate on first
    // use out of the comparison.
    ASSERT_NE(kvx_TestSuppl(), nullptr);
    long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_CUtilPtr<kvx_CCompObj> pA = Ask("prop_bool");
        kvx_CUtilPtr<kvx_CCompObj> pB = Ask("prop_bool");
        ASSERT_TRUE(pA && pB);
        EXPECT_NE(pA.Get(), pB.Get());
        EXPECT_EQ(pA->RefGetCnt(), 1);
        EXPECT_EQ(pB->RefGetCnt(), 1);
        EXPECT_GT(kvx_SysLiveAllocCount(), LiveBefore);
        auto* pProp = kvx_UtilRttiCast<kvx_CGuiInterfProp>(pA.Get(), kvx_UtilRttiDesc_kvx_CGuiInterfProp);
        EXPECT_NE(pProp, nullptr);
        EXPECT_EQ(Str(pA->RttiTypeName()), "kvx_CGuiInterfProp");
    }
    // The inner block has ended, so both pointers have dropped their references and the count must
    // be back at the baseline.
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    EXPECT_EQ(m_Msgs.GetCnt(), 0);
}

// The loader's failures name the file and what was wrong, and leave nothing loaded.
TEST(ModuleLoad, FailuresAreReportedAndLeaveNothingLoaded) {
    std::string ModPath = KVX_TEST_MODULE_PATH;
    // Cuts the file name and steps up one directory: "/b/mod/m.so" gives "/b/mod/..". The path
    // needs a forward slash for this to work.
    std::string LibDir = ModPath.substr(0, ModPath.rfind('/')) + "/..";
    // Each case gets one step further than the one before: no file to open, a library that lacks
    // the export, then the real module asked for with another tag.
    struct {
        std::string m_Path;
        const char* m_pTag;
        const char* m_pId;
    } const Cases[] = {
        {"/nonexistent/korvex_gui_stdprop.so", kCompileTag, "comp/module.load_failed"},
        {LibDir + "/libkorvex_sys.so", kCompileTag, "comp/module.no_export"},
        {ModPath, "korvex_other_tag", "comp/module.wrong_tag"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.m_Path);
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CCompModuleLib Lib;
        EXPECT_FALSE(Lib.Load(&Msgs, kvx_CUtilStr(Case.m_Path.c_str()), Case.m_pTag));
        EXPECT_FALSE(Lib.IsLoaded());
        ASSERT_EQ(Msgs.CountId(Case.m_pId), 1);
        // The failure has to be the first message recorded, with the path as its location.
        EXPECT_EQ(Str(Msgs.GetEntries()[0].m_Msg.GetLocation()), Case.m_Path);
    }
}
