// The drawing operations: each public one works on the current state through its operation
// table; the defaults here are the primitives of the software rasteriser.
#include <algorithm>
#include <cstring>

#include "runtime/image/draw_state.h"

namespace {

// Only records the colour; the back registers are applied at the next text.
void set_back(DrawState* s, uint32_t colour) {
    s->canvas.back_requested = colour;
}
// canvas_apply_front skips the work when the colour equals the last applied one.
void set_front(DrawState* s, uint32_t colour) {
    canvas_apply_front(&s->canvas, colour);
}
void box(DrawState* s, int32_t x, int32_t y, int32_t w, int32_t h) {
    canvas_box(&s->canvas, x, y, w, h);
}
void round_box(DrawState* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx, int32_t ry) {
    canvas_round_box(&s->canvas, x, y, w, h, rx, ry);
}
// Fills the slot so that calling it is harmless rather than a null call.
void nothing() {}
uint8_t* pixel_memory(DrawState* s) {
    return s->canvas.bits;
}
int32_t stride(DrawState* s) {
    return s->canvas.stride;
}
int32_t pixel_format(DrawState* s) {
    return s->pixel_format;
}
// canvas_set_mode rebuilds the colour registers, since premultiplying depends on the mode.
void mode(DrawState* s, int32_t bits) {
    canvas_set_mode(&s->canvas, bits);
}
void ellipse(DrawState* s, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    canvas_ellipse(&s->canvas, cx, cy, rx, ry);
}
void flood_fill(DrawState* s, int32_t x, int32_t y) {
    canvas_flood_fill(&s->canvas, x, y);
}
void line(DrawState* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas_line(&s->canvas, x1, y1, x2, y2);
}
void plot(DrawState* s, int32_t x, int32_t y) {
    canvas_plot(&s->canvas, x, y);
}
// The colour is applied first because canvas_plot writes with the front registers.
void plot_colour(DrawState* s, int32_t x, int32_t y, uint32_t colour) {
    canvas_apply_front(&s->canvas, colour);
    canvas_plot(&s->canvas, x, y);
}
uint32_t read_pixel(DrawState* s, int32_t x, int32_t y) {
    return canvas_read_pixel(&s->canvas, x, y);
}

}  // namespace

// The table is zeroed first, so any slot not set here or by draw_text_ops and draw_image_ops stays
// null. Those two run last, so a slot they set wins over one set here.
void draw_ops_defaults(DrawOps* ops) {
    std::memset(ops, 0, sizeof *ops);
    ops->set_back_colour = set_back;
    ops->box = box;
    ops->round_box = round_box;
    ops->unused = nothing;
    ops->pixel_memory = pixel_memory;
    ops->stride = stride;
    ops->pixel_format = pixel_format;
    ops->mode = mode;
    ops->ellipse = ellipse;
    ops->flood_fill = flood_fill;
    ops->set_front_colour = set_front;
    ops->line = line;
    ops->plot = plot;
    ops->plot_colour = plot_colour;
    ops->read_pixel = read_pixel;
    draw_text_ops(ops);
    draw_image_ops(ops);
}

// Each public operation does nothing when no state is current.
void draw_mode(int32_t bits) {
    if (DrawState* s = draw_current()) s->ops.mode(s, bits);
}

// The colour is returned even when no state is current.
uint32_t draw_back_color(uint32_t colour) {
    if (DrawState* s = draw_current()) s->ops.set_back_colour(s, colour);
    return colour;
}

void draw_front_color(uint32_t colour) {
    if (DrawState* s = draw_current()) s->ops.set_front_colour(s, colour);
}

// The front colour is set before the box because the box writes with the front registers. Swapping
// the calls would draw in the previous colour.
void draw_box(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (DrawState* s = draw_current()) {
        s->ops.set_front_colour(s, colour);
        s->ops.box(s, x, y, width, height);
    }
}

void draw_line_xy(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    if (DrawState* s = draw_current()) {
        s->ops.set_front_colour(s, colour);
        s->ops.line(s, x1, y1, x2, y2);
    }
}

void draw_plot(int32_t x, int32_t y) {
    if (DrawState* s = draw_current()) s->ops.plot(s, x, y);
}

void draw_plot_color(int32_t x, int32_t y, uint32_t colour) {
    if (DrawState* s = draw_current()) s->ops.plot_colour(s, x, y, colour);
}

// Without a current state the result is 0, the same as a black pixel.
uint32_t draw_read_pixel(int32_t x, int32_t y) {
    DrawState* s = draw_current();
    return s ? s->ops.read_pixel(s, x, y) : 0;
}

void draw_round_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rx, int32_t ry,
                    uint32_t colour) {
    if (DrawState* s = draw_current()) {
        s->ops.set_front_colour(s, colour);
        s->ops.round_box(s, x, y, width, height, rx, ry);
    }
}

void draw_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour) {
    if (DrawState* s = draw_current()) {
        s->ops.set_front_colour(s, colour);
        s->ops.ellipse(s, cx, cy, rx, ry);
    }
}

void draw_flood_fill(int32_t x, int32_t y, uint32_t colour) {
    if (DrawState* s = draw_current()) {
        s->ops.set_front_colour(s, colour);
        s->ops.flood_fill(s, x, y);
    }
}

// Stored raw, with no register derivation; canvas_gradient_colour mixes from back to front.
void draw_gradient_colors(uint32_t front, uint32_t back) {
    if (DrawState* s = draw_current()) {
        s->canvas.gradient_front = front;
        s->canvas.gradient_back = back;
    }
}

// The old stops are freed first, so null stops or count 0 leave none. Over 64, only the first 64
// in input order are kept, then sorted. std::sort is not stable, so stops at equal positions may
// come out in either order.
void draw_gradient_stops(const GradientStop* stops, int32_t count) {
    constexpr int32_t kMaxStops = 64;
    DrawState* s = draw_current();
    if (!s) return;
    delete[] s->canvas.stops;
    s->canvas.stops = nullptr;
    s->canvas.stop_count = 0;
    if (!stops || count <= 0) return;
    count = std::min(count, kMaxStops);
    s->canvas.stops = new GradientStop[count];
    std::copy(stops, stops + count, s->canvas.stops);
    std::sort(s->canvas.stops, s->canvas.stops + count,
              [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    s->canvas.stop_count = count;
}

// A null function makes every pixel's position 1.0.
void draw_gradient_position(GradientPositionFn fn) {
    if (DrawState* s = draw_current()) s->canvas.gradient_position = fn;
}

// Stored on the canvas, replacing any earlier filter; null is stored as given.
void draw_filter(FilterFn fn) {
    if (DrawState* s = draw_current()) s->canvas.filter = fn;
}
