// Sixteen numbered periodic timers on the multimedia timer. The slots are read by the timer
// thread while the main thread sets and kills timers, so each field is atomic.
#include <atomic>

#include "platform/winmm/winmm.h"
#include "runtime/system/thread.h"

namespace {

// Each slot pairs the multimedia timer's event id, which is 0 while no timer runs, with the
// procedure the trampoline calls for that number.
struct TimerSlot {
    std::atomic<uint32_t> id{0};
    std::atomic<TimerProc> procedure{nullptr};
};

TimerSlot timer_slots[kTimerSlots];
UINT timer_min_period = 0;

// The unsigned cast turns a negative number into a large value, so this one comparison rejects
// both -1 and any number of kTimerSlots or more.
bool is_timer_number(int32_t number) {
    return static_cast<uint32_t>(number) < static_cast<uint32_t>(kTimerSlots);
}

// Runs on the timer thread. The slot number arrives in the user argument given to timeSetEvent,
// and a slot whose procedure is null is skipped.
void timer_trampoline(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const auto number = static_cast<int32_t>(user);
    if (!is_timer_number(number)) return;
    if (TimerProc procedure = timer_slots[number].procedure.load()) procedure(number);
}

}  // namespace

void timer_init() {
    TIMECAPS caps{};
    // Falls back to a 1 ms period when the device capabilities can't be read; timer_end hands the
    // same value to timeEndPeriod.
    timer_min_period = timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR ? caps.wPeriodMin : 1;
    timeBeginPeriod(timer_min_period);
    for (TimerSlot& slot : timer_slots) {
        slot.id = 0;
        slot.procedure = nullptr;
    }
}

uint32_t timer_set(int32_t number, uint32_t period_ms, TimerProc procedure) {
    if (!is_timer_number(number)) return 0;
    TimerSlot& slot = timer_slots[number];
    // The running event is taken out of the slot and killed before the procedure is replaced, so
    // re-setting a number stops its earlier timer first.
    if (const uint32_t old = slot.id.exchange(0)) timeKillEvent(old);
    slot.procedure = procedure;
    const MMRESULT id =
        timeSetEvent(period_ms, 0, timer_trampoline, static_cast<DWORD_PTR>(number), TIME_PERIODIC);
    // timeSetEvent returns 0 when it fails, which leaves the slot empty and is passed back to the
    // caller.
    slot.id = id;
    return id;
}

int32_t timer_kill(int32_t number) {
    if (!is_timer_number(number)) return 0;
    // The exchange clears the id, so killing the same number twice returns 1 and then 0.
    const uint32_t id = timer_slots[number].id.exchange(0);
    if (id == 0) return 0;
    timeKillEvent(id);
    return 1;
}

void timer_end() {
    timeEndPeriod(timer_min_period);
    // Slots that never started a timer hold id 0, and timer_kill skips them.
    for (int32_t number = 0; number < kTimerSlots; ++number) timer_kill(number);
}
