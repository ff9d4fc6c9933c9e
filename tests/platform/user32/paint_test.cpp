// Painting: parent before child, erase inside BeginPaint, and the pixels that reach the screen.
#include "platform/display/headless.h"
#include "platform/gdi32/gdi32.h"
#include "platform/user32/display_window.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

class Paint : public UserTest {};

TEST_F(Paint, ParentPaintsBeforeChildAndErasesInsideBeginPaint) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND c = child(p, 1, 10, 10, 20, 20);
    pump();
    watch({WM_PAINT, WM_ERASEBKGND});
    InvalidateRect(p, nullptr, TRUE);
    pump();
    expect_sequence({{p, WM_PAINT, Kind::kPosted},
                     {p, WM_ERASEBKGND},
                     {c, WM_PAINT, Kind::kPosted},
                     {c, WM_ERASEBKGND}});
    log().clear();
    InvalidateRect(c, nullptr, FALSE);  // a child alone never invalidates its parent
    pump();
    expect_sequence({{c, WM_PAINT, Kind::kPosted}});
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    pump();
    watch({WM_PAINT});
    UpdateWindow(p);
    EXPECT_TRUE(log().empty());
    InvalidateRect(p, nullptr, FALSE);
    UpdateWindow(p);
    expect_sequence({{p, WM_PAINT, Kind::kSent}});
    RedrawWindow(p, nullptr, nullptr, RDW_INTERNALPAINT);
    pump();
    pump();
    EXPECT_EQ(log().size(), 2u);  // the internal paint comes once
}

TEST_F(Paint, TheClassBrushReachesTheScreen) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    register_class("Red", 0, recording_proc, red);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    register_class("Blue", 0, recording_proc, blue);
    HWND p = top(500, 400, 40, 30, WS_POPUP | WS_VISIBLE, "Red");
    child(p, 1, 10, 10, 5, 5, "Blue");
    pump();
    EXPECT_EQ(rt::display::headless::pixel_at_screen(500, 400) & 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(rt::display::headless::pixel_at_screen(512, 412) & 0xFFFFFF, 0x0000FF);
    auto pixels = rt::display::headless::read_pixels(rt_display_window_of(p));
    ASSERT_EQ(pixels.size(), 40u * 30u);
    EXPECT_EQ(pixels[29 * 40 + 39] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(red);
    DeleteObject(blue);
}

}  // namespace
}  // namespace user_test
