// Numbered slots for objects that millions of others name: the sources and origins of places, the
// field names, the chunks' name indexes. A 32-bit slot number names the object instead of an
// 8-byte pointer, so that a field or a chunk keeps it in a word beside its other bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "sys/sys_export.h"

// What kvx_TUtilSnkSlots::Take throws when every slot of its table is in use: the std::bad_alloc
// that the tree throws for any exhausted resource, with a text that says which table is full.
class KVX_EXPORT kvx_CUtilSnkSlotsFull : public std::bad_alloc {
public:
    explicit kvx_CUtilSnkSlotsFull(const char* pWhat) noexcept : m_pWhat(pWhat) {}
    const char* what() const noexcept override { return m_pWhat; }

private:
    const char* m_pWhat;
};

// A table of slots, one of the process for each kind of object. Documents are read on worker
// threads too, while others look their objects up: the table's pages never move and are never
// given back, and a slot only changes while nothing names it (taken before its number is handed
// out, given back once the last one that named it let go), so a lookup is a plain load of the
// page and one of the slot, without a lock. Taking and giving back slots takes a lock.
//
// A table is never destroyed (it has nothing to end), so that objects may outlive the statics of
// the library. No page is there before the first slot is taken: a table starts as zeros, which
// costs the library's file and the process nothing.
template <unsigned SlotBits>
class kvx_TUtilSnkSlots {
public:
    // Slot numbers fit in SlotBits bits, for the bits that their users keep beside them.
    static constexpr unsigned kSlotBits = SlotBits;
    static constexpr std::uint32_t kSlotCnt = std::uint32_t(1) << SlotBits;

    // A table of the process. It is zeros to the last byte, so that the library's file holds
    // nothing of it.
    constexpr kvx_TUtilSnkSlots() noexcept = default;
    // A table for tests, in which Limit slots (fewer than kSlotCnt) can be in use at once.
    explicit constexpr kvx_TUtilSnkSlots(std::uint32_t Limit) noexcept
        : m_Withheld(Limit < kSlotCnt - 1 ? kSlotCnt - 1 - Limit : 0) {}
    kvx_TUtilSnkSlots(const kvx_TUtilSnkSlots&) = delete;
    kvx_TUtilSnkSlots& operator=(const kvx_TUtilSnkSlots&) = delete;

    // The object of a slot in use (not 0).
    void* At(std::uint32_t Slot) const noexcept {
        return reinterpret_cast<void*>(m_Pages[Slot >> kPageBits][Slot & (kPageSize - 1)]);
    }
    // A slot for pObj, never 0. When every slot is in use, kvx_CUtilSnkSlotsFull with the text
    // pFull (what the table holds, and what it is short of); std::bad_alloc when there is no
    // memory for a page of the table. The table is unchanged then.
    std::uint32_t Take(const void* pObj, const char* pFull);
    // Slot, taken before, is free again; nothing may name it any longer.
    void GiveBack(std::uint32_t Slot) noexcept;
    // The slots in use now.
    std::uint32_t GetUsedCnt();

private:
    static constexpr unsigned kPageBits = SlotBits < 12 ? SlotBits : 12;
    static constexpr std::uint32_t kPageSize = std::uint32_t(1) << kPageBits;

    std::uintptr_t& Entry(std::uint32_t Slot) noexcept {
        return m_Pages[Slot >> kPageBits][Slot & (kPageSize - 1)];
    }

    // An entry holds its object's address, or while free the number of the next free slot.
    std::uintptr_t* m_Pages[kSlotCnt >> kPageBits] = {};
    std::mutex m_Lock;
    // Of the kSlotCnt - 1 slots that can be in use: those a table for tests keeps back.
    std::uint32_t m_Withheld = 0;
    std::uint32_t m_FirstFree = 0;  // 0: none
    // Slots handed out at least once (slot 0, never handed out, not counted).
    std::uint32_t m_Taken = 0;
    std::uint32_t m_Used = 0;
};

// The tables there are: 30 bits for the places' sources and origins (two bits of tag beside
// them), 26 for field names and for the chunks' indexes (a field keeps its type and two flags
// beside the name, a chunk its flag beside the index).
extern template class KVX_EXPORT kvx_TUtilSnkSlots<30>;
extern template class KVX_EXPORT kvx_TUtilSnkSlots<26>;
