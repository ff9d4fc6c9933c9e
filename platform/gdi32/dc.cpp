// Device contexts: creation, attributes, device capabilities, batching, and the surface
// accessors of surface.h.
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/common/cp1251.h"
#include "platform/gdi32/objects.h"
#include "platform/gdi32/surface.h"

using namespace rt::gdi;

namespace {

std::atomic<int32_t> g_screen_width{1024};
std::atomic<int32_t> g_screen_height{768};
constexpr DWORD kDefaultBatchLimit = 20;
thread_local DWORD t_batch_limit = kDefaultBatchLimit;

HDC add_dc(std::shared_ptr<DeviceContext> dc, bool with_bitmap) {
    {
        std::lock_guard sel(selection_mutex());
        std::lock_guard lock(dc->mu);
        attach(*dc, stock_object(WHITE_BRUSH), stock_handle(WHITE_BRUSH));
        attach(*dc, stock_object(BLACK_PEN), stock_handle(BLACK_PEN));
        attach(*dc, stock_object(SYSTEM_FONT), stock_handle(SYSTEM_FONT));
        if (with_bitmap) attach(*dc, stock_object(-1), stock_handle(-1));
    }
    uint32_t h = dcs().add(dc);
    if (!h) {
        std::lock_guard sel(selection_mutex());
        std::lock_guard lock(dc->mu);
        detach_all(*dc);
    }
    return rt::to_handle<HDC>(h);
}

// Runs fn on the DC under its lock; `fail` for a stale handle.
template <class R, class Fn>
R with_dc(HDC hdc, R fail, Fn fn) {
    auto dc = get_dc(hdc);
    if (!dc) return fail;
    std::lock_guard lock(dc->mu);
    return fn(*dc);
}

bool is_display(LPCSTR name) {
    if (!name) return false;
    const char* want = "display";
    for (; *name && *want; ++name, ++want)
        if (cp1251::to_lower(static_cast<unsigned char>(*name)) != *want) return false;
    return !*name && !*want;
}

}  // namespace

HDC CreateDCA(LPCSTR pwszDriver, LPCSTR, LPCSTR, const void*) {
    if (!is_display(pwszDriver)) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = DcKind::kDisplay;
    return add_dc(dc, false);
}

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !get_dc(hdc)) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = DcKind::kMemory;
    return add_dc(dc, true);
}

BOOL DeleteDC(HDC hdc) {
    auto dc = dcs().remove(handle_value(hdc));
    if (!dc) return FALSE;
    std::lock_guard sel(selection_mutex());
    std::lock_guard lock(dc->mu);
    detach_all(*dc);
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return with_dc(hdc, CLR_INVALID,
                   [&](DeviceContext& dc) { return std::exchange(dc.text_color, color); });
}
COLORREF GetTextColor(HDC hdc) {
    return with_dc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.text_color; });
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return with_dc(hdc, CLR_INVALID,
                   [&](DeviceContext& dc) { return std::exchange(dc.bk_color, color); });
}
COLORREF GetBkColor(HDC hdc) {
    return with_dc(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.bk_color; });
}
int SetBkMode(HDC hdc, int mode) {
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return with_dc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.bk_mode, mode); });
}
int GetBkMode(HDC hdc) {
    return with_dc(hdc, 0, [](DeviceContext& dc) { return dc.bk_mode; });
}
UINT SetTextAlign(HDC hdc, UINT align) {
    return with_dc(hdc, static_cast<UINT>(GDI_ERROR),
                   [&](DeviceContext& dc) { return std::exchange(dc.text_align, align); });
}
UINT GetTextAlign(HDC hdc) {
    return with_dc(hdc, static_cast<UINT>(GDI_ERROR),
                   [](DeviceContext& dc) { return dc.text_align; });
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return with_dc(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.stretch_mode, mode); });
}
int GetStretchBltMode(HDC hdc) {
    return with_dc(hdc, 0, [](DeviceContext& dc) { return dc.stretch_mode; });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        if (lppt) *lppt = dc.brush_org;
        dc.brush_org = {x, y};
        return TRUE;
    });
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return with_dc(hdc, FALSE, [&](DeviceContext& dc) {
        if (lppt) *lppt = dc.position;
        dc.position = {x, y};
        return TRUE;
    });
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!get_dc(hdc)) return 0;
    switch (index) {
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return g_screen_width.load();
        case VERTRES:
            return g_screen_height.load();
        case HORZSIZE:
            return g_screen_width.load() * 254 / 960;  // millimetres at 96 dpi
        case VERTSIZE:
            return g_screen_height.load() * 254 / 960;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case SIZEPALETTE:
            return 0;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
        default:
            return 0;
    }
}

DWORD GdiSetBatchLimit(DWORD dw) {
    return std::exchange(t_batch_limit, dw == 0 ? kDefaultBatchLimit : dw);
}
DWORD GdiGetBatchLimit() {
    return t_batch_limit;
}
BOOL GdiFlush() {
    return TRUE;
}

namespace rt::gdi {

bool bitmap_surface(HBITMAP bitmap, SurfaceInfo* out) {
    auto b = get_object<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || !out) return false;
    *out = {b->view.bits,   b->view.width, b->view.height,
            b->view.stride, b->view.bpp,   b->view.top_down};
    return true;
}

bool dc_surface(HDC hdc, SurfaceInfo* out) {
    auto dc = get_dc(hdc);
    if (!dc || !out) return false;
    std::lock_guard lock(dc->mu);
    if (!dc->bitmap) return false;
    const PixelView& v = dc->bitmap->view;
    *out = {v.bits, v.width, v.height, v.stride, v.bpp, v.top_down};
    return true;
}

HDC create_surface_dc(HBITMAP surface, POINT origin, const RECT& clip) {
    auto bitmap = get_object<Bitmap>(surface, OBJ_BITMAP);
    if (!bitmap) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = DcKind::kSurface;
    dc->bitmap = bitmap;
    dc->bitmap_handle = handle_value(surface);
    dc->origin = origin;
    dc->base_clip = clip;
    return add_dc(dc, false);
}

bool set_surface_dc_geometry(HDC hdc, POINT origin, const RECT& clip) {
    return with_dc(hdc, false, [&](DeviceContext& dc) {
        if (dc.kind != DcKind::kSurface) return false;
        dc.origin = origin;
        dc.base_clip = clip;
        return true;
    });
}

void set_screen_size(int32_t width, int32_t height) {
    g_screen_width = width;
    g_screen_height = height;
}

}  // namespace rt::gdi
