// LightMutex: mutual exclusion among threads that contend for it all the time, and a waiter
// that sleeps while the holder takes its time and gets the lock once it is handed back.
#include "platform/common/light_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(LightMutex, ContendingThreadsNeverOverlap) {
    rt::LightMutex mu;
    int64_t counter = 0;  // plain: only the lock keeps the increments apart
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard lock(mu);
                if (inside.fetch_add(1) != 0) overlapped = true;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
}

TEST(LightMutex, AWaiterGetsTheLockOnlyAfterTheHolderLetsGo) {
    rt::LightMutex mu;
    std::atomic<bool> released{false}, acquired{false};
    mu.lock();
    std::thread waiter([&] {
        std::lock_guard lock(mu);
        acquired = true;
        EXPECT_TRUE(released.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired.load());
    released = true;
    mu.unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    mu.lock();  // free again
    mu.unlock();
}

}  // namespace
