// Polls a condition until it holds or a generous limit passes (a hang fails the test instead
// of blocking the suite).
#pragma once

#include <chrono>
#include <thread>

namespace testaudio {

template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace testaudio
