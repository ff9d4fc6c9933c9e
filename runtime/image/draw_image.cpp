// Drawing images: the source is brought to a 24- or 32-bit DIB section of the requested size
// (GDI copies and scales), then the rasteriser composes it into the output.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi32/image_dc.h"
#include "runtime/image/compose.h"
#include "runtime/image/draw_state.h"
#include "runtime/image/image.h"
#include "runtime/image/image_internal.h"

namespace {

using rt::gdi::DibFacts;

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

// The bitmap and the two memory DCs that scaling goes through, kept on the thread from one
// scaling to the next. The handles are checked before each use, so a GDI that was reset is
// noticed.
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
        if (!bitmap_) {
            bitmap_ = dib_create(width, height, depth, nullptr);
            if (!bitmap_) return nullptr;
            to_first_ = SelectObject(to_, bitmap_);
            width_ = width, height_ = height, depth_ = depth;
        }
        return bitmap_;
    }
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
};

thread_local ScaleScratch scale_scratch;

// The last scaled copy made on the thread, in memory of its own: the level display scales the
// same backdrop into a bar of the same size 54 times a tick. A copy is a function of the
// source's pixel bytes, their layout and the requested size and window, so it is reused only
// when all of these are equal: the bytes are compared in full on every use (a bitmap's pixels
// may be written through its DIB bits at any time, and a handle may come back as another
// bitmap). Only 24- and 32-bit BI_RGB sources of a few kilobytes are kept; below 24 bits the
// colours also depend on a colour table.
class ScaledCopies {
  public:
    static constexpr size_t kMaxSourceBytes = 16 * 1024;

    // The copy made from these source pixels for this size and window, or false.
    bool find(const DibFacts& ds, int32_t width, int32_t height, const Window& win,
              PixelView* out) const {
        if (!valid_ || !same_layout(ds) || width_ != width || height_ != height ||
            win_.x != win.x || win_.y != win.y || win_.w != win.w || win_.h != win.h)
            return false;
        if (std::memcmp(source_.data(), ds.bits, source_.size()) != 0) return false;
        *out = view();
        return true;
    }
    // Keeps a copy read from the scratch bitmap `copy` (win.w x win.h, bottom-up) and the
    // source it was made from; false when this source is not kept.
    bool keep(const DibFacts& ds, int32_t width, int32_t height, const Window& win,
              const DibFacts& copy, PixelView* out) {
        valid_ = false;
        size_t size = source_bytes(ds);
        if (size > kMaxSourceBytes || (ds.bits_per_pixel != 24 && ds.bits_per_pixel != 32) ||
            ds.compression != BI_RGB)
            return false;
        source_.assign(ds.bits, ds.bits + size);
        pixels_.assign(copy.bits, copy.bits + source_bytes(copy));
        source_width_ = ds.width, source_height_ = ds.height;
        source_stride_ = ds.stride, source_depth_ = ds.bits_per_pixel;
        source_top_down_ = ds.top_down;
        width_ = width, height_ = height, win_ = win;
        stride_ = copy.stride, bytes_per_pixel_ = copy.bits_per_pixel / 8;
        top_down_ = copy.top_down;
        valid_ = true;
        *out = view();
        return true;
    }

  private:
    static size_t source_bytes(const DibFacts& ds) {
        return static_cast<size_t>(ds.stride) * static_cast<size_t>(ds.height);
    }
    bool same_layout(const DibFacts& ds) const {
        return source_width_ == ds.width && source_height_ == ds.height &&
               source_stride_ == ds.stride && source_depth_ == ds.bits_per_pixel &&
               source_top_down_ == ds.top_down && ds.compression == BI_RGB &&
               source_.size() == source_bytes(ds);
    }
    PixelView view() const {
        return PixelView{pixels_.data(), win_.w, win_.h, stride_, bytes_per_pixel_, top_down_};
    }

    bool valid_ = false;
    std::vector<uint8_t> source_;
    int32_t source_width_ = 0, source_height_ = 0, source_stride_ = 0, source_depth_ = 0;
    bool source_top_down_ = false;
    int32_t width_ = 0, height_ = 0;
    Window win_{};
    std::vector<uint8_t> pixels_;
    int32_t stride_ = 0, bytes_per_pixel_ = 0;
    bool top_down_ = false;
};

thread_local ScaledCopies scaled_copies;

PixelView view_of(const DibFacts& ds) {
    return PixelView{ds.bits, ds.width, ds.height, ds.stride, ds.bits_per_pixel / 8, ds.top_down};
}

// The window of the source DIB section scaled to width x height: a kept copy, or one made in
// the thread's scratch bitmap (valid until the next scaling on this thread).
bool scaled_copy(HBITMAP dib, const DibFacts& ds, int32_t width, int32_t height, const Window& win,
                 PixelView* out) {
    if (scaled_copies.find(ds, width, height, win, out)) return true;
    int32_t depth = ds.bits_per_pixel <= 24 ? 24 : 32;
    HBITMAP copy = scale_scratch.bitmap(win.w, win.h, depth);
    if (!copy) return false;
    HDC from = scale_scratch.from(), to = scale_scratch.to();
    HGDIOBJ old_from = SelectObject(from, dib);
    if (ds.width == width && ds.height == height) {
        BitBlt(to, 0, 0, win.w, win.h, from, win.x, win.y, SRCCOPY);
    } else {
        // Every pixel of the window is written, so the previous contents do not show.
        SetStretchBltMode(to, ds.bits_per_pixel < 32 ? HALFTONE : BLACKONWHITE);
        if (ds.bits_per_pixel < 32) SetBrushOrgEx(to, 0, 0, nullptr);
        StretchBlt(to, -win.x, -win.y, width, height, from, 0, 0, ds.width, ds.height, SRCCOPY);
    }
    SelectObject(from, old_from);
    DibFacts made;
    if (!rt::gdi::dib_facts(copy, &made)) return false;
    if (!scaled_copies.keep(ds, width, height, win, made, out)) *out = view_of(made);
    return true;
}

// The source at exactly width x height, 24 or 32 bits: the image itself when it is such a
// DIB section, else a scaled copy of the window only (r then names that window).
bool prepare(HANDLE image, const Canvas& c, Source* src, PixelView* view, CopyRect* r) {
    DibFacts ds;
    HBITMAP dib = static_cast<HBITMAP>(image);
    if (!rt::gdi::dib_facts(image, &ds)) {
        dib = as_dib(image, src);
        if (!dib || !rt::gdi::dib_facts(dib, &ds)) return false;
    }
    if ((ds.bits_per_pixel == 24 || ds.bits_per_pixel == 32) && ds.width == r->w &&
        ds.height == r->h) {
        *view = view_of(ds);
        return true;
    }
    Window win;
    if (!visible_window(c, r->dst_x, r->dst_y, r->w, r->h, &win)) return false;
    if (!scaled_copy(dib, ds, r->w, r->h, win, view)) return false;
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
