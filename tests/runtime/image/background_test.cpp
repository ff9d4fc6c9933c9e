// Window backgrounds on the headless display: the bitmap is tiled from the top left, other
// messages still reach the window's own procedure, and the end gives it back.
#include <cstdlib>

#include "platform/display/headless.h"
#include "platform/user32/display_window.h"
#include "runtime/image/background.h"
#include "tests/runtime/image/image_fixture.h"

namespace {

// Counts WM_USER + 1 messages that reach own_proc, the window's own procedure.
int own_calls = 0;
LRESULT CALLBACK own_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 1) ++own_calls;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class BackgroundTest : public ImageTest {
  protected:
    static void SetUpTestSuite() { setenv("RADIOTOLK_DISPLAY", "headless", 1); }
    void SetUp() override {
        ImageTest::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = own_proc;
        wc.lpszClassName = "BackgroundTest";
        // A green class brush, a colour none of the checks expects, so pixels painted from the
        // class background would fail them.
        wc.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
        // Unregistering first lets the registration with own_proc succeed even if the class is
        // still registered in this process.
        UnregisterClassA("BackgroundTest", nullptr);
        RegisterClassExA(&wc);
        window = CreateWindowExA(0, "BackgroundTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 250, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Ends the background while the window still exists, before it is destroyed.
        wnd_background_end();
        DestroyWindow(window);
        ImageTest::TearDown();
    }
    static void pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    uint32_t shown(int32_t x, int32_t y) {
        pump();
        auto pixels = rt::display::headless::read_pixels(rt_display_window_of(window));
        // Pixels are row-major with width 250. Dropping the top byte leaves 0xRRGGBB, so red drawn
        // as 0x0000FF reads back as 0xFF0000.
        return pixels.at(static_cast<size_t>(y) * 250 + x) & 0xFFFFFF;
    }
    HWND window = nullptr;
};

TEST_F(BackgroundTest, TilesTheBitmapAndKeepsTheWindowProcedure) {
    // 250 x 73: a red top row, the rest blue.
    ASSERT_NE(img_create(2, 250, 73), 0);
    DrawState* s = img_output(2);
    ASSERT_NE(draw_start(s), nullptr);
    draw_box(0, 0, 250, 73, 0xFF0000);
    draw_box(0, 0, 250, 1, 0x0000FF);
    draw_stop();
    auto bitmap = static_cast<HBITMAP>(img_handle(2));

    // A null window or a null bitmap returns 0. A valid pair returns 1, and so does repeating it
    // on the same window.
    EXPECT_EQ(wnd_set_background_image(nullptr, bitmap), 0);
    EXPECT_EQ(wnd_set_background_image(window, nullptr), 0);
    EXPECT_EQ(wnd_set_background_image(window, bitmap), 1);
    EXPECT_EQ(wnd_set_background_image(window, bitmap), 1) << "the same slot";

    // With 73-row tiles, y = 73 is the first row of the second tile (red), (249, 72) is the last
    // pixel of the first tile, and y = 99 is row 26 of the second tile (blue).
    EXPECT_EQ(shown(10, 0), 0xFF0000u) << "red at y = 0";
    EXPECT_EQ(shown(10, 73), 0xFF0000u) << "and again at y = 73";
    EXPECT_EQ(shown(249, 72), 0x0000FFu);
    EXPECT_EQ(shown(10, 99), 0x0000FFu);

    // A message other than painting still reaches own_proc while the background is set.
    SendMessageA(window, WM_USER + 1, 0, 0);
    EXPECT_EQ(own_calls, 1);
    // Ending the background restores own_proc as the window's procedure.
    wnd_background_end();
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(own_proc));
}

}  // namespace
