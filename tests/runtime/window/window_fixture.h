// A fresh program heap and window library per test, on the headless display.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/display/headless.h"
#include "runtime/core/core.h"
#include "runtime/window/window.h"

namespace window_test {

namespace headless = rt::display::headless;
using rt::display::MouseButton;

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("RADIOTOLK_DISPLAY", "headless", 1); }
    void SetUp() override {
        core_init();
        wnd_init();
        wnd_set_callback(nullptr);
    }
    void TearDown() override {
        wnd_end();
        drain();
        core_end();
    }
    // Every event up to the first 0 of a poll.
    static std::vector<int32_t> drain() {
        std::vector<int32_t> codes;
        for (int32_t code; (code = wnd_poll_event()) != 0;) codes.push_back(code);
        return codes;
    }
    static void click(int x, int y) {
        headless::inject_button(x, y, MouseButton::kLeft, true);
        headless::inject_button(x, y, MouseButton::kLeft, false);
    }
};

// The codes among `codes` that are one of `wanted`, in order.
inline std::vector<int32_t> only(const std::vector<int32_t>& codes,
                                 std::initializer_list<int32_t> wanted) {
    std::vector<int32_t> out;
    for (int32_t c : codes) {
        for (int32_t w : wanted) {
            if (c == w) out.push_back(c);
        }
    }
    return out;
}

}  // namespace window_test
