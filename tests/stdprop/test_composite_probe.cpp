/*
 * Makes probe properties on request and records the calls made on them. The supplier creates a
 * probe, PropInit configures it from its description and enters it in a program-wide list, and the
 * later calls append to a shared log and give the configured answers. Tests read that log and look
 * probes up by name. Both the list and the log outlive a single test, so the fixture empties them.
 */
#include "test_composite_probe.h"

#include <wx/stattext.h>

namespace {

std::string StdOf(const kvx_CUtilStr& Str) { return std::string(Str.GetView()); }

std::vector<kvx_CUtilEye<kvx_CTestProbe>>& Probes() {
    static std::vector<kvx_CUtilEye<kvx_CTestProbe>> TheProbes;
    return TheProbes;
}

// The value of a field of the description, read without the extractor so that a probe reports
// nothing of its own.
const kvx_CUtilSnkField* DescField(kvx_CUtilSnkChunk* pDesc, const char* pName) {
    return pDesc ? pDesc->FindField(pName) : nullptr;
}

// Derives from the component base but not from the property interface, so a composite that asks
// for a child gets an object it cannot use as one.
class CNotAProp : public kvx_CCompObj {
public:
    kvx_CUtilStr RttiTypeName() const override { return "kvx_CTestNotAProp"; }
};

}  // namespace

std::vector<std::string>& kvx_TestProbeLog() {
    static std::vector<std::string> TheLog;
    return TheLog;
}

// The name is read before anything is logged because it prefixes each entry. Absent fields keep
// their defaults: name = "a" flush = 0 logs "a:Init", and DepFlush later logs "a:Flush" and
// returns false, while DepFinish still returns true.
void kvx_CTestProbe::PropInit(kvx_CGuiInterfEnv*, kvx_CUtilSnkChunk* pDesc) {
    if (const kvx_CUtilSnkField* pField = DescField(pDesc, "name"))
        m_Name = StdOf(pField->GetStrVal());
    if (const kvx_CUtilSnkField* pField = DescField(pDesc, "flush"))
        m_Flush = pField->GetIntVal() != 0;
    if (const kvx_CUtilSnkField* pField = DescField(pDesc, "finish"))
        m_Finish = pField->GetIntVal() != 0;
    if (const kvx_CUtilSnkField* pField = DescField(pDesc, "jump_info"))
        m_JumpInfo = StdOf(pField->GetStrVal());
    Probes().emplace_back(this);
    Log("Init");
}

void kvx_CTestProbe::PropCreate(wxWindow* pParent, wxSizer* pSizer) {
    pSizer->Add(new wxStaticText(pParent, wxID_ANY, wxString::FromUTF8(m_Name)));
    Log("Create");
}

bool kvx_CTestProbe::DepFlush() {
    Log("Flush");
    return m_Flush;
}

bool kvx_CTestProbe::DepFinish() {
    Log("Finish");
    return m_Finish;
}

void kvx_CTestProbe::DepSetOwn(kvx_CGuiInterfOwn* pOwn) {
    m_pOwn = pOwn;
    Log("SetOwn");
}

void kvx_CTestProbe::DepSetChunk(kvx_CUtilSnkChunk* pChunk) {
    m_pChunk = pChunk;
    Log("SetChunk");
}

// Logs before deciding, so refused jumps are recorded too. Without a jump_info it refuses every
// info, even an empty one.
bool kvx_CTestProbe::DepJumpToInfo(const kvx_CUtilStr& Info) {
    Log("Jump:" + StdOf(Info));
    return !m_JumpInfo.empty() && StdOf(Info) == m_JumpInfo;
}

void kvx_CTestProbe::DepSelfTest(kvx_CUtilSet<kvx_CUtilStr>& Failed) {
    Log("SelfTest");
    Failed.Insert(kvx_CUtilStr(m_Name.c_str()));
}

void kvx_CTestProbe::Log(const std::string& Op) const {
    kvx_TestProbeLog().push_back(m_Name + ":" + Op);
}

kvx_CTestProbe* kvx_TestFindProbe(const std::string& Name) {
    // Searches from the newest entry, so of two probes with the same name the later one wins;
    // entries whose probe is gone give null and are skipped.
    for (auto It = Probes().rbegin(); It != Probes().rend(); ++It)
        if (It->Get() && It->Get()->m_Name == Name)
            return It->Get();
    return nullptr;
}

kvx_CUtilPtr<kvx_CCompObj> kvx_CTestSuppl::SupplObj(kvx_CUtilMsgHandler* pMsgHandler,
                                                    const kvx_CUtilStr& Info,
                                                    const kvx_CUtilStr& Ident,
                                                    const kvx_CUtilStr& Version) {
    if (Ident == "test_probe")
        return kvx_CUtilPtr<kvx_CCompObj>(new kvx_CTestProbe);
    if (Ident == "test_not_a_prop")
        return kvx_CUtilPtr<kvx_CCompObj>(new CNotAProp);
    // Other idents pass through unchanged; without a module supplier the result is null.
    kvx_CCompSuppl* pModule = kvx_TestSuppl();
    return pModule ? pModule->SupplObj(pMsgHandler, Info, Ident, Version) : nullptr;
}

void kvx_CTestCompositeFixture::SetUp() {
    kvx_CTestPropFixture::SetUp();
    m_pProbeSuppl = new kvx_CTestSuppl;
    // Must follow the base SetUp, which installs the module's supplier in the environment.
    m_Env.SetSuppl(m_pProbeSuppl);
    kvx_TestProbeLog().clear();
}

void kvx_CTestCompositeFixture::TearDown() {
    kvx_CTestPropFixture::TearDown();
    Probes().clear();
}

std::vector<std::string> kvx_CTestCompositeFixture::MsgPlaces(const std::string& Id) const {
    std::vector<std::string> Places;
    for (const kvx_SUtilMsgEntry& Entry : m_Env.m_Msgs.GetEntries())
        if (StdOf(Entry.m_Msg.GetId()) == Id)
            Places.push_back(StdOf(Entry.m_Msg.GetLocation()));
    return Places;
}

std::vector<std::string> kvx_CTestCompositeFixture::SizerLabels() const {
    std::vector<std::string> Labels;
    // Spacers and nested sizers have no window, so the cast gives null and they are skipped.
    for (wxSizerItem* pItem : m_pSizer->GetChildren())
        if (auto* pLabel = dynamic_cast<wxStaticText*>(pItem->GetWindow()))
            Labels.push_back(pLabel->GetLabel().utf8_string());
    return Labels;
}
