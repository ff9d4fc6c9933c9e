// The queue's wake-up word. Its bits: kSignaled (something new arrived), kSleeping (the owner
// sleeps on the futex, or is about to: a signal must wake it), kEvent (the owner waits on
// handles together with `event_`: a signal must set it). Every change is one atomic operation
// on the word, so a signal either comes before the owner announced its wait (which then sees
// kSignaled and does not sleep) or after (and sees the announcement).
#include "platform/user32/queue_wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/kernel32/kernel32.h"

namespace user {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t* futex_word(std::atomic<uint32_t>& word) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(&word);
}

// Sleeps while the word holds `expected`, at most `timeout` (null: no limit). Returns early on
// a wake-up, a signal handler, or when the word no longer holds `expected`.
void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* timeout) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void futex_wake(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

Clock::time_point deadline_after(DWORD milliseconds) {
    return milliseconds == INFINITE ? Clock::time_point::max()
                                    : Clock::now() + std::chrono::milliseconds(milliseconds);
}

// What is left until deadline, in whole milliseconds rounded up (0 once it passed).
DWORD left_until(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return INFINITE;
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<DWORD>(std::min<int64_t>(ms, 0x7FFFFFFF));
}

timespec to_timespec(Clock::duration d) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

QueueWake::~QueueWake() {
    if (event_) CloseHandle(event_);
}

void QueueWake::signal() {
    uint32_t seen = word_.fetch_or(kSignaled, std::memory_order_acq_rel);
    if (seen & kSignaled) return;  // the owner was told already (and woken if need be)
    if (seen & kSleeping) futex_wake(word_);
    if (seen & kEvent) SetEvent(event_);
}

bool QueueWake::wait(DWORD milliseconds) {
    uint32_t seen = word_.fetch_or(kSleeping, std::memory_order_acquire);
    if (!(seen & kSignaled) && milliseconds != 0) {
        Clock::time_point deadline = deadline_after(milliseconds);
        while (!(word_.load(std::memory_order_relaxed) & kSignaled)) {
            if (milliseconds == INFINITE) {
                futex_wait(word_, kSleeping, nullptr);
                continue;
            }
            auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) break;
            timespec limit = to_timespec(left);
            futex_wait(word_, kSleeping, &limit);
        }
    }
    return word_.fetch_and(~(kSignaled | kSleeping), std::memory_order_acquire) & kSignaled;
}

DWORD QueueWake::wait_with(const std::vector<HANDLE>& handles, DWORD milliseconds) {
    if (!event_) event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::vector<HANDLE> all(handles);
    all.push_back(event_);
    const DWORD mine = WAIT_OBJECT_0 + static_cast<DWORD>(handles.size());
    Clock::time_point deadline = deadline_after(milliseconds);
    ResetEvent(event_);  // a late set from an earlier wait
    if (word_.fetch_or(kEvent, std::memory_order_acq_rel) & kSignaled) SetEvent(event_);
    DWORD r;
    for (;;) {
        r = WaitForMultipleObjects(static_cast<DWORD>(all.size()), all.data(), FALSE,
                                   left_until(deadline));
        if (r != mine) break;
        if (word_.fetch_and(~kSignaled, std::memory_order_acquire) & kSignaled) break;
        // The event was set for a signal that was taken before this wait began: wait on.
        if (left_until(deadline) == 0) {
            r = WAIT_TIMEOUT;
            break;
        }
    }
    word_.fetch_and(~kEvent, std::memory_order_relaxed);
    return r;
}

}  // namespace user
