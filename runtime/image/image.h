// Numbered images held as GDI bitmaps (DIB sections, bottom-up rows, straight alpha) or icons,
// loading from memory (BMP, icon and the registered decoders: PNG through libpng), and the
// operations with which image gadgets show images that carry alpha.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "runtime/core/core.h"

// Start-up and end of the image table.
void img_init();
void img_end();
// Start-up of the decoder registry (decoder.h) and the PNG decoder (only the first call adds it).
void img_init_decoders();
void img_use_png_decoder();

// Loads an image from encoded data under number (or -1). The handle (for -1: the object's
// id), 0 on failure.
intptr_t img_catch(ObjNumber number, const void* data, intptr_t size);
// A 24-bit image filled with black, as img_catch for its result.
intptr_t img_create(ObjNumber number, int32_t width, int32_t height);
// The same at 24 or 32 bits per pixel (32 bits: every pixel opaque black, 0xFF000000).
intptr_t img_create_depth(ObjNumber number, int32_t width, int32_t height, int32_t bits);
// Frees the image and empties its slot; -1 is ignored.
void img_free(ObjNumber number);
// The HBITMAP or HICON, 0 for an empty or unknown number.
HANDLE img_handle(ObjNumber number);
// The record's size and depth (0 for an empty or unknown number).
int32_t img_width(ObjNumber number);
int32_t img_height(ObjNumber number);
int32_t img_depth(ObjNumber number);

// ---- alpha display (AlphaBlend from "msimg32.dll", see draw_init_alpha_blend) ----
// 1 when the bitmap should be shown with per-pixel alpha.
int32_t img_has_alpha(HBITMAP bitmap);
// The same for a DIB section whose description the caller has just read (GetObjectA answered
// with a DIBSECTION's size, with pixel memory): no query of its own.
int32_t img_dib_has_alpha(const DIBSECTION& ds);
// A new bottom-up 32-bit DIB section with premultiplied colour, 0 on failure. dc may be null.
HBITMAP img_premultiplied_copy(HBITMAP bitmap, HDC dc);
// AlphaBlend of a premultiplied bitmap to (x, y, width, height) of target (0: its own size).
void img_draw_alpha(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HBITMAP bitmap,
                    HDC memory_dc, int32_t alpha);
void img_free_alpha_copy(HBITMAP bitmap);
