// Device contexts: creation, attributes, device capabilities, batching, and the surface
// accessors of surface.h.
#include <array>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/common/cp1251.h"
#include "platform/gdi32/image_dc.h"
#include "platform/gdi32/objects.h"
#include "platform/gdi32/surface.h"

using namespace rt::gdi;

namespace {

std::atomic<int32_t> g_screen_width{1024};
std::atomic<int32_t> g_screen_height{768};
constexpr DWORD kDefaultBatchLimit = 20;
thread_local DWORD t_batch_limit = kDefaultBatchLimit;

// DCs live in chunks that are never freed: a deleted DC is kept for a later one, so making
// and deleting one (images and paints do, every time they draw) allocates nothing and touches
// no shared table but the list of free slots. A handle names a slot and the slot's generation
// at the time; the DC keeps the handle it is live under, checked under its lock, so a deleted
// DC's handle is refused on every thread, even by one that found the slot just before.
class DcPool {
  public:
    static constexpr uint32_t kChunkSize = 64;
    static constexpr uint32_t kMaxDcs = 0xFFFF;  // slot 0xFFFF is never used
    static constexpr uint32_t kRing = 0x10000;   // the free list's ring, a power of two
    static constexpr uint32_t kMaxGeneration = 0xFFF;
    // A free slot is taken again only when this many are free: a deleted DC's handle comes
    // back only after kKeepFree * kMaxGeneration DCs, not after kMaxGeneration.
    static constexpr uint32_t kKeepFree = 32;

    DeviceContext* slot(uint32_t handle) const {
        if (handle >> 28 != rt::kDeviceContext) return nullptr;
        uint32_t index = handle & 0xFFFF;
        DeviceContext* chunk = chunks_[index / kChunkSize].load(std::memory_order_acquire);
        return chunk ? &chunk[index % kChunkSize] : nullptr;
    }

    // An unused slot's index, or -1 when every slot is in use.
    int32_t take() {
        std::lock_guard lock(mu_);
        if (free_count_ > kKeepFree || (made_ == kMaxDcs && free_count_ > 0)) {
            uint16_t index = free_[free_head_];
            free_head_ = (free_head_ + 1) % kRing;
            --free_count_;
            return index;
        }
        if (made_ == kMaxDcs) return -1;
        std::atomic<DeviceContext*>& chunk = chunks_[made_ / kChunkSize];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new DeviceContext[kChunkSize], std::memory_order_release);
        return static_cast<int32_t>(made_++);
    }

    // Gives back the slot of a deleted DC, oldest taken first.
    void give(uint32_t index) {
        std::lock_guard lock(mu_);
        free_[(free_head_ + free_count_) % kRing] = static_cast<uint16_t>(index);
        ++free_count_;
    }

    DeviceContext& at(uint32_t index) {
        return chunks_[index / kChunkSize].load(std::memory_order_relaxed)[index % kChunkSize];
    }

  private:
    std::atomic<DeviceContext*> chunks_[(kMaxDcs + kChunkSize - 1) / kChunkSize] = {};
    rt::SpinLock mu_;
    uint32_t made_ = 0;  // slots in use or free; the next new slot
    uint32_t free_head_ = 0, free_count_ = 0;
    uint16_t free_[kRing] = {};  // a ring of free slots
};

// Constant-initialised and never destroyed: DCs are deleted at any time, up to the process's
// last destructors.
constinit DcPool g_pool;

DcPool& pool() {
    return g_pool;
}

// What a new DC holds: the stock brush, pen and font, and in a memory DC the stock bitmap.
[[gnu::always_inline]] inline const Selected& defaults(DcKind kind) {
    static const std::array<Selected, 2> d = [] {
        auto slot = [](int index, auto** object, uint32_t* handle) {
            using T = std::remove_pointer_t<std::remove_reference_t<decltype(*object)>>;
            *object = static_cast<T*>(stock_object(index).get());
            *handle = stock_handle(index);
        };
        Selected s;
        slot(WHITE_BRUSH, &s.brush, &s.brush_handle);
        slot(BLACK_PEN, &s.pen, &s.pen_handle);
        slot(SYSTEM_FONT, &s.font, &s.font_handle);
        Selected memory = s;
        slot(-1, &memory.bitmap, &memory.bitmap_handle);
        return std::array<Selected, 2>{memory, s};
    }();
    return d[kind == DcKind::kMemory ? 0 : 1];
}

// A new DC of `kind` in a fresh DC's state, with `init` run on it before its handle is given
// out; NULL when every slot is in use.
template <class Init>
HDC make_dc(DcKind kind, Init init) {
    const Selected& fresh = defaults(kind);
    int32_t index = pool().take();
    if (index < 0) return nullptr;
    DeviceContext& dc = pool().at(static_cast<uint32_t>(index));
    std::lock_guard lock(dc.mu);
    static_cast<DcAttributes&>(dc) = DcAttributes{};
    static_cast<Selected&>(dc) = fresh;
    dc.kind = kind;
    init(dc);
    dc.generation =
        static_cast<uint16_t>(dc.generation == DcPool::kMaxGeneration ? 1 : dc.generation + 1);
    dc.handle = (uint32_t{rt::kDeviceContext} << 28) | (uint32_t{dc.generation} << 16) |
                static_cast<uint32_t>(index);
    return rt::to_handle<HDC>(dc.handle);
}

// Runs fn on the DC under its lock; `fail` for a stale handle.
template <class R, class Fn>
R with_dc(HDC hdc, R fail, Fn fn) {
    DcLock dc(hdc);
    if (!dc) return fail;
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
    return make_dc(DcKind::kDisplay, [](DeviceContext&) {});
}

HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !dc_alive(hdc)) return nullptr;
    return make_dc(DcKind::kMemory, [](DeviceContext&) {});
}

// What the DC has selected is released at once (the objects can be deleted when this
// returns); its slot waits, with the handle refused, for a later DC.
BOOL DeleteDC(HDC hdc) {
    std::shared_ptr<Bitmap> surface;  // let go after the DC's lock
    uint32_t index;
    {
        DcLock dc(hdc);
        if (!dc) return FALSE;
        index = dc->handle & 0xFFFF;
        dc->handle = 0;
        // A surface DC's bitmap is held, not selected: it never counted as a selection.
        if (dc->kind == DcKind::kMemory) uncount_selection(dc->bitmap);
        uncount_selection(dc->brush);
        uncount_selection(dc->pen);
        uncount_selection(dc->font);
        surface = std::move(dc->surface);
    }
    pool().give(index);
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
    if (!dc_alive(hdc)) return 0;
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

DeviceContext* lock_dc(uint32_t handle) {
    DeviceContext* dc = pool().slot(handle);
    if (!dc) return nullptr;
    dc->mu.lock();
    if (dc->handle == handle) return dc;
    dc->mu.unlock();
    return nullptr;
}

bool dc_alive(HDC h) {
    return static_cast<bool>(DcLock(h));
}

bool bitmap_surface(HBITMAP bitmap, SurfaceInfo* out) {
    auto b = get_object<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || !out) return false;
    *out = {b->view.bits,   b->view.width, b->view.height,
            b->view.stride, b->view.bpp,   b->view.top_down};
    return true;
}

bool dc_surface(HDC hdc, SurfaceInfo* out) {
    DcLock dc(hdc);
    if (!dc || !out) return false;
    if (!dc->bitmap) return false;
    const PixelView& v = dc->bitmap->view;
    *out = {v.bits, v.width, v.height, v.stride, v.bpp, v.top_down};
    return true;
}

HDC create_surface_dc(HBITMAP surface, POINT origin, const RECT& clip) {
    auto bitmap = get_object<Bitmap>(surface, OBJ_BITMAP);
    if (!bitmap) return nullptr;
    return make_dc(DcKind::kSurface, [&](DeviceContext& dc) {
        dc.bitmap = bitmap.get();
        dc.bitmap_handle = handle_value(surface);
        dc.surface = std::move(bitmap);
        dc.origin = origin;
        dc.base_clip = clip;
    });
}

// Under the selection lock, as SelectObject: the bitmap cannot be deleted or selected elsewhere
// between the look-up and the selection.
HDC create_dib_dc(HBITMAP bitmap, DibFacts* facts, HGDIOBJ* previous) {
    uint32_t value = handle_value(bitmap);
    std::lock_guard sel(selection_mutex());
    auto* b = objects().visit(value, static_cast<Bitmap*>(nullptr), [facts](const GdiObject& o) {
        if (o.type != OBJ_BITMAP || o.stock || o.selections.load(std::memory_order_relaxed) > 0)
            return static_cast<Bitmap*>(nullptr);
        auto& bm = static_cast<const Bitmap&>(o);
        if (!dib_facts_of(bm, facts) ||
            (facts->bits_per_pixel != 24 && facts->bits_per_pixel != 32))
            return static_cast<Bitmap*>(nullptr);
        return const_cast<Bitmap*>(&bm);
    });
    if (!b) return nullptr;
    HDC dc = make_dc(DcKind::kMemory, [b, value](DeviceContext& d) {
        count_selection(b);
        d.bitmap = b;
        d.bitmap_handle = value;
    });
    if (dc) *previous = rt::to_handle<HGDIOBJ>(defaults(DcKind::kMemory).bitmap_handle);
    return dc;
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
