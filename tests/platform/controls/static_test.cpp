// The STATIC control: mouse transparency without SS_NOTIFY, click notifications with it, the
// parent's colours, and SS_BITMAP images.
#include <cstring>

#include "platform/display/headless.h"
#include "platform/gdi32/gdi32.h"
#include "platform/user32/display_window.h"
#include "tests/platform/controls/pump.h"

namespace user_test {
namespace {

using rt::display::MouseButton;
namespace headless = rt::display::headless;

void click(int x, int y) {
    headless::inject_button(x, y, MouseButton::kLeft, true);
    headless::inject_button(x, y, MouseButton::kLeft, false);
}

// The static sits at (10,10) in its parent with control id 7 and a default size of 40 by 20.
HWND make_static(HWND parent, DWORD style, const char* text, int w = 40, int h = 20) {
    return CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
}

using Static = UserTest;

TEST_F(Static, ClicksFallThroughWithoutSsNotifyAndNotifyWithIt) {
    HWND p = top(100, 100, 100, 60, WS_POPUP | WS_VISIBLE);
    HWND plain = make_static(p, 0, "plain");
    pump();
    watch({WM_LBUTTONDOWN, WM_COMMAND});
    // The parent sits at screen (100,100), so this click is at client (15,15), inside the static.
    // Without SS_NOTIFY the press reaches the parent itself as a posted WM_LBUTTONDOWN.
    click(115, 115);
    pump_to(p);
    expect_sequence({{p, WM_LBUTTONDOWN, Kind::kPosted, MK_LBUTTON, MAKELPARAM(15, 15)}});

    DestroyWindow(plain);
    HWND notify = make_static(p, SS_NOTIFY, "notify");
    pump();
    watch({WM_LBUTTONDOWN, WM_COMMAND});
    click(115, 115);
    click(116, 115);  // the second press is a double click: statics have CS_DBLCLKS
    pump_to(p);
    auto id = [](WORD code) { return MAKEWPARAM(7, code); };
    LPARAM from = reinterpret_cast<LPARAM>(notify);
    // With SS_NOTIFY the static takes the clicks and sends STN_CLICKED then STN_DBLCLK. No
    // WM_LBUTTONDOWN reaches the parent.
    expect_sequence({{p, WM_COMMAND, Kind::kSent, id(STN_CLICKED), from},
                     {p, WM_COMMAND, Kind::kSent, id(STN_DBLCLK), from}});
}

constexpr COLORREF kBack = RGB(200, 30, 30);
constexpr COLORREF kInk = RGB(20, 20, 230);

// Answers WM_CTLCOLORSTATIC with kInk text, a transparent text background and a brush created once
// and kept. The static then fills with kBack and draws its text in kInk.
LRESULT CALLBACK colouring_parent(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    static HBRUSH brush = CreateSolidBrush(kBack);
    if (msg == WM_CTLCOLORSTATIC) {
        SetTextColor(reinterpret_cast<HDC>(wp), kInk);
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<LRESULT>(brush);
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// COLORREF keeps red in the low byte, while the pixels read back are opaque 0xAARRGGBB, so
// RGB(200, 30, 30) becomes 0xFFC81E1E.
uint32_t argb(COLORREF c) {
    return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

TEST_F(Static, PaintsWithTheBrushAndTextColourThatTheParentAnswers) {
    register_class("Colouring", 0, colouring_parent);
    HWND p = top(0, 0, 120, 60, WS_POPUP | WS_VISIBLE, "Colouring");
    make_static(p, SS_LEFT, "WWWW", 80, 30);
    UpdateWindow(p);
    pump();
    auto px = headless::read_pixels(rt_display_window_of(p));
    ASSERT_EQ(px.size(), 120u * 60u);
    int back = 0, ink = 0;
    // Scans the static's 80 by 30 area at (10,10). More than half of its 2400 pixels must show the
    // brush colour, and more than ten must show the ink.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 90; ++x) {
            uint32_t v = px[static_cast<size_t>(y * 120 + x)];
            back += v == argb(kBack);
            ink += v == argb(kInk);
        }
    EXPECT_GT(back, 80 * 30 / 2);
    EXPECT_GT(ink, 10);
    EXPECT_NE(px[5 * 120 + 5], argb(kBack));  // outside the control
}

HBITMAP bitmap32(int w, int h, uint32_t pixel) {
    BITMAPINFO bi{};
    // The negative height makes the DIB top-down at 32 bits per pixel, so the fill writes w * h
    // 32-bit words.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i) p[i] = pixel;
    return b;
}

TEST_F(Static, SetImageSizesTheControlAndCopiesOnlyAlphaBitmaps) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND img = make_static(p, SS_BITMAP, "", 0, 0);
    // 0x00112233 has a zero alpha byte, while 0x80402010 has alpha 0x80.
    HBITMAP opaque = bitmap32(17, 12, 0x00112233);
    HBITMAP alpha = bitmap32(5, 6, 0x80402010);

    // The first image replaces none, so 0 comes back. The control takes the bitmap's 17 by 12 size
    // and keeps the very handle it was given.
    EXPECT_EQ(SendMessageA(img, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(opaque)), 0);
    RECT r;
    GetClientRect(img, &r);
    EXPECT_EQ(r.right, 17);
    EXPECT_EQ(r.bottom, 12);
    EXPECT_EQ(SendMessageA(img, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(opaque));

    auto previous = SendMessageA(img, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(alpha));
    EXPECT_EQ(previous, reinterpret_cast<LRESULT>(opaque));
    auto copy = reinterpret_cast<HBITMAP>(SendMessageA(img, STM_GETIMAGE, IMAGE_BITMAP, 0));
    // A bitmap with alpha is kept as a copy, so STM_GETIMAGE returns a handle other than the one
    // set.
    EXPECT_NE(copy, alpha);
    EXPECT_EQ(GetObjectType(copy), static_cast<DWORD>(OBJ_BITMAP));
    // Clearing the image returns the copy, so its deletion falls to the caller.
    EXPECT_EQ(SendMessageA(img, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(copy));
    DeleteObject(copy);  // handed back: the caller's now

    HWND text = make_static(p, SS_LEFT, "text");
    // A text static refuses the image and keeps none.
    EXPECT_EQ(SendMessageA(text, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(opaque)), 0);
    EXPECT_EQ(SendMessageA(text, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    DeleteObject(opaque);
    DeleteObject(alpha);
}

}  // namespace
}  // namespace user_test
