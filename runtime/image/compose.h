// Compositing of whole pixel rectangles into the output: rendered text and images.
#pragma once

#include <cstdint>

#include "runtime/image/draw_pixel.h"

// Read-only pixel memory of a source: 24-bit or 32-bit rows, bottom-up unless top_down.
struct PixelView {
    const uint8_t* bits;
    int32_t width, height;
    int32_t stride;
    int32_t bytes_per_pixel;
    bool top_down;
};

inline const uint8_t* view_pixel(const PixelView& v, int32_t x, int32_t y) {
    int32_t row = v.top_down ? y : v.height - y - 1;
    return v.bits + static_cast<intptr_t>(x) * v.bytes_per_pixel +
           static_cast<intptr_t>(row) * v.stride;
}

// A copy of w x h pixels from (src_x, src_y) of a source to (dst_x, dst_y) of the output.
struct CopyRect {
    int32_t src_x, src_y;
    int32_t dst_x, dst_y;
    int32_t w, h;
};

// Cuts the rectangle to the source and to the output, moving both origins by what is cut on
// each side; false when nothing remains.
bool clip_copy_cut(const Canvas* c, const PixelView& source, CopyRect* r);
inline bool clip_copy(const Canvas* c, const PixelView& source, CopyRect* r) {
    // Most copies lie inside both already (a kept scaled copy is made for the visible part).
    if (r->w > 0 && r->h > 0 && (r->src_x | r->src_y | r->dst_x | r->dst_y) >= 0 &&
        int64_t{r->src_x} + r->w <= source.width && int64_t{r->dst_x} + r->w <= c->width &&
        int64_t{r->src_y} + r->h <= source.height && int64_t{r->dst_y} + r->h <= c->height)
        return true;
    return clip_copy_cut(c, source, r);
}

// Rendered text (white on black) composited with the front and back colours by the mode.
void canvas_compose_text(Canvas* c, const PixelView& text, CopyRect r);

// Rendered text reduced to its coverage: for each pixel the sum of its three bytes (0 .. 765),
// rows top-down, `stride` values apart.
struct CoverageView {
    const uint16_t* sums;
    int32_t width, height;
    int32_t stride;
};

inline const uint16_t* coverage_at(const CoverageView& v, int32_t x, int32_t y) {
    return v.sums + static_cast<intptr_t>(y) * v.stride + x;
}

// The same composition as canvas_compose_text, from coverage.
void canvas_compose_coverage(Canvas* c, const CoverageView& text, CopyRect r);
// Whether text in the output's mode takes one colour per coverage value whatever the output
// holds (solid, background painted, no colour bits): its colours can then be made once by
// text_colours, as top-down rows of B, G, R bytes without padding (3 * width bytes a row), and
// copied with canvas_copy_colours.
bool text_colours_fixed(const Canvas* c);
void text_colours(const Canvas* c, const CoverageView& text, uint8_t* out);

// How an image is composed: k is the constant alpha (255 for a plain draw); constant_alpha is
// set for an icon or a constant-alpha draw, which always use the source's alpha.
struct ImageBlend {
    int32_t k;
    bool constant_alpha;
};
// A source image composited by the mode, the source depth and the output depth.
void canvas_compose_image(Canvas* c, const PixelView& source, CopyRect r, ImageBlend blend);
// The colour bytes of a 24-bit source copied into the output; a 32-bit output keeps its alpha.
void canvas_copy_colours(Canvas* c, const PixelView& source, CopyRect r);
