// Threads numbered by the runtime and the sixteen multimedia-timer slots.
#include <atomic>

#include "platform/winmm/winmm.h"
#include "tests/runtime/system/system_fixture.h"

namespace {

// Starts the core and the thread tables for each suite; no builder, preferences or folder are
// needed for each test.
class Threads : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!program_heap) {
            ASSERT_TRUE(core_init());
        }
        // thread_init and thread_init_objects come after core_init, since the core is started
        // first when no program heap exists yet.
        thread_init();
        thread_init_objects();
    }
};

// A thread that runs until it is released.
struct Gate {
    std::atomic<bool> open{false};
};

// Polls every millisecond until the gate opens; 7 is the thread's result, and these tests do not
// check it.
DWORD wait_at_gate(void* parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    while (!gate->open.load()) Sleep(1);
    return 7;
}

// Polls until the thread has ended (bounded, so a fault fails instead of hanging).
bool ends_within_seconds(int32_t number, int seconds) {
    // At most seconds * 1000 polls of Sleep(1), so this waits at least that long before it gives
    // up.
    for (int i = 0; i < seconds * 1000; ++i) {
        if (!thread_is_running(number)) return true;
        Sleep(1);
    }
    return false;
}

// Both threads share one gate; the third number, taken after both threads have ended, is second +
// 1, so numbers are not reused.
TEST_F(Threads, NumbersCountUpAndAreNeverReused) {
    Gate gate;
    const int32_t first = thread_create(wait_at_gate, &gate);
    const int32_t second = thread_create(wait_at_gate, &gate);
    ASSERT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    gate.open = true;
    ASSERT_TRUE(ends_within_seconds(first, 10));
    ASSERT_TRUE(ends_within_seconds(second, 10));
    Gate later;
    later.open = true;
    const int32_t third = thread_create(wait_at_gate, &later);
    EXPECT_EQ(third, second + 1);
    EXPECT_TRUE(ends_within_seconds(third, 10));
}

TEST_F(Threads, RunningUntilItEndsAndAfterItsEntryIsPruned) {
    Gate gate;
    const int32_t number = thread_create(wait_at_gate, &gate);
    ASSERT_NE(number, 0);
    EXPECT_EQ(thread_is_running(number), 1);
    gate.open = true;
    ASSERT_TRUE(ends_within_seconds(number, 10));
    Gate other;
    other.open = true;
    // Before this create, the ended thread is still known; creating another one is what removes
    // it.
    const int32_t next = thread_create(wait_at_gate, &other);  // prunes the ended entry
    EXPECT_EQ(thread_is_running(number), 0);
    EXPECT_TRUE(ends_within_seconds(next, 10));
}

// Zero, negative, extreme and never-issued numbers all report 0, and a null procedure is refused
// with the number 0.
TEST_F(Threads, UnknownNumbersAreNotRunning) {
    for (const int32_t number : {0, -1, INT32_MIN, INT32_MAX, 1 << 20})
        EXPECT_EQ(thread_is_running(number), 0) << number;
    EXPECT_EQ(thread_create(nullptr, nullptr), 0);
}

// After thread_end the number is no longer known, yet the thread keeps running, so opening the
// gate and sleeping lets it leave before this stack frame and its Gate are gone.
TEST_F(Threads, EndForgetsThreadsButDoesNotStopThem) {
    Gate gate;
    const int32_t number = thread_create(wait_at_gate, &gate);
    ASSERT_NE(number, 0);
    thread_end();
    EXPECT_EQ(thread_is_running(number), 0);
    gate.open = true;  // still running: the gate lets it finish
    Sleep(20);
}

// ---- timers ----

struct TimerLog {
    // One counter per slot, indexed by the number the timer passes to its procedure.
    std::atomic<int> calls[kTimerSlots];
    // Counts calls whose number is outside 0 to kTimerSlots - 1.
    std::atomic<int> wrong_number{0};
};
// Two logs let a test tell the calls of an older procedure on a slot from those of a newer one.
TimerLog timer_log;
TimerLog other_log;

// Taking the log as a template argument gives each log a plain function that can be passed where a
// procedure pointer is expected.
template <TimerLog& log>
void count_call(int32_t number) {
    if (number < 0 || number >= kTimerSlots) {
        ++log.wrong_number;
        return;
    }
    ++log.calls[number];
}

class Timers : public Threads {
  protected:
    // Every test starts with fresh timer slots and both logs set to zero.
    void SetUp() override {
        timer_init();
        for (auto* log : {&timer_log, &other_log}) {
            for (auto& c : log->calls) c = 0;
            log->wrong_number = 0;
        }
    }
    void TearDown() override { timer_end(); }

    static bool called_within_seconds(const std::atomic<int>& calls, int at_least, int seconds) {
        for (int i = 0; i < seconds * 1000 && calls.load() < at_least; ++i) Sleep(1);
        return calls.load() >= at_least;
    }
};

// Slot 3 must be called at least three times, and only ever with its own number.
TEST_F(Timers, CallsTheProcedureWithItsNumber) {
    const uint32_t id = timer_set(3, 5, count_call<timer_log>);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(called_within_seconds(timer_log.calls[3], 3, 10));
    EXPECT_EQ(timer_log.wrong_number, 0);
}

// 15 is the last slot that is accepted; out-of-range numbers make both set and kill return 0,
// other_log is never called, and slot 15 keeps being called.
TEST_F(Timers, NumbersOutsideTheSlotsAreRefusedAndTouchNothing) {
    ASSERT_NE(timer_set(15, 5, count_call<timer_log>), 0u);
    for (const int32_t number : {16, -1, 1000, INT32_MIN}) {
        EXPECT_EQ(timer_set(number, 5, count_call<other_log>), 0u) << number;
        EXPECT_EQ(timer_kill(number), 0) << number;
    }
    const int before = timer_log.calls[15].load();
    EXPECT_TRUE(called_within_seconds(timer_log.calls[15], before + 2, 10))
        << "slot 15 keeps running";
    for (const auto& c : other_log.calls) EXPECT_EQ(c.load(), 0);
    EXPECT_EQ(timer_kill(15), 1);
}

// A second set on slot 1 replaces the first timer, so only other_log keeps counting, and only one
// kill succeeds.
TEST_F(Timers, SecondSetOnANumberLeavesOnlyTheNewerTimer) {
    ASSERT_NE(timer_set(1, 5, count_call<timer_log>), 0u);
    ASSERT_TRUE(called_within_seconds(timer_log.calls[1], 1, 10));
    ASSERT_NE(timer_set(1, 5, count_call<other_log>), 0u);
    const int old_calls = timer_log.calls[1].load();  // final: the old timer is stopped
    EXPECT_TRUE(called_within_seconds(other_log.calls[1], 3, 10));
    EXPECT_EQ(timer_log.calls[1].load(), old_calls);
    EXPECT_EQ(timer_kill(1), 1);
    EXPECT_EQ(timer_kill(1), 0) << "only one timer was running";
}

// Kill returns 1 only when a timer is running in the slot; after a kill the count stays the same
// for 30 ms.
TEST_F(Timers, KillStopsCallsAndASecondKillFindsNothing) {
    EXPECT_EQ(timer_kill(2), 0) << "empty slot";
    ASSERT_NE(timer_set(2, 5, count_call<timer_log>), 0u);
    ASSERT_TRUE(called_within_seconds(timer_log.calls[2], 1, 10));
    EXPECT_EQ(timer_kill(2), 1);
    const int calls = timer_log.calls[2].load();
    Sleep(30);
    EXPECT_EQ(timer_log.calls[2].load(), calls);
    EXPECT_EQ(timer_kill(2), 0);
}

// After timer_end no slot is called any more and every kill finds nothing.
TEST_F(Timers, EndStopsEveryTimer) {
    for (const int32_t number : {0, 7, 15})
        ASSERT_NE(timer_set(number, 5, count_call<timer_log>), 0u);
    ASSERT_TRUE(called_within_seconds(timer_log.calls[7], 1, 10));
    timer_end();
    int calls[kTimerSlots];
    for (int i = 0; i < kTimerSlots; ++i) calls[i] = timer_log.calls[i].load();
    Sleep(30);
    for (int i = 0; i < kTimerSlots; ++i) EXPECT_EQ(timer_log.calls[i].load(), calls[i]) << i;
    for (const int32_t number : {0, 7, 15}) EXPECT_EQ(timer_kill(number), 0);
    timer_init();  // TearDown ends once more
}

}  // namespace
