// The colour registers of a drawing, the mode that decides how they are derived, and the
// gradient colour.
#include <cstring>

#include "runtime/image/draw_pixel.h"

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
    std::memset(c, 0, sizeof *c);
    c->bits = bits;
    c->width = width;
    c->height = height;
    c->stride = stride;
    c->bytes_per_pixel = bytes_per_pixel;
    c->back_requested = 0xFF000000u;
    c->gradient_front = 0xFFFFFFFFu;
    colour_regs_set(&c->front, 0, false);
    colour_regs_set(&c->back, 0, false);
}

// The registers are multiplied by alpha only for the plain blend modes: XOR, gradient and
// custom colours work on the colour bytes themselves.
bool mode_blends(int32_t mode) {
    return (mode & (kModeAlphaBlend | kModeAlphaClip)) &&
           !(mode & (kModeXor | kModeGradient | kModeCustom));
}

void colour_regs_set(ColourRegs* regs, uint32_t colour, bool blend) {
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

void canvas_set_mode(Canvas* c, int32_t mode) {
    c->mode = mode;
    colour_regs_set(&c->front, c->front.value, mode_blends(mode));
    colour_regs_set(&c->back, c->back.value, mode_blends(mode));
}

void canvas_apply_front(Canvas* c, uint32_t colour) {
    if (colour != c->front.value) colour_regs_set(&c->front, colour, mode_blends(c->mode));
}

void canvas_apply_back(Canvas* c, uint32_t colour) {
    if (colour != c->back.value) colour_regs_set(&c->back, colour, mode_blends(c->mode));
}

PixelRule pixel_rule(int32_t mode, int32_t bytes_per_pixel) {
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

namespace {

uint32_t mix_channel(uint32_t from, uint32_t to, int32_t shift, double t) {
    double a = static_cast<double>((from >> shift) & 0xFF);
    double b = static_cast<double>((to >> shift) & 0xFF);
    auto v = static_cast<uint32_t>(a + (b - a) * t + 0.5);
    return (v > 255 ? 255 : v) << shift;
}

uint32_t mix(uint32_t from, uint32_t to, double t) {
    return mix_channel(from, to, 0, t) | mix_channel(from, to, 8, t) |
           mix_channel(from, to, 16, t) | mix_channel(from, to, 24, t);
}

// The colour of the stops at position t: the nearest stop below and above, mixed.
uint32_t stops_colour(const Canvas* c, double t) {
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

uint32_t canvas_gradient_colour(Canvas* c, int32_t x, int32_t y) {
    double t = c->gradient_position ? c->gradient_position(c, x, y) : 1.0;
    if (!(t >= 0.0)) t = 0.0;  // NaN included
    if (t > 1.0) t = 1.0;
    if (c->stops && c->stop_count > 0) return stops_colour(c, t);
    return mix(c->gradient_back, c->gradient_front, t);
}
