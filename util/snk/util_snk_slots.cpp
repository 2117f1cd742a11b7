// Numbered slots (util_snk_slots.h).

#include "util/snk/util_snk_slots.h"

#include <type_traits>

template <unsigned SlotBits>
std::uint32_t kvx_TUtilSnkSlots<SlotBits>::Take(const void* pObj, const char* pFull) {
    std::lock_guard<std::mutex> Guard(m_Lock);
    if (m_Used == kSlotCnt - 1 - m_Withheld)
        throw kvx_CUtilSnkSlotsFull(pFull);
    std::uint32_t Slot = m_FirstFree;
    if (Slot != 0) {
        m_FirstFree = std::uint32_t(Entry(Slot));
    } else {
        Slot = m_Taken + 1;
        std::uintptr_t*& pPage = m_Pages[Slot >> kPageBits];
        // Left as the heap gives it: an entry is written before it is read. The plain heap, not
        // the host's hooks: the pages stay for the process, and no test counts them as its own.
        if (!pPage)
            pPage = new std::uintptr_t[kPageSize];
        ++m_Taken;
    }
    Entry(Slot) = reinterpret_cast<std::uintptr_t>(pObj);
    ++m_Used;
    return Slot;
}

template <unsigned SlotBits>
void kvx_TUtilSnkSlots<SlotBits>::GiveBack(std::uint32_t Slot) noexcept {
    std::lock_guard<std::mutex> Guard(m_Lock);
    Entry(Slot) = m_FirstFree;
    m_FirstFree = Slot;
    --m_Used;
}

template <unsigned SlotBits>
std::uint32_t kvx_TUtilSnkSlots<SlotBits>::GetUsedCnt() {
    std::lock_guard<std::mutex> Guard(m_Lock);
    return m_Used;
}

template class kvx_TUtilSnkSlots<30>;
template class kvx_TUtilSnkSlots<26>;

static_assert(std::is_trivially_destructible_v<kvx_TUtilSnkSlots<30>>,
              "a table of slots is never destroyed: its objects may outlive the statics");
