// Drawing images: the source is brought to a 24- or 32-bit DIB section of the requested size
// (GDI copies and scales), then the rasteriser composes it into the output.
#include <algorithm>
#include <vector>

#include "runtime/image/compose.h"
#include "runtime/image/draw_state.h"
#include "runtime/image/image.h"
#include "runtime/image/image_internal.h"

namespace {

// A source ready for composing, and the bitmaps made on the way (deleted afterwards).
struct Source {
    HBITMAP dib = nullptr;
    std::vector<HBITMAP> made;
    bool icon = false;
    ~Source() {
        for (HBITMAP b : made) DeleteObject(b);
    }
    HBITMAP keep(HBITMAP b) {
        if (b) made.push_back(b);
        return b;
    }
};

int32_t bits_of(HBITMAP bitmap) {
    BITMAP bm{};
    return GetObjectA(bitmap, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
}

void make_opaque_if_no_alpha(uint8_t* bits, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bits[i * 4 + 3]) return;
    for (size_t i = 0; i < count; ++i) bits[i * 4 + 3] = 255;
}

// A copy of a bitmap's pixels in a new bottom-up DIB section of 24 or 32 bits.
HBITMAP dib_copy(HBITMAP bitmap, int32_t depth, bool opaque_without_alpha) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    uint8_t* bits = nullptr;
    HBITMAP copy = dib_create(bm.bmWidth, bm.bmHeight, depth, &bits);
    if (!copy) return nullptr;
    BITMAPINFO info = dib_info(bm.bmWidth, bm.bmHeight, depth);
    HDC dc = CreateCompatibleDC(nullptr);
    int got = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits, &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (got <= 0) {
        DeleteObject(copy);
        return nullptr;
    }
    if (depth == 32 && opaque_without_alpha)
        make_opaque_if_no_alpha(bits, static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    return copy;
}

// Alpha 255 where the icon's AND mask is black, 0 where it is white.
void apply_mask(HBITMAP mask, int32_t width, int32_t height, uint8_t* bits) {
    BITMAP bm{};
    if (!GetObjectA(mask, sizeof bm, &bm)) return;
    std::vector<uint8_t> m(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    BITMAPINFO info = dib_info(bm.bmWidth, bm.bmHeight, 32);  // bottom-up, as the icon DIB
    HDC dc = CreateCompatibleDC(nullptr);
    int got =
        GetDIBits(dc, mask, 0, static_cast<UINT>(bm.bmHeight), m.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (got <= 0) return;
    int32_t skip = bm.bmHeight - height;  // a monochrome icon's mask holds the AND half on top
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width && x < bm.bmWidth; ++x) {
            const uint8_t* mp = &m[(static_cast<size_t>(row + skip) * bm.bmWidth + x) * 4];
            bits[(static_cast<size_t>(row) * width + x) * 4 + 3] = mp[0] ? 0 : 255;
        }
}

HBITMAP icon_to_dib(HICON icon) {
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii)) return nullptr;
    BITMAP bm{};
    GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    int32_t width = bm.bmWidth, height = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    HBITMAP result = nullptr;
    if (ii.hbmColor && img_has_alpha(ii.hbmColor)) {
        result = dib_copy(ii.hbmColor, 32, false);
    } else if (uint8_t* bits = nullptr; (result = dib_create(width, height, 32, &bits))) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, result);
        DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_IMAGE);
        SelectObject(dc, old);
        DeleteDC(dc);
        apply_mask(ii.hbmMask, width, height, bits);
    }
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return result;
}

// The image as a DIB section (itself when it is one).
HBITMAP as_dib(HANDLE image, Source* src) {
    if (GetObjectType(image) != OBJ_BITMAP) {
        src->icon = true;
        return src->keep(icon_to_dib(static_cast<HICON>(image)));
    }
    auto* bitmap = static_cast<HBITMAP>(image);
    DIBSECTION ds;
    if (dib_query(bitmap, &ds)) return bitmap;
    return src->keep(dib_copy(bitmap, bits_of(bitmap) == 32 ? 32 : 24, true));
}

// The part of a w x h scaled copy that falls on the output: only it is computed.
struct Window {
    int32_t x, y, w, h;  // within the w x h copy
};

// The visible part of a copy drawn at (x, y) with size w x h; false when none is visible.
bool visible_window(const Canvas& c, int32_t x, int32_t y, int32_t w, int32_t h, Window* out) {
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, c.width);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, c.height);
    if (right <= left || bottom <= top) return false;
    *out = Window{static_cast<int32_t>(left - x), static_cast<int32_t>(top - y),
                  static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
    return true;
}

// The scaled copy's bitmap and the two memory DCs, kept on the thread from one drawing to the
// next: the level display scales the same backdrop into a bar of the same size 54 times a
// tick. The handles are checked before each use, so a GDI that was reset is noticed.
class ScaleScratch {
  public:
    ~ScaleScratch() { release(); }

    // The bitmap, width x height at depth bits, selected into to(); null when GDI fails.
    HBITMAP bitmap(int32_t width, int32_t height, int32_t depth) {
        if (!dcs_alive()) release();
        if (!from_) from_ = CreateCompatibleDC(nullptr);
        if (!to_) to_ = CreateCompatibleDC(nullptr);
        if (!from_ || !to_) return nullptr;
        if (bitmap_ && (width_ != width || height_ != height || depth_ != depth ||
                        GetObjectType(bitmap_) != OBJ_BITMAP))
            drop_bitmap();
        fresh_ = !bitmap_;
        if (!bitmap_) {
            bitmap_ = dib_create(width, height, depth, nullptr);
            if (!bitmap_) return nullptr;
            to_first_ = SelectObject(to_, bitmap_);
            width_ = width, height_ = height, depth_ = depth;
        }
        return bitmap_;
    }
    // True when the last bitmap() call made a new bitmap (its pixels are not a copy yet).
    bool fresh() const { return fresh_; }
    HDC from() const { return from_; }
    HDC to() const { return to_; }

  private:
    bool dcs_alive() const {
        return (!from_ || GetObjectType(from_) == OBJ_MEMDC) &&
               (!to_ || GetObjectType(to_) == OBJ_MEMDC);
    }
    void drop_bitmap() {
        if (to_ && to_first_) SelectObject(to_, to_first_);
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = nullptr, to_first_ = nullptr;
    }
    void release() {
        drop_bitmap();
        if (from_) DeleteDC(from_);
        if (to_) DeleteDC(to_);
        from_ = to_ = nullptr;
    }

    HDC from_ = nullptr, to_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ to_first_ = nullptr;
    int32_t width_ = 0, height_ = 0, depth_ = 0;
    bool fresh_ = false;
};

thread_local ScaleScratch scale_scratch;

// What a scaled copy was made from: the same source pixels scaled the same way give the
// same copy, so it is made again only when one of these differs. Only 24- and 32-bit sources
// of a few kilobytes are remembered.
struct ScaleKey {
    HBITMAP source = nullptr;
    const void* bits = nullptr;
    int32_t source_width = 0, source_height = 0, source_depth = 0;
    int32_t width = 0, height = 0;
    Window win{};
    std::vector<uint8_t> pixels;

    static constexpr size_t kMaxPixelBytes = 16 * 1024;

    static size_t size_of(const DIBSECTION& ds) {
        return static_cast<size_t>(ds.dsBm.bmWidthBytes) * static_cast<size_t>(ds.dsBm.bmHeight);
    }
    bool matches(HBITMAP dib, const DIBSECTION& ds, int32_t w, int32_t h, const Window& wn) const {
        size_t size = size_of(ds);
        return source == dib && bits == ds.dsBm.bmBits && source_width == ds.dsBm.bmWidth &&
               source_height == ds.dsBm.bmHeight && source_depth == ds.dsBm.bmBitsPixel &&
               width == w && height == h && win.x == wn.x && win.y == wn.y && win.w == wn.w &&
               win.h == wn.h && pixels.size() == size &&
               std::equal(pixels.begin(), pixels.end(),
                          static_cast<const uint8_t*>(ds.dsBm.bmBits));
    }
    void remember(HBITMAP dib, const DIBSECTION& ds, int32_t w, int32_t h, const Window& wn) {
        size_t size = size_of(ds);
        // Below 24 bits the colours also depend on a colour table, which is not compared.
        if (size > kMaxPixelBytes || ds.dsBm.bmBitsPixel < 24) return forget();
        const auto* from = static_cast<const uint8_t*>(ds.dsBm.bmBits);
        pixels.assign(from, from + size);
        source = dib, bits = ds.dsBm.bmBits, source_width = ds.dsBm.bmWidth;
        source_height = ds.dsBm.bmHeight, source_depth = ds.dsBm.bmBitsPixel;
        width = w, height = h, win = wn;
    }
    void forget() {
        source = nullptr;
        pixels.clear();
    }
};

thread_local ScaleKey scale_key;

// The window of the source DIB section scaled to width x height, in the thread's scratch
// bitmap of the window's size (valid until the next scaling on this thread).
HBITMAP scaled_copy(HBITMAP dib, const DIBSECTION& ds, int32_t width, int32_t height,
                    const Window& win) {
    int32_t depth = ds.dsBm.bmBitsPixel <= 24 ? 24 : 32;
    HBITMAP copy = scale_scratch.bitmap(win.w, win.h, depth);
    if (!copy) return nullptr;
    if (scale_scratch.fresh()) scale_key.forget();
    if (scale_key.matches(dib, ds, width, height, win)) return copy;
    HDC from = scale_scratch.from(), to = scale_scratch.to();
    HGDIOBJ old_from = SelectObject(from, dib);
    if (ds.dsBm.bmWidth == width && ds.dsBm.bmHeight == height) {
        BitBlt(to, 0, 0, win.w, win.h, from, win.x, win.y, SRCCOPY);
    } else {
        // Every pixel of the window is written, so the previous contents do not show.
        SetStretchBltMode(to, ds.dsBm.bmBitsPixel < 32 ? HALFTONE : BLACKONWHITE);
        if (ds.dsBm.bmBitsPixel < 32) SetBrushOrgEx(to, 0, 0, nullptr);
        StretchBlt(to, -win.x, -win.y, width, height, from, 0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight,
                   SRCCOPY);
    }
    SelectObject(from, old_from);
    scale_key.remember(dib, ds, width, height, win);
    return copy;
}

PixelView view_of(const DIBSECTION& ds) {
    return PixelView{static_cast<const uint8_t*>(ds.dsBm.bmBits),
                     ds.dsBm.bmWidth,
                     ds.dsBm.bmHeight,
                     ds.dsBm.bmWidthBytes,
                     ds.dsBm.bmBitsPixel / 8,
                     ds.dsBmih.biHeight < 0};
}

// The source at exactly width x height, 24 or 32 bits: the image itself when it is such a
// DIB section, else a scaled copy of the window only (r then names that window).
bool prepare(HANDLE image, const Canvas& c, Source* src, PixelView* view, CopyRect* r) {
    HBITMAP dib = as_dib(image, src);
    DIBSECTION ds;
    if (!dib || !dib_query(dib, &ds)) return false;
    if ((ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32) && ds.dsBm.bmWidth == r->w &&
        ds.dsBm.bmHeight == r->h) {
        *view = view_of(ds);
        return true;
    }
    Window win;
    if (!visible_window(c, r->dst_x, r->dst_y, r->w, r->h, &win)) return false;
    if (!dib_query(scaled_copy(dib, ds, r->w, r->h, win), &ds)) return false;
    *view = view_of(ds);
    *r = CopyRect{0, 0, r->dst_x + win.x, r->dst_y + win.y, win.w, win.h};
    return true;
}

void compose(DrawState* s, HANDLE image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t k,
             bool constant_alpha) {
    if (!image || w <= 0 || h <= 0 || !image_size_ok(w, h)) return;
    Source src;
    PixelView view;
    CopyRect r{0, 0, x, y, w, h};
    if (!prepare(image, s->canvas, &src, &view, &r)) return;
    ImageBlend blend{std::clamp(k, 0, 255), constant_alpha || src.icon};
    canvas_compose_image(&s->canvas, view, r, blend);
}

void image_scaled(DrawState* s, HANDLE image, int32_t x, int32_t y, int32_t w, int32_t h) {
    compose(s, image, x, y, w, h, 255, false);
}

void image_alpha(DrawState* s, HANDLE image, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t alpha) {
    if (GetObjectType(image) == OBJ_BITMAP) compose(s, image, x, y, w, h, alpha, true);
}

void image_natural(DrawState* s, HANDLE image, int32_t x, int32_t y) {
    BITMAP bm{};
    if (GetObjectType(image) == OBJ_BITMAP) {
        GetObjectA(image, sizeof bm, &bm);
    } else if (ICONINFO ii{}; GetIconInfo(static_cast<HICON>(image), &ii)) {
        GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        if (!ii.hbmColor) bm.bmHeight /= 2;
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
    }
    image_scaled(s, image, x, y, bm.bmWidth, bm.bmHeight);
}

intptr_t grab(DrawState* s, ObjNumber number, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (number != -1 && img_handle(number) == s->own_bitmap) return 0;  // the output itself
    const Canvas& c = s->canvas;
    int32_t left = std::max(x, 0), top = std::max(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + w, c.width);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + h, c.height);
    if (w <= 0 || h <= 0 || right <= left || bottom <= top) return 0;
    auto cw = static_cast<int32_t>(right - left), ch = static_cast<int32_t>(bottom - top);
    intptr_t result = img_create_depth(number, cw, ch, c.bytes_per_pixel * 8);
    DIBSECTION ds;
    if (!result || !dib_query(img_handle(number == -1 ? result : number), &ds)) return result;
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    for (int32_t row = 0; row < ch; ++row)
        std::copy_n(pixel_at(&c, left, top + row), static_cast<size_t>(cw) * c.bytes_per_pixel,
                    bits + static_cast<intptr_t>(ch - 1 - row) * ds.dsBm.bmWidthBytes);
    return result;
}

}  // namespace

void draw_image_ops(DrawOps* ops) {
    ops->image_natural = image_natural;
    ops->image_scaled = image_scaled;
    ops->image_alpha = image_alpha;
    ops->grab = grab;
}

void draw_image(HANDLE image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (DrawState* s = draw_current()) s->ops.image_scaled(s, image, x, y, width, height);
}

void draw_image_natural(HANDLE image, int32_t x, int32_t y) {
    if (DrawState* s = draw_current()) s->ops.image_natural(s, image, x, y);
}

void draw_image_alpha(HANDLE image, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t alpha) {
    if (DrawState* s = draw_current()) s->ops.image_alpha(s, image, x, y, width, height, alpha);
}

intptr_t draw_grab_image(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawState* s = draw_current();
    return s ? s->ops.grab(s, number, x, y, width, height) : 0;
}
