// Raster operations and the per-row writing shared by the blits, fills and text.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi32/objects.h"

namespace rt::gdi {

enum class Rop : uint8_t {
    kSrcCopy,
    kSrcPaint,
    kSrcAnd,
    kSrcInvert,
    kNotSrcCopy,
    kDstInvert,
    kPatCopy,
    kBlackness,
    kWhiteness,
};

// False for a raster operation GDI here does not offer.
bool parse_rop(DWORD rop, Rop* out);
bool rop_uses_source(Rop rop);

// Writes n pixels of row y (device coordinates, inside the surface) from src combined with the
// destination by rop; pat is the brush colour for the pattern operations.
void rop_row(const PixelView& v, int32_t x, int32_t y, int32_t n, const uint32_t* src, Rop rop,
             uint32_t pat);

// A source DC's pixels, held alive while a blit reads them.
struct Source {
    std::shared_ptr<Bitmap> bitmap;
    PixelView view;
    POINT origin{};
};
bool source_of(HDC hdc, Source* out);

// Device-coordinate box of the logical rectangle (x, y, w, h) of a target.
inline Box device_box(const Target& t, int64_t x, int64_t y, int64_t w, int64_t h) {
    return {x + t.origin.x, y + t.origin.y, x + t.origin.x + w, y + t.origin.y + h};
}

// Fills a device-coordinate box, clipped to the target, with an opaque colour.
void fill_box(const Target& t, Box box, uint32_t argb);

}  // namespace rt::gdi
