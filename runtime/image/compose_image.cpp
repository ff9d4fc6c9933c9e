// Compositing of a prepared source image into the output, by source depth, output depth and
// mode. The custom, XOR and alpha-channel bits come first; then the depths decide.
#include <cstring>

#include "runtime/image/compose.h"

namespace {

// One row of the copy: source pixels s, output pixels p, n of them.
struct Row {
    const uint8_t* s;
    uint8_t* p;
    int32_t n;
    int32_t ss, ps;  // bytes per source and output pixel
};

uint8_t mix(int32_t src, int32_t dst, int32_t h) {
    return static_cast<uint8_t>((src * h + dst * (255 - h)) / 255);
}

inline void copy_colour(const Row& r) {
    if (r.ss == 3 && r.ps == 3) {
        std::memcpy(r.p, r.s, static_cast<size_t>(r.n) * 3);
        return;
    }
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps) p[0] = s[0], p[1] = s[1], p[2] = s[2];
}

// dst = (src * h + dst * (255 - h)) / 255 with h = k, or with the source alpha scaled by k.
void mix_row(const Row& r, int32_t k, bool source_alpha) {
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps) {
        int32_t h = source_alpha ? (k == 255 ? s[3] : k * s[3] / 255) : k;
        for (int32_t b = 0; b < 3; ++b) p[b] = mix(s[b], p[b], h);
    }
}

void blend32_row(const Row& r, int32_t k, bool source_alpha, bool keep_alpha) {
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps) {
        int32_t a = source_alpha ? (k == 255 ? s[3] : k * s[3] / 255) : k;
        blend32(p, s[0], s[1], s[2], a, keep_alpha);
    }
}

void xor_row(const Row& r) {
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps)
        for (int32_t b = 0; b < 3; ++b) p[b] ^= s[b];
}

void alpha_row(const Row& r, int32_t k) {
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps)
        p[3] = static_cast<uint8_t>(r.ss == 4 ? k * s[3] / 255 : k);
}

void filter_row(Canvas* c, const Row& r, int32_t x, int32_t y) {
    const uint8_t* s = r.s;
    uint8_t* p = r.p;
    for (int32_t i = 0; i < r.n; ++i, s += r.ss, p += r.ps) {
        uint32_t colour = s[2] | s[1] << 8 | s[0] << 16 | (r.ss == 4 ? s[3] : 255u) << 24;
        if (c->filter) colour = c->filter(x + i, y, canvas_read_pixel(c, x + i, y), colour);
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
        if (r.ps == 4) p[3] = static_cast<uint8_t>(colour >> 24);
    }
}

void compose_24_source(const Row& r, int32_t mode, int32_t k) {
    if (k == 0) return;
    if (r.ps == 3) {
        if (k == 255)
            copy_colour(r);
        else
            mix_row(r, k, false);
        return;
    }
    if (mode & (kModeAlphaBlend | kModeAlphaClip)) {
        blend32_row(r, k, false, !(mode & kModeAlphaBlend));
    } else if (k == 255) {
        copy_colour(r);
    } else {
        blend32_row(r, k, false, false);
    }
}

void compose_32_source(const Row& r, int32_t mode, ImageBlend blend) {
    bool blends = (mode & (kModeAlphaBlend | kModeAlphaClip)) || blend.constant_alpha;
    if (!blends)
        copy_colour(r);
    else if (r.ps == 3)
        mix_row(r, blend.k, true);
    else
        blend32_row(r, blend.k, true, !(mode & kModeAlphaBlend) && (mode & kModeAlphaClip));
}

void compose_row(Canvas* c, const Row& r, int32_t x, int32_t y, ImageBlend blend) {
    int32_t mode = c->mode;
    if (mode & kModeCustom) return filter_row(c, r, x, y);
    if (mode & kModeXor) return xor_row(r);
    if (mode & kModeAlphaChannel) {
        if (r.ps == 4) alpha_row(r, blend.k);
        return;
    }
    if (r.ss == 3)
        compose_24_source(r, mode, blend.k);
    else
        compose_32_source(r, mode, blend);
}

// Whether every row is a plain copy of the colour bytes (the output's alpha kept): the
// solid modes at full constant alpha, where the source alpha does not count.
bool copies_colour(int32_t mode, int32_t source_bytes, int32_t output_bytes, ImageBlend blend) {
    if (mode & (kModeCustom | kModeXor | kModeAlphaChannel)) return false;
    bool blend_mode = mode & (kModeAlphaBlend | kModeAlphaClip);
    if (source_bytes == 3) return blend.k == 255 && (output_bytes == 3 || !blend_mode);
    return !blend_mode && !blend.constant_alpha;
}

// The source's first row and the step between its rows in memory (the output's rows, bottom-up,
// step back by its stride).
Row first_row(Canvas* c, const PixelView& source, const CopyRect& r, intptr_t* source_step) {
    *source_step = source.top_down ? source.stride : -static_cast<intptr_t>(source.stride);
    return Row{view_pixel(source, r.src_x, r.src_y), pixel_at(c, r.dst_x, r.dst_y), r.w,
               source.bytes_per_pixel, c->bytes_per_pixel};
}

}  // namespace

void canvas_compose_image(Canvas* c, const PixelView& source, CopyRect r, ImageBlend blend) {
    if (source.bytes_per_pixel != 3 && source.bytes_per_pixel != 4) return;
    if (!clip_copy(c, source, &r)) return;
    intptr_t source_step;
    Row row = first_row(c, source, r, &source_step);
    const intptr_t output_step = -static_cast<intptr_t>(c->stride);
    if (copies_colour(c->mode, row.ss, row.ps, blend)) {
        if (r.w == 1) {  // a column (the level bars): three bytes a row
            const uint8_t* from = row.s;
            uint8_t* to = row.p;
            for (int32_t y = r.h; y > 0; --y, from += source_step, to += output_step) {
                uint16_t two;
                std::memcpy(&two, from, 2);
                std::memcpy(to, &two, 2);
                to[2] = from[2];
            }
            return;
        }
        for (int32_t y = 0; y < r.h; ++y, row.s += source_step, row.p += output_step)
            copy_colour(row);
        return;
    }
    for (int32_t y = 0; y < r.h; ++y, row.s += source_step, row.p -= c->stride)
        compose_row(c, row, r.dst_x, r.dst_y + y, blend);
}

void canvas_copy_colours(Canvas* c, const PixelView& source, CopyRect r) {
    if (source.bytes_per_pixel != 3 || !clip_copy(c, source, &r)) return;
    intptr_t source_step;
    Row row = first_row(c, source, r, &source_step);
    for (int32_t y = 0; y < r.h; ++y, row.s += source_step, row.p -= c->stride) copy_colour(row);
}
