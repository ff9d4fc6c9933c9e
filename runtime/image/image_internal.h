// What the image, drawing and alpha files share: the image record and DIB-section helpers.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "runtime/core/core.h"

// One record per image number (16 bytes on the 64-bit build).
struct ImageRecord {
    HANDLE handle;  // HBITMAP (a DIB section) or HICON; 0 = slot empty
    int16_t width;
    int16_t height;
    uint8_t depth;  // bits per pixel (for an icon, of its colour bitmap)
};

// The largest image the runtime makes: the record keeps 16-bit sizes, and a size is capped
// so that a hostile header cannot ask for gigabytes.
constexpr int32_t kMaxImageSide = 32767;
constexpr int64_t kMaxImagePixels = 16 * 1024 * 1024;

// The record of a live image number, or null (numbers of "any" images are checked against
// the chain, never dereferenced blindly).
ImageRecord* image_record(ObjNumber number);

inline bool image_size_ok(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}
// A zero-filled bottom-up DIB section of 24 or 32 bits on the "DISPLAY" DC; *bits receives
// its pixel memory. Null when the size is refused or GDI fails.
HBITMAP dib_create(int32_t width, int32_t height, int32_t bits_per_pixel, uint8_t** bits);
// A top-down one (the text buffer).
HBITMAP dib_create_top_down(int32_t width, int32_t height, int32_t bits_per_pixel, uint8_t** bits);
// The DIBSECTION of a bitmap that is a DIB section with pixel memory.
bool dib_query(HANDLE bitmap, DIBSECTION* out);
// A BITMAPINFO header for 24 or 32 bits, bottom-up (height > 0) or top-down (height < 0).
BITMAPINFO dib_info(int32_t width, int32_t height, int32_t bits_per_pixel);
// Deletes a bitmap or destroys an icon.
void delete_image_handle(HANDLE handle);

// The image decoded from data: BMP, icon, registered decoders. Null on failure.
HANDLE catch_bmp(const uint8_t* data, intptr_t size);
HANDLE catch_icon(const uint8_t* data, intptr_t size);
HANDLE catch_registered(const uint8_t* data, intptr_t size);

// The AlphaBlend entry of "msimg32.dll", null when it is missing or not loaded.
using AlphaBlendFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
AlphaBlendFn alpha_blend_entry();
