// A mutex on one atomic word for locks taken on every call and nearly never contended (a DC's
// lock, GDI's selection lock): taking and releasing a free one is one atomic operation each,
// against a library call and several for a pthread mutex. A thread that finds it held sleeps
// (on a futex, through std::atomic::wait) instead of spinning, so a holder may take its time.
#pragma once

#include <atomic>
#include <cstdint>

namespace rt {

class LightMutex {
  public:
    void lock() {
        uint32_t expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            wait_for(expected);
    }

    void unlock() {
        if (release()) wake_one();
    }

    // Takes the lock when it is free; false when it is held.
    bool try_lock() {
        uint32_t expected = kFree;
        return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }

    // unlock() in two steps, for a holder that would rather finish its own work before waking
    // anyone: release() frees the lock and is true when a thread sleeps waiting for it, which
    // the caller must then wake_one().
    bool release() { return state_.exchange(kFree, std::memory_order_release) == kContended; }
    void wake_one() { state_.notify_one(); }

  private:
    static constexpr uint32_t kFree = 0, kHeld = 1, kContended = 2;

    // Slow path: mark the lock contended and sleep until the holder hands it back.
    void wait_for(uint32_t seen) {
        if (seen != kContended) seen = state_.exchange(kContended, std::memory_order_acquire);
        while (seen != kFree) {
            state_.wait(kContended, std::memory_order_relaxed);
            seen = state_.exchange(kContended, std::memory_order_acquire);
        }
    }

    std::atomic<uint32_t> state_{kFree};
};

}  // namespace rt
