// Compositing of rendered text into the output: the text is rendered white on black, so the
// sum of a pixel's three bytes (0 .. 765) is its coverage.
#include <algorithm>

#include "runtime/image/compose.h"

namespace {

constexpr int32_t kColourBits = kModeGradient | kModeCustom;

struct TextPixel {
    const ColourRegs* front;
    const ColourRegs* back;
    bool painted;  // the background is painted with the back colour
    PixelRule rule;
    bool alpha_blend;  // 0x10: the pixel's alpha follows the composition
};

uint8_t mix255(int32_t a, int32_t f, int32_t k) {
    return static_cast<uint8_t>((a * f + (255 - a) * k) / 255);
}

void solid(uint8_t* p, int32_t s, const TextPixel& t) {
    int32_t a = s / 3;  // the whole part of coverage * 255
    const ColourRegs& f = *t.front;
    const ColourRegs& k = *t.back;
    if (a == 0 && !t.painted) return;  // what the mix gives for no coverage, and for full:
    const ColourRegs* whole = a == 0 ? &k : a == 255 ? &f : nullptr;
    if (whole) {
        p[0] = static_cast<uint8_t>(whole->raw_b);
        p[1] = static_cast<uint8_t>(whole->raw_g);
        p[2] = static_cast<uint8_t>(whole->raw_r);
        return;
    }
    p[0] = mix255(a, f.raw_b, t.painted ? k.raw_b : p[0]);
    p[1] = mix255(a, f.raw_g, t.painted ? k.raw_g : p[1]);
    p[2] = mix255(a, f.raw_r, t.painted ? k.raw_r : p[2]);
}

void exclusive_or(uint8_t* p, int32_t s, const TextPixel& t) {
    if (2 * s > 765)
        write_pixel(p, *t.front, PixelRule::kXor);
    else if (t.painted)
        write_pixel(p, *t.back, PixelRule::kXor);
}

void alpha_only(uint8_t* p, int32_t s, const TextPixel& t) {
    int32_t base = t.painted ? t.back->a : p[3];
    p[3] = static_cast<uint8_t>((t.front->a * s + (765 - s) * base) / 765);
}

// The front colour with its alpha scaled by the coverage, over the back colour (painted) or
// the pixel.
void blend(uint8_t* p, int32_t s, const TextPixel& t, int32_t bytes_per_pixel) {
    const ColourRegs& f = *t.front;
    const ColourRegs& k = *t.back;
    int32_t a = f.a * s / 765;
    uint8_t base[4] = {p[0], p[1], p[2], bytes_per_pixel == 4 ? p[3] : uint8_t{255}};
    if (t.painted) {
        base[0] = static_cast<uint8_t>(k.raw_b);
        base[1] = static_cast<uint8_t>(k.raw_g);
        base[2] = static_cast<uint8_t>(k.raw_r);
        base[3] = static_cast<uint8_t>(k.a);
    }
    if (bytes_per_pixel == 3) {
        blend24_premultiplied(base, f.raw_b * a, f.raw_g * a, f.raw_r * a, 255 - a);
    } else {
        blend32(base, f.raw_b, f.raw_g, f.raw_r, a, false);
        if (t.alpha_blend) p[3] = base[3];
    }
    p[0] = base[0];
    p[1] = base[1];
    p[2] = base[2];
}

void compose_pixel(uint8_t* p, int32_t s, const TextPixel& t, int32_t bytes_per_pixel) {
    switch (t.rule) {
        case PixelRule::kNothing:
            return;
        case PixelRule::kXor:
            exclusive_or(p, s, t);
            return;
        case PixelRule::kAlphaOnly:
            alpha_only(p, s, t);
            return;
        case PixelRule::kBlend24:
        case PixelRule::kBlend32:
        case PixelRule::kBlend32KeepAlpha:
            blend(p, s, t, bytes_per_pixel);
            return;
        case PixelRule::kSolid:
            solid(p, s, t);
            return;
    }
}

// The front colour a gradient or custom mode gives pixel (x, y).
void produce_front(Canvas* c, int32_t x, int32_t y, ColourRegs* out) {
    uint32_t colour = (c->mode & kModeCustom)
                          ? (c->filter ? c->filter(x, y, canvas_read_pixel(c, x, y), c->front.value)
                                       : c->front.value)
                          : canvas_gradient_colour(c, x, y);
    colour_regs_set(out, colour, false);
}

// The mode's rule for text, the colour bits aside.
TextPixel text_pixel(const Canvas* c) {
    int32_t rest = c->mode & ~kColourBits;
    return TextPixel{&c->front, &c->back, !(c->mode & kModeTransparent),
                     pixel_rule(rest, c->bytes_per_pixel), (rest & kModeAlphaBlend) != 0};
}

// Solid text without colour bits, a row at a time: most of a text's pixels have no coverage
// (the background) or full coverage, which take a colour without mixing.
template <typename Sum>
void solid_row(uint8_t* p, int32_t n, int32_t step, Sum sum, const TextPixel& t) {
    const ColourRegs& f = *t.front;
    const ColourRegs& k = *t.back;
    for (int32_t i = 0; i < n; ++i, p += step) {
        int32_t a = sum(i) / 3;
        if (a == 0) {
            if (!t.painted) continue;
            p[0] = static_cast<uint8_t>(k.raw_b);
            p[1] = static_cast<uint8_t>(k.raw_g);
            p[2] = static_cast<uint8_t>(k.raw_r);
        } else if (a == 255) {
            p[0] = static_cast<uint8_t>(f.raw_b);
            p[1] = static_cast<uint8_t>(f.raw_g);
            p[2] = static_cast<uint8_t>(f.raw_r);
        } else {
            p[0] = mix255(a, f.raw_b, t.painted ? k.raw_b : p[0]);
            p[1] = mix255(a, f.raw_g, t.painted ? k.raw_g : p[1]);
            p[2] = mix255(a, f.raw_r, t.painted ? k.raw_r : p[2]);
        }
    }
}

// Composites the clipped rectangle r; row(y) gives a function from a column of r to the
// coverage sum of that pixel.
template <typename RowOf>
void compose_rect(Canvas* c, const CopyRect& r, RowOf row) {
    TextPixel t = text_pixel(c);
    int32_t bpp = c->bytes_per_pixel;
    bool produces = c->mode & kColourBits;
    ColourRegs produced;
    uint8_t* line = pixel_at(c, r.dst_x, r.dst_y);
    for (int32_t y = 0; y < r.h; ++y, line -= c->stride) {
        auto sum = row(y);
        if (!produces && t.rule == PixelRule::kSolid) {
            solid_row(line, r.w, bpp, sum, t);
            continue;
        }
        uint8_t* p = line;
        for (int32_t col = 0; col < r.w; ++col, p += bpp) {
            if (produces) {
                produce_front(c, r.dst_x + col, r.dst_y + y, &produced);
                t.front = &produced;
            }
            compose_pixel(p, sum(col), t, bpp);
        }
    }
}

}  // namespace

void canvas_compose_text(Canvas* c, const PixelView& text, CopyRect r) {
    if (!clip_copy(c, text, &r)) return;
    compose_rect(c, r, [&](int32_t y) {
        const uint8_t* s = view_pixel(text, r.src_x, r.src_y + y);
        int32_t step = text.bytes_per_pixel;
        return [s, step](int32_t col) {
            const uint8_t* q = s + static_cast<intptr_t>(col) * step;
            return q[0] + q[1] + q[2];
        };
    });
}

void canvas_compose_coverage(Canvas* c, const CoverageView& text, CopyRect r) {
    PixelView bounds{nullptr, text.width, text.height, 0, 1, true};
    if (!clip_copy(c, bounds, &r)) return;
    compose_rect(c, r, [&](int32_t y) {
        const uint16_t* s = coverage_at(text, r.src_x, r.src_y + y);
        return [s](int32_t col) { return static_cast<int32_t>(s[col]); };
    });
}

bool text_colours_fixed(const Canvas* c) {
    return !(c->mode & (kColourBits | kModeTransparent)) &&
           pixel_rule(c->mode, c->bytes_per_pixel) == PixelRule::kSolid;
}

void text_colours(const Canvas* c, const CoverageView& text, uint8_t* out) {
    TextPixel t = text_pixel(c);
    for (int32_t y = 0; y < text.height; ++y) {
        const uint16_t* s = coverage_at(text, 0, y);
        solid_row(
            out + static_cast<size_t>(y) * text.width * 3, text.width, 3,
            [s](int32_t col) { return static_cast<int32_t>(s[col]); }, t);
    }
}
