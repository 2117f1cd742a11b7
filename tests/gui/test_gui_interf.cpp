// Tests of the editor interfaces' host parts: what a dependant, an owner and a chunk kind do when a
// class keeps the host's implementation, and how a property answers type questions.
#include <wx/menu.h>

#include "gui/interf/gui_interf_ilk.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "harness.h"

namespace {

// A property that overrides only what has no host implementation, and counts refreshes.
class CBareProp : public kvx_CGuiInterfProp {
public:
    void PropInit(kvx_CGuiInterfEnv*, kvx_CUtilSnkChunk*) override {}
    void PropCreate(wxWindow*, wxSizer*) override {}
    void DepSetOwn(kvx_CGuiInterfOwn*) override {}
    // Counts first and then runs the host's version, so the host behaviour stays under test while
    // the calls become visible.
    void DepRefresh() override {
        ++m_Refreshes;
        kvx_CGuiInterfProp::DepRefresh();
    }
    int m_Refreshes = 0;
};

// Implements just the two notifications, so every other answer in the owner test comes from the
// host's class.
class CBareOwn : public kvx_CGuiInterfOwn {
public:
    void OwnNotifModif(kvx_CGuiInterfDep*) override {}
    void OwnNotifModifDone(kvx_CGuiInterfDep*) override {}
};

// Empty on purpose: it compiles only while the base leaves no function pure, so adding a pure
// virtual one there breaks the build here.
class CBareIlk : public kvx_CGuiInterfIlk {};

}  // namespace

TEST(GuiInterf, PropertyAnswersAsAPropertyAndPassesOthersOn) {
    kvx_CUtilPtr<CBareProp> pProp = new CBareProp;
    kvx_CCompObj* pObj = pProp.Get();
    // CBareProp declares no type information of its own, so it answers with the name of the
    // interface it derives from.
    EXPECT_EQ(std::string(pObj->RttiTypeName().GetView()), "kvx_CGuiInterfProp");
    EXPECT_EQ(kvx_UtilRttiCast<kvx_CGuiInterfProp>(pObj, kvx_UtilRttiDesc_kvx_CGuiInterfProp),
              static_cast<kvx_CGuiInterfProp*>(pProp.Get()));
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CCompObj), static_cast<void*>(pObj));
    // The pointer is converted to the base class before it becomes void*, because a base part may
    // lie at another address than the whole object, and a void* comparison does not adjust for
    // that.
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CUtilRttiBase),
              static_cast<void*>(static_cast<kvx_CUtilRttiBase*>(pObj)));
    // A type the object does not derive from gives null, not a wrong pointer.
    EXPECT_EQ(pObj->RttiCast(kvx_UtilRttiDesc_kvx_CCompSuppl), nullptr);
}

// Checks the documented host behaviour of every dependant operation but DepSetOwn.
TEST(GuiInterf, DependantDefaults) {
    kvx_CUtilPtr<CBareProp> pProp = new CBareProp;
    // The calls go through the interface, as an owner would make them, and reach the host's
    // versions by virtual dispatch.
    kvx_CGuiInterfDep& Dep = *pProp;
    EXPECT_FALSE(Dep.DepPreventModify());
    EXPECT_TRUE(Dep.DepFlush()) << "a dependant with nothing pending must not block leaving it";
    EXPECT_TRUE(Dep.DepFinish());
    EXPECT_TRUE(Dep.DepSaveAll());
    EXPECT_FALSE(Dep.DepIsDirty());
    EXPECT_FALSE(Dep.DepJumpToInfo("x:1"));
    EXPECT_FALSE(Dep.DepExtChanged("a.png"));
    EXPECT_FALSE(Dep.DepGetRefChunk("name"));
    kvx_CUtilArray<kvx_CUtilStr> Refs;
    Dep.DepGetRefList(Refs);
    EXPECT_TRUE(Refs.IsEmpty());
    kvx_CUtilSet<kvx_CUtilStr> Failed;
    Dep.DepSelfTest(Failed);
    EXPECT_EQ(Failed.GetCnt(), 0);
    wxMenu Menu;
    // The menu starts empty, so a count of 0 below shows that the host adds no items.
    Dep.DepOwnMenuItems(&Menu);
    EXPECT_EQ(Menu.GetMenuItemCount(), 0u);
    // The rest change nothing; calling them must be safe.
    Dep.DepDestroy();
    Dep.DepActivate();
    Dep.DepSetPath("a/b");
    Dep.DepSetChunk(nullptr);
    Dep.DepResetDirty();
    Dep.DepCtxMenu(wxPoint(1, 2));
    Dep.DepCmd(9);
    // Checked before DepUpdateAll, so that the 1 afterwards can come from that call alone. It also
    // shows that setting a path or a null chunk does not refresh by itself.
    EXPECT_EQ(pProp->m_Refreshes, 0);
    Dep.DepUpdateAll();
    EXPECT_EQ(pProp->m_Refreshes, 1) << "DepUpdateAll refreshes";
}

TEST(GuiInterf, OwnerDefaults) {
    CBareOwn Own;
    // The dependant is null here and in the calls below, so the host's versions must answer
    // without looking at it.
    EXPECT_TRUE(Own.OwnWantModify(nullptr));
    EXPECT_FALSE(Own.OwnIsDirty());
    EXPECT_TRUE(Own.OwnSave());
    EXPECT_FALSE(Own.OwnGetRefChunk("name"));
    EXPECT_EQ(Own.OwnGetDepIlk(nullptr), nullptr);
    EXPECT_TRUE(Own.OwnGetDepLabel(nullptr, true, false).IsEmpty());
    kvx_CUtilArray<kvx_CUtilStr> Refs;
    Own.OwnGetRefList(Refs, nullptr, true);
    EXPECT_TRUE(Refs.IsEmpty());
    wxMenu Menu;
    Own.OwnDepMenuItems(nullptr, &Menu);
    EXPECT_EQ(Menu.GetMenuItemCount(), 0u);
    // These three return nothing to compare; the test only requires that they come back, even with
    // a null dependant.
    Own.OwnRefresh();
    Own.OwnActivate(nullptr);
    Own.OwnDepCmd(nullptr, 9);
}

TEST(GuiInterf, ChunkKindDefaults) {
    kvx_CUtilPtr<CBareIlk> pIlk = new CBareIlk;
    EXPECT_TRUE(pIlk->IlkGetName().IsEmpty());
    // A kind that does not override this creates no property, so a caller has to be ready for an
    // empty result.
    EXPECT_FALSE(pIlk->IlkCreateProp());
}
