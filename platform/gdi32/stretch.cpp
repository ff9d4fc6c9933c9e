// StretchBlt: sampling tables per axis for each stretch mode, then rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

// Weights are fixed point with 14 fraction bits, so kOne is 16384 and a tap of kOne counts one
// whole source pixel. Lanes::pixel divides by it with a right shift of 14. The HALFTONE taps of
// each destination pixel sum to exactly kOne.
constexpr int32_t kOne = 1 << 14;  // weight of a whole source pixel

// One axis of a stretch: a source span of `src` pixels starting at src_start (device
// coordinates) drawn over `dst` destination pixels, possibly mirrored.
struct Axis {
    int64_t src_start, src;
    int64_t dst_start, dst;
    // Set when exactly one of the two sizes was negative, because make_axis toggles it once per
    // negative size. Taps::add then counts source pixels from the far end.
    bool mirror;
};

// index already includes src_start. weight is in kOne units. The nearest modes give every tap
// kOne, and nearest_row ignores the weight.
struct Tap {
    int32_t index;  // source pixel, device coordinates
    int32_t weight;
};

// Per destination pixel d (relative to the visible start), its taps: taps[first[d]..first[d+1]).
struct Taps {
    // Holds one entry per destination pixel plus a closing one that build_taps pushes last, so
    // first[d + 1] always exists.
    std::vector<int32_t> first;
    std::vector<Tap> taps;
    // Only source columns or rows lo..hi are read. The readers subtract lo from each tap index to
    // address their buffers.
    int32_t lo = INT32_MAX, hi = INT32_MIN;  // source range touched
    void add(const Axis& a, int64_t i, int32_t w) {
        // i is relative to the axis start. HALFTONE enlarging can pass -1 or src, and the clamp
        // then repeats the edge pixel. Mirroring maps i to src - 1 - i before that clamp.
        int64_t s = a.mirror ? a.src - 1 - i : i;
        auto index = static_cast<int32_t>(a.src_start + std::clamp<int64_t>(s, 0, a.src - 1));
        taps.push_back({index, w});
        lo = std::min(lo, index), hi = std::max(hi, index);
    }
};

// HALFTONE: area average when shrinking, linear interpolation between pixel centres when
// enlarging.
void halftone_taps(const Axis& a, int64_t d, Taps* t) {
    double scale = static_cast<double>(a.src) / static_cast<double>(a.dst);
    if (a.dst >= a.src) {
        // Maps the centre of destination pixel d back into source coordinates. With src 2 and dst
        // 4 the scale is 0.5. For d 0, c is -0.25, so taps -1 (clamped to 0) and 0 get 4096 and
        // 12288. For d 1, c is 0.25, so pixel 0 gets 12288 and pixel 1 gets 4096. At equal sizes c
        // equals d and the second tap weighs 0.
        double c = (static_cast<double>(d) + 0.5) * scale - 0.5;
        double i0 = std::floor(c);
        auto w1 = static_cast<int32_t>(std::lround((c - i0) * kOne));
        t->add(a, static_cast<int64_t>(i0), kOne - w1);
        t->add(a, static_cast<int64_t>(i0) + 1, w1);
        return;
    }
    // Shrinking: destination pixel d covers source span [from, to), and each source pixel weighs
    // its overlap with that span. With src 3 and dst 2, d 0 spans 0 to 1.5. Pixel 0 gets round(1 /
    // 1.5 * 16384) = 10923 and pixel 1 takes the remaining 5461.
    double from = static_cast<double>(d) * scale, to = static_cast<double>(d + 1) * scale;
    int32_t left = kOne;
    for (auto i = static_cast<int64_t>(std::floor(from)); static_cast<double>(i) < to; ++i) {
        double overlap =
            std::min(to, static_cast<double>(i + 1)) - std::max(from, static_cast<double>(i));
        // The min keeps rounding from spending more than kOne, so left never goes negative.
        auto w = std::min(left, static_cast<int32_t>(std::lround(overlap / scale * kOne)));
        if (static_cast<double>(i + 1) >= to) w = left;  // the last tap takes the rounding rest
        t->add(a, i, w);
        left -= w;
    }
}

// The nearest modes: the source pixels that fall on destination pixel d; COLORONCOLOR keeps the
// first of them only.
void nearest_taps(const Axis& a, int64_t d, bool all, Taps* t) {
    // Integer division floors. With src 5 and dst 2, d 0 covers 0..1 and d 1 covers 2..4. When
    // enlarging with src 2 and dst 5, i0 runs 0, 0, 0, 1, 1 and the max keeps one pixel per
    // destination.
    int64_t i0 = d * a.src / a.dst;
    int64_t i1 = std::max(i0 + 1, (d + 1) * a.src / a.dst);
    if (!all) i1 = i0 + 1;
    for (int64_t i = i0; i < i1; ++i) t->add(a, i, kOne);
}

// from and to are offsets of the visible destination range relative to a.dst_start, so taps are
// built only for pixels that get drawn.
Taps build_taps(const Axis& a, int64_t from, int64_t to, int mode) {
    Taps t;
    t.first.reserve(static_cast<size_t>(to - from + 1));
    for (int64_t d = from; d < to; ++d) {
        // Records where this pixel's taps start before they are appended.
        t.first.push_back(static_cast<int32_t>(t.taps.size()));
        if (mode == HALFTONE)
            halftone_taps(a, d, &t);
        else
            nearest_taps(a, d, a.src > a.dst && mode != COLORONCOLOR, &t);
    }
    t.first.push_back(static_cast<int32_t>(t.taps.size()));
    return t;
}

// Cuts the part of an axis whose source lies outside [0, size): that part has nothing to show.
bool clip_source(Axis* a, int64_t size) {
    int64_t cut_lo = std::max<int64_t>(0, -a->src_start);
    int64_t cut_hi = std::max<int64_t>(0, a->src_start + a->src - size);
    // The whole source span lies outside the bitmap, so there is nothing to draw.
    if (cut_lo + cut_hi >= a->src) return false;
    // Destination cuts are proportional and floor-divided, so a partly covered destination pixel
    // stays. With src_start -2, src 10, size 6 and dst 20, both cuts are 2 and become 4
    // destination pixels each, leaving src 6 and dst 12. A mirrored axis trims the opposite
    // destination ends.
    int64_t dst_lo = (a->mirror ? cut_hi : cut_lo) * a->dst / a->src;
    int64_t dst_hi = (a->mirror ? cut_lo : cut_hi) * a->dst / a->src;
    a->src_start += cut_lo, a->src -= cut_lo + cut_hi;
    a->dst_start += dst_lo, a->dst -= dst_lo + dst_hi;
    return a->dst > 0;
}

struct Job {
    Axis x, y;
    int mode;
    Rop rop;
};

// WHITEONBLACK ORs pixels together and the other nearest modes AND them. The starting value in
// nearest_row is the identity of each operation.
uint32_t fold(uint32_t acc, uint32_t p, int mode) {
    return mode == WHITEONBLACK ? (acc | p) : (acc & p);
}

// Two channels per 64-bit word (bits 0 and 32), so one multiply weighs two channels.
struct Lanes {
    // br holds blue at bit 0 and red at bit 32, and ga holds green and alpha the same way. Since
    // the weights sum to kOne, a lane stays at most 255 × 16384 and never carries into the next.
    uint64_t br = 0, ga = 0;
    void add(uint32_t p, int32_t w) {
        auto weight = static_cast<uint64_t>(w);
        br += ((p & 0xFFu) | (uint64_t{p & 0xFF0000u} << 16)) * weight;
        ga += (((p >> 8) & 0xFFu) | (uint64_t{(p >> 24) & 0xFFu} << 32)) * weight;
    }
    uint32_t pixel() const {
        constexpr uint64_t kHalf = (uint64_t{kOne / 2} << 32) | (kOne / 2);
        // After the shift the low lane's result sits in bits 0..17 and the high lane starts at bit
        // 18. So & 0x3FFFF isolates the low lane, and >> 32 yields the high lane already divided
        // by kOne.
        uint64_t b = (br + kHalf) >> 14, g = (ga + kHalf) >> 14;
        auto clamp = [](uint64_t v) {
            return static_cast<uint32_t>(std::min<uint64_t>(v & 0x3FFFF, 255));
        };
        return clamp(b) | clamp(g) << 8 | clamp(b >> 32) << 16 | clamp(g >> 32) << 24;
    }
};

// HALFTONE in two passes: each touched source row is filtered horizontally, then the
// destination rows mix those.
void halftone(const Target& t, const PixelView& src, const Box& d, const Taps& tx, const Taps& ty,
              Rop rop) {
    auto nx = static_cast<size_t>(d.right - d.left);
    auto nrows = static_cast<size_t>(ty.hi - ty.lo + 1);
    // These buffers are kept per thread and reused by later calls to avoid reallocating. mid holds
    // one horizontally filtered row of nx pixels per touched source row.
    thread_local std::vector<uint32_t> srow, mid, out;
    thread_local std::vector<bool> uniform;
    srow.resize(static_cast<size_t>(tx.hi - tx.lo + 1));
    mid.resize(nrows * nx);
    out.resize(nx);
    // uniform is reset for every call, since a flag left from a previous image would be wrong.
    uniform.assign(nrows, false);
    for (size_t r = 0; r < nrows; ++r) {
        // Reads only columns tx.lo..tx.hi, so srow is indexed by tap index minus tx.lo.
        read_pixels(src, tx.lo, ty.lo + static_cast<int32_t>(r), static_cast<int32_t>(srow.size()),
                    srow.data());
        uint32_t* m = &mid[r * nx];
        // A row of one colour stays that colour: the weights sum to one.
        uniform[r] =
            std::all_of(srow.begin(), srow.end(), [&](uint32_t p) { return p == srow[0]; });
        if (uniform[r]) {
            std::fill(m, m + nx, srow[0]);
            continue;
        }
        for (size_t i = 0; i < nx; ++i) {
            Lanes acc;
            for (int32_t k = tx.first[i]; k < tx.first[i + 1]; ++k)
                acc.add(srow[static_cast<size_t>(tx.taps[k].index - tx.lo)], tx.taps[k].weight);
            m[i] = acc.pixel();
        }
    }
    for (int64_t y = d.top; y < d.bottom; ++y) {
        auto row = static_cast<size_t>(y - d.top);
        const Tap* taps = &ty.taps[ty.first[row]];
        int32_t count = ty.first[row + 1] - ty.first[row];
        // If every source row this destination row mixes is a single colour, all its output pixels
        // are equal. So one pixel is computed and then copied across the row.
        bool flat = std::all_of(taps, taps + count, [&](const Tap& tap) {
            return uniform[static_cast<size_t>(tap.index - ty.lo)];
        });
        for (size_t i = 0; i < (flat ? 1 : nx); ++i) {
            Lanes acc;
            for (int32_t k = 0; k < count; ++k)
                acc.add(mid[static_cast<size_t>(taps[k].index - ty.lo) * nx + i], taps[k].weight);
            out[i] = acc.pixel();
        }
        if (flat) std::fill(out.begin(), out.end(), out[0]);
        rop_row(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(y),
                static_cast<int32_t>(nx), out.data(), rop, 0);
    }
}

void nearest_row(const std::vector<std::vector<uint32_t>>& rows, int32_t row_lo, const Taps& tx,
                 const Tap* ty, int32_t ny, int mode, uint32_t* out) {
    // Each destination column folds all its column taps over all ny row taps. For COLORONCOLOR, or
    // when enlarging, that is one pixel, and the fold returns it unchanged.
    for (size_t d = 0; d + 1 < tx.first.size(); ++d) {
        uint32_t acc = mode == WHITEONBLACK ? 0 : 0xFFFFFFFFu;
        for (int32_t k = 0; k < ny; ++k) {
            const uint32_t* row = rows[ty[k].index - row_lo].data();
            for (int32_t j = tx.first[d]; j < tx.first[d + 1]; ++j)
                acc = fold(acc, row[tx.taps[j].index - tx.lo], mode);
        }
        out[d] = acc;
    }
}

void stretch(const Target& t, const PixelView& src, const Job& job) {
    // Clips the destination rectangle, in device coordinates, to the target's clip. An empty
    // result draws nothing.
    Box d = intersect({job.x.dst_start, job.y.dst_start, job.x.dst_start + job.x.dst,
                       job.y.dst_start + job.y.dst},
                      box_of(t.clip));
    if (d.empty()) return;
    Taps tx = build_taps(job.x, d.left - job.x.dst_start, d.right - job.x.dst_start, job.mode);
    Taps ty = build_taps(job.y, d.top - job.y.dst_start, d.bottom - job.y.dst_start, job.mode);
    if (job.mode == HALFTONE) return halftone(t, src, d, tx, ty, job.rop);
    // Each touched source row is read once, columns tx.lo..tx.hi, and is then shared by every
    // destination row whose taps use it.
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(ty.hi - ty.lo + 1));
    for (int32_t r = ty.lo; r <= ty.hi; ++r) {
        rows[r - ty.lo].resize(static_cast<size_t>(tx.hi - tx.lo + 1));
        read_pixels(src, tx.lo, r, tx.hi - tx.lo + 1, rows[r - ty.lo].data());
    }
    std::vector<uint32_t> out(static_cast<size_t>(d.right - d.left));
    for (int64_t r = d.top; r < d.bottom; ++r) {
        size_t i = static_cast<size_t>(r - d.top);
        nearest_row(rows, ty.lo, tx, &ty.taps[ty.first[i]], ty.first[i + 1] - ty.first[i], job.mode,
                    out.data());
        rop_row(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(r),
                static_cast<int32_t>(out.size()), out.data(), job.rop, 0);
    }
}

// Negative sizes mirror: the rectangle starts at its other edge.
Axis make_axis(int64_t dst_start, int64_t dst, int64_t src_start, int64_t src) {
    Axis a{src_start, src, dst_start, dst, false};
    // A negative size keeps the start as the far edge. dst_start 10 with dst -4 becomes start 7,
    // size 4, covering 7..10. Two negative sizes toggle mirror twice and cancel.
    if (a.dst < 0) a.dst_start += a.dst + 1, a.dst = -a.dst, a.mirror = !a.mirror;
    if (a.src < 0) a.src_start += a.src + 1, a.src = -a.src, a.mirror = !a.mirror;
    return a;
}

}  // namespace

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop) {
    Rop op;
    if (!parse_rop(rop, &op)) return FALSE;
    // A raster operation that ignores the source is handed to PatBlt, so no source DC is required.
    if (!rop_uses_source(op)) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
    Source src;
    if (!source_of(hdcSrc, &src)) return FALSE;
    DcLock dc(hdcDest);
    if (!dc) return FALSE;
    Target t;
    if (!target_of(*dc, &t)) return FALSE;
    // A zero size in any direction succeeds without drawing, but only after the handles were
    // checked.
    if (!wDest || !hDest || !wSrc || !hSrc) return TRUE;
    // Coordinates are widened to 64 bits before the DC origins are added, so the sums cannot
    // overflow int.
    Job job{make_axis(int64_t{xDest} + t.origin.x, wDest, int64_t{xSrc} + src.origin.x, wSrc),
            make_axis(int64_t{yDest} + t.origin.y, hDest, int64_t{ySrc} + src.origin.y, hSrc),
            dc->stretch_mode, op};
    // Each axis is cut to the source bitmap. If nothing is left, the call still reports success.
    if (clip_source(&job.x, src.view.width) && clip_source(&job.y, src.view.height))
        stretch(t, src.view, job);
    return TRUE;
}
