/*
 * Runs a thread that feeds the mixer in 441-frame blocks at the wall-clock rate and discards the
 * sound, so streams advance as if heard.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/bass/output.h"

namespace bass {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;  // 10 ms
std::atomic<bool> g_running{false};
std::thread g_thread;

// Pulls exactly as many frames as the wall clock says have been played.
void run(MixFn mix) {
    using Clock = std::chrono::steady_clock;
    std::vector<float> block(kBlock * 2);
    auto start = Clock::now();
    int64_t pulled = 0;
    while (g_running.load()) {
        auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        auto due = static_cast<int64_t>(elapsed * kRate);
        // Pulls in whole blocks only: after a 5 ms sleep about 220 frames are due, so a block goes
        // roughly every other wake-up, and a late wake-up catches up with several.
        while (pulled + kBlock <= due) {
            std::fill(block.begin(), block.end(), 0.0f);
            mix(block.data(), kBlock);
            pulled += kBlock;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool open_null(MixFn mix) {
    g_running = true;
    g_thread = std::thread(run, mix);
    return true;
}

// Joining the thread means mix is not called once close returns.
void close_null() {
    g_running = false;
    if (g_thread.joinable()) g_thread.join();
}

}  // namespace

const OutputBackend kNullOutput = {"null", PullTiming::played, open_null, close_null};

}  // namespace bass
