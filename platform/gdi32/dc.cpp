// Device contexts: creation, attributes, device capabilities, batching, and the surface
// accessors of surface.h.
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/cp1251.h"
#include "platform/gdi32/objects.h"
#include "platform/gdi32/surface.h"

using namespace rt::gdi;

namespace {

std::atomic<int32_t> g_screen_width{1024};
std::atomic<int32_t> g_screen_height{768};
constexpr DWORD kDefaultBatchLimit = 20;
thread_local DWORD t_batch_limit = kDefaultBatchLimit;

// Paints and drawings make and delete a DC each time, so a deleted DC that nobody else holds is
// put back into a fresh DC's state and kept (a few of them), and the next DC made starts from
// it: no allocation and no selections to make. It gets a new handle, so the deleted DC's
// handle stays refused. The list lives as long as the process (DCs are deleted from the
// destructors of other threads' and the process's objects, in any order).
struct SpareDcs {
    static constexpr size_t kMax = 8;
    rt::SpinLock mu;
    std::vector<std::shared_ptr<DeviceContext>> list;  // at most kMax, reserved
};

SpareDcs& spare_dcs() {
    static auto* s = [] {
        auto* spares = new SpareDcs;
        spares->list.reserve(SpareDcs::kMax);
        return spares;
    }();
    return *s;
}

std::shared_ptr<DeviceContext> take_spare() {
    SpareDcs& s = spare_dcs();
    std::lock_guard lock(s.mu);
    if (s.list.empty()) return nullptr;
    std::shared_ptr<DeviceContext> dc = std::move(s.list.back());
    s.list.pop_back();
    return dc;
}

// What a new DC holds: the stock brush, pen and font, and in a memory DC the stock bitmap.
struct Defaults {
    struct Slot {
        uint32_t handle;
        const std::shared_ptr<GdiObject>* object;
    } brush, pen, font, bitmap;
};

const Defaults& defaults() {
    static const Defaults d = [] {
        auto slot = [](int index) {
            return Defaults::Slot{stock_handle(index), &stock_object(index)};
        };
        return Defaults{slot(WHITE_BRUSH), slot(BLACK_PEN), slot(SYSTEM_FONT), slot(-1)};
    }();
    return d;
}

bool holds_defaults(const DeviceContext& dc) {
    const Defaults& d = defaults();
    return (dc.kind != DcKind::kMemory || dc.bitmap_handle == d.bitmap.handle) &&
           dc.brush_handle == d.brush.handle && dc.pen_handle == d.pen.handle &&
           dc.font_handle == d.font.handle;
}

// Selects the defaults where other objects (or none) are selected. Caller holds
// selection_mutex() and dc.mu, or dc is unregistered and holds stock objects only.
void attach_defaults(DeviceContext& dc) {
    const Defaults& d = defaults();
    auto put = [&](uint32_t now, const Defaults::Slot& slot) {
        if (now != slot.handle) attach(dc, *slot.object, slot.handle);
    };
    put(dc.brush_handle, d.brush);
    put(dc.pen_handle, d.pen);
    put(dc.font_handle, d.font);
    if (dc.kind == DcKind::kMemory) put(dc.bitmap_handle, d.bitmap);
}

// A DC of `kind` in a fresh DC's state, not registered yet. A spare holds the stock brush, pen
// and font already.
std::shared_ptr<DeviceContext> new_dc(DcKind kind) {
    std::shared_ptr<DeviceContext> dc = take_spare();
    if (!dc) dc = std::make_shared<DeviceContext>();
    dc->kind = kind;
    attach_defaults(*dc);
    return dc;
}

// Keeps dc, just unregistered and held by the caller alone with the defaults selected, as a
// spare: its bitmap slot emptied and its attributes reset.
void keep_spare(std::shared_ptr<DeviceContext> dc) {
    if (dc->kind == DcKind::kMemory && dc->bitmap)
        dc->bitmap->selections.fetch_sub(1, std::memory_order_relaxed);  // the stock bitmap
    dc->bitmap.reset();  // a surface DC's surface: not kept alive by a spare
    dc->bitmap_handle = 0;
    static_cast<DcAttributes&>(*dc) = DcAttributes{};
    SpareDcs& s = spare_dcs();
    std::lock_guard lock(s.mu);
    if (s.list.size() < SpareDcs::kMax) s.list.push_back(std::move(dc));
}

HDC add_dc(const std::shared_ptr<DeviceContext>& dc) {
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
    return add_dc(new_dc(DcKind::kDisplay));
}

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !dcs().visit(handle_value(hdc), false, [](const DeviceContext&) { return true; }))
        return nullptr;
    return add_dc(new_dc(DcKind::kMemory));
}

// A DC that another thread still holds (it looked the handle up just before) releases what it
// holds and goes with the last reference; otherwise it becomes a spare.
BOOL DeleteDC(HDC hdc) {
    auto dc = dcs().remove(handle_value(hdc));
    if (!dc) return FALSE;
    bool alone, defaults;
    {
        std::lock_guard lock(dc->mu);  // also: what the other holder did before is seen here
        alone = dc.use_count() == 1;
        defaults = holds_defaults(*dc);
    }
    if (!alone || !defaults) {
        std::lock_guard sel(selection_mutex());
        std::lock_guard lock(dc->mu);
        if (!alone) {
            detach_all(*dc);
            return TRUE;
        }
        attach_defaults(*dc);
    }
    keep_spare(std::move(dc));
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
    auto dc = new_dc(DcKind::kSurface);
    dc->bitmap = std::move(bitmap);
    dc->bitmap_handle = handle_value(surface);
    dc->origin = origin;
    dc->base_clip = clip;
    return add_dc(dc);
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
