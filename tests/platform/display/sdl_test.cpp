// The SDL backend on an X server of its own (Xvfb): presents show the pixels as they were when
// present was called, in call order from any thread, while the caller goes on without waiting
// (through shared memory where the server offers it, through the socket where it does not);
// clicks keep reaching the sink right after presents (which read from the X server themselves)
// and while the video thread sleeps; moves with no button held reach it too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/x11_present.h"
#include "tests/e2e/support/x_session.h"

// SDL's video and the D-Bus connection it opens keep a few allocations to the end of the
// process, which LeakSanitizer would report when this test runs under AddressSanitizer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\nleak:libdbus\n";
}

namespace {

using namespace rt::display;

constexpr int kW = 40, kH = 30;
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

std::mutex g_mu;
std::vector<Event> g_events;
void record(void*, const Event& e) {
    std::lock_guard lock(g_mu);
    g_events.push_back(e);
}

// A 32-bit top-down surface of one colour.
struct Surface {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kW * kH);
    void fill(uint32_t colour) { pixels.assign(pixels.size(), colour); }
    SurfaceView view() const {
        return {reinterpret_cast<const uint8_t*>(pixels.data()), kW, kH, kW * 4};
    }
};

e2e::Rgb rgb(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

// Every case runs on a screen of 24 bits per pixel, where presents go straight to the X
// server (from shared memory, or through the socket when the server has no shared memory),
// and of 16, where SDL converts them and shows them itself.
struct Screen {
    const char* name;
    int depth;
    bool shared_memory;
    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }
};

class SdlBackend : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "identify"})
            if (!e2e::on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        std::string error;
        std::vector<std::string> args;
        if (!GetParam().shared_memory) args = {"-extension", "MIT-SHM"};
        ASSERT_TRUE(x_.start(320, 240, std::string(DISPLAY_TEST_DIR) + "/xvfb.log", &error,
                             GetParam().depth, args))
            << error;
        ASSERT_TRUE(b.init()) << "SDL's video did not start on " << x_.display();
        b.set_event_sink(record, nullptr);
        std::lock_guard lock(g_mu);
        g_events.clear();
    }
    void TearDown() override {
        if (!HasFatalFailure() && !IsSkipped()) b.shutdown();
    }

    // Every call made so far has been carried out once a synchronous entry returns.
    void settle() {
        int32_t x, y;
        b.cursor_pos(&x, &y);
    }
    // The window's pixel at (x, y) of its client area, as the screen shows it.
    e2e::Rgb shown(int x, int y) {
        auto shot = e2e::take_screenshot(std::string(DISPLAY_TEST_DIR) + "/sdl_shot.png");
        return shot ? shot->at(kLeft + x, kTop + y) : e2e::Rgb{-1, -1, -1};
    }
    bool shows(uint32_t colour) {
        return e2e::eventually([&] { return shown(5, 5) == rgb(colour); }, std::chrono::seconds(5));
    }

    static constexpr int kLeft = 60, kTop = 50;
    const Backend& b = sdl_backend();
    e2e::XServer x_;
};

TEST_P(SdlBackend, PresentShowsThePixelsAsTheyWereAtTheCallInCallOrder) {
    WindowId w = b.create_window(kLeft, kTop, kW, kH);
    ASSERT_NE(w, 0u);
    b.show_window(w, true);
    Surface s;
    Rect all{0, 0, kW, kH};
    s.fill(kRed);
    int64_t shared_before = rt::display::x11::shared_memory_puts();
    b.present(w, s.view(), &all, 1);
    s.fill(kBlue);  // drawn on at once, not presented
    settle();
    EXPECT_TRUE(shows(kRed)) << shown(5, 5);
    bool shared = GetParam().depth == 24 && GetParam().shared_memory;
    EXPECT_EQ(rt::display::x11::shared_memory_puts() > shared_before, shared);
    // Presents from two threads, each after the other's: the last one called is what stays.
    std::thread other([&] {
        Surface mine;
        mine.fill(kGreen);
        b.present(w, mine.view(), &all, 1);
    });
    other.join();
    b.present(w, s.view(), &all, 1);
    settle();
    EXPECT_TRUE(shows(kBlue)) << shown(5, 5);
    // Only the given rectangle changes.
    s.fill(kGreen);
    Rect corner{0, 0, 10, 10};
    b.present(w, s.view(), &corner, 1);
    settle();
    EXPECT_TRUE(shows(kGreen)) << shown(5, 5);
    EXPECT_EQ(shown(20, 20), rgb(kBlue));
    // A window destroyed right after a present: the present finds no window and is dropped.
    b.present(w, s.view(), &all, 1);
    b.destroy_window(w);
    settle();
}

// Presents in a burst (most find the server still reading the previous one), then after the
// window grew: the last one called is what the screen shows, everywhere in the window.
TEST_P(SdlBackend, BurstsOfPresentsAndAGrownWindowEndWithTheLastPixels) {
    WindowId w = b.create_window(kLeft, kTop, kW, kH);
    b.show_window(w, true);
    Surface s;
    Rect all{0, 0, kW, kH};
    for (int i = 0; i < 200; ++i) {
        s.fill(i % 3 == 0 ? kRed : i % 3 == 1 ? kGreen : kBlue);
        Rect half{0, 0, kW, i % 2 ? kH : kH / 2};
        b.present(w, s.view(), i == 199 ? &all : &half, 1);
    }
    settle();
    EXPECT_TRUE(shows(kGreen)) << shown(5, 5);  // 199 % 3 == 1
    EXPECT_EQ(shown(kW - 1, kH - 1), rgb(kGreen));

    constexpr int kBigW = 2 * kW, kBigH = 2 * kH;
    b.set_window_rect(w, kLeft, kTop, kBigW, kBigH);
    std::vector<uint32_t> big(kBigW * kBigH, kBlue);
    SurfaceView view{reinterpret_cast<const uint8_t*>(big.data()), kBigW, kBigH, kBigW * 4};
    Rect whole{0, 0, kBigW, kBigH};
    b.present(w, view, &whole, 1);
    big.assign(big.size(), kRed);
    Rect bottom_right{kW, kH, kBigW, kBigH};
    b.present(w, view, &bottom_right, 1);
    settle();
    EXPECT_TRUE(e2e::eventually([&] { return shown(kBigW - 2, kBigH - 2) == rgb(kRed); },
                                std::chrono::seconds(5)))
        << shown(kBigW - 2, kBigH - 2);
    EXPECT_EQ(shown(5, 5), rgb(kBlue));
    b.destroy_window(w);
}

TEST_P(SdlBackend, ClicksReachTheSinkWhilePresentsGoOn) {
    WindowId w = b.create_window(kLeft, kTop, kW, kH);
    b.show_window(w, true);
    Surface s;
    Rect all{0, 0, kW, kH};
    auto pressed_at = [](int x, int y) {
        std::lock_guard lock(g_mu);
        for (const Event& e : g_events)
            if (e.type == EventType::kMouseButton && e.down && e.x == x && e.y == y) return true;
        return false;
    };
    for (int i = 0; i < 6; ++i) {
        s.fill(i % 2 ? kRed : kBlue);
        b.present(w, s.view(), &all, 1);
        if (i % 2) settle();  // the video thread read the server's answer, then sleeps
        int x = kLeft + 5 + i, y = kTop + 5 + i;
        ASSERT_TRUE(
            e2e::xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
        EXPECT_TRUE(e2e::eventually([&] { return pressed_at(x, y); }, std::chrono::seconds(5)))
            << "click " << i << " at " << x << "," << y;
    }
    // A click made while presents keep the video thread busy is most likely read from the
    // server while a present waits for the server's answer; it must not stay behind in Xlib's
    // queue once the presents stop and nothing else comes from the server.
    std::atomic<bool> stop{false};
    std::thread presenter([&] {
        Surface mine;
        Rect dot{0, 0, 1, 1};
        for (int i = 0; !stop; ++i) {
            mine.fill(i % 2 ? kRed : kGreen);
            b.present(w, mine.view(), &dot, 1);
            if (i % 16 == 0) settle();
        }
        settle();
    });
    ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(kLeft + 20) + " " +
                             std::to_string(kTop + 20) + " click 1"));
    stop = true;
    presenter.join();
    EXPECT_TRUE(
        e2e::eventually([&] { return pressed_at(kLeft + 20, kTop + 20); }, std::chrono::seconds(3)))
        << "the click made during presents";
    b.destroy_window(w);
}

// Hovering: moves with no button held reach the sink once each, at their screen position.
TEST_P(SdlBackend, PointerMovesWithoutAButtonReachTheSinkOnceEach) {
    WindowId w = b.create_window(kLeft, kTop, kW, kH);
    b.show_window(w, true);
    settle();
    auto moves_to = [](int x, int y) {
        std::lock_guard lock(g_mu);
        int n = 0;
        for (const Event& e : g_events)
            n += e.type == EventType::kMouseMove && e.x == x && e.y == y;
        return n;
    };
    struct Point {
        int x, y;
    };
    for (Point p : {Point{5, 5}, Point{12, 7}, Point{30, 25}, Point{13, 7}}) {
        int x = kLeft + p.x, y = kTop + p.y;
        ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)));
        EXPECT_TRUE(e2e::eventually([&] { return moves_to(x, y) > 0; }, std::chrono::seconds(5)))
            << "move to " << x << "," << y;
        settle();
        EXPECT_EQ(moves_to(x, y), 1) << "move to " << x << "," << y;
    }
    b.destroy_window(w);
}

INSTANTIATE_TEST_SUITE_P(Screens, SdlBackend,
                         ::testing::Values(Screen{"Depth24", 24, true},
                                           Screen{"Depth24WithoutSharedMemory", 24, false},
                                           Screen{"Depth16", 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
