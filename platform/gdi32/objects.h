// GDI's objects behind checked handles: bitmaps, brushes, pens, fonts and regions in one table
// (kind kGdiObject), device contexts in a pool of their own (kind kDeviceContext). A DC points
// at its selected objects, and a selected object that is not a stock object counts the DC in
// its `selections`: it cannot be deleted while selected, so the pointer stays good. A DC's
// memory is never freed (a deleted DC is kept for the next one), so a DC handle is checked
// under the DC's own lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/common/handle_table.h"
#include "platform/common/light_mutex.h"
#include "platform/gdi32/gdi32.h"
#include "platform/gdi32/image_dc.h"
#include "platform/gdi32/pixels.h"

namespace rt::gdi {

class FontInstance;

// Made with make_shared only: a blit takes a reference to its source DC's bitmap from the DC.
struct GdiObject : std::enable_shared_from_this<GdiObject> {
    explicit GdiObject(DWORD t) : type(t) {}
    virtual ~GdiObject() = default;
    const DWORD type;  // OBJ_BITMAP, OBJ_BRUSH, ...
    bool stock = false;
    // DCs that hold it selected (stock objects are not counted). Raised under
    // selection_mutex(); lowered by the DC alone, after which the DC no longer touches it.
    std::atomic<int> selections{0};
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    ~Bitmap() override;
    PixelView view;
    bool is_dib = false;
    BITMAPINFOHEADER header{};  // of a DIB section, as created
    DWORD bitfields[3] = {};
    std::vector<RGBQUAD> palette;
    // What GetObjectA reports (only dsBm for a bitmap that is no DIB section), written when the
    // bitmap gets its handle: images ask for it before every drawing.
    DIBSECTION description{};
};

// Whether the bitmap answers GetObjectA with a DIBSECTION whose bmBits are set, and then what
// that DIBSECTION says of its pixel memory.
inline bool dib_facts_of(const Bitmap& b, DibFacts* out) {
    if (!b.is_dib || !b.description.dsBm.bmBits) return false;
    *out = dib_facts_of(b.description);
    return true;
}

struct Brush : GdiObject {
    Brush() : GdiObject(OBJ_BRUSH) {}
    LOGBRUSH log{};
};

struct Pen : GdiObject {
    Pen() : GdiObject(OBJ_PEN) {}
    LOGPEN log{};
};

struct Font : GdiObject {
    Font() : GdiObject(OBJ_FONT) {}
    LOGFONTA log{};
    std::shared_ptr<FontInstance> instance;  // realised on first use, under the font engine lock
};

struct Region : GdiObject {
    Region() : GdiObject(OBJ_REGION) {}
    RECT box{};  // empty when left >= right or top >= bottom
};

enum class DcKind : uint8_t { kMemory, kDisplay, kSurface };

// What a DC keeps besides its selected objects; a new DC starts with these values.
struct DcAttributes {
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    UINT text_align = 0;
    int stretch_mode = BLACKONWHITE;
    POINT brush_org{};
    POINT position{};
    POINT origin{};                 // device = logical + origin
    std::optional<RECT> base_clip;  // a surface DC's window, device coordinates
    std::optional<RECT> clip;       // the selected clip region, device coordinates
};

// What a DC has selected, with the handles it reports. A new DC holds the stock brush, pen and
// font, and a memory DC the stock 1x1 bitmap.
struct Selected {
    Bitmap* bitmap = nullptr;  // selected (memory DC) or painted (surface DC)
    uint32_t bitmap_handle = 0;
    Brush* brush = nullptr;
    uint32_t brush_handle = 0;
    Pen* pen = nullptr;
    uint32_t pen_handle = 0;
    Font* font = nullptr;
    uint32_t font_handle = 0;
};

struct DeviceContext : DcAttributes, Selected {
    rt::LightMutex mu;    // guards everything, `handle` included
    uint32_t handle = 0;  // while the DC is live; 0 once deleted
    uint16_t generation = 0;
    DcKind kind = DcKind::kMemory;
    // A surface DC keeps its surface's pixel memory alive, even if the handle is deleted.
    std::shared_ptr<Bitmap> surface;
};

inline HandleTable<GdiObject>& objects() {
    static auto* t = new HandleTable<GdiObject>(rt::kGdiObject);
    return *t;
}
// Held while selections are raised or an object is deleted.
inline rt::LightMutex& selection_mutex() {
    static constinit rt::LightMutex m;  // nothing to construct or destroy
    return m;
}

inline uint32_t handle_value(const void* h) {
    auto v = reinterpret_cast<uintptr_t>(h);
    return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}
template <class T>
std::shared_ptr<T> get_object(const void* h, DWORD type) {
    auto obj = objects().get(handle_value(h));
    if (!obj || obj->type != type) return nullptr;
    return std::static_pointer_cast<T>(std::move(obj));
}

// The DC of a handle, locked; null (nothing locked) for a deleted, foreign or malformed one.
DeviceContext* lock_dc(uint32_t handle);

// A DC looked up and held locked for the scope; false for a bad handle.
class DcLock {
  public:
    explicit DcLock(HDC h) : dc_(lock_dc(handle_value(h))) {}
    explicit DcLock(uint32_t handle) : dc_(lock_dc(handle)) {}
    ~DcLock() {
        if (dc_) dc_->mu.unlock();
    }
    DcLock(const DcLock&) = delete;
    DcLock& operator=(const DcLock&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    DeviceContext* operator->() const { return dc_; }
    DeviceContext& operator*() const { return *dc_; }

  private:
    DeviceContext* dc_;
};

// Whether a DC handle is live.
bool dc_alive(HDC h);

// Registers a new object; NULL when the table is full.
HGDIOBJ add_object(std::shared_ptr<GdiObject> obj);
const std::shared_ptr<GdiObject>& stock_object(int index);  // null for a bad index
uint32_t stock_handle(int index);

// A DC's selection counted in obj (stock objects are not counted). Raising needs
// selection_mutex(), so that the object cannot be deleted meanwhile.
inline void count_selection(GdiObject* obj) {
    if (obj && !obj->stock) obj->selections.fetch_add(1, std::memory_order_relaxed);
}
inline void uncount_selection(GdiObject* obj) {
    if (obj && !obj->stock) obj->selections.fetch_sub(1, std::memory_order_release);
}

// Where a DC draws: its pixels and the clip rectangle in device coordinates (already inside
// the surface). Empty (false) when the DC has no pixel memory.
struct Target {
    PixelView view;
    RECT clip;
    POINT origin;
};
inline bool target_of(const DeviceContext& dc, Target* t) {
    if (!dc.bitmap || !dc.bitmap->view.bits) return false;
    t->view = dc.bitmap->view;
    // Every corner stays inside the surface, so 32 bits hold the arithmetic.
    RECT clip{0, 0, t->view.width, t->view.height};
    auto cut = [&clip](const RECT& r) {
        clip = {std::max(clip.left, r.left), std::max(clip.top, r.top),
                std::min(clip.right, r.right), std::min(clip.bottom, r.bottom)};
    };
    if (dc.base_clip) cut(*dc.base_clip);
    if (dc.clip) cut(*dc.clip);
    if (clip.left >= clip.right || clip.top >= clip.bottom) clip = {0, 0, 0, 0};
    t->clip = clip;
    t->origin = dc.origin;
    return true;
}

// Rectangles with 64-bit corners, for arithmetic on caller coordinates that may be huge.
struct Box {
    int64_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};
inline Box intersect(const Box& a, const Box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
inline Box box_of(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}
RECT rect_of(const Box& b);

// A bitmap with fresh zero-filled pixel memory; null when the size is not allowed.
std::shared_ptr<Bitmap> make_bitmap(int32_t width, int32_t height, int32_t bpp, bool top_down);

// The colour of a system colour index when FillRect gets COLOR_x + 1.
COLORREF sys_color(int index);

}  // namespace rt::gdi
