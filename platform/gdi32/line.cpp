// Pens and LineTo. Only the part of a line inside the clip is visited, so any coordinates are
// cheap; each visible pixel lies exactly where the whole line's rasterisation puts it.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

constexpr int32_t kMaxPenWidth = 1024;

struct Dash {
    int count;
    int runs[6];  // on, off, on, off, ...
};

const Dash* dash_of(UINT style) {
    static const Dash kDash{2, {18, 6}}, kDot{2, {3, 3}}, kDashDot{4, {9, 6, 3, 6}},
        kDashDotDot{6, {9, 3, 3, 3, 3, 3}};
    switch (style) {
        case PS_DASH:
            return &kDash;
        case PS_DOT:
            return &kDot;
        case PS_DASHDOT:
            return &kDashDot;
        case PS_DASHDOTDOT:
            return &kDashDotDot;
        default:
            return nullptr;
    }
}

// Whether step i of a styled line falls on a dash.
bool dash_on(const Dash& d, int64_t i) {
    int period = 0;
    for (int k = 0; k < d.count; ++k) period += d.runs[k];
    int64_t pos = i % period;
    for (int k = 0; k < d.count; ++k) {
        if (pos < d.runs[k]) return k % 2 == 0;
        pos -= d.runs[k];
    }
    return false;
}

// Rounded position along the minor axis; the product of two 33-bit steps needs 128 bits.
int64_t floor_div(__int128 a, int64_t b) {
    __int128 q = a / b;
    return static_cast<int64_t>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

struct LineJob {
    int64_t x0, y0, x1, y1;
    int32_t width;
    uint32_t color;
    const Dash* dash;
    bool gaps;  // paint the gaps of a styled line with gap_color
    uint32_t gap_color;
};

void plot(const Target& t, int64_t x, int64_t y, int32_t width, uint32_t argb) {
    int64_t half = width / 2;
    fill_box(t, {x - half, y - half, x - half + width, y - half + width}, argb);
}

void draw_line(const Target& t, const LineJob& j) {
    int64_t dx = j.x1 - j.x0, dy = j.y1 - j.y0;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
    if (n == 0) return;
    int64_t step = (x_major ? dx : dy) < 0 ? -1 : 1;
    int64_t minor = x_major ? dy : dx;
    int64_t major0 = x_major ? j.x0 : j.y0, minor0 = x_major ? j.y0 : j.x0;
    int64_t half = j.width / 2;
    int64_t lo = (x_major ? t.clip.left : t.clip.top) - half - 1;
    int64_t hi = (x_major ? t.clip.right : t.clip.bottom) + half + 1;
    // Steps whose major coordinate lies in [lo, hi).
    int64_t a = step > 0 ? lo - major0 : major0 - hi + 1,
            b = step > 0 ? hi - major0 : major0 - lo + 1;
    for (int64_t i = std::max<int64_t>(0, a); i < std::min(n, b); ++i) {
        // Halves round toward the start, so a 2:1 line steps in even pairs.
        int64_t m = minor0 + floor_div(2 * static_cast<__int128>(i) * minor + n - 1, 2 * n);
        int64_t M = major0 + i * step;
        bool on = !j.dash || dash_on(*j.dash, i);
        if (!on && !j.gaps) continue;
        plot(t, x_major ? M : m, x_major ? m : M, j.width, on ? j.color : j.gap_color);
    }
}

}  // namespace

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_shared<Pen>();
    p->log = {static_cast<UINT>(iStyle), {std::max(cWidth, 0), 0}, color & 0xFFFFFF};
    return static_cast<HPEN>(add_object(p));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DcLock dc(hdc);
    if (!dc) return FALSE;
    Target t;
    POINT from = dc->position;
    dc->position = {x, y};
    if (!target_of(*dc, &t)) return FALSE;
    if (!dc->pen || dc->pen->log.lopnStyle == PS_NULL) return TRUE;
    const LOGPEN& pen = dc->pen->log;
    LineJob j{int64_t{from.x} + t.origin.x,
              int64_t{from.y} + t.origin.y,
              int64_t{x} + t.origin.x,
              int64_t{y} + t.origin.y,
              std::clamp<int32_t>(pen.lopnWidth.x, 1, kMaxPenWidth),
              argb_of(pen.lopnColor),
              nullptr,
              false,
              0};
    if (j.width == 1) j.dash = dash_of(pen.lopnStyle);
    j.gaps = dc->bk_mode == OPAQUE;
    j.gap_color = argb_of(dc->bk_color);
    // Fast reject: a line whose bounding box misses the clip draws nothing.
    Box bounds{std::min(j.x0, j.x1) - j.width, std::min(j.y0, j.y1) - j.width,
               std::max(j.x0, j.x1) + j.width + 1, std::max(j.y0, j.y1) + j.width + 1};
    if (!intersect(bounds, box_of(t.clip)).empty()) draw_line(t, j);
    return TRUE;
}
