// The drawing state of a prepared image: its operation table, the canvas over the image's
// pixel memory, and the GDI objects that text and scaling go through.
#pragma once

#include <cstdint>

#include "runtime/image/draw.h"
#include "runtime/image/draw_pixel.h"

// The state's replaceable operations, in the order of the record.
struct DrawOps {
    void (*set_back_colour)(DrawState* s, uint32_t colour);
    void (*box)(DrawState* s, int32_t x, int32_t y, int32_t w, int32_t h);
    void (*round_box)(DrawState* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx,
                      int32_t ry);
    void (*unused)();
    void (*font)(DrawState* s, HFONT font);
    uint8_t* (*pixel_memory)(DrawState* s);
    int32_t (*stride)(DrawState* s);
    int32_t (*pixel_format)(DrawState* s);
    void (*mode)(DrawState* s, int32_t mode);
    void (*image_natural)(DrawState* s, HANDLE image, int32_t x, int32_t y);
    void (*image_scaled)(DrawState* s, HANDLE image, int32_t x, int32_t y, int32_t w, int32_t h);
    void (*image_alpha)(DrawState* s, HANDLE image, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t alpha);
    int32_t (*text)(DrawState* s, int32_t x, int32_t y, const char* text);
    int32_t (*text_rotated)(DrawState* s, int32_t x, int32_t y, const char* text, double degrees);
    void (*ellipse)(DrawState* s, int32_t cx, int32_t cy, int32_t rx, int32_t ry);
    void (*flood_fill)(DrawState* s, int32_t x, int32_t y);
    void (*set_front_colour)(DrawState* s, uint32_t colour);
    intptr_t (*grab)(DrawState* s, ObjNumber number, int32_t x, int32_t y, int32_t w, int32_t h);
    void (*line)(DrawState* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*plot)(DrawState* s, int32_t x, int32_t y);
    void (*plot_colour)(DrawState* s, int32_t x, int32_t y, uint32_t colour);
    uint32_t (*read_pixel)(DrawState* s, int32_t x, int32_t y);
    HDC (*start)(DrawState* s);
    void (*stop)(DrawState* s);
    int32_t (*text_height)(DrawState* s, const char* text);
    int32_t (*text_width)(DrawState* s, const char* text);
    void (*finish)(DrawState* s, bool write_back);
};

// Pixel formats the state reports (with 0x8000 added).
constexpr int32_t kPixelFormat24 = 16 | 0x8000;
constexpr int32_t kPixelFormat32 = 64 | 0x8000;

struct DrawState {
    // Set to the defaults when the state's memory is first taken and kept with it (draw_state.cpp
    // reuses a released state's memory): nothing replaces a state's operations.
    DrawOps ops;
    Canvas canvas;
    int32_t pixel_format;
    bool started;
    // text
    HDC text_dc;
    HBITMAP text_buffer;
    HGDIOBJ text_dc_first_bitmap;
    HGDIOBJ text_dc_first_font;
    uint8_t* text_bits;
    int32_t text_height;
    HFONT font;
    LOGFONTA font_log;  // the selected font's, which with its handle tells it apart
    int32_t overhang;
    // the output
    HDC image_dc;
    HGDIOBJ image_dc_first_bitmap;
    HBITMAP own_bitmap;
    HBITMAP working_copy;  // for images below 24 bits per pixel
    DWORD saved_batch_limit;
};

// The state img_output made last, until it is released (draw_state.cpp keeps it).
extern DrawState* draw_prepared_state;

// The current state when drawing has started, else null.
inline DrawState* draw_current() {
    DrawState* s = draw_prepared_state;
    return s && s->started ? s : nullptr;
}

// Default operations, by file.
void draw_ops_defaults(DrawOps* ops);
void draw_text_ops(DrawOps* ops);
void draw_image_ops(DrawOps* ops);
// draw_font's work on a state (also the start-up's default font).
void state_select_font(DrawState* s, HFONT font);
// Deletes the text DC and buffer.
void state_release_text(DrawState* s);
