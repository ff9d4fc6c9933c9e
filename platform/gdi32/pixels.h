// Pixel rows of any bitmap format GDI offers, read and written as 0xAARRGGBB words. Sources
// without an alpha channel read as opaque (alpha 255). Callers pass in-bounds spans only.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"

namespace rt::gdi {

enum class Format16 : uint8_t { k555, k565 };

struct PixelView {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bpp = 0;
    bool top_down = false;
    Format16 format16 = Format16::k555;
    const RGBQUAD* palette = nullptr;  // for 1, 4 and 8 bits per pixel
    int32_t palette_size = 0;

    // Row y counted from the top.
    uint8_t* row(int32_t y) const {
        int64_t r = top_down ? y : height - 1 - y;
        return bits + r * static_cast<int64_t>(stride);
    }
};

// ((w * bpp + 31) & ~31) >> 3, or 0 when it would not fit in 31 bits.
int32_t dib_stride(int32_t width, int32_t bpp);

void read_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, uint32_t* out);
void write_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, const uint32_t* in);
// Fills a span with one colour.
void fill_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, uint32_t argb);

inline uint32_t argb_of(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorref_of(uint32_t argb) {
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// x * y / 255, rounded, for x, y in 0..255 (and sums of such products up to 255 * 255).
inline uint32_t div255(uint32_t v) {
    return (v + 127) / 255;
}

}  // namespace rt::gdi
