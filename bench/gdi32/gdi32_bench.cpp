// The GDI work of one display tick's hot paths: text into the 226x14 ticker, the 3x14 bar
// gradient stretched to 111x17 with HALFTONE, a 23x23 AlphaBlend, the image DC made, given its
// bitmap and deleted for every drawing, and image controls' bitmaps copied to a window surface.
#include <benchmark/benchmark.h>

#include "platform/gdi32/gdi32.h"
#include "platform/gdi32/surface.h"

namespace {

struct Surface {
    Surface(int w, int h, int bpp) {
        BITMAPINFO bi{};
        bi.bmiHeader = {
            sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    HBITMAP bmp;
    HDC dc;
    HGDIOBJ old;
};

void BM_TextOut40CharsInto226x14(benchmark::State& state) {
    Surface s(226, 14, 24);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY,
                             0, "Arial");
    SelectObject(s.dc, font);
    SetTextColor(s.dc, RGB(255, 255, 255));
    SetBkColor(s.dc, RGB(0, 0, 0));
    const char text[] = "Радио Толк - Идёт загрузка! Song Title 1";  // 40 characters
    for (auto _ : state) benchmark::DoNotOptimize(TextOutA(s.dc, 0, 0, text, 40));
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_TextOut40CharsInto226x14);

// A vertical gradient, as the level bar's 3x14 image is; state.range(0) = 1 adds noise to every
// pixel, which takes the general two-pass path.
void BM_StretchBlt3x14To111x17Halftone(benchmark::State& state) {
    Surface src(3, 14, 32), dst(111, 17, 24);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 3; ++x) {
            RECT r{x, y, x + 1, y + 1};
            HBRUSH b = CreateSolidBrush(RGB(0, 10 * y, 200 + (state.range(0) ? 17 * x : 0)));
            FillRect(src.dc, &r, b);
            DeleteObject(b);
        }
    SetStretchBltMode(dst.dc, HALFTONE);
    SetBrushOrgEx(dst.dc, 0, 0, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(StretchBlt(dst.dc, 0, 0, 111, 17, src.dc, 0, 0, 3, 14, SRCCOPY));
}
BENCHMARK(BM_StretchBlt3x14To111x17Halftone)->Arg(0)->Arg(1);

void BM_AlphaBlend23x23(benchmark::State& state) {
    Surface src(23, 23, 32), dst(250, 73, 32);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state)
        benchmark::DoNotOptimize(AlphaBlend(dst.dc, 10, 10, 23, 23, src.dc, 0, 0, 23, 23, bf));
}
BENCHMARK(BM_AlphaBlend23x23);

// What drawing into an image costs GDI: a memory DC, its bitmap selected, its description
// read, and the DC deleted with the bitmap still selected.
void BM_ImageDcMadeSelectedAndDeleted(benchmark::State& state) {
    Surface image(3, 13, 24);
    SelectObject(image.dc, image.old);
    for (auto _ : state) {
        DIBSECTION ds;
        benchmark::DoNotOptimize(GetObjectA(image.bmp, sizeof ds, &ds));
        HDC dc = CreateCompatibleDC(nullptr);
        benchmark::DoNotOptimize(SelectObject(dc, image.bmp));
        DeleteDC(dc);
    }
    SelectObject(image.dc, image.bmp);
}
BENCHMARK(BM_ImageDcMadeSelectedAndDeleted);

// An image control's repaint: its bitmap (args: width, height, bits per pixel) copied into a
// 32-bit window surface. 3x13 is a level bar; the large ones show that big copies stay fast.
void BM_DrawBitmapToSurface(benchmark::State& state) {
    auto w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Surface image(w, h, static_cast<int>(state.range(2))), window(w + 20, h + 20, 32);
    SelectObject(image.dc, image.old);
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::gdi::draw_bitmap(window.dc, image.bmp, 7, 5, 0, 0));
    state.SetItemsProcessed(state.iterations() * w * h);
    SelectObject(image.dc, image.bmp);
}
BENCHMARK(BM_DrawBitmapToSurface)
    ->Args({3, 13, 24})
    ->Args({3, 13, 32})
    ->Args({23, 23, 24})
    ->Args({250, 73, 24})
    ->Args({250, 73, 32})
    ->Args({640, 480, 24})
    ->Args({640, 480, 32});

}  // namespace
