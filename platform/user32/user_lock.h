// The lock behind user32's shared state. It is taken thousands of times a frame, nearly always
// by the one thread that owns the windows and nearly never contended, so it is a small
// recursive lock on one atomic word: taking a free lock is one atomic operation, taking it
// again on the holding thread none, and only a thread that finds it held by another sleeps
// (on a futex, through std::atomic::wait).
//
// The calls made on every message (SendMessageA, GetWindowLongPtrA, GetUpdateRect) hold it
// only to read a few fields and call nothing meanwhile: they take it "briefly", one atomic
// operation each way and nothing more, and fall back to lock() when it is held (by this thread
// too: a brief holder never takes it again).
#pragma once

#include <atomic>
#include <cstdint>

namespace user {

class UserLock {
  public:
    void lock() {
        const void* me = self();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        uint32_t expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            wait_for(expected);
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }

    void unlock() {
        if (--depth_ > 0) return;
        owner_.store(nullptr, std::memory_order_relaxed);
        if (release()) wake_one();
    }

    // Takes the lock when nobody holds it, without making this thread its owner: the holder
    // must not take it again nor call anything that might until unlock_brief. False when it is
    // held, by this thread or another (then lock() it).
    bool try_lock_brief() {
        uint32_t expected = kFree;
        return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }

    // Releases a lock taken by try_lock_brief. True when a thread sleeps waiting for it: the
    // caller must then call wake_one (it may finish its own work first).
    bool unlock_brief() { return release(); }

    void wake_one() { state_.notify_one(); }

  private:
    static constexpr uint32_t kFree = 0, kHeld = 1, kContended = 2;

    // Any address unique to the calling thread.
    static const void* self() {
        static thread_local const char marker = 0;
        return &marker;
    }

    // True when a waiter must be woken.
    bool release() {
        return state_.exchange(kFree, std::memory_order_release) == kContended;
    }

    // Slow path: mark the lock contended and sleep until the holder hands it back.
    void wait_for(uint32_t seen) {
        if (seen != kContended) seen = state_.exchange(kContended, std::memory_order_acquire);
        while (seen != kFree) {
            state_.wait(kContended, std::memory_order_relaxed);
            seen = state_.exchange(kContended, std::memory_order_acquire);
        }
    }

    std::atomic<uint32_t> state_{kFree};
    std::atomic<const void*> owner_{nullptr};
    uint32_t depth_ = 0;  // written only by the holder
};

}  // namespace user
