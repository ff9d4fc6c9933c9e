// Brushes, FillRect and the system colours FillRect accepts in place of a brush.
#include <atomic>

#include "platform/gdi32/raster.h"
#include "platform/gdi32/surface.h"

using namespace rt::gdi;

namespace {

constexpr int kSysColorCount = 31;

// The classic scheme, until the window layer installs its own source.
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216),
};

std::atomic<SysColorFn> g_sys_color{nullptr};

// The colour FillRect paints with; false when it paints nothing (NULL brush) or the brush is
// not a live brush or system colour.
bool fill_color(HBRUSH hbr, uint32_t* argb, bool* paints) {
    auto v = handle_value(hbr);
    if (v >= 1 && v <= kSysColorCount) {
        *argb = argb_of(sys_color(static_cast<int>(v) - 1));
        *paints = true;
        return true;
    }
    auto brush = get_object<Brush>(hbr, OBJ_BRUSH);
    if (!brush) return false;
    *paints = brush->log.lbStyle != BS_NULL;
    *argb = argb_of(brush->log.lbColor);
    return true;
}

}  // namespace

namespace rt::gdi {

COLORREF sys_color(int index) {
    if (SysColorFn fn = g_sys_color.load()) return fn(index);
    return index >= 0 && index < kSysColorCount ? kClassicColors[index] : 0;
}

void set_sys_color_source(SysColorFn fn) {
    g_sys_color = fn;
}

}  // namespace rt::gdi

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->log = {BS_SOLID, color & 0xFFFFFF, 0};
    return static_cast<HBRUSH>(add_object(b));
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    uint32_t argb;
    bool paints;
    if (!lprc || !fill_color(hbr, &argb, &paints)) return 0;
    DcLock dc(hDC);
    if (!dc) return 0;
    Target t;
    if (!target_of(*dc, &t)) return 0;
    if (paints)
        fill_box(t,
                 device_box(t, lprc->left, lprc->top, int64_t{lprc->right} - lprc->left,
                            int64_t{lprc->bottom} - lprc->top),
                 argb);
    return 1;
}
