// The player started for real on the headless display and the null audio output, in a fresh
// temporary folder, with helpers that click its gadgets and turn its main loop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "platform/display/headless.h"
#include "platform/user32/controls.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/str.h"
#include "runtime/system/thread.h"
#include "runtime/window/window.h"

namespace app_test {

namespace fs = std::filesystem;
namespace headless = rt::display::headless;
using rt::display::MouseButton;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A minimal PCM WAV of `ms` milliseconds of silence (8 kHz, mono, 16-bit).
inline std::string wav_bytes(int ms) {
    uint32_t samples = 8 * static_cast<uint32_t>(ms), data = samples * 2;
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + data);
    w += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(data);
    w.append(data, '\0');
    return w;
}

class PlayerTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        setenv("RADIOTOLK_DISPLAY", "headless", 1);
        setenv("RADIOTOLK_AUDIO", "null", 1);
        setenv("RADIOTOLK_FILE_CHOOSER", "builtin", 1);
    }
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            fs::temp_directory_path() / ("rt_app_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "windows");
        setenv("RADIOTOLK_WINDIR", (dir_ / "windows").c_str(), 1);
        old_dir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        if (started_) stop();
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }

    void start() {
        player_start();
        started_ = true;
    }
    // The exit sequence without the process end; the stream is freed so that nothing plays on
    // into the next test.
    void stop() {
        BASS_StreamFree(player.current_stream);
        player.current_stream = 0;
        exit_sequence();
        started_ = false;
    }

    // Turns the loop until a timer message has come through: everything queued before it
    // (injected input included) has then been handled.
    static void settle(int timers = 1) {
        for (int seen = 0; seen < timers;)
            if (main_loop_turn() && player.event == WM_TIMER) ++seen;
    }
    // Turns the loop until `done` holds or `seconds` pass; whether it held.
    static bool turn_until(const std::function<bool()>& done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            main_loop_turn();
        }
        return true;
    }
    static POINT centre_of(int32_t gadget) {
        RECT r{};
        GetWindowRect(gad_handle(gadget), &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A click at `dx` pixels from the gadget's left edge (or its centre), then the loop turned.
    static void click(int32_t gadget, int dx = -1) {
        RECT r{};
        GetWindowRect(gad_handle(gadget), &r);
        int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx, y = (r.top + r.bottom) / 2;
        headless::inject_mouse_move(x, y);  // a link takes clicks only while hovered
        settle();
        headless::inject_button(x, y, MouseButton::kLeft, true);
        headless::inject_button(x, y, MouseButton::kLeft, false);
        settle();
    }
    // A double-click on a row of a list box (scrolled into view first).
    static void double_click_row(int32_t box, int32_t row) {
        HWND list = gad_handle(box);
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        RECT item{};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &p);
        for (int i = 0; i < 2; ++i) {
            headless::inject_button(p.x, p.y, MouseButton::kLeft, true);
            headless::inject_button(p.x, p.y, MouseButton::kLeft, false);
        }
        settle();
    }
    static std::string text_of(int32_t gadget) {
        int32_t at = str_position();
        std::string text = gad_get_text(gadget, at);
        str_set_position(at);
        return text;
    }

    fs::path dir_;
    fs::path old_dir_;
    bool started_ = false;
};

}  // namespace app_test
