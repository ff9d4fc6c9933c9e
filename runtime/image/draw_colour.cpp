// The colour registers of a drawing, the mode that decides how they are derived, and the
// gradient colour.
#include <cstring>

#include "runtime/image/draw_pixel.h"

// Rows are padded to a multiple of 4 bytes. For example, 24 bits at width 5 gives (15 + 3) / 4 * 4
// = 16 bytes. Depths 15 and 16 count 2 bytes a pixel, and any other depth, 32 included, counts 4.
int32_t dib_stride(int32_t width, int32_t bits_per_pixel) {
    switch (bits_per_pixel) {
        case 1:
            return ((width + 31) / 32) * 4;
        case 4:
            return ((width + 7) / 8) * 4;
        case 8:
            return ((width + 3) / 4) * 4;
        case 15:
        case 16:
            return ((width + 1) / 2) * 4;
        case 24:
            return ((3 * width + 3) / 4) * 4;
        default:
            return 4 * width;
    }
}

void canvas_init(Canvas* c, uint8_t* bits, int32_t width, int32_t height, int32_t stride,
                 int32_t bytes_per_pixel) {
    // Both colours black: what colour_regs_set(regs, 0, false) makes (only inv_a is not 0).
    constexpr ColourRegs kBlack{0, 0, 0, 0, 0, 255, 0, 0, 0};
    *c = Canvas{bits, width,   height, stride,      bytes_per_pixel,
                0,    kBlack,  kBlack, 0xFF000000u, 0xFFFFFFFFu,
                0,    nullptr, 0,      nullptr,     nullptr};
}

// Both register sets are rebuilt from their stored values, not through canvas_apply_*, which skip
// an unchanged colour. Whether r, g and b are multiplied by alpha depends on mode_blends, so a
// mode change must redo them.
void canvas_set_mode(Canvas* c, int32_t mode) {
    c->mode = mode;
    colour_regs_set(&c->front, c->front.value, mode_blends(mode));
    colour_regs_set(&c->back, c->back.value, mode_blends(mode));
}

namespace {

uint32_t mix_channel(uint32_t from, uint32_t to, int32_t shift, double t) {
    double a = static_cast<double>((from >> shift) & 0xFF);
    double b = static_cast<double>((to >> shift) & 0xFF);
    auto v = static_cast<uint32_t>(a + (b - a) * t + 0.5);
    return (v > 255 ? 255 : v) << shift;
}

// All four bytes, alpha included, are mixed.
uint32_t mix(uint32_t from, uint32_t to, double t) {
    return mix_channel(from, to, 0, t) | mix_channel(from, to, 8, t) |
           mix_channel(from, to, 16, t) | mix_channel(from, to, 24, t);
}

// The colour of the stops at position t: the nearest stop below and above, mixed.
uint32_t stops_colour(const Canvas* c, double t) {
    // below starts at the first stop, so a t at or before it returns that stop's colour. Equal
    // positions return s's colour, which avoids a division by zero. A t past the last stop returns
    // the last colour. The caller ensures stop_count > 0.
    const GradientStop* below = &c->stops[0];
    for (int32_t i = 0; i < c->stop_count; ++i) {
        const GradientStop& s = c->stops[i];
        if (s.position >= t) {
            if (s.position <= below->position) return s.colour;
            return mix(below->colour, s.colour,
                       (t - below->position) / (s.position - below->position));
        }
        below = &s;
    }
    return below->colour;
}

}  // namespace

// Without a position function, t is 1.0, which gives the front colour or the stop at or above 1.
// For example, t = 0.25 between stops at 0 and 0.5 mixes them at 0.5.
uint32_t canvas_gradient_colour(Canvas* c, int32_t x, int32_t y) {
    double t = c->gradient_position ? c->gradient_position(c, x, y) : 1.0;
    if (!(t >= 0.0)) t = 0.0;  // NaN included
    if (t > 1.0) t = 1.0;
    if (c->stops && c->stop_count > 0) return stops_colour(c, t);
    return mix(c->gradient_back, c->gradient_front, t);
}
