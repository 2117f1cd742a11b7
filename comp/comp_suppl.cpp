/*
 * Gets objects by ident and version from suppliers, singly or in a chain. kvx_CompSupplObj turns a
 * missing supplier into a report and otherwise hands the request on. A chain asks its suppliers in
 * the order they were appended and returns the first object made, holding back their unknown-ident
 * reports until it can tell whether one of its own is due.
 */
#include "comp/comp_obj.h"

#include <utility>

namespace {

// The report and the filter share this id: if they differed, unknown-ident reports would pass
// through the filter uncounted.
constexpr const char* kUnknownIdentId = "comp/suppl.unknown_ident";

// Passes every message on to the caller's handler except the unknown-ident reports, which it only
// counts: a chain reports an unknown ident once, and only when no supplier of it knows the ident.
class CUnknownIdentFilter : public kvx_CUtilMsgHandler {
public:
    explicit CUnknownIdentFilter(kvx_CUtilMsgHandler* pNext) : m_pNext(pNext) {}

    void Report(int Level, const kvx_CUtilMsg& Msg) override {
        if (Msg.GetId() == kUnknownIdentId) {
            m_SawUnknown = true;
            return;
        }
        // Without a next handler the message is dropped, but unknown idents are still counted
        // above.
        if (m_pNext)
            m_pNext->Report(Level, Msg);
    }
    // True when an unknown-ident report came in since the last call.
    bool TakeSawUnknown() noexcept { return std::exchange(m_SawUnknown, false); }

private:
    // Not owned; the filter lives only for one SupplObj call of the chain.
    kvx_CUtilMsgHandler* m_pNext;
    bool m_SawUnknown = false;
};

}  // namespace

const kvx_CUtilRttiDesc kvx_UtilRttiDesc_kvx_CCompSuppl{"kvx_CCompSuppl"};

kvx_CCompSuppl::~kvx_CCompSuppl() = default;

kvx_CUtilStr kvx_CCompSuppl::RttiTypeName() const { return kvx_UtilRttiDesc_kvx_CCompSuppl.m_pName; }

void* kvx_CCompSuppl::RttiCast(const kvx_CUtilRttiDesc& Desc) {
    // A match returns the address of the kvx_CCompSuppl part, so the void pointer must be cast
    // back to exactly that type.
    if (&Desc == &kvx_UtilRttiDesc_kvx_CCompSuppl)
        return static_cast<kvx_CCompSuppl*>(this);
    return kvx_CUtilRttiBase::RttiCast(Desc);
}

bool kvx_CompSupplCheckVersion(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const kvx_CUtilStr& Ident, const kvx_CUtilStr& SupplTag,
                               const kvx_CUtilStr& Version) {
    // Only an equal version passes; there is no ordering or wildcard. A supplier serving "1.2"
    // refuses "1.1", and an empty Version matches only an empty tag.
    if (SupplTag == Version)
        return true;
    kvx_UtilMsgReport(
        pMsgHandler, kvx_UtilMsgLevelError, "comp/suppl.version_refused",
        KVX_TRANSLATE("\"[1]\" was asked for in version \"[3]\", but its supplier serves version "
                      "\"[2]\"; no object is made."),
        Info, {Ident, SupplTag, Version});
    return false;
}

void kvx_CompSupplUnknownIdent(kvx_CUtilMsgHandler* pMsgHandler, const kvx_CUtilStr& Info,
                               const kvx_CUtilStr& Ident) {
    kvx_UtilMsgReport(pMsgHandler, kvx_UtilMsgLevelError, kUnknownIdentId,
                      KVX_TRANSLATE("No supplier knows \"[1]\"; no object is made."), Info,
                      {Ident});
}

kvx_CUtilPtr<kvx_CCompObj> kvx_CompSupplObj(kvx_CUtilMsgHandler* pMsgHandler,
                                            const kvx_CUtilStr& Info, kvx_CCompSuppl* pSuppl,
                                            const kvx_CUtilStr& Ident,
                                            const kvx_CUtilStr& Version) {
    if (!pSuppl) {
        kvx_UtilMsgReport(
            pMsgHandler, kvx_UtilMsgLevelError, "comp/suppl.no_supplier",
            KVX_TRANSLATE("\"[1]\" was asked for, but there is no supplier; no object is made."),
            Info, {Ident});
        return nullptr;
    }
    return pSuppl->SupplObj(pMsgHandler, Info, Ident, Version);
}

void kvx_CCompSupplChain::Append(const kvx_CUtilPtr<kvx_CCompSuppl>& pSuppl) {
    // Null is left out here because SupplObj calls each entry without a test. A supplier appended
    // twice is kept twice and asked twice.
    if (pSuppl)
        m_Suppls.InsertBack(pSuppl);
}

int kvx_CCompSupplChain::GetCnt() const noexcept { return m_Suppls.GetCnt(); }

kvx_CUtilPtr<kvx_CCompObj> kvx_CCompSupplChain::SupplObj(kvx_CUtilMsgHandler* pMsgHandler,
                                                         const kvx_CUtilStr& Info,
                                                         const kvx_CUtilStr& Ident,
                                                         const kvx_CUtilStr& Version) {
    CUnknownIdentFilter Filter(pMsgHandler);
    // Counts the suppliers that reported the ident unknown. With three suppliers, two not knowing
    // it and one refusing the version, the count is 2, not 3, so only the refusal is told. An
    // empty chain has 0 of 0 and reports the ident as unknown.
    int UnknownCnt = 0;
    for (int Idx = 0; Idx < m_Suppls.GetCnt(); ++Idx) {
        kvx_CUtilPtr<kvx_CCompObj> pObj = m_Suppls.GetAt(Idx)->SupplObj(&Filter, Info, Ident, Version);
        if (pObj)
            return pObj;
        // Taking the flag also clears it, so a supplier adds at most one and the next one starts
        // afresh.
        if (Filter.TakeSawUnknown())
            ++UnknownCnt;
    }
    // A supplier that knows the ident but refused it (a version it does not serve) has said why;
    // calling the ident unknown as well would be wrong.
    if (UnknownCnt == m_Suppls.GetCnt())
        kvx_CompSupplUnknownIdent(pMsgHandler, Info, Ident);
    return nullptr;
}
