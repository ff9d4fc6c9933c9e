// AlphaBlend (msimg32): source over destination with per-pixel and constant alpha; stretching
// picks the nearest source pixel.
#include <algorithm>
#include <vector>

#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

// Byte c of a packed pixel, counting from the least significant; blend treats c = 3 as alpha.
uint32_t channel(uint32_t p, int c) {
    return (p >> (8 * c)) & 0xFF;
}

// Src is scaled by the constant alpha k first; then Dst = Src + (1 - Srcα) * Dst, where Srcα is
// the scaled source alpha (per-pixel) or k itself (constant only). Every channel, alpha too.
uint32_t blend(uint32_t s, uint32_t d, uint32_t k, bool per_pixel) {
    // Worked example with k = 128, source alpha 255, a source channel of 200 and a destination
    // channel of 100: sa comes to about 128, so v is about 100 + 50 = 150.
    uint32_t sa = per_pixel ? div255(channel(s, 3) * k) : k;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t v = div255(channel(s, c) * k) + div255(channel(d, c) * (255 - sa));
        // The sum can pass 255 when a source channel exceeds its own alpha; it is clamped so it
        // cannot carry into the next byte.
        out |= std::min<uint32_t>(v, 255) << (8 * c);
    }
    return out;
}

bool overlaps(const Box& a, const Box& b) {
    return !intersect(a, b).empty();
}

// Source pixels are chosen from `full`, the unclipped destination box, so clipping to `d` does not
// shift the mapping. Example: full is 20 rows high and s is 10, so destination row 7 reads source
// row 3.
void blend_rows(const Target& t, const Box& d, const Box& full, const PixelView& src, const Box& s,
                BLENDFUNCTION f) {
    bool per_pixel = f.AlphaFormat & AC_SRC_ALPHA;
    int64_t dw = full.right - full.left, dh = full.bottom - full.top;
    int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    auto n = static_cast<int32_t>(d.right - d.left);
    // srow holds the whole source width, because sx can land anywhere in it; drow covers only the
    // clipped span.
    std::vector<uint32_t> srow(static_cast<size_t>(sw)), drow(static_cast<size_t>(n));
    for (int64_t y = d.top; y < d.bottom; ++y) {
        int64_t sy = s.top + (y - full.top) * sh / dh;
        read_pixels(src, static_cast<int32_t>(s.left), static_cast<int32_t>(sy),
                    static_cast<int32_t>(sw), srow.data());
        read_pixels(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(y), n, drow.data());
        for (int32_t i = 0; i < n; ++i) {
            int64_t sx = (d.left + i - full.left) * sw / dw;
            drow[i] =
                blend(srow[static_cast<size_t>(sx)], drow[i], f.SourceConstantAlpha, per_pixel);
        }
        write_pixels(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(y), n, drow.data());
    }
}

}  // namespace

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
    // Only source-over with no flags is taken, and AlphaFormat may carry nothing but AC_SRC_ALPHA.
    if (ftn.BlendOp != AC_SRC_OVER || ftn.BlendFlags != 0 || (ftn.AlphaFormat & ~AC_SRC_ALPHA))
        return FALSE;
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) return FALSE;
    Source src;
    if (!source_of(hdcSrc, &src)) return FALSE;
    // Per-pixel alpha needs a 32-bit source, the only depth with an alpha byte.
    if ((ftn.AlphaFormat & AC_SRC_ALPHA) && src.view.bpp != 32) return FALSE;
    DcLock dc(hdcDest);
    if (!dc) return FALSE;
    Target t;
    if (!target_of(*dc, &t)) return FALSE;
    Box s{int64_t{xoriginSrc} + src.origin.x, int64_t{yoriginSrc} + src.origin.y, 0, 0};
    s.right = s.left + wSrc, s.bottom = s.top + hSrc;
    // Unlike the destination, the source is not clipped: any part outside its surface fails the
    // call.
    if (s.left < 0 || s.top < 0 || s.right > src.view.width || s.bottom > src.view.height)
        return FALSE;
    Box full = device_box(t, xoriginDest, yoriginDest, wDest, hDest);
    if (src.view.bits == t.view.bits && overlaps(full, s)) return FALSE;
    // Empty boxes succeed with nothing drawn, but only after every check above has passed.
    if (full.empty() || s.empty()) return TRUE;
    Box d = intersect(full, box_of(t.clip));
    if (!d.empty()) blend_rows(t, d, full, src.view, s, ftn);
    return TRUE;
}
