// A shown program window on the headless display, with helpers to pump its events, read its
// presented pixels and fill bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/display/headless.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/draw.h"
#include "runtime/image/image.h"
#include "runtime/string/str.h"
#include "runtime/window/window.h"

// One polled event: the code from wnd_poll_event, plus the gadget and type read straight after it
// so they belong to that same event.
struct SeenEvent {
    int32_t code;
    intptr_t gadget;
    int32_t type;
};

class KindsTest : public ::testing::Test {
  protected:
    // Screen position of window 0; pixel and click add these to window coordinates to get the
    // screen coordinates the headless display uses.
    static constexpr int kLeft = 100, kTop = 100;

    // Runs once before any SetUp, so the variable is already set when the first test initialises
    // the runtime.
    static void SetUpTestSuite() { setenv("RADIOTOLK_DISPLAY", "headless", 1); }
    // Initialises the subsystems in order, then opens window 0 as a 250 x 120 popup at (kLeft,
    // kTop) and shows it. The final events() drains the queue, so each test starts with no pending
    // events.
    void SetUp() override {
        core_init();
        str_init();
        draw_init_alpha_blend();
        img_init();
        wnd_init();
        gad_init();
        gad_init_colors_ex();
        wnd_open(0, kLeft, kTop, 250, 120, "g", WS_POPUP);
        ShowWindow(wnd_handle(0), SW_SHOWNORMAL);
        events();
    }
    void TearDown() override {
        gad_end_colors_ex();
        gad_end();
        wnd_end();
        // Drains whatever closing the windows queued before images and drawing are ended.
        events();
        img_end();
        draw_end_alpha_blend();
        core_end();
    }

    // Every event waiting now, raw Windows messages included.
    static std::vector<SeenEvent> events() {
        std::vector<SeenEvent> seen;
        // wnd_poll_event returns 0 when nothing is waiting, which ends the loop.
        while (int32_t code = wnd_poll_event())
            seen.push_back({code, wnd_event_gadget(), wnd_event_type()});
        return seen;
    }
    // Keeps only gadget events and raw code 515, in arrival order, dropping every other raw
    // message.
    static std::vector<SeenEvent> gadget_events() {
        std::vector<SeenEvent> out;
        for (const SeenEvent& e : events())
            if (e.code == EVENT_GADGET || e.code == 515) out.push_back(e);
        return out;
    }
    // The presented colour at window coordinates as a COLORREF (0xBBGGRR).
    static COLORREF pixel(int x, int y) {
        // Pumps first so pending painting reaches the presented surface before it is read.
        events();
        int64_t argb = rt::display::headless::pixel_at_screen(kLeft + x, kTop + y);
        // A negative result becomes 0xFFFFFFFF, which no RGB value equals because RGB leaves the
        // top byte zero, so an off-screen read fails any colour check.
        if (argb < 0) return 0xFFFFFFFF;
        auto v = static_cast<uint32_t>(argb);
        // Example: argb 0xFF112233 gives red 0x11, green 0x22 and blue 0x33, so the COLORREF is
        // 0x332211.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Pixels of the area that the predicate accepts (text is smoothed, so colours are near).
    template <class Pred>
    static int count_pixels(RECT r, Pred accept) {
        events();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += accept(pixel(x, y));
        return n;
    }
    // Each press is followed by its release at the same point. With times above 1 the pairs come
    // back to back at one spot.
    static void click(int x, int y, int times = 1) {
        for (int i = 0; i < times; ++i) {
            rt::display::headless::inject_button(kLeft + x, kTop + y,
                                                 rt::display::MouseButton::kLeft, true);
            rt::display::headless::inject_button(kLeft + x, kTop + y,
                                                 rt::display::MouseButton::kLeft, false);
        }
    }
    // Selects the bitmap into a memory DC, reads its size and fills all of it. It then restores
    // the old object before deleting the DC and deletes the brush after use.
    static void fill_bitmap(HANDLE bitmap, COLORREF color) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        RECT r{0, 0, bm.bmWidth, bm.bmHeight};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
};
