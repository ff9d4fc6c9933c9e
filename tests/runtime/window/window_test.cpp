// Opening, closing, moving and hiding windows by number.
#include <cstring>

#include "tests/runtime/window/window_fixture.h"

namespace window_test {
namespace {

// Tests that each window number names at most one window: flag bits set its caption, visibility
// and centring, reopening a number replaces the window, -1 asks the library to pick a number, and
// unknown numbers are ignored. Every test runs on the headless display, and each test starts from
// a freshly initialised window library.
constexpr uint32_t kPopup = WS_POPUP;

// Every row reopens number 0, so the prop and class name stay the same for each row; the client
// area always matches the requested 250 by 73 whatever frame the flags add.
TEST_F(WindowTest, FlagsDecideCaptionVisibilityAndPlacement) {
    struct Row {
        uint32_t flags;
        bool caption;
        bool visible;
    } rows[] = {
        {kPopup | kWndInvisible | kWndCentreScreen, false, false},
        {0, true, true},
        {kWndCentreScreen, true, true},
        {kPopup | kWndToolWindow | WS_MAXIMIZEBOX, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        HWND hwnd = reinterpret_cast<HWND>(wnd_open(0, 30, 40, 250, 73, "t", row.flags));
        ASSERT_NE(hwnd, nullptr);
        LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, row.caption);
        // The library-only bits are stripped before the style is stored, so none of them shows up
        // in GWL_STYLE.
        EXPECT_EQ(style & (kWndCentreScreen | kWndToolWindow | WS_MAXIMIZEBOX), 0);
        EXPECT_EQ(IsWindowVisible(hwnd) != 0, row.visible);
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right, 250);
        EXPECT_EQ(client.bottom, 73);
        // The prop holds the number plus one, so window 0 stores 1.
        EXPECT_EQ(GetPropA(hwnd, "KT_WindowID"), reinterpret_cast<HANDLE>(1));
        char cls[32];
        GetClassNameA(hwnd, cls, sizeof cls);
        EXPECT_STREQ(cls, "WindowClass_0");
    }
}

// Number 0 has no window before the open, so wnd_handle returns null.
TEST_F(WindowTest, CentredHiddenPopupShowsOnRequest) {
    HWND hwnd = wnd_handle(0);
    EXPECT_EQ(hwnd, nullptr);
    wnd_open(0, 0, 0, 250, 73, nullptr, 0x90000001);
    hwnd = wnd_handle(0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Centring uses integer division: on a 1024-pixel-wide screen the left edge is (1024 - 250) /
    // 2 = 387.
    EXPECT_EQ(wnd_x(0), (GetSystemMetrics(SM_CXSCREEN) - 250) / 2);
    EXPECT_EQ(wnd_y(0), (GetSystemMetrics(SM_CYSCREEN) - 73) / 2);
    // A second argument of 0 shows the window and 1 hides it.
    wnd_hide(0, 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    wnd_hide(0, 1);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(WindowTest, ReopeningANumberClosesThePreviousWindowAndItsClass) {
    HWND first = reinterpret_cast<HWND>(wnd_open(3, 0, 0, 20, 20, "a", kPopup));
    HWND second = reinterpret_cast<HWND>(wnd_open(3, 0, 0, 20, 20, "b", kPopup));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(wnd_handle(3), second);
    wnd_close(3);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(wnd_handle(3), nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Closing also unregisters the per-number class, so its lookup fails.
    EXPECT_FALSE(GetClassInfoExA(instance, "WindowClass_3", &wc));
}

// Asking for -1 returns the window record's address as the number.
TEST_F(WindowTest, AnyNumberIsTheRecordAddress) {
    intptr_t number = wnd_open(-1, 0, 0, 20, 20, "any", kPopup);
    ASSERT_NE(number, 0);
    EXPECT_GT(number, 1000);
    HWND hwnd = wnd_handle(number);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetPropA(hwnd, "KT_WindowID"), reinterpret_cast<HANDLE>(number + 1));
    wnd_close(number);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, MissingWindowsAreRefused) {
    wnd_open(0, 0, 0, 20, 20, "a", kPopup);
    // None of these numbers has a window, so the queries return null, 0 or -1, and resize, hide
    // and close do nothing, leaving window 0 visible.
    for (ObjNumber n : {1, 7, 400}) {
        EXPECT_EQ(wnd_handle(n), nullptr);
        EXPECT_EQ(wnd_x(n), 0);
        EXPECT_EQ(wnd_mouse_x(n), -1);
        wnd_resize(n, 1, 1, 1, 1);
        wnd_hide(n, 1);
        wnd_close(n);
    }
    EXPECT_TRUE(IsWindowVisible(wnd_handle(0)));
}

TEST_F(WindowTest, ResizeKeepsEveryArgumentGivenAsKeep) {
    wnd_open(0, 100, 50, 200, 80, "r", kPopup);
    HWND hwnd = wnd_handle(0);
    struct Row {
        int32_t x, y, w, h;
        // Rows apply in sequence: from 100,50 at 200 by 80, the first row's width of 120 gives a
        // right edge of 220 and a bottom of 130.
        RECT expected;  // window rectangle
    } rows[] = {
        {kWndKeep, kWndKeep, 120, kWndKeep, {100, 50, 220, 130}},
        {10, kWndKeep, kWndKeep, 30, {10, 50, 130, 80}},
        {kWndKeep, 5, kWndKeep, kWndKeep, {10, 5, 130, 35}},
    };
    for (const Row& row : rows) {
        wnd_resize(0, row.x, row.y, row.w, row.h);
        RECT r;
        GetWindowRect(hwnd, &r);
        EXPECT_TRUE(EqualRect(&r, &row.expected))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(WindowTest, MousePositionInsideTheClientAreaOnly) {
    wnd_open(0, 100, 100, 50, 40, "m", kPopup);
    struct Row {
        // Screen 149,139 is the last client pixel, at 49,39; 150, 140 and 99 fall just outside it,
        // so both coordinates are -1.
        int sx, sy, x, y;
    } rows[] = {{110, 120, 10, 20},
                {149, 139, 49, 39},
                {150, 120, -1, -1},
                {120, 140, -1, -1},
                {99, 120, -1, -1}};
    for (const Row& row : rows) {
        headless::inject_mouse_move(row.sx, row.sy);
        EXPECT_EQ(wnd_mouse_x(0), row.x) << row.sx << "," << row.sy;
        EXPECT_EQ(wnd_mouse_y(0), row.y) << row.sx << "," << row.sy;
    }
}

}  // namespace
}  // namespace window_test
