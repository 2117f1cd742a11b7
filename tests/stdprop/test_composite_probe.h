// Shared parts of the composite kinds' tests: a probe property that records what its composite
// asks of it, and a supplier that serves probes (and an object that is no property) besides the
// module's kinds, so that a composite's children can be watched and made to refuse.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

// Every call a probe received, in order, as "<name>:<operation>" ("a:Flush", "a:Jump:test:3").
std::vector<std::string>& kvx_TestProbeLog();

// "test_probe": a property that logs its calls and answers as its description says:
// name = "a"  flush = 0  finish = 0  jump_info = "test:3"  (flush and finish default to 1, jump
// takes only jump_info). Its row is a single label showing its name.
class kvx_CTestProbe : public kvx_CGuiInterfProp {
public:
    void PropInit(kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc) override;
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override;
    bool DepFlush() override;
    bool DepFinish() override;
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override;
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override;
    void DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed) override;

    std::string m_Name;
    kvx_CGuiInterfOwn* m_pOwn = nullptr;
    kvx_CUtilSnkChunk* m_pChunk = nullptr;

private:
    void Log(const std::string& Op) const;

    bool m_Flush = true;
    bool m_Finish = true;
    std::string m_JumpInfo;
};

// The probe of that name made last, or null when there is none (or it is gone).
kvx_CTestProbe* kvx_TestFindProbe(const std::string& Name);

// Serves "test_probe" and "test_not_a_prop" (an object that answers as no property); every
// other ident goes to the module's supplier.
class kvx_CTestSuppl : public kvx_CCompSuppl {
public:
    kvx_CUtilPtr<kvx_CCompObj> SupplObj(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                                        const kvx_CUtilStr& Ident,
                                        const kvx_CUtilStr& Version) override;
};

// The property fixture with the probe supplier as the environment's supplier and an empty log.
class kvx_CTestCompositeFixture : public kvx_CTestPropFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The locations of the reported messages with this id, in order.
    std::vector<std::string> MsgPlaces(const std::string& Id) const;
    // The sizer's windows that are labels, by their texts, in order.
    std::vector<std::string> SizerLabels() const;

    kvx_CUtilPtr<kvx_CCompSuppl> m_pProbeSuppl;
};
