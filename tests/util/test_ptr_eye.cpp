// Tests of reference counting (kvx_CUtilPtr), eye references (kvx_CUtilEye) and the type
// identification base, with live-instance counters.

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <vector>

#include "sys/sys_alloc.h"
#include "util/base/util_eye.h"
#include "util/base/util_ptr.h"
#include "util/base/util_rtti.h"
#include "util/msg/util_msg.h"

namespace {

// A reference-counted, watchable object that counts its live instances, shaped like the host's
// objects (the eye base is virtual).
class CCounted : public kvx_CUtilPtrBase, public virtual kvx_CUtilEyeBase {
public:
    static int s_Live;
    CCounted() { ++s_Live; }
    // The eye base is virtual, so the most derived class constructs it; naming both bases here
    // copies them as bases, and raising s_Live keeps the destructor's decrement balanced for
    // copies too.
    CCounted(const CCounted& Other) : kvx_CUtilEyeBase(Other), kvx_CUtilPtrBase(Other) { ++s_Live; }
    CCounted& operator=(const CCounted&) = default;
    ~CCounted() override { --s_Live; }
};
int CCounted::s_Live = 0;

// Adds a member that the base lacks, so a test can tell that an eye for the derived type really
// gives derived access.
class CDerived : public CCounted {
public:
    int m_Extra = 7;
};

// Has the same two bases as CCounted but is not related to it; the assertions below use it to show
// that shared bases alone don't make two pointer types convertible.
class CUnrelated : public kvx_CUtilPtrBase, public virtual kvx_CUtilEyeBase {};

// An object that lives elsewhere (a member, a static): the last reference must not delete it.
class CUnowned : public CCounted {
public:
    // Replaces the deletion at count zero with a counter, which lets the object live on the stack
    // while counted pointers refer to it.
    void RefCntGotDownToZero() override { ++m_ZeroCnt; }
    int m_ZeroCnt = 0;
};

// Counted without a vtable: its own hook ends it, as the data tree's objects do theirs.
class CPlain final : public kvx_CUtilPtrPlainBase {
public:
    static int s_Live;
    static int s_ZeroCnt;
    CPlain() { ++s_Live; }
    ~CPlain() { --s_Live; }
    // Not virtual, so the pointer has to reach it through the static type CPlain. The counters are
    // static and therefore outlive the object that deletes itself here.
    void RefCntGotDownToZero() {
        ++s_ZeroCnt;
        delete this;
    }
};
int CPlain::s_Live = 0;
int CPlain::s_ZeroCnt = 0;
// The size check leaves room for the count alone: a vtable pointer or a second data member in the
// base would break it.
static_assert(!std::is_polymorphic_v<CPlain> && sizeof(CPlain) == sizeof(int));

// Wrong conversions must not compile; the right ones must.
static_assert(std::is_convertible_v<kvx_CUtilPtr<CDerived>, kvx_CUtilPtr<CCounted>>);
static_assert(!std::is_convertible_v<kvx_CUtilPtr<CCounted>, kvx_CUtilPtr<CDerived>>);
// Checks constructibility as well as convertibility, so a base pointer can't become a derived one
// even by an explicit construction.
static_assert(!std::is_constructible_v<kvx_CUtilPtr<CDerived>, kvx_CUtilPtr<CCounted>>);
static_assert(!std::is_convertible_v<kvx_CUtilPtr<CUnrelated>, kvx_CUtilPtr<CCounted>>);
static_assert(!std::is_convertible_v<kvx_CUtilPtr<CCounted>, CCounted*>);
static_assert(!std::is_convertible_v<kvx_CUtilPtr<CCounted>, bool>);
// Together with the line above this pins an explicit bool conversion: a pointer can be tested in a
// condition but doesn't slip into a bool parameter or into arithmetic.
static_assert(std::is_constructible_v<bool, kvx_CUtilPtr<CCounted>>);
static_assert(std::is_convertible_v<CDerived*, kvx_CUtilPtr<CCounted>>);
static_assert(!std::is_convertible_v<CCounted*, kvx_CUtilPtr<CDerived>>);
static_assert(!std::is_convertible_v<CDerived*, kvx_CUtilEye<CCounted>>);  // explicit
static_assert(std::is_constructible_v<kvx_CUtilEye<CCounted>, CDerived*>);
static_assert(!std::is_constructible_v<kvx_CUtilEye<CDerived>, CCounted*>);
// Unlike counted pointers, eyes don't convert from derived to base implicitly; a caller attaches a
// new eye to the raw pointer instead.
static_assert(!std::is_convertible_v<kvx_CUtilEye<CDerived>, kvx_CUtilEye<CCounted>>);
static_assert(!std::is_convertible_v<kvx_CUtilEye<CCounted>, CCounted*>);
static_assert(!std::is_convertible_v<kvx_CUtilEye<CCounted>, bool>);

// Every test leaves no instance and no hooked block behind.
class UtilPtrEye : public testing::Test {
protected:
    // The instance counter restarts at zero, so leftovers of a failed test don't fail the next
    // one. The block count belongs to the whole process, so it is remembered and compared rather
    // than expected to be zero.
    void SetUp() override {
        CCounted::s_Live = 0;
        m_LiveBefore = kvx_SysLiveAllocCount();
    }
    // Runs after the locals of the test body are destroyed, so targets and pointers on the test's
    // stack are already gone when the counts are compared.
    void TearDown() override {
        EXPECT_EQ(CCounted::s_Live, 0) << "instances left alive";
        EXPECT_EQ(kvx_SysLiveAllocCount(), m_LiveBefore) << "hooked blocks leaked";
    }

private:
    long long m_LiveBefore = 0;
};

}  // namespace

TEST_F(UtilPtrEye, LastReferenceDeletes) {
    kvx_CUtilPtr<CCounted> p1(new CCounted);
    EXPECT_EQ(CCounted::s_Live, 1);
    EXPECT_EQ(p1->RefGetCnt(), 1);
    {
        kvx_CUtilPtr<CCounted> p2 = p1;
        kvx_CUtilPtr<CCounted> p3(p2);
        EXPECT_EQ(p1->RefGetCnt(), 3);
        // A move hands the reference over: p1, p2 and p4 now hold the object, so the count stays 3
        // and p3 is null.
        kvx_CUtilPtr<CCounted> p4(std::move(p3));
        EXPECT_TRUE(p3.IsNull());
        EXPECT_EQ(p1->RefGetCnt(), 3);
    }
    EXPECT_EQ(p1->RefGetCnt(), 1);
    p1.Reset();
    EXPECT_EQ(CCounted::s_Live, 0);
    EXPECT_FALSE(p1);
}

TEST_F(UtilPtrEye, AssignmentsKeepTheCountsRight) {
    kvx_CUtilPtr<CCounted> pA(new CCounted);
    kvx_CUtilPtr<CCounted> pB(new CCounted);
    // pA held the sole reference to its first object, so s_Live falls from 2 to 1 while the count
    // of pB's object rises to 2.
    pA = pB;  // the first object goes
    EXPECT_EQ(CCounted::s_Live, 1);
    EXPECT_EQ(pB->RefGetCnt(), 2);
    EXPECT_EQ(pA, pB);

    const kvx_CUtilPtr<CCounted>& Alias = pA;
    pA = Alias;  // self-assignment must not drop the object
    EXPECT_EQ(pB->RefGetCnt(), 2);
    pA.Reset(pA.Get());
    EXPECT_EQ(pB->RefGetCnt(), 2);

    // Both pointers already share one object. pA's old reference is dropped and pB's is taken
    // over, so the count goes from 2 to 1 and the object survives.
    pA = std::move(pB);
    EXPECT_EQ(pA->RefGetCnt(), 1);
    EXPECT_TRUE(pB.IsNull());
    pA = nullptr;
    EXPECT_EQ(CCounted::s_Live, 0);
}

TEST_F(UtilPtrEye, DerivedConvertsToBase) {
    kvx_CUtilPtr<CDerived> pDerived(new CDerived);
    kvx_CUtilPtr<CCounted> pBase = pDerived;
    EXPECT_EQ(pBase.Get(), pDerived.Get());
    EXPECT_EQ(pDerived->RefGetCnt(), 2);
    // The object now hangs on the base pointer alone, and its later deletion through CCounted
    // relies on the virtual destructor.
    pDerived.Reset();
    EXPECT_EQ(CCounted::s_Live, 1);
}

TEST_F(UtilPtrEye, AddReleaseOfTheSameObjectKeepsIt) {
    // A new object starts without a reference, so the first RefAddOf brings the count to 1.
    CCounted* pObj = new CCounted;
    kvx_CUtilPtrBase::RefAddOf(pObj);
    // The add has to come before the release: 1, 2, 1. The other order would pass through zero and
    // delete the object that is about to be kept.
    kvx_CUtilPtrBase::RefAddReleaseOf(pObj, pObj);
    EXPECT_EQ(pObj->RefGetCnt(), 1);
    EXPECT_EQ(CCounted::s_Live, 1);
    // Both static functions accept null and do nothing, so callers need no check of their own.
    kvx_CUtilPtrBase::RefAddOf(nullptr);
    kvx_CUtilPtrBase::RefReleaseOf(nullptr);
    kvx_CUtilPtrBase::RefReleaseOf(pObj);
    EXPECT_EQ(CCounted::s_Live, 0);
}

TEST_F(UtilPtrEye, OverriddenZeroHookKeepsTheObject) {
    // Lives on the stack, so deleting it would be undefined behaviour. The count runs 1, 2, 1, 0
    // and the hook is called once, at the last step.
    CUnowned Obj;
    {
        kvx_CUtilPtr<CCounted> p(&Obj);
        kvx_CUtilPtr<CCounted> q(p);
    }
    EXPECT_EQ(Obj.m_ZeroCnt, 1);
    EXPECT_EQ(CCounted::s_Live, 1);
}

TEST_F(UtilPtrEye, PlainCountCallsTheClassOwnHookOnce) {
    // SetUp resets the counters of CCounted but not those of CPlain, so the test does it here.
    CPlain::s_Live = CPlain::s_ZeroCnt = 0;
    {
        kvx_CUtilPtr<CPlain> pA(new CPlain), pB(new CPlain);
        kvx_CUtilPtr<CPlain> pC(pA);
        EXPECT_EQ(pA->RefGetCnt(), 2);
        pC = pB;  // pA's object keeps its other reference
        // After pC moved on, pA holds the last reference to its object. Resetting it to its own
        // pointer must not let the count touch zero, or the hook would delete the object in
        // between.
        pA.Reset(pA.Get());
        EXPECT_EQ(pA->RefGetCnt(), 1);
        EXPECT_EQ(pB->RefGetCnt(), 2);
        // pC's reference to the second object passes to pA, so that count stays 2 while the first
        // object reaches zero and its hook runs.
        pA = std::move(pC);  // the first object goes
        EXPECT_EQ(CPlain::s_ZeroCnt, 1);
        EXPECT_EQ(CPlain::s_Live, 1);
        EXPECT_EQ(pB->RefGetCnt(), 2);
    }
    EXPECT_EQ(CPlain::s_ZeroCnt, 2);
    EXPECT_EQ(CPlain::s_Live, 0);
}

TEST_F(UtilPtrEye, EyeEmptiesWhenTheTargetIsDestroyed) {
    kvx_CUtilEye<CCounted> Eye1;
    kvx_CUtilEye<CCounted> Eye2;
    EXPECT_EQ(Eye1.Get(), nullptr);
    {
        // Eyes add no reference: this pointer is the sole owner, so the object dies at the end of
        // the block although Eye1 and Eye2 are still attached.
        kvx_CUtilPtr<CDerived> pObj(new CDerived);
        Eye1.EyeAttachTo(pObj.Get());
        Eye2 = Eye1;
        kvx_CUtilEye<CDerived> Eye3(pObj.Get());
        EXPECT_EQ(pObj->EyeGetWatcherCnt(), 3);
        EXPECT_EQ(Eye2.Get(), pObj.Get());
        EXPECT_EQ(Eye3->m_Extra, 7);
    }
    EXPECT_EQ(Eye1.Get(), nullptr);
    EXPECT_EQ(Eye2.Get(), nullptr);
    EXPECT_FALSE(Eye1);
    // Null here as well shows that the eye was really detached and not merely hidden by a
    // suspension.
    EXPECT_EQ(Eye1.GetUnsuspended(), nullptr);
}

TEST_F(UtilPtrEye, EyeDestroyedFirstLeavesTheList) {
    CCounted Target;
    {
        kvx_CUtilEye<CCounted> Eye(&Target);
        kvx_CUtilEye<CCounted> Copy(Eye);
        EXPECT_EQ(Target.EyeGetWatcherCnt(), 2);
    }
    EXPECT_EQ(Target.EyeGetWatcherCnt(), 0);
}

TEST_F(UtilPtrEye, DisconnectEmptiesEveryEyeAndAllowsNewOnes) {
    CCounted Target;
    kvx_CUtilEye<CCounted> Eyes[4];
    for (kvx_CUtilEye<CCounted>& Eye : Eyes)
        Eye.EyeAttachTo(&Target);
    // Empties the eyes without destroying the target, which stays usable: one eye attaches again
    // below and is counted as the single watcher.
    Target.EyeNotifDisconnect();
    EXPECT_EQ(Target.EyeGetWatcherCnt(), 0);
    for (const kvx_CUtilEye<CCounted>& Eye : Eyes)
        EXPECT_EQ(Eye.Get(), nullptr);
    Eyes[2].EyeAttachTo(&Target);
    EXPECT_EQ(Eyes[2].Get(), &Target);
    EXPECT_EQ(Target.EyeGetWatcherCnt(), 1);
}

TEST_F(UtilPtrEye, CopyOfATargetStartsUnwatched) {
    CCounted Target;
    kvx_CUtilEye<CCounted> Eye(&Target);
    // An eye watches one particular object, so neither copying nor assigning may carry the watcher
    // list along; Eye goes on watching Target alone.
    CCounted Copy(Target);
    EXPECT_EQ(Copy.EyeGetWatcherCnt(), 0);
    Copy = Target;
    EXPECT_EQ(Copy.EyeGetWatcherCnt(), 0);
    EXPECT_EQ(Target.EyeGetWatcherCnt(), 1);
}

TEST_F(UtilPtrEye, SuspendHidesTheTargetWhileItLasts) {
    CCounted Target;
    kvx_CUtilEye<CCounted> Eye(&Target);
    Eye.EyeSuspend();
    Eye.EyeSuspend();
    EXPECT_EQ(Eye.Get(), nullptr);
    EXPECT_EQ(Eye.GetUnsuspended(), &Target);
    EXPECT_TRUE(Eye.EyeIsSuspended());
    Eye.EyeResume();
    EXPECT_EQ(Eye.Get(), nullptr) << "one of two suspends is still active";
    Eye.EyeResume();
    EXPECT_EQ(Eye.Get(), &Target);

    // The suspend count stops at zero. If it fell to -1 here, the next suspend would only bring it
    // back to 0 and Get would still show the target.
    Eye.EyeResume();  // unbalanced: must not cancel the next suspend
    Eye.EyeSuspend();
    EXPECT_EQ(Eye.Get(), nullptr);

    CCounted Other;
    // Attaching elsewhere also takes the eye off Target's list, which the last line of the test
    // checks.
    Eye.EyeAttachTo(&Other);  // the suspension stays with the eye
    EXPECT_EQ(Eye.Get(), nullptr);
    EXPECT_EQ(Eye.GetUnsuspended(), &Other);
    Eye.EyeResume();
    EXPECT_EQ(Eye.Get(), &Other);
    EXPECT_EQ(Target.EyeGetWatcherCnt(), 0);
}

// Checks the watcher lists against a model under random attaching, detaching and destruction.
TEST_F(UtilPtrEye, RandomAttachKeepsTheListsConsistent) {
    constexpr int kTargets = 4;
    constexpr int kEyes = 12;
    // The fixed seed makes each run take the same steps, so the step number in a failure message
    // can be reproduced.
    std::mt19937 Rng(1234);
    std::vector<kvx_CUtilPtr<CCounted>> Targets;
    for (int Idx = 0; Idx < kTargets; ++Idx)
        Targets.emplace_back(new CCounted);
    std::vector<kvx_CUtilEye<CCounted>> Eyes(kEyes);
    std::vector<int> Model(kEyes, -1);  // target index of each eye, -1: none

    for (int Step = 0; Step < 2000; ++Step) {
        const int EyeIdx = int(Rng() % kEyes);
        // Gives -1 to 4: -1 detaches, 0 to 3 attach to that target, and 4 equals kTargets and
        // replaces a target.
        const int TargetIdx = int(Rng() % (kTargets + 2)) - 1;  // -1 detaches
        if (TargetIdx == kTargets) {
            // Replace a target: its eyes must empty.
            const int Victim = int(Rng() % kTargets);
            // The vector holds the only reference, so the old target is destroyed here and has to
            // empty its eyes itself; the new one starts without watchers.
            Targets[std::size_t(Victim)].Reset(new CCounted);
            for (int& Where : Model)
                if (Where == Victim)
                    Where = -1;
        } else {
            CCounted* pTarget = TargetIdx < 0 ? nullptr : Targets[std::size_t(TargetIdx)].Get();
            // Covers moving between lists, detaching, and attaching again to the same target,
            // which must not count the eye twice.
            Eyes[std::size_t(EyeIdx)].EyeAttachTo(pTarget);
            Model[std::size_t(EyeIdx)] = TargetIdx;
        }
        // The lists are checked from both ends after each step: the number of watchers a target
        // knows, then the target each eye gives.
        for (int T = 0; T < kTargets; ++T) {
            int Expected = 0;
            for (int Where : Model)
                Expected += Where == T ? 1 : 0;
            ASSERT_EQ(Targets[std::size_t(T)]->EyeGetWatcherCnt(), Expected) << "step " << Step;
        }
        for (int E = 0; E < kEyes; ++E) {
            const int Where = Model[std::size_t(E)];
            CCounted* pExpected = Where < 0 ? nullptr : Targets[std::size_t(Where)].Get();
            ASSERT_EQ(Eyes[std::size_t(E)].Get(), pExpected) << "step " << Step;
        }
    }
    Targets.clear();
    for (const kvx_CUtilEye<CCounted>& Eye : Eyes)
        EXPECT_EQ(Eye.Get(), nullptr);
}

namespace {

// Overrides nothing, so its answers about its type are those of the base.
class CRttiProbe : public kvx_CUtilRttiBase {};

}  // namespace

TEST(UtilRtti, BaseAnswersOnlyItsOwnDescriptor) {
    CRttiProbe Probe;
    EXPECT_EQ(Probe.RttiTypeName(), "kvx_CUtilRttiBase");
    EXPECT_EQ(Probe.RttiCast(kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              static_cast<kvx_CUtilRttiBase*>(&Probe));
    static const kvx_CUtilRttiDesc kOther = {"kvx_COther"};
    EXPECT_EQ(Probe.RttiCast(kOther), nullptr);
    EXPECT_EQ(kvx_UtilRttiCast<kvx_CUtilRttiBase>(nullptr, kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              nullptr);
    EXPECT_EQ(kvx_UtilRttiCast<kvx_CUtilRttiBase>(&Probe, kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              &Probe);
}

TEST(UtilRtti, WrongTypeIsReported) {
    kvx_CUtilMsgHandlerRecord Record;
    kvx_UtilRttiCastWrongType(&Record, "desc.snk:12", "kvx_CCompObj", "kvx_CGuiInterfProp");
    ASSERT_EQ(Record.GetCnt(), 1);
    const kvx_SUtilMsgEntry& Entry = Record.GetEntries()[0];
    EXPECT_EQ(Entry.m_Level, kvx_UtilMsgLevelError);
    EXPECT_EQ(Entry.m_Msg.GetId(), "util/base/rtti.wrong_type");
    EXPECT_EQ(Entry.m_Msg.GetLocation(), "desc.snk:12");
    EXPECT_EQ(Entry.m_Msg.GetInfo(1), "kvx_CCompObj");
    EXPECT_EQ(Entry.m_Msg.GetInfo(2), "kvx_CGuiInterfProp");
    // The type names appear in quotes in the finished text, so this also shows that the
    // placeholders were filled.
    EXPECT_NE(Entry.m_Msg.GetFormatted().GetView().find("\"kvx_CCompObj\""), std::string::npos);
    kvx_UtilRttiCastWrongType(nullptr, "x", "a", "b");  // no handler: nothing to report to
}
