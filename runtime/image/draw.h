// Drawing into images: a drawing state per prepared image, the drawing modes of draw_pixel.h,
// boxes, lines, text and images. One state is current at a time; every drawing operation
// works on it and does nothing without it.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "runtime/core/core.h"
#include "runtime/image/draw_pixel.h"

struct DrawState;

// Start-up: the thread-local slot of the current state.
void draw_init();
// Start-up: AlphaBlend from "msimg32.dll" (null when missing) and the themed-alpha flag; end:
// FreeLibrary.
void draw_init_alpha_blend();
void draw_end_alpha_blend();
// Whether AlphaBlend was found, and the themed-alpha flag of gadget image lists.
int32_t draw_alpha_blend_available();
int32_t draw_themed_alpha();

// Prepares an image for drawing: the state (nonzero) or 0.
DrawState* img_output(ObjNumber number);
// Starts drawing: the image DC, or 0 (the state is then released).
HDC draw_start(DrawState* state);
// Ends drawing, leaves the pixels in the image and releases the state.
void draw_stop();

void draw_mode(int32_t mode);
// Stores the back colour, applied at the next text; returns it.
uint32_t draw_back_color(uint32_t colour);
// Selects a font (-1 or null: the stock SYSTEM_FONT).
void draw_font(HFONT font);
// x + the text's width (x for an empty text).
int32_t draw_text(int32_t x, int32_t y, const char* text, uint32_t colour);
int32_t draw_text_width(const char* text);
void draw_box(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void draw_line_xy(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// The image (HBITMAP or HICON) scaled to width x height at (x, y).
void draw_image(HANDLE image, int32_t x, int32_t y, int32_t width, int32_t height);

// ---- not used by the player ----
void draw_front_color(uint32_t colour);
void draw_plot(int32_t x, int32_t y);
void draw_plot_color(int32_t x, int32_t y, uint32_t colour);
uint32_t draw_read_pixel(int32_t x, int32_t y);
void draw_round_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rx, int32_t ry,
                    uint32_t colour);
void draw_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour);
void draw_flood_fill(int32_t x, int32_t y, uint32_t colour);
// Text turned by `degrees` counter-clockwise about (x, y); returns x + its width.
int32_t draw_text_rotated(int32_t x, int32_t y, const char* text, uint32_t colour, double degrees);
int32_t draw_text_height(const char* text);
void draw_image_natural(HANDLE image, int32_t x, int32_t y);
// Bitmaps only: the image composed with constant alpha 0..255.
void draw_image_alpha(HANDLE image, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t alpha);
// A new 24- or 32-bit image (as the output's depth) holding a rectangle of the output, under
// number or -1 as img_create; 0 when the rectangle misses the output.
intptr_t draw_grab_image(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height);
void draw_gradient_colors(uint32_t front, uint32_t back);
// Copies up to 64 stops (positions 0..1, sorted here); count 0 removes them.
void draw_gradient_stops(const GradientStop* stops, int32_t count);
void draw_gradient_position(GradientPositionFn fn);
void draw_filter(FilterFn fn);
