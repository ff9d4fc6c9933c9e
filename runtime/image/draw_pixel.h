// The software rasteriser's view of an output image and the rules by which the drawing modes
// write one pixel. Everything here works on raw pixel memory (bottom-up DIB rows of 24-bit
// B, G, R or 32-bit B, G, R, A pixels) and knows nothing of GDI.
#pragma once

#include <cstdint>

// Drawing-mode bits.
constexpr int32_t kModeTransparent = 0x01;  // text: the background is not painted
constexpr int32_t kModeXor = 0x02;
constexpr int32_t kModeOutlined = 0x04;
constexpr int32_t kModeAlphaChannel = 0x08;
constexpr int32_t kModeAlphaBlend = 0x10;
constexpr int32_t kModeAlphaClip = 0x20;
constexpr int32_t kModeGradient = 0x40;
constexpr int32_t kModeCustom = 0x80;

// A colour as the caller passed it (0xAABBGGRR) with its derived registers. r, g and b are
// multiplied by a while a blend mode is on (see colour_regs_set); raw_* always hold the bytes.
struct ColourRegs {
    uint32_t value;
    int32_t r, g, b;
    int32_t a, inv_a;
    int32_t raw_r, raw_g, raw_b;
};

struct Canvas;
// Gives the gradient position (0 .. 1) of pixel (x, y).
using GradientPositionFn = double (*)(Canvas* canvas, int32_t x, int32_t y);
// Gives the colour (0xAABBGGRR) to write at (x, y), from the pixel there and the colour drawn.
using FilterFn = uint32_t (*)(int32_t x, int32_t y, uint32_t pixel, uint32_t colour);

struct GradientStop {
    double position;
    uint32_t colour;
};

struct Canvas {
    uint8_t* bits;  // first byte of the bottom row
    int32_t width, height;
    int32_t stride;
    int32_t bytes_per_pixel;  // 3 or 4
    int32_t mode;
    ColourRegs front;
    ColourRegs back;
    uint32_t back_requested;  // applied at the next text
    uint32_t gradient_front, gradient_back;
    GradientStop* stops;  // sorted by position; may be null
    int32_t stop_count;
    GradientPositionFn gradient_position;
    FilterFn filter;
};

// Fills the fields of a canvas over pixel memory, with the initial drawing values: mode 0,
// both colours black, requested back colour 0xFF000000, gradient front colour 0xFFFFFFFF.
void canvas_init(Canvas* c, uint8_t* bits, int32_t width, int32_t height, int32_t stride,
                 int32_t bytes_per_pixel);

// Row stride in bytes of a DIB of `width` pixels at `bits_per_pixel`.
int32_t dib_stride(int32_t width, int32_t bits_per_pixel);

// ---- colour registers ----
// The registers are multiplied by alpha only for the plain blend modes: XOR, gradient and
// custom colours work on the colour bytes themselves.
inline bool mode_blends(int32_t mode) {
    return (mode & (kModeAlphaBlend | kModeAlphaClip)) &&
           !(mode & (kModeXor | kModeGradient | kModeCustom));
}
inline void colour_regs_set(ColourRegs* regs, uint32_t colour, bool blend) {
    regs->value = colour;
    regs->a = static_cast<int32_t>(colour >> 24);
    regs->inv_a = 255 - regs->a;
    regs->raw_r = static_cast<int32_t>(colour & 0xFF);
    regs->raw_g = static_cast<int32_t>((colour >> 8) & 0xFF);
    regs->raw_b = static_cast<int32_t>((colour >> 16) & 0xFF);
    int32_t factor = blend ? regs->a : 1;
    regs->r = regs->raw_r * factor;
    regs->g = regs->raw_g * factor;
    regs->b = regs->raw_b * factor;
}
void canvas_set_mode(Canvas* c, int32_t mode);
// Applies a colour as the front colour when it differs from the last applied one.
inline void canvas_apply_front(Canvas* c, uint32_t colour) {
    if (colour != c->front.value) colour_regs_set(&c->front, colour, mode_blends(c->mode));
}
inline void canvas_apply_back(Canvas* c, uint32_t colour) {
    if (colour != c->back.value) colour_regs_set(&c->back, colour, mode_blends(c->mode));
}
// The gradient's colour at pixel (x, y).
uint32_t canvas_gradient_colour(Canvas* c, int32_t x, int32_t y);

// ---- the pixel rules ----
// Which rule a primitive (box, line, plot) writes with, decided once per primitive.
enum class PixelRule { kNothing, kSolid, kXor, kAlphaOnly, kBlend24, kBlend32, kBlend32KeepAlpha };

// The rule of `mode` without its colour-producing bits (0x40, 0x80) on an output of
// `bytes_per_pixel`.
inline PixelRule pixel_rule(int32_t mode, int32_t bytes_per_pixel) {
    if (mode & kModeXor) return PixelRule::kXor;
    if (bytes_per_pixel == 4) {
        if (mode & kModeAlphaChannel) return PixelRule::kAlphaOnly;
        if (mode & kModeAlphaBlend) return PixelRule::kBlend32;
        if (mode & kModeAlphaClip) return PixelRule::kBlend32KeepAlpha;
        return PixelRule::kSolid;
    }
    if (mode & kModeAlphaChannel) return PixelRule::kNothing;
    if (mode & (kModeAlphaBlend | kModeAlphaClip)) return PixelRule::kBlend24;
    return PixelRule::kSolid;
}

inline uint8_t* pixel_at(const Canvas* c, int32_t x, int32_t y) {
    return c->bits + static_cast<intptr_t>(x) * c->bytes_per_pixel +
           static_cast<intptr_t>(c->height - y - 1) * c->stride;
}

// The 32-bit blend of colour (b, g, r) with alpha a over pixel p (B, G, R, A bytes):
// colour-weighted by the pixel's own alpha, so a transparent pixel takes the colour itself.
inline void blend32(uint8_t* p, int32_t b, int32_t g, int32_t r, int32_t a, bool keep_alpha) {
    if (a == 0) return;
    int32_t d = p[3];
    if (d == 0) {
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    } else {
        int32_t keep = d * (255 - a);
        int32_t den = a * 255 + keep;
        p[0] = static_cast<uint8_t>((p[0] * keep + b * a * 255) / den);
        p[1] = static_cast<uint8_t>((p[1] * keep + g * a * 255) / den);
        p[2] = static_cast<uint8_t>((p[2] * keep + r * a * 255) / den);
    }
    if (!keep_alpha) p[3] = static_cast<uint8_t>((d * (255 - a) + a * 255) / 255);
}

// The 24-bit blend with alpha a of a colour whose channels are already multiplied by a.
inline void blend24_premultiplied(uint8_t* p, int32_t b, int32_t g, int32_t r, int32_t inv_a) {
    p[0] = static_cast<uint8_t>((p[0] * inv_a + b) / 255);
    p[1] = static_cast<uint8_t>((p[1] * inv_a + g) / 255);
    p[2] = static_cast<uint8_t>((p[2] * inv_a + r) / 255);
}

// Writes one pixel with the registers of a colour by `rule`.
inline void write_pixel(uint8_t* p, const ColourRegs& c, PixelRule rule) {
    switch (rule) {
        case PixelRule::kNothing:
            return;
        case PixelRule::kSolid:
            p[0] = static_cast<uint8_t>(c.raw_b);
            p[1] = static_cast<uint8_t>(c.raw_g);
            p[2] = static_cast<uint8_t>(c.raw_r);
            return;
        case PixelRule::kXor:
            p[0] ^= static_cast<uint8_t>(c.raw_b);
            p[1] ^= static_cast<uint8_t>(c.raw_g);
            p[2] ^= static_cast<uint8_t>(c.raw_r);
            return;
        case PixelRule::kAlphaOnly:
            p[3] = static_cast<uint8_t>(c.a);
            return;
        case PixelRule::kBlend24:
            blend24_premultiplied(p, c.b, c.g, c.r, c.inv_a);
            return;
        case PixelRule::kBlend32:
        case PixelRule::kBlend32KeepAlpha:
            blend32(p, c.raw_b, c.raw_g, c.raw_r, c.a, rule == PixelRule::kBlend32KeepAlpha);
            return;
    }
}

// ---- primitives (every one clips to the output) ----
// Writes pixel (x, y) with the front colour by the current mode (the colour-producing bits
// included).
void canvas_plot(Canvas* c, int32_t x, int32_t y);
// 0xBBGGRR; on a 32-bit output with any of 0x08, 0x10, 0x20, 0x80 set, alpha in the top byte.
uint32_t canvas_read_pixel(const Canvas* c, int32_t x, int32_t y);
void canvas_span_h(Canvas* c, int32_t x, int32_t y, int32_t length);
void canvas_span_v(Canvas* c, int32_t x, int32_t y, int32_t length);
void canvas_box(Canvas* c, int32_t x, int32_t y, int32_t w, int32_t h);
void canvas_line(Canvas* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void canvas_ellipse(Canvas* c, int32_t cx, int32_t cy, int32_t rx, int32_t ry);
void canvas_round_box(Canvas* c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx,
                      int32_t ry);
// Fills the 4-connected area of pixels coloured like (x, y) (B, G, R compared).
void canvas_flood_fill(Canvas* c, int32_t x, int32_t y);
