// Plot, read pixel, horizontal and vertical spans, boxes and lines: every write is clipped to
// the output before the pixel address is formed.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/image/draw_pixel.h"

namespace {

constexpr int32_t kColourBits = kModeGradient | kModeCustom;

bool inside(const Canvas* c, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < c->width && y < c->height;
}

uint32_t pixel_colour(const uint8_t* p) {
    return static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[0]) << 16);
}

// The colour a gradient or custom mode gives pixel (x, y), written by the other bits' rule.
void plot_produced(Canvas* c, int32_t x, int32_t y, uint8_t* p) {
    uint32_t colour = c->front.value;  // the default filter gives the colour it is given
    if (!(c->mode & kModeCustom))
        colour = canvas_gradient_colour(c, x, y);
    else if (c->filter)
        colour = c->filter(x, y, canvas_read_pixel(c, x, y), colour);
    int32_t rest = c->mode & ~kColourBits;
    ColourRegs regs;
    colour_regs_set(&regs, colour, mode_blends(rest));
    write_pixel(p, regs, pixel_rule(rest, c->bytes_per_pixel));
}

// Boxes at most this wide (the level bars are one pixel) are written as runs of pixels.
constexpr int32_t kNarrow = 4;

// Whether the mode writes the front colour's bytes as they are.
bool writes_solid(const Canvas* c) {
    return !(c->mode & kColourBits) && pixel_rule(c->mode, c->bytes_per_pixel) == PixelRule::kSolid;
}

// A row of `count` 24-bit pixels of the front colour: a few pixels written one by one, then
// copies of what is written, doubling.
void fill_row24(const Canvas* c, uint8_t* p, int32_t count) {
    const auto b = static_cast<uint8_t>(c->front.raw_b), g = static_cast<uint8_t>(c->front.raw_g),
               r = static_cast<uint8_t>(c->front.raw_r);
    int32_t done = std::min(count, 8);
    for (int32_t i = 0; i < done; ++i) p[3 * i] = b, p[3 * i + 1] = g, p[3 * i + 2] = r;
    for (; done < count; done *= 2)
        std::memcpy(p + 3 * done, p, static_cast<size_t>(std::min(done, count - done)) * 3);
}

// Writes `count` pixels from (x, y) (already clipped) stepping `step` bytes.
void write_run(Canvas* c, int32_t x, int32_t y, int32_t count, int32_t dx, int32_t dy) {
    uint8_t* p = pixel_at(c, x, y);
    intptr_t step =
        static_cast<intptr_t>(dx) * c->bytes_per_pixel - static_cast<intptr_t>(dy) * c->stride;
    if (c->mode & kColourBits) {
        for (int32_t i = 0; i < count; ++i, p += step) plot_produced(c, x + i * dx, y + i * dy, p);
        return;
    }
    PixelRule rule = pixel_rule(c->mode, c->bytes_per_pixel);
    if (rule == PixelRule::kNothing) return;
    if (rule == PixelRule::kSolid) {  // the common case, without the per-pixel dispatch
        auto b = static_cast<uint8_t>(c->front.raw_b), g = static_cast<uint8_t>(c->front.raw_g),
             r = static_cast<uint8_t>(c->front.raw_r);
        for (int32_t i = 0; i < count; ++i, p += step) p[0] = b, p[1] = g, p[2] = r;
        return;
    }
    for (int32_t i = 0; i < count; ++i, p += step) write_pixel(p, c->front, rule);
}

// Cuts [start, start + length) to [0, limit); false when nothing remains.
bool clip_range(int64_t start, int64_t length, int32_t limit, int32_t* out_start,
                int32_t* out_length) {
    int64_t s = std::max<int64_t>(start, 0);
    int64_t e = std::min<int64_t>(start + length, limit);
    if (e <= s) return false;
    *out_start = static_cast<int32_t>(s);
    *out_length = static_cast<int32_t>(e - s);
    return true;
}

void span_h(Canvas* c, int64_t x, int64_t y, int64_t length) {
    int32_t cx, cw;
    if (y < 0 || y >= c->height || !clip_range(x, length, c->width, &cx, &cw)) return;
    write_run(c, cx, static_cast<int32_t>(y), cw, 1, 0);
}

void span_v(Canvas* c, int64_t x, int64_t y, int64_t length) {
    int32_t cy, ch;
    if (x < 0 || x >= c->width || !clip_range(y, length, c->height, &cy, &ch)) return;
    write_run(c, static_cast<int32_t>(x), cy, ch, 0, 1);
}

// Cohen-Sutherland style cut of one end point to x in [0, w - 1], then y in [0, h - 1];
// false when the line misses the output.
bool clip_end(int64_t* x1, int64_t* y1, int64_t x2, int64_t y2, int64_t w, int64_t h) {
    auto cut_x = [&](int64_t edge) {
        *y1 += static_cast<int64_t>(static_cast<__int128>(y2 - *y1) * (edge - *x1) / (x2 - *x1));
        *x1 = edge;
    };
    auto cut_y = [&](int64_t edge) {
        *x1 += static_cast<int64_t>(static_cast<__int128>(x2 - *x1) * (edge - *y1) / (y2 - *y1));
        *y1 = edge;
    };
    if (*x1 < 0) {
        if (x2 < 0) return false;
        cut_x(0);
    } else if (*x1 >= w) {
        if (x2 >= w) return false;
        cut_x(w - 1);
    }
    if (*y1 < 0) {
        if (y2 < 0) return false;
        cut_y(0);
    } else if (*y1 >= h) {
        if (y2 >= h) return false;
        cut_y(h - 1);
    }
    return *x1 >= 0 && *x1 < w && *y1 >= 0 && *y1 < h;
}

void bresenham(Canvas* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        canvas_plot(c, x1, y1);  // clipped again: the cut end points are rounded
        if (x1 == x2 && y1 == y2) return;
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}  // namespace

void canvas_plot(Canvas* c, int32_t x, int32_t y) {
    if (inside(c, x, y)) write_run(c, x, y, 1, 1, 0);
}

uint32_t canvas_read_pixel(const Canvas* c, int32_t x, int32_t y) {
    if (!inside(c, x, y)) return 0;
    const uint8_t* p = pixel_at(c, x, y);
    uint32_t colour = pixel_colour(p);
    constexpr int32_t kAlphaBits =
        kModeAlphaChannel | kModeAlphaBlend | kModeAlphaClip | kModeCustom;
    if (c->bytes_per_pixel == 4 && (c->mode & kAlphaBits))
        colour |= static_cast<uint32_t>(p[3]) << 24;
    return colour;
}

void canvas_span_h(Canvas* c, int32_t x, int32_t y, int32_t length) {
    span_h(c, x, y, length);
}

void canvas_span_v(Canvas* c, int32_t x, int32_t y, int32_t length) {
    span_v(c, x, y, length);
}

void canvas_box(Canvas* c, int32_t x0, int32_t y0, int32_t w0, int32_t h0) {
    int64_t x = x0, y = y0, w = w0, h = h0;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    if (c->mode & kModeOutlined) {
        span_h(c, x, y, w);
        if (h > 1) span_h(c, x, y + h - 1, w);
        span_v(c, x, y + 1, h - 2);
        if (w > 1) span_v(c, x + w - 1, y + 1, h - 2);
        return;
    }
    int32_t cx, cw, cy, ch;
    if (!clip_range(x, w, c->width, &cx, &cw) || !clip_range(y, h, c->height, &cy, &ch)) return;
    if (writes_solid(c)) {
        uint8_t* first = pixel_at(c, cx, cy);
        if (c->bytes_per_pixel == 3 && cw > kNarrow) {
            // Rows equal byte for byte: the first is filled, the others copied from it.
            fill_row24(c, first, cw);
            for (int32_t row = 1; row < ch; ++row)
                std::memcpy(first - static_cast<intptr_t>(row) * c->stride, first,
                            static_cast<size_t>(cw) * 3);
            return;
        }
        if (cw <= kNarrow) {  // the level bars: a column of a few pixels a row
            const auto b = static_cast<uint8_t>(c->front.raw_b),
                       g = static_cast<uint8_t>(c->front.raw_g),
                       r = static_cast<uint8_t>(c->front.raw_r);
            const int32_t bpp = c->bytes_per_pixel, end = cw * bpp;
            const intptr_t step = -static_cast<intptr_t>(c->stride);  // not reread per row
            if (cw == 1) {
                for (uint8_t* p = first; ch > 0; --ch, p += step) p[0] = b, p[1] = g, p[2] = r;
                return;
            }
            for (uint8_t* row = first; ch > 0; --ch, row += step)
                for (int32_t i = 0; i < end; i += bpp) row[i] = b, row[i + 1] = g, row[i + 2] = r;
            return;
        }
    }
    if (cw < ch && !(c->mode & kColourBits)) {  // tall and narrow: by columns, fewer runs
        for (int32_t col = cx; col < cx + cw; ++col) write_run(c, col, cy, ch, 0, 1);
        return;
    }
    for (int32_t row = cy; row < cy + ch; ++row) write_run(c, cx, row, cw, 1, 0);
}

void canvas_line(Canvas* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (y1 == y2) {
        span_h(c, std::min(x1, x2), y1, std::abs(static_cast<int64_t>(x2) - x1) + 1);
        return;
    }
    if (x1 == x2) {
        span_v(c, x1, std::min(y1, y2), std::abs(static_cast<int64_t>(y2) - y1) + 1);
        return;
    }
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip_end(&ax, &ay, bx, by, c->width, c->height)) return;
    if (!clip_end(&bx, &by, ax, ay, c->width, c->height)) return;
    bresenham(c, static_cast<int32_t>(ax), static_cast<int32_t>(ay), static_cast<int32_t>(bx),
              static_cast<int32_t>(by));
}
