/*
 * Checks the multimedia timer functions: the capability and period calls, the arguments
 * timeSetEvent refuses, one-shot and periodic firing, and what timeKillEvent promises about
 * callbacks. Each callback gets the address of a test's struct of atomics through its user value
 * and records its calls and thread there, while the test thread polls those atomics with sleeps or
 * yields. The kill tests set a flag only after timeKillEvent has returned, so a callback that sees
 * the flag ran after the kill.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/winmm/winmm.h"

namespace {

using namespace std::chrono_literals;

// The fields are atomic because the callback writes them on the timer's thread while the test
// thread reads them.
struct Counter {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> ran_after_kill{false};
    std::atomic<bool> killed{false};
    std::atomic<std::thread::id> thread{};
};

void CALLBACK count_call(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* c = reinterpret_cast<Counter*>(user);
    // killed is set by the test right after timeKillEvent returns, so a callback that sees it ran
    // too late.
    if (c->killed) c->ran_after_kill = true;
    c->thread = std::this_thread::get_id();
    ++c->calls;
}

TEST(TimerCaps, ReportsRangeAndValidatesPeriods) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), static_cast<MMRESULT>(TIMERR_NOERROR));
    // The reported period range is 1 to 1000000 ms.
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), static_cast<MMRESULT>(TIMERR_NOCANDO));
    // A size smaller than TIMECAPS is refused.
    EXPECT_EQ(timeGetDevCaps(&caps, 4), static_cast<MMRESULT>(TIMERR_NOCANDO));
    EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
    // The earlier begin/end pair balanced and timeBeginPeriod(0) failed, so this end has no begin
    // to match.
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOCANDO)) << "unbalanced end";
}

TEST(TimeSetEvent, RefusesBadArguments) {
    Counter c;
    auto user = reinterpret_cast<DWORD_PTR>(&c);
    EXPECT_EQ(timeSetEvent(0, 0, count_call, user, TIME_PERIODIC), 0u);
    // 1000001 is one past wPeriodMax.
    EXPECT_EQ(timeSetEvent(1000001, 0, count_call, user, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, user, TIME_PERIODIC), 0u);
    // A flag word carrying the value 0x0010, which the message names event callbacks, is refused.
    EXPECT_EQ(timeSetEvent(10, 0, count_call, user, 0x0010), 0u) << "event callbacks";
    // Ids 0, all ones and one never issued are all refused.
    for (UINT id : {0u, 0xFFFFFFFFu, 123456u})
        EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM)) << id;
}

TEST(TimeSetEvent, OneShotFiresOnceOnTheTimerThread) {
    Counter c;
    UINT id = timeSetEvent(5, 0, count_call, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    // Waits up to 500 × 2 ms for the first call, then 30 ms more so a second, wrongly repeated
    // call would be counted.
    for (int i = 0; i < 500 && c.calls == 0; ++i) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(c.calls.load(), 1);
    EXPECT_NE(c.thread.load(), std::this_thread::get_id());
    // A one-shot event no longer exists after it fires, so killing it reports an invalid
    // parameter.
    EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM)) << "already done";
}

// Over 0.5 s a 5 ms timer is due 100 times. Each due time is the previous one plus the
// period, so a scheduler that delays single callbacks must still come close to 100; a timer
// that drifts (re-arming from the callback's end) loses a share on a busy machine. The bound
// is generous so a loaded machine cannot fail it; the benchmark measures the precise figure.
TEST(TimeSetEvent, PeriodicTimerKeepsItsPeriodWithoutDrift) {
    Counter c;
    auto start = std::chrono::steady_clock::now();
    UINT id = timeSetEvent(5, 0, count_call, reinterpret_cast<DWORD_PTR>(&c), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_until(start + 500ms);
    ASSERT_EQ(timeKillEvent(id), static_cast<MMRESULT>(TIMERR_NOERROR));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // An elapsed time of 503 ms gives due = 100; the test then accepts 60 to 101 calls.
    int due = static_cast<int>(elapsed / 5ms);
    EXPECT_GE(c.calls.load(), due * 6 / 10);
    EXPECT_LE(c.calls.load(), due + 1);
}

TEST(TimeKillEvent, NoCallbackRunsAfterItReturns) {
    for (int round = 0; round < 20; ++round) {
        Counter c;
        UINT id = timeSetEvent(1, 0, count_call, reinterpret_cast<DWORD_PTR>(&c), TIME_PERIODIC);
        ASSERT_NE(id, 0u);
        while (c.calls < 3) std::this_thread::yield();
        // At least three calls have run, so the timer is running when it is killed.
        ASSERT_EQ(timeKillEvent(id), static_cast<MMRESULT>(TIMERR_NOERROR));
        c.killed = true;
        // 5 ms is five periods of this 1 ms timer, enough for a late callback to show.
        std::this_thread::sleep_for(5ms);
        EXPECT_FALSE(c.ran_after_kill) << "round " << round;
        // A killed id cannot be killed again.
        EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    }
}

struct Slow {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
};

void CALLBACK slow_call(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* s = reinterpret_cast<Slow*>(user);
    // finished is cleared before entered is set, so when the test sees entered, finished belongs
    // to a call still in its 30 ms sleep.
    s->finished = false;
    s->entered = true;
    std::this_thread::sleep_for(30ms);
    s->finished = true;
}

TEST(TimeKillEvent, WaitsForACallbackThatIsRunning) {
    for (UINT kind : {TIME_PERIODIC, TIME_ONESHOT}) {
        Slow s;
        UINT id = timeSetEvent(1, 0, slow_call, reinterpret_cast<DWORD_PTR>(&s), kind);
        while (!s.entered) std::this_thread::yield();
        // The callback is inside its 30 ms sleep here, so the kill must block until it ends.
        EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(TIMERR_NOERROR)) << kind;
        EXPECT_TRUE(s.finished) << "timeKillEvent returned while the callback still ran";
    }
}

struct SelfKill {
    std::atomic<UINT> id{0};
    std::atomic<int> calls{0};
    std::atomic<MMRESULT> result{0xFFFF};
};

void CALLBACK kill_self(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* k = reinterpret_cast<SelfKill*>(user);
    ++k->calls;
    // The callback kills its own timer with the id it was given; the result is kept for the test
    // to check.
    k->result = timeKillEvent(id);
}

TEST(TimeKillEvent, IsSafeFromInsideTheCallback) {
    SelfKill k;
    k.id = timeSetEvent(2, 0, kill_self, reinterpret_cast<DWORD_PTR>(&k), TIME_PERIODIC);
    ASSERT_NE(k.id.load(), 0u);
    for (int i = 0; i < 500 && k.calls == 0; ++i) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(30ms);
    // At a 2 ms period about 15 calls would fit in the extra 30 ms, so exactly one shows the
    // self-kill stopped the periodic timer.
    EXPECT_EQ(k.calls.load(), 1);
    EXPECT_EQ(k.result.load(), static_cast<MMRESULT>(TIMERR_NOERROR));
}

TEST(TimeGetTime, AdvancesWithTheClock) {
    DWORD before = timeGetTime();
    std::this_thread::sleep_for(20ms);
    // Unsigned subtraction gives the right difference even if timeGetTime wraps around between the
    // two calls.
    DWORD elapsed = timeGetTime() - before;
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
