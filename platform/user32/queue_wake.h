// The wake-up of a thread's message queue: one atomic word that any thread sets when it gives
// the queue something new, and that the owner thread sleeps on (a futex) while it waits. Setting
// it costs one atomic operation, plus one system call only when the owner is asleep; a wait
// costs the one sleeping call and nothing when it ends. (A kernel32 event does the same under a
// process-wide mutex and condition variable, whose unlock after every wait is a system call.)
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/common/wintypes.h"

namespace user {

class QueueWake {
  public:
    QueueWake() = default;
    QueueWake(const QueueWake&) = delete;
    QueueWake& operator=(const QueueWake&) = delete;
    ~QueueWake();

    // Any thread: something new arrived; ends a wait of the owner, or the next one.
    void signal();
    // Owner: forgets an earlier signal (the queue is about to be looked at).
    void reset() {
        if (word_.load(std::memory_order_relaxed) & kSignaled)
            word_.fetch_and(~kSignaled, std::memory_order_acquire);
    }
    // Owner: waits for a signal at most `milliseconds` (INFINITE: no limit) and takes it; true
    // when signalled.
    bool wait(DWORD milliseconds);
    // Owner: waits for one of the handles or a signal, as WaitForMultipleObjects would with the
    // signal as one more handle after them: the result is that index (WAIT_OBJECT_0 +
    // handles.size()) when the signal ends the wait, and a handle signalled together with it
    // comes first and leaves the signal for the next wait.
    DWORD wait_with(const std::vector<HANDLE>& handles, DWORD milliseconds);

  private:
    static constexpr uint32_t kSignaled = 1;
    static constexpr uint32_t kSleeping = 2;  // the owner sleeps on the word (or is about to)
    static constexpr uint32_t kEvent = 4;     // the owner waits in wait_with: set `event_`

    std::atomic<uint32_t> word_{0};
    // Made by the owner for its first wait_with and written only then, before it sets kEvent;
    // a signalling thread reads it only after it saw kEvent.
    HANDLE event_ = nullptr;
};

}  // namespace user
