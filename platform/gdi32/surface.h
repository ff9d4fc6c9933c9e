// What the window layer needs from GDI to present and paint windows, without knowing GDI's
// internals: the pixel memory of a bitmap or of a DC's target, DCs that paint a window into its
// top-level window's surface, and the few display facts GDI reports (screen size, system
// colours).
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"

namespace rt::gdi {

// Pixel memory of a bitmap: rows of `stride` bytes, the first row in memory is the top row
// when top_down is set. bits stay valid while the bitmap lives (or while a DC holds it).
struct SurfaceInfo {
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t bits_per_pixel;
    bool top_down;
};

// The pixel memory of a bitmap (DIB section or device-dependent). False for a stale handle.
bool bitmap_surface(HBITMAP bitmap, SurfaceInfo* out);
// The pixel memory that a DC draws into: the bitmap selected into a memory DC, or the surface
// of a window DC. False for a stale handle or a DC without pixel memory ("DISPLAY").
bool dc_surface(HDC dc, SurfaceInfo* out);

// Copies bitmap's top-left cx x cy pixels (0 or less: the bitmap's width or height) to (x, y)
// of DC `to`, as BitBlt SRCCOPY from a memory DC that holds the bitmap would, without making
// that DC: image controls draw their bitmap this way on every repaint. Fails as selecting the
// bitmap would (a stale handle or one of another kind, a bitmap selected into a DC) and as
// BitBlt would (a stale DC, a DC without pixel memory).
bool draw_bitmap(HDC to, HBITMAP bitmap, int x, int y, int cx, int cy);

// A DC that paints into `surface` (a bitmap, usually a 32-bit top-down DIB section that holds a
// top-level window's pixels) with logical (0, 0) at `origin` of the surface, and every drawing
// clipped to `clip` (surface coordinates). The DC keeps the pixel memory alive even when the
// bitmap handle is deleted meanwhile (a window resized while painting). Bitmaps cannot be
// selected into it. Returns NULL for a stale bitmap.
HDC create_surface_dc(HBITMAP surface, POINT origin, const RECT& clip);
// Moves a surface DC's origin and base clip (the window moved inside its top-level window).
bool set_surface_dc_geometry(HDC dc, POINT origin, const RECT& clip);

// The screen that HORZRES/VERTRES report (1024x768 until the display layer says otherwise).
void set_screen_size(int32_t width, int32_t height);

// FillRect with a system colour index + 1 asks this for the colour; the window layer installs
// its GetSysColor. Until then a classic table answers.
using SysColorFn = COLORREF (*)(int index);
void set_sys_color_source(SysColorFn fn);

}  // namespace rt::gdi
