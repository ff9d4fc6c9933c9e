// DrawStateA. The normal state draws the image straight onto the DC. Every other state first
// renders the image black on white into a scratch bitmap and reduces it to its shape (the ink);
// the shape is then laid onto the DC in a colour with two raster operations (AND with a mask
// that is black where the ink is, then OR with the colour where the ink is), so it works on any
// target GDI can blit to, window surfaces included.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/gdi32/surface.h"
#include "platform/user32/user32.h"

namespace {

constexpr UINT kTypeMask = 0x000F;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

struct Image {
    UINT type;
    LPARAM data;
    WPARAM length;
};

// A 32-bit top-down DIB section selected into its own memory DC.
struct Scratch {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    Scratch(HDC like, int w, int h) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(like, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        dc = bitmap ? CreateCompatibleDC(like) : nullptr;
        if (dc) old = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(p);
    }
    ~Scratch() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap) DeleteObject(bitmap);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ok() const { return dc && bits && old; }
    size_t count() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};

bool is_dc(HDC hdc) {
    DWORD t = GetObjectType(hdc);
    return t == OBJ_DC || t == OBJ_MEMDC;
}

int text_length(const Image& img) {
    const char* s = reinterpret_cast<const char*>(img.data);
    return img.length ? static_cast<int>(img.length) : static_cast<int>(std::strlen(s));
}

bool bitmap_size(HBITMAP bitmap, SIZE* size) {
    BITMAP bm{};
    if (GetObjectA(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return false;
    *size = {bm.bmWidth, bm.bmHeight};
    return true;
}

bool icon_size(HICON icon, SIZE* size) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    bool ok = bitmap_size(info.hbmColor ? info.hbmColor : info.hbmMask, size);
    if (ok && !info.hbmColor) size->cy /= 2;  // a monochrome icon stacks its two masks
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return ok;
}

bool natural_size(HDC hdc, const Image& img, SIZE* size) {
    switch (img.type) {
        case DST_BITMAP:
            return bitmap_size(reinterpret_cast<HBITMAP>(img.data), size);
        case DST_ICON:
            return icon_size(reinterpret_cast<HICON>(img.data), size);
        default:
            return GetTextExtentPoint32A(hdc, reinterpret_cast<LPCSTR>(img.data), text_length(img),
                                         size) != FALSE;
    }
}

// Draws the image as it is at (x, y) of `to`. Text takes the colours, background mode and font
// that `to` holds.
bool draw_plain(HDC to, const Image& img, int x, int y, int cx, int cy) {
    switch (img.type) {
        case DST_BITMAP:
            return rt::gdi::draw_bitmap(to, reinterpret_cast<HBITMAP>(img.data), x, y, cx, cy);
        case DST_ICON:
            return DrawIconEx(to, x, y, reinterpret_cast<HICON>(img.data), cx, cy, 0, nullptr,
                              DI_NORMAL) != FALSE;
        default:
            return TextOutA(to, x, y, reinterpret_cast<LPCSTR>(img.data), text_length(img)) !=
                   FALSE;
    }
}

uint8_t luminance(uint32_t px) {
    uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
}

// The shape of the image: true where it has ink. Images go monochrome as a colour-to-mono
// blit does (what differs from the white background is ink); text is rendered bi-level, so an
// anti-aliased edge counts as ink from half coverage on.
bool render_shape(HDC hdc, const Image& img, int cx, int cy, std::vector<bool>* ink) {
    Scratch s(hdc, cx, cy);
    if (!s.ok()) return false;
    PatBlt(s.dc, 0, 0, cx, cy, WHITENESS);
    if (img.type == DST_TEXT) {
        HGDIOBJ old_font = SelectObject(s.dc, GetCurrentObject(hdc, OBJ_FONT));
        SetTextColor(s.dc, RGB(0, 0, 0));
        SetBkMode(s.dc, TRANSPARENT);
        bool ok = draw_plain(s.dc, img, 0, 0, cx, cy);
        if (old_font) SelectObject(s.dc, old_font);
        if (!ok) return false;
    } else if (!draw_plain(s.dc, img, 0, 0, cx, cy)) {
        return false;
    }
    GdiFlush();
    ink->assign(s.count(), false);
    for (size_t i = 0; i < s.count(); ++i) {
        uint32_t px = s.bits[i] | kBlack;
        (*ink)[i] = img.type == DST_TEXT ? luminance(px) < 128 : px != kWhite;
    }
    return true;
}

// Lays the inked pixels (those `pick` keeps) onto hdc at (x, y) in one colour.
template <typename Pick>
bool lay_shape(HDC hdc, const std::vector<bool>& ink, int x, int y, int cx, int cy, COLORREF colour,
               Pick pick) {
    Scratch mask(hdc, cx, cy), paint(hdc, cx, cy);
    if (!mask.ok() || !paint.ok()) return false;
    uint32_t argb =
        kBlack | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (int row = 0; row < cy; ++row) {
        for (int col = 0; col < cx; ++col) {
            size_t i = static_cast<size_t>(row) * cx + col;
            bool on = ink[i] && pick(col, row);
            mask.bits[i] = on ? kBlack : kWhite;
            paint.bits[i] = on ? argb : kBlack;
        }
    }
    return BitBlt(hdc, x, y, cx, cy, mask.dc, 0, 0, SRCAND) &&
           BitBlt(hdc, x, y, cx, cy, paint.dc, 0, 0, SRCPAINT);
}

COLORREF brush_colour(HDC hdc, HBRUSH brush) {
    auto value = reinterpret_cast<uintptr_t>(brush);
    if (value > 0 && value <= COLOR_MENUHILIGHT + 1)
        return GetSysColor(static_cast<int>(value - 1));
    if (!brush) brush = static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH));
    LOGBRUSH lb{};
    if (GetObjectA(brush, sizeof lb, &lb) != static_cast<int>(sizeof lb)) return RGB(0, 0, 0);
    return lb.lbColor;
}

bool draw_in_state(HDC hdc, HBRUSH fore, const Image& img, int x, int y, int cx, int cy,
                   UINT state) {
    std::vector<bool> ink;
    if (!render_shape(hdc, img, cx, cy, &ink)) return false;
    auto all = [](int, int) { return true; };
    if (state & DSS_DISABLED) {
        return lay_shape(hdc, ink, x + 1, y + 1, cx, cy, GetSysColor(COLOR_BTNHIGHLIGHT), all) &&
               lay_shape(hdc, ink, x, y, cx, cy, GetSysColor(COLOR_BTNSHADOW), all);
    }
    if (state & DSS_MONO) return lay_shape(hdc, ink, x, y, cx, cy, brush_colour(hdc, fore), all);
    // DSS_UNION: the image itself with every other inked pixel in the highlight colour.
    return draw_plain(hdc, img, x, y, cx, cy) &&
           lay_shape(hdc, ink, x, y, cx, cy, GetSysColor(COLOR_HIGHLIGHT),
                     [](int col, int row) { return ((col + row) & 1) == 0; });
}

}  // namespace

namespace {

// Every case but a plain bitmap.
[[gnu::noinline]] BOOL draw_state(HDC hdc, HBRUSH fore, const Image& img, int x, int y, int cx,
                                  int cy, UINT state) {
    if (img.type != DST_BITMAP && img.type != DST_ICON && img.type != DST_TEXT) return FALSE;
    if (!is_dc(hdc) || !img.data) return FALSE;
    if (cx <= 0 || cy <= 0) {
        SIZE natural{};
        if (!natural_size(hdc, img, &natural)) return FALSE;
        if (cx <= 0) cx = natural.cx;
        if (cy <= 0) cy = natural.cy;
    }
    if (cx <= 0 || cy <= 0) return TRUE;  // an empty text or image: nothing to draw
    bool ok = state == DSS_NORMAL ? draw_plain(hdc, img, x, y, cx, cy)
                                  : draw_in_state(hdc, fore, img, x, y, cx, cy, state);
    return ok ? TRUE : FALSE;
}

}  // namespace

BOOL DrawStateA(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData,
                int x, int y, int cx, int cy, UINT uFlags) {
    (void)qfnCallBack;
    UINT type = uFlags & kTypeMask;
    UINT state = uFlags & (DSS_UNION | DSS_DISABLED | DSS_MONO);
    // A plain bitmap, drawn on every repaint of an image control: the copy checks the DC and
    // the bitmap and finds the bitmap's size itself.
    if (type == DST_BITMAP && state == DSS_NORMAL)
        return rt::gdi::draw_bitmap(hdc, reinterpret_cast<HBITMAP>(lData), x, y, cx, cy) ? TRUE
                                                                                         : FALSE;
    return draw_state(hdc, hbrFore, Image{type, lData, wData}, x, y, cx, cy, state);
}
