// Tests of the component machinery: type identification of supplied objects and suppliers, the
// supplier checks and their reports, and the chain of suppliers the editor asks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comp/comp_obj.h"

namespace {

// Runs the supplier functions and the supplier chain against small fakes and compares both what
// comes back and what was reported. A CTestSuppl notes each request in m_Asked, reports refusals
// through the host functions and otherwise returns a CTestObj carrying its own name, so MakerOf
// can tell which supplier served. Described flattens recorded messages to strings, so that one
// assertion covers id, place and parameters. The live counters are shared by the whole process, so
// the ownership test compares them with their values at its start, not with zero.
std::string StdOf(const kvx_CUtilStr& Str) { return std::string(Str.GetView()); }

// The message with all its parameters, location first: "<id> | <location> | <param 1> | ...".
std::string Describe(const kvx_CUtilMsg& Msg) {
    std::string Text = StdOf(Msg.GetId());
    for (int Idx = 0; Idx < Msg.GetInfoCnt(); ++Idx)
        Text += " | " + StdOf(Msg.GetInfo(Idx));
    return Text;
}

// Keeps the order of recording but leaves out the level; a test that cares about the level reads
// the entry itself.
std::vector<std::string> Described(const kvx_CUtilMsgHandlerRecord& Msgs) {
    std::vector<std::string> Result;
    for (const kvx_SUtilMsgEntry& Entry : Msgs.GetEntries())
        Result.push_back(Describe(Entry.m_Msg));
    return Result;
}

// Raised in the constructors and lowered in the destructors of the two fakes, so a difference
// shows an object that leaked or died early.
int g_LiveObjs = 0;
int g_LiveSuppls = 0;

class CTestObj : public kvx_CCompObj {
public:
    explicit CTestObj(std::string Maker) : m_Maker(std::move(Maker)) { ++g_LiveObjs; }
    ~CTestObj() override { --g_LiveObjs; }
    std::string m_Maker;
};

// A supplier as a module writes one: unknown idents and refused versions are reported through the
// host functions.
class CTestSuppl : public kvx_CCompSuppl {
public:
    CTestSuppl(std::string Name, std::vector<std::string> Idents, std::string Tag)
        : m_Name(std::move(Name)), m_Idents(std::move(Idents)), m_Tag(std::move(Tag)) {
        ++g_LiveSuppls;
    }
    ~CTestSuppl() override { --g_LiveSuppls; }

    // The request is noted before any check, so m_Asked also counts refused requests. The ident is
    // checked before the version: an unknown ident yields one message and no second one about its
    // tag.
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override {
        m_Asked.push_back(StdOf(Ident) + "@" + StdOf(Version) + " from " + StdOf(Info));
        bool Known = false;
        for (const std::string& Known1 : m_Idents)
            Known = Known || Ident == Known1.c_str();
        if (!Known) {
            kvx_CompSupplUnknownIdent(pMsgHandler, Info, Ident);
            return nullptr;
        }
        // The check reports the refusal itself, so a null result is all that is left to do here.
        if (!kvx_CompSupplCheckVersion(pMsgHandler, Info, Ident, kvx_CUtilStr(m_Tag.c_str()),
                                       Version))
            return nullptr;
        // The raw pointer converts to the returned kvx_CUtilPtr, which leaves the caller with the
        // only reference.
        return new CTestObj(m_Name);
    }

    std::string m_Name;
    std::vector<std::string> m_Idents;
    std::string m_Tag;
    // One entry for each request, such as "prop_bool@tag1 from d:3".
    std::vector<std::string> m_Asked;
};

// With the default tag a request for "tag1" is served and one for "tag9" is refused.
kvx_CUtilPtr<CTestSuppl> MakeSuppl(const char* pName, std::vector<std::string> Idents,
                                   const char* pTag = "tag1") {
    return new CTestSuppl(pName, std::move(Idents), pTag);
}

std::string MakerOf(const kvx_CUtilPtr<kvx_CCompObj>& pObj) {
    auto* pTestObj = dynamic_cast<CTestObj*>(pObj.Get());
    return pTestObj ? pTestObj->m_Maker : std::string("<none>");
}

// Writes its destruction into the caller's flag, which therefore has to outlive the cover.
class CTestCover : public kvx_CCompModuleCover {
public:
    explicit CTestCover(bool& Destroyed) : m_Destroyed(Destroyed) {}
    ~CTestCover() override { m_Destroyed = true; }
    kvx_CUtilStr ModuleName() override { return "test"; }
    kvx_CUtilStr ModuleBuildTag() override { return "build"; }
    kvx_CUtilPtr<kvx_CCompSuppl> ModuleSuppl(kvx_CUtilMsgHandler*, const kvx_CUtilStr&,
                                             const kvx_CUtilStr&) override {
        return MakeSuppl("cover", {"x"});
    }

private:
    bool& m_Destroyed;
};

}  // namespace

// Checks that a supplied object answers as kvx_CCompObj and hands other descriptors to its base.
TEST(CompRtti, ObjAnswersItsOwnDescriptorAndPassesOthersOn) {
    kvx_CUtilPtr<kvx_CCompObj> pObj = new CTestObj("a");
    // CTestObj declares no type identification of its own, so it answers with the name of the base
    // that does.
    EXPECT_EQ(StdOf(pObj->RttiTypeName()), "kvx_CCompObj");
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CCompObj), static_cast<void*>(pObj.Get()));
    // The pointer is cast to the base before it becomes void*, because a base part can lie at
    // another address than the whole object and void* comparison would not adjust for that.
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              static_cast<void*>(static_cast<kvx_CUtilRttiBase*>(pObj.Get())));
    // A descriptor outside the object's bases has to end in null, not in a pointer of the wrong
    // type.
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CCompSuppl), nullptr);
    EXPECT_EQ(kvx_UtilRttiCast<kvx_CCompObj>(pObj.Get(), kvx_UtilRttiDesc_kvx_CCompObj), pObj.Get());
}

// The counterpart for suppliers, asked through a base pointer. No ident is needed, as nothing is
// requested.
TEST(CompRtti, SupplAnswersItsOwnDescriptorAndPassesOthersOn) {
    kvx_CUtilPtr<CTestSuppl> pSuppl = MakeSuppl("a", {});
    kvx_CCompSuppl* pBase = pSuppl.Get();
    EXPECT_EQ(StdOf(pBase->RttiTypeName()), "kvx_CCompSuppl");
    EXPECT_EQ(pBase->RttiCast(kvx_UtilRttiDesc_kvx_CCompSuppl), static_cast<void*>(pBase));
    EXPECT_EQ(pBase->RttiCast(kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              static_cast<void*>(static_cast<kvx_CUtilRttiBase*>(pBase)));
    EXPECT_EQ(pBase->RttiCast(kvx_UtilRttiDesc_kvx_CCompObj), nullptr);
}

// The comparison is exact: case, length and emptiness count, and two empty tags are equal. A
// refusal gives one message with the supplier's tag before the requested one, so "prefix only"
// ends in "korvex_c164x12u | korvex_c164x12".
TEST(CompSuppl, CheckVersionServesOnlyEqualTags) {
    struct SCase {
        const char* m_pLabel;
        const char* m_pSupplTag;
        const char* m_pVersion;
        bool m_Served;
    };
    const SCase Cases[] = {
        {"equal", "korvex_c164x12u", "korvex_c164x12u", true},
        {"both empty", "", "", true},
        {"other tag", "korvex_c164x12u", "korvex_c164x13u", false},
        {"case differs", "korvex_c164x12u", "KORVEX_C164X12U", false},
        {"prefix only", "korvex_c164x12u", "korvex_c164x12", false},
        {"empty request", "korvex_c164x12u", "", false},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_CUtilMsgHandlerRecord Msgs;
        EXPECT_EQ(kvx_CompSupplCheckVersion(&Msgs, "desc.kvx:4", "prop_bool", Case.m_pSupplTag,
                                            Case.m_pVersion),
                  Case.m_Served);
        // Stays empty for a served request, so the comparison below also proves that success is
        // silent.
        std::vector<std::string> Expected;
        if (!Case.m_Served)
            Expected.push_back(std::string("comp/suppl.version_refused | desc.kvx:4 | prop_bool | ") +
                               Case.m_pSupplTag + " | " + Case.m_pVersion);
        EXPECT_EQ(Described(Msgs), Expected);
    }
}

// Checks that a refusal names ident and both tags in its text, not only in its parameters.
TEST(CompSuppl, VersionRefusalTextNamesIdentAndTags) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CompSupplCheckVersion(&Msgs, "d:1", "prop_int", "tag_a", "tag_b");
    // Stops the test here if nothing was recorded, since entry 0 is read next.
    ASSERT_EQ(Msgs.GetCnt(), 1);
    std::string Text = StdOf(Msgs.GetEntries()[0].m_Msg.GetFormatted());
    for (const char* pPart : {"prop_int", "tag_a", "tag_b"})
        EXPECT_NE(Text.find(pPart), std::string::npos) << Text;
    EXPECT_EQ(Msgs.GetEntries()[0].m_Level, kvx_UtilMsgLevelError);
}

TEST(CompSuppl, UnknownIdentIsReportedWithItsPlace) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CompSupplUnknownIdent(&Msgs, "desc.kvx:9", "prop_nothing");
    EXPECT_EQ(Described(Msgs),
              std::vector<std::string>{"comp/suppl.unknown_ident | desc.kvx:9 | prop_nothing"});
    // The formatted text has to name the ident too, not just the parameter list.
    EXPECT_NE(StdOf(Msgs.GetEntries()[0].m_Msg.GetFormatted()).find("prop_nothing"),
              std::string::npos);
}

// A null supplier is reported with place and ident; the requested version does not appear in the
// message.
TEST(CompSuppl, SupplObjWithoutSupplierIsReportedAndGivesNull) {
    kvx_CUtilMsgHandlerRecord Msgs;
    EXPECT_FALSE(kvx_CompSupplObj(&Msgs, "desc.kvx:2", nullptr, "prop_bool", "tag1"));
    EXPECT_EQ(Described(Msgs),
              std::vector<std::string>{"comp/suppl.no_supplier | desc.kvx:2 | prop_bool"});
}

TEST(CompSuppl, SupplObjPassesTheRequestToTheSupplier) {
    kvx_CUtilMsgHandlerRecord Msgs;
    kvx_CUtilPtr<CTestSuppl> pSuppl = MakeSuppl("s", {"prop_bool"});
    kvx_CUtilPtr<kvx_CCompObj> pObj = kvx_CompSupplObj(&Msgs, "d:3", pSuppl.Get(), "prop_bool", "tag1");
    EXPECT_EQ(MakerOf(pObj), "s");
    // A count of 1 means that neither the supplier nor the passing function kept a reference.
    EXPECT_EQ(pObj->RefGetCnt(), 1);
    EXPECT_EQ(pSuppl->m_Asked, std::vector<std::string>{"prop_bool@tag1 from d:3"});
    EXPECT_EQ(Msgs.GetCnt(), 0);
}

// Checks which supplier of a chain serves a request and what the caller is told.
TEST(CompSupplChain, AsksInOrderAndReportsUnknownOnlyWhenNobodyKnows) {
    struct SCase {
        const char* m_pLabel;
        const char* m_pIdent;
        const char* m_pVersion;
        const char* m_pMaker;                  // which supplier's object comes back
        std::vector<std::string> m_Msgs;       // what the caller's handler receives
        int m_SecondAsked;                     // how often the second supplier was asked
    };
    // In the refused case the first supplier knows "a" but holds tag1, so it refuses tag9. The
    // chain still asks the second, which does not know "a"; that unknown report must not reach the
    // caller, who would otherwise read two contradicting messages. In the "zz" case both suppliers
    // report unknown, yet the caller gets a single message.
    const SCase Cases[] = {
        {"first serves", "a", "tag1", "first", {}, 0},
        {"second serves", "b", "tag1", "second", {}, 1},
        {"both know it, first serves", "ab", "tag1", "first", {}, 0},
        {"nobody knows it", "zz", "tag1", "<none>",
         {"comp/suppl.unknown_ident | d:7 | zz"}, 1},
        {"known but refused, not unknown", "a", "tag9", "<none>",
         {"comp/suppl.version_refused | d:7 | a | tag1 | tag9"}, 1},
    };
    for (const SCase& Case : Cases) {
        SCOPED_TRACE(Case.m_pLabel);
        // Made anew for each case, because m_Asked grows with every request and the counts below
        // hold for one request only.
        kvx_CUtilPtr<CTestSuppl> pFirst = MakeSuppl("first", {"a", "ab"});
        kvx_CUtilPtr<CTestSuppl> pSecond = MakeSuppl("second", {"b", "ab"});
        kvx_CUtilPtr<kvx_CCompSupplChain> pChain = new kvx_CCompSupplChain;
        pChain->Append(pFirst);
        pChain->Append(pSecond);
        kvx_CUtilMsgHandlerRecord Msgs;
        kvx_CUtilPtr<kvx_CCompObj> pObj = pChain->SupplObj(&Msgs, "d:7", Case.m_pIdent, Case.m_pVersion);
        EXPECT_EQ(MakerOf(pObj), Case.m_pMaker);
        EXPECT_EQ(Described(Msgs), Case.m_Msgs);
        // Exactly one, so the chain neither skips the first supplier nor probes it before the real
        // request.
        EXPECT_EQ(pFirst->m_Asked.size(), 1u);
        EXPECT_EQ(int(pSecond->m_Asked.size()), Case.m_SecondAsked);
    }
}

// With nobody to ask, the chain still reports the ident as unknown instead of returning a silent
// null.
TEST(CompSupplChain, EmptyChainReportsUnknownIdent) {
    kvx_CUtilPtr<kvx_CCompSupplChain> pChain = new kvx_CCompSupplChain;
    kvx_CUtilMsgHandlerRecord Msgs;
    EXPECT_FALSE(pChain->SupplObj(&Msgs, "d:1", "prop_bool", "tag1"));
    EXPECT_EQ(Described(Msgs), std::vector<std::string>{"comp/suppl.unknown_ident | d:1 | prop_bool"});
}

// Checks that the chain holds its suppliers, ignores null ones, and that every object it hands out
// has exactly the caller's reference.
TEST(CompSupplChain, HoldsItsSuppliersAndHandsOutOwnedObjects) {
    int LiveSupplsBefore = g_LiveSuppls;
    int LiveObjsBefore = g_LiveObjs;
    {
        // The inner block ends the chain and the remaining object before the final counts are
        // compared.
        kvx_CUtilPtr<kvx_CCompSupplChain> pChain = new kvx_CCompSupplChain;
        // The temporary pointer is gone after this statement, so from here the chain's own
        // reference alone keeps the supplier alive.
        pChain->Append(MakeSuppl("only", {"a"}));
        pChain->Append(nullptr);
        EXPECT_EQ(pChain->GetCnt(), 1);
        EXPECT_EQ(g_LiveSuppls, LiveSupplsBefore + 1);
        // Two equal requests have to give two objects; a shared one would fail the count of 1 as
        // well as the comparison of addresses.
        kvx_CUtilPtr<kvx_CCompObj> pObj1 = pChain->SupplObj(nullptr, "", "a", "tag1");
        kvx_CUtilPtr<kvx_CCompObj> pObj2 = pChain->SupplObj(nullptr, "", "a", "tag1");
        ASSERT_TRUE(pObj1 && pObj2);
        EXPECT_NE(pObj1.Get(), pObj2.Get());
        EXPECT_EQ(pObj1->RefGetCnt(), 1);
        EXPECT_EQ(g_LiveObjs, LiveObjsBefore + 2);
        // Dropping the last reference destroys the object at once, while the second one stays
        // alive.
        pObj1 = nullptr;
        EXPECT_EQ(g_LiveObjs, LiveObjsBefore + 1);
    }
    EXPECT_EQ(g_LiveSuppls, LiveSupplsBefore);
    EXPECT_EQ(g_LiveObjs, LiveObjsBefore);
}

// Checks that a null message handler is no reason to fail: reports are simply dropped.
TEST(CompSupplChain, NullHandlerIsAccepted) {
    // Takes the three outcomes in turn without a handler: unknown ident, refused version and
    // served request.
    kvx_CUtilPtr<kvx_CCompSupplChain> pChain = new kvx_CCompSupplChain;
    pChain->Append(MakeSuppl("only", {"a"}));
    EXPECT_FALSE(pChain->SupplObj(nullptr, "", "zz", "tag1"));
    EXPECT_FALSE(pChain->SupplObj(nullptr, "", "a", "tag9"));
    EXPECT_TRUE(pChain->SupplObj(nullptr, "", "a", "tag1"));
}

// Covers are deleted directly, not reference counted, so this depends on the virtual destructor of
// kvx_CCompModuleCover.
TEST(CompModuleCover, DeletingThroughTheBaseDestroysTheCover) {
    bool Destroyed = false;
    kvx_CCompModuleCover* pCover = new CTestCover(Destroyed);
    EXPECT_EQ(StdOf(pCover->ModuleName()), "test");
    EXPECT_TRUE(pCover->ModuleSuppl(nullptr, "", ""));
    delete pCover;
    EXPECT_TRUE(Destroyed);
}
