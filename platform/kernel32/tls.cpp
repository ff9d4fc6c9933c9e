// Thread-local storage slots. Each index carries a generation: a freed and reallocated index
// reads as NULL in every thread, as Win32 clears a freed slot everywhere. Reading and setting
// a value take no lock (the player's drawing sets a slot twice per drawing); allocating and
// freeing an index do.
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/kernel32/kernel32.h"

namespace {

constexpr DWORD kSlots = 1088;  // TLS_MINIMUM_AVAILABLE plus the expansion slots

struct Slot {
    uint32_t generation = 0;  // odd while allocated
    LPVOID value = nullptr;
};

std::mutex g_mu;                             // taken to allocate or free an index
std::atomic<uint32_t> g_generation[kSlots];  // changed only under g_mu

thread_local std::vector<Slot> t_slots;

// The generation of an allocated index, or 0 when the index is not allocated.
uint32_t live_generation(DWORD index) {
    if (index >= kSlots) return 0;
    uint32_t generation = g_generation[index].load(std::memory_order_acquire);
    return (generation & 1) ? generation : 0;
}

}  // namespace

DWORD TlsAlloc() {
    std::lock_guard lock(g_mu);
    for (DWORD i = 0; i < kSlots; ++i) {
        uint32_t generation = g_generation[i].load(std::memory_order_relaxed);
        if (generation & 1) continue;
        g_generation[i].store(generation + 1, std::memory_order_release);
        return i;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD dwTlsIndex) {
    std::lock_guard lock(g_mu);
    uint32_t generation =
        dwTlsIndex < kSlots ? g_generation[dwTlsIndex].load(std::memory_order_relaxed) : 0;
    if (!(generation & 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_generation[dwTlsIndex].store(generation + 1, std::memory_order_release);
    return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
    uint32_t generation = live_generation(dwTlsIndex);
    if (!generation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);  // lets a caller tell a stored NULL from a failure
    if (dwTlsIndex >= t_slots.size()) return nullptr;
    const Slot& s = t_slots[dwTlsIndex];
    return s.generation == generation ? s.value : nullptr;
}

namespace {

// The rare ways of TlsSetValue, out of line: inlined, they made every call save registers (the
// player's drawing sets a slot twice per drawing).
[[gnu::noinline, gnu::cold]] BOOL refuse_index() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

[[gnu::noinline]] BOOL set_growing(DWORD index, uint32_t generation, LPVOID value) {
    t_slots.resize(index + 1);
    t_slots[index] = {generation, value};
    return TRUE;
}

}  // namespace

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
    uint32_t generation = live_generation(dwTlsIndex);
    if (!generation) return refuse_index();
    std::vector<Slot>& slots = t_slots;
    if (dwTlsIndex >= slots.size()) return set_growing(dwTlsIndex, generation, lpTlsValue);
    slots[dwTlsIndex] = {generation, lpTlsValue};
    return TRUE;
}
