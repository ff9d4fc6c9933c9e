/*
 * Turns GDI raster-operation codes into Rop values and applies them one row at a time. rop_row
 * chooses a plain write, a fill, or a read-combine-write of the destination, and combine gives
 * each operation's result per pixel. source_of takes a shared reference to a source DC's bitmap,
 * so its pixels outlive the DC lock. fill_box clips a 64-bit box to a Target before filling.
 */
#include "platform/gdi32/raster.h"

#include <vector>

namespace rt::gdi {

bool parse_rop(DWORD rop, Rop* out) {
    // CAPTUREBLT and NOMIRRORBITMAP are masked off, so they are accepted and have no effect.
    switch (rop & ~static_cast<DWORD>(CAPTUREBLT | NOMIRRORBITMAP)) {
        case SRCCOPY:
            *out = Rop::kSrcCopy;
            return true;
        case SRCPAINT:
            *out = Rop::kSrcPaint;
            return true;
        case SRCAND:
            *out = Rop::kSrcAnd;
            return true;
        case SRCINVERT:
            *out = Rop::kSrcInvert;
            return true;
        case NOTSRCCOPY:
            *out = Rop::kNotSrcCopy;
            return true;
        case DSTINVERT:
            *out = Rop::kDstInvert;
            return true;
        case PATCOPY:
            *out = Rop::kPatCopy;
            return true;
        case BLACKNESS:
            *out = Rop::kBlackness;
            return true;
        case WHITENESS:
            *out = Rop::kWhiteness;
            return true;
        default:
            return false;
    }
}

bool rop_uses_source(Rop rop) {
    return rop == Rop::kSrcCopy || rop == Rop::kSrcPaint || rop == Rop::kSrcAnd ||
           rop == Rop::kSrcInvert || rop == Rop::kNotSrcCopy;
}

namespace {

uint32_t combine(Rop rop, uint32_t s, uint32_t d, uint32_t pat) {
    constexpr uint32_t kOpaque = 0xFF000000u;
    switch (rop) {
        case Rop::kSrcCopy:
            return s;
        case Rop::kSrcPaint:
            // Bitwise operations also touch the alpha byte, so these results are forced opaque.
            return (s | d) | kOpaque;
        case Rop::kSrcAnd:
            return (s & d) | kOpaque;
        case Rop::kSrcInvert:
            return (s ^ d) | kOpaque;
        case Rop::kNotSrcCopy:
            return ~s | kOpaque;
        case Rop::kDstInvert:
            return ~d | kOpaque;
        case Rop::kPatCopy:
            return pat;
        case Rop::kBlackness:
            return kOpaque;
        case Rop::kWhiteness:
            return 0xFFFFFFFFu;
    }
    return d;
}

}  // namespace

void rop_row(const PixelView& v, int32_t x, int32_t y, int32_t n, const uint32_t* src, Rop rop,
             uint32_t pat) {
    if (n <= 0) return;
    if (rop == Rop::kSrcCopy) return write_pixels(v, x, y, n, src);
    if (rop == Rop::kPatCopy || rop == Rop::kBlackness || rop == Rop::kWhiteness)
        return fill_pixels(v, x, y, n, combine(rop, 0, 0, pat));
    // The scratch row belongs to each thread and is kept between calls, so blits running on
    // different threads never share it.
    thread_local std::vector<uint32_t> dst;
    dst.resize(static_cast<size_t>(n));
    read_pixels(v, x, y, n, dst.data());
    // A null src reads as 0, which suits kDstInvert because it needs no source.
    for (int32_t i = 0; i < n; ++i) dst[i] = combine(rop, src ? src[i] : 0, dst[i], pat);
    write_pixels(v, x, y, n, dst.data());
}

bool source_of(HDC hdc, Source* out) {
    DcLock dc(hdc);
    if (!dc) return false;
    if (!dc->bitmap || !dc->bitmap->view.bits) return false;
    // shared_from_this works here because objects are made with make_shared. The reference keeps
    // the pixel memory alive once the DC lock is released.
    out->bitmap = std::static_pointer_cast<Bitmap>(dc->bitmap->shared_from_this());
    out->view = dc->bitmap->view;
    out->origin = dc->origin;
    return true;
}

void fill_box(const Target& t, Box box, uint32_t argb) {
    // The intersection is taken in 64 bits first. Because the clip lies inside the surface, the
    // int32 casts below stay in range.
    Box b = intersect(box, box_of(t.clip));
    if (b.empty()) return;
    auto x = static_cast<int32_t>(b.left);
    auto n = static_cast<int32_t>(b.right - b.left);
    for (auto y = static_cast<int32_t>(b.top); y < b.bottom; ++y)
        fill_pixels(t.view, x, y, n, argb);
}

}  // namespace rt::gdi
