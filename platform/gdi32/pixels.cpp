/*
 * Converts stored pixels of every bitmap format to and from 0xAARRGGBB words, one span of one row
 * at a time. read_pixels decodes, write_pixels encodes and fill_pixels repeats one colour. 32-bit
 * spans are copied as they are, 24-bit ones are unpacked byte by byte, and 16-bit ones use the 555
 * or 565 layout the view names. 1-, 4- and 8-bit spans go through the palette, and a write stores
 * the nearest palette entry. Rows come from PixelView::row, so y counts from the top whichever way
 * the bitmap is stored.
 */
#include "platform/gdi32/pixels.h"

#include <climits>
#include <cstring>

namespace rt::gdi {

// Rows are padded to a multiple of 32 bits. For example, width 3 at 24 bpp gives 72 + 31 = 103
// bits, which rounds down to 96 bits, or 12 bytes. The product is taken in 64 bits, so a huge
// width yields 0 instead of wrapping.
int32_t dib_stride(int32_t width, int32_t bpp) {
    int64_t bytes = ((static_cast<int64_t>(width) * bpp + 31) & ~int64_t{31}) >> 3;
    return bytes > INT32_MAX ? 0 : static_cast<int32_t>(bytes);
}

namespace {

// Palette entries always read as opaque, and rgbReserved is ignored.
uint32_t quad_argb(const RGBQUAD& q) {
    return 0xFF000000u | (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// An index past the palette reads as white for a set bit at 1 bpp and as black otherwise.
uint32_t palette_argb(const PixelView& v, uint32_t index) {
    if (static_cast<int32_t>(index) < v.palette_size) return quad_argb(v.palette[index]);
    if (v.bpp == 1) return index ? 0xFFFFFFFFu : 0xFF000000u;
    return 0xFF000000u;
}

// Index of the palette colour nearest to argb (squared RGB distance).
uint32_t nearest_index(const PixelView& v, uint32_t argb) {
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // With no palette, a colour whose channels sum to 384 or more (an average of 128 or more) maps
    // to 1, and any other colour maps to 0. With a palette, the first entry at the smallest
    // distance wins, because a tie does not replace best.
    if (v.palette_size == 0) return (r + g + b) >= 384 ? 1 : 0;
    uint32_t best = 0;
    int best_d = INT_MAX;
    for (int32_t i = 0; i < v.palette_size; ++i) {
        const RGBQUAD& q = v.palette[i];
        int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
        int d = dr * dr + dg * dg + db * db;
        if (d < best_d) best_d = d, best = static_cast<uint32_t>(i);
    }
    return best;
}

// Widens a 5-bit channel by repeating its top bits, so 31 becomes 255 and 0 stays 0. expand6 does
// the same for 6 bits.
uint32_t expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
uint32_t expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

uint32_t read16(const PixelView& v, uint16_t p) {
    uint32_t r, g, b = expand5(p & 0x1F);
    if (v.format16 == Format16::k565) {
        r = expand5((p >> 11) & 0x1F), g = expand6((p >> 5) & 0x3F);
    } else {
        r = expand5((p >> 10) & 0x1F), g = expand5((p >> 5) & 0x1F);
    }
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Drops each channel's low bits. In 555 the top bit stays zero.
uint16_t pack16(const PixelView& v, uint32_t argb) {
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (v.format16 == Format16::k565)
        return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Pixels fill each byte from its most significant bits. At 4 bpp, x = 3 lies in byte 1 with shift
// 0, the low nibble. At 1 bpp, x = 0 is bit 7.
uint32_t read_indexed(const PixelView& v, const uint8_t* row, int32_t x) {
    int32_t per_byte = 8 / v.bpp;
    int32_t shift = (per_byte - 1 - x % per_byte) * v.bpp;
    uint32_t index = (row[x / per_byte] >> shift) & ((1u << v.bpp) - 1);
    return palette_argb(v, index);
}

void write_indexed(const PixelView& v, uint8_t* row, int32_t x, uint32_t index) {
    int32_t per_byte = 8 / v.bpp;
    int32_t shift = (per_byte - 1 - x % per_byte) * v.bpp;
    uint8_t mask = static_cast<uint8_t>(((1u << v.bpp) - 1) << shift);
    uint8_t& b = row[x / per_byte];
    b = static_cast<uint8_t>((b & ~mask) | ((index << shift) & mask));
}

}  // namespace

void read_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, uint32_t* out) {
    const uint8_t* row = v.row(y);
    switch (v.bpp) {
        case 32:
            std::memcpy(out, row + x * 4, static_cast<size_t>(n) * 4);
            return;
        case 24:
            for (const uint8_t* p = row + x * 3; n-- > 0; p += 3)
                *out++ = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            return;
        case 16:
            for (int32_t i = 0; i < n; ++i) {
                uint16_t p;
                std::memcpy(&p, row + (x + i) * 2, 2);
                out[i] = read16(v, p);
            }
            return;
        default:
            for (int32_t i = 0; i < n; ++i) out[i] = read_indexed(v, row, x + i);
    }
}

void write_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, const uint32_t* in) {
    uint8_t* row = v.row(y);
    switch (v.bpp) {
        case 32:
            std::memcpy(row + x * 4, in, static_cast<size_t>(n) * 4);
            return;
        case 24:
            for (uint8_t* p = row + x * 3; n-- > 0; p += 3, ++in) {
                p[0] = static_cast<uint8_t>(*in);
                p[1] = static_cast<uint8_t>(*in >> 8);
                p[2] = static_cast<uint8_t>(*in >> 16);
            }
            return;
        case 16:
            for (int32_t i = 0; i < n; ++i) {
                uint16_t p = pack16(v, in[i]);
                std::memcpy(row + (x + i) * 2, &p, 2);
            }
            return;
        default:
            for (int32_t i = 0; i < n; ++i) write_indexed(v, row, x + i, nearest_index(v, in[i]));
    }
}

void fill_pixels(const PixelView& v, int32_t x, int32_t y, int32_t n, uint32_t argb) {
    uint8_t* row = v.row(y);
    if (v.bpp == 32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
        for (int32_t i = 0; i < n; ++i) std::memcpy(p + i, &argb, 4);
        return;
    }
    if (v.bpp == 24) {
        uint8_t b = argb & 0xFF, g = (argb >> 8) & 0xFF, r = (argb >> 16) & 0xFF;
        for (uint8_t* p = row + x * 3; n-- > 0; p += 3) p[0] = b, p[1] = g, p[2] = r;
        return;
    }
    // Other depths go one pixel at a time through write_pixels, so an indexed format searches the
    // palette for every pixel.
    for (int32_t i = 0; i < n; ++i) write_pixels(v, x + i, y, 1, &argb);
}

}  // namespace rt::gdi
