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
bool clip_copy(const Canvas* c, const PixelView& source, CopyRect* r);

// Rendered text (white on black) composited with the front and back colours by the mode.
void canvas_compose_text(Canvas* c, const PixelView& text, CopyRect r);

// How an image is composed: k is the constant alpha (255 for a plain draw); constant_alpha is
// set for an icon or a constant-alpha draw, which always use the source's alpha.
struct ImageBlend {
    int32_t k;
    bool constant_alpha;
};
// A source image composited by the mode, the source depth and the output depth.
void canvas_compose_image(Canvas* c, const PixelView& source, CopyRect r, ImageBlend blend);
