// BitBlt and PatBlt.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

uint32_t brush_argb(const DeviceContext& dc, bool* none) {
    *none = !dc.brush || dc.brush->log.lbStyle == BS_NULL;
    return dc.brush ? argb_of(dc.brush->log.lbColor) : 0xFF000000u;
}

// A plain copy of one row between the common formats without going through 0xAARRGGBB
// words; false when the formats need the general path.
bool copy_row_direct(const PixelView& dst, int32_t dx, int32_t dy, const PixelView& src, int32_t sx,
                     int32_t sy, int32_t n) {
    if ((src.bpp != 24 && src.bpp != 32) || (dst.bpp != 24 && dst.bpp != 32)) return false;
    const uint8_t* from = src.row(sy) + static_cast<int64_t>(sx) * (src.bpp / 8);
    uint8_t* to = dst.row(dy) + static_cast<int64_t>(dx) * (dst.bpp / 8);
    if (src.bpp == dst.bpp) {
        std::memmove(to, from, static_cast<size_t>(n) * (src.bpp / 8));  // may overlap
    } else if (src.bits == dst.bits) {
        return false;
    } else if (src.bpp == 24) {  // a source without alpha reads as opaque
        for (int32_t i = 0; i < n; ++i, from += 3, to += 4)
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
    } else {
        for (int32_t i = 0; i < n; ++i, from += 4, to += 3)
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
    return true;
}

// Copies rows of the source box (device coordinates of src) to the destination box of the same
// size. Rows are read before they are written, so a copy within one surface works for any
// overlap.
void copy_rows(const Target& dst, const Box& d, const PixelView& src, const Box& s, Rop rop) {
    auto n = static_cast<int32_t>(d.right - d.left);
    int64_t rows = d.bottom - d.top;
    bool upward = src.bits == dst.view.bits && s.top < d.top;
    thread_local std::vector<uint32_t> row;
    for (int64_t i = 0; i < rows; ++i) {
        int64_t r = upward ? rows - 1 - i : i;
        auto sx = static_cast<int32_t>(s.left), sy = static_cast<int32_t>(s.top + r);
        auto dx = static_cast<int32_t>(d.left), dy = static_cast<int32_t>(d.top + r);
        if (rop == Rop::kSrcCopy && copy_row_direct(dst.view, dx, dy, src, sx, sy, n)) continue;
        row.resize(static_cast<size_t>(n));
        read_pixels(src, sx, sy, n, row.data());
        rop_row(dst.view, dx, dy, n, row.data(), rop, 0);
    }
}

// Cuts a destination box and its source box (same size, offset by dx, dy) by the same amounts
// so that both lie inside their surfaces and the destination inside its clip.
bool clip_pair(Box* d, Box* s, const Box& dst_clip, const Box& src_bounds) {
    Box want = intersect(*d, dst_clip);
    int64_t dx = s->left - d->left, dy = s->top - d->top;
    Box src_want =
        intersect({want.left + dx, want.top + dy, want.right + dx, want.bottom + dy}, src_bounds);
    *s = src_want;
    *d = {src_want.left - dx, src_want.top - dy, src_want.right - dx, src_want.bottom - dy};
    return !d->empty();
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    Rop op;
    if (!parse_rop(rop, &op)) return FALSE;
    Source src;
    if (rop_uses_source(op) && !source_of(hdcSrc, &src)) return FALSE;
    auto dc = get_dc(hdc);
    if (!dc) return FALSE;
    std::lock_guard lock(dc->mu);
    Target t;
    if (!target_of(*dc, &t)) return FALSE;
    if (cx <= 0 || cy <= 0) return TRUE;
    Box d = device_box(t, x, y, cx, cy);
    if (!rop_uses_source(op)) {
        bool none;
        uint32_t pat = brush_argb(*dc, &none);
        if (op == Rop::kPatCopy && none) return TRUE;
        d = intersect(d, box_of(t.clip));
        for (int64_t r = d.top; !d.empty() && r < d.bottom; ++r)
            rop_row(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(r),
                    static_cast<int32_t>(d.right - d.left), nullptr, op, pat);
        return TRUE;
    }
    int64_t sx = int64_t{x1} + src.origin.x, sy = int64_t{y1} + src.origin.y;
    Box s{sx, sy, sx + cx, sy + cy};
    if (clip_pair(&d, &s, box_of(t.clip), {0, 0, src.view.width, src.view.height}))
        copy_rows(t, d, src.view, s, op);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Rop op;
    if (!parse_rop(rop, &op) || rop_uses_source(op)) return FALSE;
    int64_t left = w < 0 ? int64_t{x} + w : x, top = h < 0 ? int64_t{y} + h : y;
    if (left < INT32_MIN || top < INT32_MIN) return get_dc(hdc) ? TRUE : FALSE;  // wholly outside
    return BitBlt(hdc, static_cast<int>(left), static_cast<int>(top),
                  w < 0 ? -int64_t{w} > INT32_MAX ? INT32_MAX : -w : w,
                  h < 0 ? -int64_t{h} > INT32_MAX ? INT32_MAX : -h : h, nullptr, 0, 0, rop);
}
