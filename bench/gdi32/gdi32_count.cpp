// Fixed-work driver for counting GDI's share of a display tick under callgrind
// (gdi32_callgrind.sh): each `measured_*` function does `ticks` ticks of one kind of work, so
// that callgrind can count it alone with --toggle-collect.
//  - measured_image_dcs: the image DC of each of a tick's 57 drawings as the Win32 calls make
//    it (the bitmap's description read, a memory DC made, the bitmap selected, the DC deleted
//    with the bitmap still selected), on a 1x13 24-bit DIB section.
//  - measured_image_dcs_in_one_call: the same DC as the runtime makes it now, with
//    rt::gdi::create_dib_dc (image_dc.h), deleted by DeleteDC.
//  - measured_draw_bitmaps: a tick's 57 image controls copied into a 250x73 32-bit top-down
//    window surface through a surface DC with a clip, as an image control's repaint does
//    (54 columns of 1x13, 226x14, 90x8 and 228x1, all 24 bits).
//  - measured_bar_bitmaps: 57 level-bar columns (1x13) copied that way, the common case.
//  - measured_dib_queries: GetObjectA for a DIBSECTION, as images and gadgets ask it.
// Usage: gdi32_count [ticks=300]
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/gdi32/gdi32.h"
#include "platform/gdi32/image_dc.h"
#include "platform/gdi32/surface.h"

namespace {

HBITMAP dib(int w, int h, int bpp, bool top_down) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER),
                    w,
                    top_down ? -h : h,
                    1,
                    static_cast<WORD>(bpp),
                    BI_RGB,
                    0,
                    0,
                    0,
                    0,
                    0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

HBITMAP bar, ticker, volume, position, surface;
HDC window_dc;

void image_dcs(int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < 57; ++i) {
            DIBSECTION ds;
            if (GetObjectA(bar, sizeof ds, &ds) != sizeof ds) std::abort();
            HDC dc = CreateCompatibleDC(nullptr);
            if (!SelectObject(dc, bar)) std::abort();
            DeleteDC(dc);
        }
}

void image_dcs_in_one_call(int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < 57; ++i) {
            rt::gdi::DibFacts facts;
            HGDIOBJ previous;
            HDC dc = rt::gdi::create_dib_dc(bar, &facts, &previous);
            if (!dc) std::abort();
            DeleteDC(dc);
        }
}

void draw_bitmaps(int ticks) {
    for (int t = 0; t < ticks; ++t) {
        for (int i = 0; i < 54; ++i) rt::gdi::draw_bitmap(window_dc, bar, 4 + 4 * i, 29, 0, 0);
        rt::gdi::draw_bitmap(window_dc, ticker, 12, 6, 0, 0);
        rt::gdi::draw_bitmap(window_dc, volume, 150, 50, 0, 0);
        rt::gdi::draw_bitmap(window_dc, position, 11, 45, 0, 0);
    }
}

void bar_bitmaps(int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < 57; ++i) rt::gdi::draw_bitmap(window_dc, bar, 4 + 4 * i, 29, 0, 0);
}

void dib_queries(int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < 57; ++i) {
            DIBSECTION ds;
            if (GetObjectA(bar, sizeof ds, &ds) != sizeof ds) std::abort();
        }
}

}  // namespace

// Only these are counted (the warm-up calls the work directly).
extern "C" __attribute__((noinline)) void measured_image_dcs(int ticks) {
    image_dcs(ticks);
}
extern "C" __attribute__((noinline)) void measured_image_dcs_in_one_call(int ticks) {
    image_dcs_in_one_call(ticks);
}
extern "C" __attribute__((noinline)) void measured_draw_bitmaps(int ticks) {
    draw_bitmaps(ticks);
}
extern "C" __attribute__((noinline)) void measured_bar_bitmaps(int ticks) {
    bar_bitmaps(ticks);
}
extern "C" __attribute__((noinline)) void measured_dib_queries(int ticks) {
    dib_queries(ticks);
}

int main(int argc, char** argv) {
    int ticks = argc > 1 ? std::atoi(argv[1]) : 300;
    bar = dib(1, 13, 24, false);
    ticker = dib(226, 14, 24, false);
    volume = dib(90, 8, 24, false);
    position = dib(228, 1, 24, false);
    surface = dib(250, 73, 32, true);
    window_dc = rt::gdi::create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 250, 73});
    for (int warm = 0; warm < 2; ++warm) {
        image_dcs(ticks / 10 + 1);
        image_dcs_in_one_call(ticks / 10 + 1);
        draw_bitmaps(ticks / 10 + 1);
        bar_bitmaps(ticks / 10 + 1);
        dib_queries(ticks / 10 + 1);
    }
    measured_image_dcs(ticks);
    measured_image_dcs_in_one_call(ticks);
    measured_draw_bitmaps(ticks);
    measured_bar_bitmaps(ticks);
    measured_dib_queries(ticks);
    DeleteDC(window_dc);
    for (HBITMAP b : {bar, ticker, volume, position, surface}) DeleteObject(b);
    std::printf("%d ticks\n", ticks);
    return 0;
}
