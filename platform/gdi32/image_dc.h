// What the runtime's drawing into images needs from GDI on every drawing, in one call each
// instead of several: the facts of a DIB section, and a memory DC with a DIB section selected.
// Both answer exactly as the Win32 calls they stand for would, or fail so that the caller takes
// the general way through those calls.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"

namespace rt::gdi {

// A DIB section's pixel memory and format: what GetObjectA's DIBSECTION says of them.
struct DibFacts {
    uint8_t* bits;           // dsBm.bmBits (never null here)
    int32_t width;           // dsBm.bmWidth
    int32_t height;          // dsBm.bmHeight
    int32_t stride;          // dsBm.bmWidthBytes
    int32_t bits_per_pixel;  // dsBm.bmBitsPixel
    bool top_down;           // dsBmih.biHeight < 0
    DWORD compression;       // dsBmih.biCompression
};

// What a DIB section's description says of its pixel memory and format.
inline DibFacts dib_facts_of(const DIBSECTION& d) {
    return DibFacts{static_cast<uint8_t*>(d.dsBm.bmBits),
                    d.dsBm.bmWidth,
                    d.dsBm.bmHeight,
                    d.dsBm.bmWidthBytes,
                    d.dsBm.bmBitsPixel,
                    d.dsBmih.biHeight < 0,
                    d.dsBmih.biCompression};
}

// Whether GetObjectA(h, sizeof(DIBSECTION), &ds) would answer sizeof(DIBSECTION) with
// ds.dsBm.bmBits set (a live DIB section with pixel memory), and then its facts.
bool dib_facts(HANDLE h, DibFacts* out);

// CreateCompatibleDC(nullptr) followed by SelectObject(dc, bitmap), for a DIB section of 24 or
// 32 bits per pixel with pixel memory that no DC holds: the new DC with the bitmap selected
// (its handle is the one CreateCompatibleDC would have given), *facts as dib_facts gives them
// and *previous what SelectObject returns (the stock bitmap). NULL, with nothing made or
// changed, for anything else (a stale handle, another object, another bitmap, a bitmap
// selected into a DC) and when no DC is left: the caller then goes the general way.
HDC create_dib_dc(HBITMAP bitmap, DibFacts* facts, HGDIOBJ* previous);

}  // namespace rt::gdi
