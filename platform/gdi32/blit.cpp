// BitBlt and PatBlt.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi32/raster.h"
#include "platform/gdi32/surface.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define RT_GDI_SSSE3 1
#else
#define RT_GDI_SSSE3 0
#endif

using namespace rt::gdi;

namespace {

uint32_t brush_argb(const DeviceContext& dc, bool* none) {
    *none = !dc.brush || dc.brush->log.lbStyle == BS_NULL;
    return dc.brush ? argb_of(dc.brush->log.lbColor) : 0xFF000000u;
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

constexpr uint32_t kOpaque = 0xFF000000u;

// Rows of a copy: `count` rows of n pixels, each row `step` bytes from the previous one.
struct Rows {
    const uint8_t* from;
    int64_t from_step;
    uint8_t* to;
    int64_t to_step;
    int32_t n;
    int32_t count;
};

template <class Fn>
void each_row(Rows r, Fn fn) {
    for (; r.count > 0; --r.count, r.from += r.from_step, r.to += r.to_step) fn(r.from, r.to);
}

// 24-bit pixels to 32-bit ones; a source without alpha reads as opaque. Each pixel is read as a
// word, so the byte after the last one must be readable (widen_box sees to that).
void widen_words(const uint8_t* from, uint8_t* to, int32_t n) {
    for (int32_t i = 0; i < n; ++i, from += 3, to += 4) store32(to, load32(from) | kOpaque);
}

void widen_rows_scalar(Rows r) {
    each_row(r, [n = r.n](const uint8_t* from, uint8_t* to) { widen_words(from, to, n); });
}

#if RT_GDI_SSSE3
// Four pixels a shuffle: 16 bytes are read for their 12, so a group is taken only while two
// more pixels follow it in the row, and the rest go a word at a time. (No lambdas here: they
// would not inherit the target.)
__attribute__((target("ssse3"))) void widen_rows_ssse3(Rows r) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    for (; r.count > 0; --r.count, r.from += r.from_step, r.to += r.to_step) {
        const uint8_t* from = r.from;
        uint8_t* to = r.to;
        int32_t i = 0;
        for (; i + 6 <= r.n; i += 4, from += 12, to += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                             _mm_or_si128(_mm_shuffle_epi8(v, order), opaque));
        }
        widen_words(from, to, r.n - i);
    }
}
#endif

using RowsFn = void (*)(Rows);

RowsFn widen_rows() {
#if RT_GDI_SSSE3
    static const RowsFn fn = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") ? widen_rows_ssse3 : widen_rows_scalar;
    }();
    return fn;
#else
    return widen_rows_scalar;
#endif
}

// Widens a box of rows whose source memory ends at `end`. Only the row that lies last in memory
// can end there; its last pixel is then copied byte by byte. Columns (a level bar is one pixel
// wide) take a loop of their own.
void widen_box(Rows r, const uint8_t* end) {
    const uint8_t* last = r.from_step > 0 ? r.from + r.from_step * (r.count - 1) : r.from;
    if (last + 3 * int64_t{r.n} + 1 <= end) {
        if (r.n == 1)
            return each_row(
                r, [](const uint8_t* from, uint8_t* to) { store32(to, load32(from) | kOpaque); });
        return widen_rows()(r);
    }
    Rows tight = r;  // the last row in memory: first or last in copying order
    if (r.from_step > 0)
        tight.from = last, tight.to = r.to + r.to_step * (r.count - 1);
    else
        r.from += r.from_step, r.to += r.to_step;
    --r.count;
    if (r.count > 0) widen_box(r, end);
    tight.count = 1, --tight.n;
    widen_rows()(tight);
    const uint8_t* from = tight.from + 3 * tight.n;
    uint8_t* to = tight.to + 4 * tight.n;
    to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
}

void narrow_row(const uint8_t* from, uint8_t* to, int32_t n) {
    for (int32_t i = 0; i < n; ++i, from += 4, to += 3)
        to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// A plain copy between the common formats, the format decided once for all rows; false when
// the formats need the general path. Within one surface the rows go bottom to top when the
// destination lies below the source, and each row is moved as a whole, so any overlap works.
// Images are small (a level bar is 3x13), so short rows between two surfaces are copied a word
// at a time rather than by a library call per row.
bool copy_box_direct(const PixelView& dst, const Box& d, const PixelView& src, const Box& s) {
    bool same = src.bits == dst.bits;
    if ((src.bpp != 24 && src.bpp != 32) || (dst.bpp != 24 && dst.bpp != 32) ||
        (same && src.bpp != dst.bpp))
        return false;
    auto n = static_cast<int32_t>(d.right - d.left);
    auto rows = static_cast<int32_t>(d.bottom - d.top);
    bool upward = same && s.top < d.top;
    int32_t from_px = src.bpp / 8, to_px = dst.bpp / 8;
    auto first = [&](int64_t top) { return static_cast<int32_t>(upward ? top + rows - 1 : top); };
    const uint8_t* from = src.row(first(s.top)) + s.left * from_px;
    uint8_t* to = dst.row(first(d.top)) + d.left * to_px;
    int64_t from_step = (src.top_down != upward) ? src.stride : -int64_t{src.stride};
    int64_t to_step = (dst.top_down != upward) ? dst.stride : -int64_t{dst.stride};
    Rows r{from, from_step, to, to_step, n, rows};
    if (from_px == 3 && to_px == 4) {
        const uint8_t* end = src.bits + int64_t{src.stride} * src.height;
        const uint8_t* last = from_step > 0 ? from + from_step * (rows - 1) : from;
        if (n == 1 && last + 4 <= end) {  // a column (a level bar): a word a row
            for (; rows > 0; --rows, from += from_step, to += to_step)
                store32(to, load32(from) | kOpaque);
            return true;
        }
        widen_box(r, end);
    } else if (from_px == 4 && to_px == 3) {
        each_row(r, [n](const uint8_t* f, uint8_t* t) { narrow_row(f, t, n); });
    } else if (from_px == 4 && !same && n <= 8) {
        each_row(r, [n](const uint8_t* f, uint8_t* t) {
            for (int32_t i = 0; i < n * 4; i += 4) store32(t + i, load32(f + i));
        });
    } else {
        auto bytes = static_cast<size_t>(n) * from_px;
        each_row(r, [bytes](const uint8_t* f, uint8_t* t) { std::memmove(t, f, bytes); });
    }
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
    DcLock dc(hdc);
    if (!dc) return FALSE;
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
    if (left < INT32_MIN || top < INT32_MIN) return dc_alive(hdc) ? TRUE : FALSE;  // wholly outside
    return BitBlt(hdc, static_cast<int>(left), static_cast<int>(top),
                  w < 0 ? -int64_t{w} > INT32_MAX ? INT32_MAX : -w : w,
                  h < 0 ? -int64_t{h} > INT32_MAX ? INT32_MAX : -h : h, nullptr, 0, 0, rop);
}

namespace rt::gdi {

bool draw_bitmap(HDC to, HBITMAP bitmap, int x, int y, int cx, int cy) {
    std::shared_ptr<Bitmap> b = get_object<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || (!b->stock && b->selections.load(std::memory_order_relaxed) > 0)) return false;
    DcLock dc(to);
    if (!dc) return false;
    const PixelView& src = b->view;
    if (cx <= 0) cx = src.width;
    if (cy <= 0) cy = src.height;
    Target t;
    if (!target_of(*dc, &t)) return false;
    // The image's rectangle on the surface, cut by the clip (which lies inside the surface) and
    // by the image's own size.
    int64_t left = int64_t{x} + t.origin.x, top = int64_t{y} + t.origin.y;
    Box d{std::max<int64_t>(left, t.clip.left), std::max<int64_t>(top, t.clip.top),
          std::min<int64_t>(left + std::min(cx, src.width), t.clip.right),
          std::min<int64_t>(top + std::min(cy, src.height), t.clip.bottom)};
    if (!src.bits || d.empty()) return true;
    Box s{d.left - left, d.top - top, d.right - left, d.bottom - top};
    if (!copy_box_direct(t.view, d, src, s)) copy_rows(t, d, src, s, Rop::kSrcCopy);
    return true;
}

}  // namespace rt::gdi
