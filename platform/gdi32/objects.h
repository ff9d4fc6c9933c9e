// GDI's objects behind checked handles: bitmaps, brushes, pens, fonts and regions in one table
// (kind kGdiObject), device contexts in another (kind kDeviceContext). A DC holds its selected
// objects by shared_ptr and counts itself in their `selections`, so an object selected into a DC
// cannot be deleted and a deleted handle's memory lives until no DC uses it.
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
#include "platform/gdi32/pixels.h"

namespace rt::gdi {

class FontInstance;

struct GdiObject {
    explicit GdiObject(DWORD t) : type(t) {}
    virtual ~GdiObject() = default;
    const DWORD type;  // OBJ_BITMAP, OBJ_BRUSH, ...
    bool stock = false;
    std::atomic<int> selections{0};  // DCs that hold it selected; changed under selection_mutex()
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    ~Bitmap() override;
    PixelView view;
    bool is_dib = false;
    BITMAPINFOHEADER header{};  // of a DIB section, as created
    DWORD bitfields[3] = {};
    std::vector<RGBQUAD> palette;
};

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

struct DeviceContext : DcAttributes {
    // Set before the DC is registered and never changed while it is, so it is read without mu.
    DcKind kind = DcKind::kMemory;
    rt::LightMutex mu;               // guards everything else
    std::shared_ptr<Bitmap> bitmap;  // selected (memory DC) or painted (surface DC)
    uint32_t bitmap_handle = 0;
    std::shared_ptr<Brush> brush;
    uint32_t brush_handle = 0;
    std::shared_ptr<Pen> pen;
    uint32_t pen_handle = 0;
    std::shared_ptr<Font> font;
    uint32_t font_handle = 0;
};

HandleTable<GdiObject>& objects();
HandleTable<DeviceContext>& dcs();
// Held while selections change or an object is deleted.
rt::LightMutex& selection_mutex();

uint32_t handle_value(const void* h);
template <class T>
std::shared_ptr<T> get_object(const void* h, DWORD type) {
    auto obj = objects().get(handle_value(h));
    if (!obj || obj->type != type) return nullptr;
    return std::static_pointer_cast<T>(std::move(obj));
}
std::shared_ptr<DeviceContext> get_dc(HDC h);

// Registers a new object; NULL when the table is full.
HGDIOBJ add_object(std::shared_ptr<GdiObject> obj);
const std::shared_ptr<GdiObject>& stock_object(int index);  // null for a bad index
uint32_t stock_handle(int index);

// Selects obj (of handle `handle`) into dc's slot for its type, releasing the previous one.
// Caller holds selection_mutex() and dc.mu, unless dc is not registered yet and obj is a stock
// object (stock objects are never deleted, so their count needs no lock).
void attach(DeviceContext& dc, const std::shared_ptr<GdiObject>& obj, uint32_t handle);
void detach_all(DeviceContext& dc);

// Where a DC draws: its pixels and the clip rectangle in device coordinates (already inside
// the surface). Empty (false) when the DC has no pixel memory.
struct Target {
    PixelView view;
    RECT clip;
    POINT origin;
};
bool target_of(const DeviceContext& dc, Target* t);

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
