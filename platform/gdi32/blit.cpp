// BitBlt and PatBlt.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi32/raster.h"
#include "platform/gdi32/surface.h"

using namespace rt::gdi;

namespace {

uint32_t brush_argb(const DeviceContext& dc, bool* none) {
    *none = !dc.brush || dc.brush->log.lbStyle == BS_NULL;
    return dc.brush ? argb_of(dc.brush->log.lbColor) : 0xFF000000u;
}

// 24-bit pixels to 32-bit ones; a source without alpha reads as opaque. A pixel is read as a
// 4-byte word where one more byte is still inside the source memory (ending at `end`), so only
// the very last pixel of a bitmap is read byte by byte. Two pixels a round: rows are short.
void widen_row(const uint8_t* from, uint8_t* to, int32_t n, const uint8_t* end) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    int32_t words = from + int64_t{n} * 3 < end ? n : n - 1, i = 0;
    for (; i + 2 <= words; i += 2, from += 6, to += 8) {
        uint32_t px[2];
        std::memcpy(&px[0], from, 4);
        std::memcpy(&px[1], from + 3, 4);
        px[0] |= kOpaque, px[1] |= kOpaque;
        std::memcpy(to, px, 8);
    }
    if (i < words) {
        uint32_t px;
        std::memcpy(&px, from, 4);
        px |= kOpaque;
        std::memcpy(to, &px, 4);
        ++i, from += 3, to += 4;
    }
    if (i < n) to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
}

void narrow_row(const uint8_t* from, uint8_t* to, int32_t n) {
    for (int32_t i = 0; i < n; ++i, from += 4, to += 3)
        to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// A plain copy between the common formats, the format decided once for all rows; false when
// the formats need the general path. Within one surface the rows go bottom to top when the
// destination lies below the source, and each row is moved as a whole, so any overlap works.
bool copy_box_direct(const PixelView& dst, const Box& d, const PixelView& src, const Box& s) {
    bool same = src.bits == dst.bits;
    if ((src.bpp != 24 && src.bpp != 32) || (dst.bpp != 24 && dst.bpp != 32) ||
        (same && src.bpp != dst.bpp))
        return false;
    auto n = static_cast<int32_t>(d.right - d.left);
    int64_t rows = d.bottom - d.top;
    bool upward = same && s.top < d.top;
    int32_t from_px = src.bpp / 8, to_px = dst.bpp / 8;
    auto first = [&](int64_t top) { return static_cast<int32_t>(upward ? top + rows - 1 : top); };
    const uint8_t* from = src.row(first(s.top)) + s.left * from_px;
    uint8_t* to = dst.row(first(d.top)) + d.left * to_px;
    int64_t from_step = (src.top_down != upward) ? src.stride : -int64_t{src.stride};
    int64_t to_step = (dst.top_down != upward) ? dst.stride : -int64_t{dst.stride};
    auto each_row = [&](auto copy) {
        for (int64_t r = 0; r < rows; ++r, from += from_step, to += to_step) copy(from, to);
    };
    const uint8_t* src_end = src.bits + int64_t{src.stride} * src.height;
    auto bytes = static_cast<size_t>(n) * from_px;
    if (from_px == to_px)
        each_row([&](const uint8_t* f, uint8_t* t) { std::memmove(t, f, bytes); });
    else if (from_px == 3)
        each_row([&](const uint8_t* f, uint8_t* t) { widen_row(f, t, n, src_end); });
    else
        each_row([&](const uint8_t* f, uint8_t* t) { narrow_row(f, t, n); });
    return true;
}

// Copies rows of the source box (device coordinates of src) to the destination box of the same
// size. Rows are read before they are written, so a copy within one surface works for any
// overlap.
void copy_rows(const Target& dst, const Box& d, const PixelView& src, const Box& s, Rop rop) {
    if (rop == Rop::kSrcCopy && copy_box_direct(dst.view, d, src, s)) return;
    auto n = static_cast<int32_t>(d.right - d.left);
    int64_t rows = d.bottom - d.top;
    bool upward = src.bits == dst.view.bits && s.top < d.top;
    thread_local std::vector<uint32_t> row;
    row.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < rows; ++i) {
        int64_t r = upward ? rows - 1 - i : i;
        auto sx = static_cast<int32_t>(s.left), sy = static_cast<int32_t>(s.top + r);
        auto dx = static_cast<int32_t>(d.left), dy = static_cast<int32_t>(d.top + r);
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

namespace rt::gdi {

bool draw_bitmap(HDC to, HBITMAP bitmap, int x, int y, int cx, int cy) {
    std::shared_ptr<Bitmap> b = get_object<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || (!b->stock && b->selections.load(std::memory_order_relaxed) > 0)) return false;
    auto dc = get_dc(to);
    if (!dc) return false;
    const PixelView& src = b->view;
    if (cx <= 0) cx = src.width;
    if (cy <= 0) cy = src.height;
    std::lock_guard lock(dc->mu);
    Target t;
    if (!target_of(*dc, &t)) return false;
    Box d = device_box(t, x, y, cx, cy), s{0, 0, cx, cy};
    if (src.bits && clip_pair(&d, &s, box_of(t.clip), {0, 0, src.width, src.height}))
        copy_rows(t, d, src, s, Rop::kSrcCopy);
    return true;
}

}  // namespace rt::gdi
