// The lock behind user32's shared state. It is taken thousands of times a frame, nearly always
// by the one thread that owns the windows and nearly never contended, so it is a small
// recursive lock on one atomic word: taking a free lock is one atomic operation, taking it
// again on the holding thread none, and only a thread that finds it held by another sleeps
// (on a futex, through std::atomic::wait).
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
