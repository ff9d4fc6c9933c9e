// A DIB section selected into a memory DC, with direct pixel access for assertions.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gdi32/gdi32.h"

namespace gdi_test {

// Builds a BI_RGB header with no colour-table entries counted; a negative height selects top-down
// row order.
inline BITMAPINFO dib_info(int w, int h, int bpp, bool top_down) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = top_down ? -h : h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// Owns a DIB section selected into a memory DC; the destructor restores the previously selected
// object before deleting the DC and then the bitmap.
struct Canvas {
    Canvas(int w_, int h_, int bpp_ = 32, bool top_down_ = true)
        : w(w_), h(h_), bpp(bpp_), top_down(top_down_) {
        BITMAPINFO bi = dib_info(w, h, bpp, top_down);
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // Copying is disabled because both copies would delete the same handles.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // DWORD-aligned row size: a 5-pixel 24-bit row is 120 bits, plus 31 and masked to 128, shifted
    // to 16 bytes.
    int stride() const { return ((w * bpp + 31) & ~31) >> 3; }
    uint8_t* at(int x, int y) const {
        // Visual row y maps to memory row y when top-down, or to h-1-y when bottom-up.
        int row = top_down ? y : h - 1 - y;
        return bits + row * stride() + x * (bpp / 8);
    }
    // 0xAARRGGBB; alpha 0 on 24-bit canvases.
    uint32_t px(int x, int y) const {
        const uint8_t* p = at(x, y);
        // Pixels are stored blue, green, red, then alpha, so byte 0 becomes the low byte of
        // 0xAARRGGBB.
        uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        return bpp == 32 ? v | (uint32_t{p[3]} << 24) : v;
    }
    void set(int x, int y, uint32_t argb) {
        uint8_t* p = at(x, y);
        p[0] = argb & 0xFF, p[1] = (argb >> 8) & 0xFF, p[2] = (argb >> 16) & 0xFF;
        // On 24-bit canvases the alpha byte of argb is dropped.
        if (bpp == 32) p[3] = argb >> 24;
    }
    void fill(uint32_t argb) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) set(x, y, argb);
    }
    int count(uint32_t argb) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += px(x, y) == argb;
        return n;
    }

    int w, h, bpp;
    bool top_down;
    HBITMAP bmp = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
};

}  // namespace gdi_test
