// The lock behind user32's shared state. It is taken thousands of times a frame, nearly always
// by the one thread that owns the windows and nearly never contended, so it is a small
// recursive lock over a LightMutex: taking a free lock is one atomic operation, taking it
// again on the holding thread none, and only a thread that finds it held by another sleeps.
//
// The calls made on every message (SendMessageA, GetWindowLongPtrA, GetUpdateRect) hold it
// only to read a few fields and call nothing meanwhile: they take it "briefly", one atomic
// operation each way and nothing more, and fall back to lock() when it is held (by this thread
// too: a brief holder never takes it again).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/common/light_mutex.h"

namespace user {

class UserLock {
  public:
    void lock() {
        const void* me = self();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        mu_.lock();
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }

    void unlock() {
        if (--depth_ > 0) return;
        owner_.store(nullptr, std::memory_order_relaxed);
        mu_.unlock();
    }

    // Takes the lock when nobody holds it, without making this thread its owner: the holder
    // must not take it again nor call anything that might until unlock_brief. False when it is
    // held, by this thread or another (then lock() it).
    bool try_lock_brief() { return mu_.try_lock(); }

    // Releases a lock taken by try_lock_brief. True when a thread sleeps waiting for it: the
    // caller must then call wake_one (it may finish its own work first).
    bool unlock_brief() { return mu_.release(); }

    void wake_one() { mu_.wake_one(); }

  private:
    // Any address unique to the calling thread.
    static const void* self() {
        static thread_local const char marker = 0;
        return &marker;
    }

    rt::LightMutex mu_;
    std::atomic<const void*> owner_{nullptr};
    uint32_t depth_ = 0;  // written only by the holder
};

}  // namespace user
