// The object tables, stock objects, selection and deletion, and object queries.
#include "platform/gdi32/objects.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/kernel32/kernel32.h"

namespace rt::gdi {

namespace {

// Large enough to index the array by every stock constant filled in make_stock. Indices not filled
// stay null and have handle 0.
constexpr int kStockCount = 18;
// A bitmap's pixel memory is capped at 256 MiB; make_bitmap enforces this.
constexpr int64_t kMaxBitmapBytes = int64_t{256} << 20;

// add_object calls this before the bitmap gets a handle, so readers that take no reference never
// see its description change. bmBits is left null for a bitmap that is not a DIB.
void describe(Bitmap& b) {
    BITMAP& bm = b.description.dsBm;
    bm.bmType = 0;
    bm.bmWidth = b.view.width;
    bm.bmHeight = b.view.height;
    bm.bmWidthBytes = b.view.stride;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(b.view.bpp);
    bm.bmBits = b.is_dib ? b.view.bits : nullptr;
    if (!b.is_dib) return;
    b.description.dsBmih = b.header;
    std::memcpy(b.description.dsBitfields, b.bitfields, sizeof b.bitfields);
}

struct Stock {
    std::array<std::shared_ptr<GdiObject>, kStockCount> objects;
    std::array<uint32_t, kStockCount> handles{};
    // Kept apart from the indexed objects and reached through index -1.
    std::shared_ptr<GdiObject> bitmap;  // the 1x1 monochrome bitmap of a fresh memory DC
    uint32_t bitmap_handle = 0;
};

std::shared_ptr<GdiObject> stock_brush(COLORREF color, UINT style) {
    auto b = std::make_shared<Brush>();
    b->log.lbStyle = style;
    b->log.lbColor = color;
    return b;
}

std::shared_ptr<GdiObject> stock_pen(COLORREF color, UINT style) {
    auto p = std::make_shared<Pen>();
    p->log.lopnStyle = style;
    p->log.lopnWidth = {1, 0};
    p->log.lopnColor = color;
    return p;
}

std::shared_ptr<GdiObject> stock_font(LONG height, LONG weight, const char* face) {
    auto f = std::make_shared<Font>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    f->log.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// Objects marked stock are never removed by DeleteObject and can be selected into any number of
// DCs. Handles come from objects().add directly, because add_object would call stock() and
// re-enter this function.
void make_stock(Stock& s) {
    auto& o = s.objects;
    o[WHITE_BRUSH] = stock_brush(0xFFFFFF, BS_SOLID);
    o[LTGRAY_BRUSH] = stock_brush(0xC0C0C0, BS_SOLID);
    o[GRAY_BRUSH] = stock_brush(0x808080, BS_SOLID);
    o[DKGRAY_BRUSH] = stock_brush(0x404040, BS_SOLID);
    o[BLACK_BRUSH] = stock_brush(0x000000, BS_SOLID);
    o[NULL_BRUSH] = stock_brush(0, BS_NULL);
    o[WHITE_PEN] = stock_pen(0xFFFFFF, PS_SOLID);
    o[BLACK_PEN] = stock_pen(0x000000, PS_SOLID);
    o[NULL_PEN] = stock_pen(0, PS_NULL);
    // The System font is a bold sans with a 16-pixel cell; the GUI font the dialog font at -11.
    o[SYSTEM_FONT] = stock_font(16, FW_BOLD, "System");
    o[DEVICE_DEFAULT_FONT] = stock_font(16, FW_BOLD, "System");
    o[DEFAULT_GUI_FONT] = stock_font(-11, FW_NORMAL, "MS Shell Dlg");
    o[ANSI_VAR_FONT] = stock_font(-11, FW_NORMAL, "MS Sans Serif");
    o[OEM_FIXED_FONT] = stock_font(-12, FW_NORMAL, "Courier New");
    o[ANSI_FIXED_FONT] = stock_font(-12, FW_NORMAL, "Courier New");
    o[SYSTEM_FIXED_FONT] = stock_font(-12, FW_NORMAL, "Courier New");
    for (int i = 0; i < kStockCount; ++i) {
        if (!o[i]) continue;
        o[i]->stock = true;
        s.handles[i] = objects().add(o[i]);
    }
    auto bitmap = make_bitmap(1, 1, 1, false);
    bitmap->stock = true;
    // describe is called here because this bitmap does not go through add_object.
    describe(*bitmap);
    s.bitmap = std::move(bitmap);
    s.bitmap_handle = objects().add(s.bitmap);
}

Stock& stock() {
    // A function-local static is initialised once, even when several threads call stock() at the
    // same time. It is never freed.
    static Stock* s = [] {
        auto* st = new Stock;
        make_stock(*st);
        return st;
    }();
    return *s;
}

// Selects obj into a slot of the DC and returns the handle it held. The new object is counted
// before the old one is released, so selecting what is selected changes nothing.
template <class T>
uint32_t swap_slot(T*& slot, uint32_t& slot_handle, GdiObject* obj, uint32_t handle) {
    count_selection(obj);
    // Returns the previous handle, which SelectObject hands back.
    uncount_selection(slot);
    slot = static_cast<T*>(obj);
    return std::exchange(slot_handle, handle);
}

// A DIB section answers with a DIBSECTION when there is room for one, any bitmap with a BITMAP.
int copy_description(const Bitmap& b, int size, void* out) {
    // Returns the number of bytes written, or 0 if there is no room even for a BITMAP.
    if (b.is_dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(out, &b.description, sizeof(DIBSECTION));
        return sizeof(DIBSECTION);
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(out, &b.description.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
}

// Truncates to the caller's size. For example, c = 8 for a pen copies 8 bytes and returns 8.
int copy_out(const void* src, int src_size, int size, void* out) {
    int n = std::min(size, src_size);
    std::memcpy(out, src, static_cast<size_t>(n));
    return n;
}

// The answer GetObjectA gives when pv is null. Regions and other types give 0.
int object_size(const GdiObject& obj) {
    switch (obj.type) {
        case OBJ_BITMAP:
            return static_cast<const Bitmap&>(obj).is_dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
        case OBJ_BRUSH:
            return sizeof(LOGBRUSH);
        case OBJ_PEN:
            return sizeof(LOGPEN);
        case OBJ_FONT:
            return sizeof(LOGFONTA);
        default:
            return 0;
    }
}

}  // namespace

Bitmap::~Bitmap() {
    // The pixels come from calloc in make_bitmap.
    std::free(view.bits);
}

HGDIOBJ add_object(std::shared_ptr<GdiObject> obj) {
    // Makes the stock objects first, so their handles come before any other object's.
    stock();  // stock objects take the first handles
    if (obj->type == OBJ_BITMAP) describe(static_cast<Bitmap&>(*obj));
    return to_handle<HGDIOBJ>(objects().add(std::move(obj)));
}

const std::shared_ptr<GdiObject>& stock_object(int index) {
    // Out-of-range indices get a reference to this empty pointer.
    static const std::shared_ptr<GdiObject> none;
    if (index == -1) return stock().bitmap;
    if (index < 0 || index >= kStockCount) return none;
    return stock().objects[index];
}

uint32_t stock_handle(int index) {
    if (index == -1) return stock().bitmap_handle;
    if (index < 0 || index >= kStockCount) return 0;
    return stock().handles[index];
}

RECT rect_of(const Box& b) {
    // Each 64-bit edge is clamped into the LONG range.
    auto c = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {c(b.left), c(b.top), c(b.right), c(b.bottom)};
}

std::shared_ptr<Bitmap> make_bitmap(int32_t width, int32_t height, int32_t bpp, bool top_down) {
    if (width <= 0 || height <= 0) return nullptr;
    int32_t stride = dib_stride(width, bpp);
    // A zero stride or too many bytes is refused before any allocation.
    if (stride == 0 || static_cast<int64_t>(stride) * height > kMaxBitmapBytes) return nullptr;
    auto b = std::make_shared<Bitmap>();
    // calloc starts every pixel at 0.
    b->view.bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * height, 1));
    if (!b->view.bits) return nullptr;
    b->view.width = width;
    b->view.height = height;
    b->view.stride = stride;
    b->view.bpp = bpp;
    b->view.top_down = top_down;
    if (bpp == 1) {
        // Index 0 is black and 1 is white, so in an icon mask a 1 bit (transparent) reads back as
        // white.
        b->palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        b->view.palette = b->palette.data();
        b->view.palette_size = 2;
    }
    return b;
}

}  // namespace rt::gdi

using namespace rt::gdi;

HGDIOBJ GetStockObject(int i) {
    return rt::to_handle<HGDIOBJ>(stock_handle(i));
}

// The object is looked up without a reference: while selection_mutex() is held it cannot be
// deleted, and once selected its count keeps it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    uint32_t value = handle_value(h);
    // Holding this lock from the lookup until the object is counted keeps DeleteObject from
    // removing it in between.
    std::unique_lock sel(selection_mutex());
    auto* obj = objects().visit(value, static_cast<GdiObject*>(nullptr),
                                [](const GdiObject& o) { return const_cast<GdiObject*>(&o); });
    if (!obj) return nullptr;
    if (obj->type == OBJ_REGION) {
        // The lock is released first; for a region the result is SelectClipRgn's region type cast
        // to a handle.
        sel.unlock();
        return reinterpret_cast<HGDIOBJ>(
            static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    }
    DcLock dc(hdc);
    if (!dc) return nullptr;
    uint32_t previous;
    switch (obj->type) {
        case OBJ_BITMAP:
            if (dc->kind != DcKind::kMemory) return nullptr;
            if (dc->bitmap == obj) return h;
            // A bitmap can be in only one DC at a time; only stock bitmaps are exempt.
            if (!obj->stock && obj->selections.load(std::memory_order_relaxed) > 0)
                return nullptr;  // in another DC
            previous = swap_slot(dc->bitmap, dc->bitmap_handle, obj, value);
            break;
        case OBJ_BRUSH:
            previous = swap_slot(dc->brush, dc->brush_handle, obj, value);
            break;
        case OBJ_PEN:
            previous = swap_slot(dc->pen, dc->pen_handle, obj, value);
            break;
        case OBJ_FONT:
            previous = swap_slot(dc->font, dc->font_handle, obj, value);
            break;
        default:
            return nullptr;
    }
    return rt::to_handle<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ ho) {
    enum { kGone, kStock, kSelected, kLive };
    uint32_t value = handle_value(ho);
    // Declared before the lock, so it is destroyed after the lock is released, and the object's
    // destructor runs outside the lock.
    std::shared_ptr<GdiObject> deleted;  // freed after the lock is released
    std::lock_guard sel(selection_mutex());
    int state = objects().visit(value, int{kGone}, [](const GdiObject& obj) -> int {
        if (obj.stock) return kStock;
        return obj.selections.load(std::memory_order_acquire) > 0 ? kSelected : kLive;
    });
    if (state == kLive) deleted = objects().remove(value);
    // Stock objects report success without being deleted, while selected or unknown handles report
    // failure.
    return state == kStock || state == kLive;
}

// Both queries read under the table's lock without taking a reference: an object's type and
// description never change while its handle is live, and images ask for them on every repaint.
int GetObjectA(HANDLE h, int c, LPVOID pv) {
    // A negative size returns 0. A null pv asks only for the size.
    if (c < 0) return 0;
    return objects().visit(handle_value(h), 0, [&](const GdiObject& obj) {
        if (!pv) return object_size(obj);
        switch (obj.type) {
            case OBJ_BITMAP:
                return copy_description(static_cast<const Bitmap&>(obj), c, pv);
            case OBJ_BRUSH:
                return copy_out(&static_cast<const Brush&>(obj).log, sizeof(LOGBRUSH), c, pv);
            case OBJ_PEN:
                return copy_out(&static_cast<const Pen&>(obj).log, sizeof(LOGPEN), c, pv);
            case OBJ_FONT:
                return copy_out(&static_cast<const Font&>(obj).log, sizeof(LOGFONTA), c, pv);
            default:
                return 0;
        }
    });
}

namespace rt::gdi {

bool dib_facts(HANDLE h, DibFacts* out) {
    // Reads under the table's lock without a reference, as GetObjectA does.
    return objects().visit(handle_value(h), false, [out](const GdiObject& obj) {
        return obj.type == OBJ_BITMAP && dib_facts_of(static_cast<const Bitmap&>(obj), out);
    });
}

}  // namespace rt::gdi

DWORD GetObjectType(HGDIOBJ h) {
    uint32_t value = handle_value(h);
    // The top 4 bits of a handle value give its table; DC handles are resolved through DcLock.
    if (value >> 28 == rt::kDeviceContext) {
        DcLock dc(value);
        if (!dc) return 0;
        return dc->kind == DcKind::kMemory ? OBJ_MEMDC : OBJ_DC;
    }
    return objects().visit(value, DWORD{0}, [](const GdiObject& obj) { return obj.type; });
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DcLock dc(hdc);
    if (!dc) return nullptr;
    // Returns whatever handle the slot holds; unknown types give null.
    switch (type) {
        case OBJ_BITMAP:
            return rt::to_handle<HGDIOBJ>(dc->bitmap_handle);
        case OBJ_BRUSH:
            return rt::to_handle<HGDIOBJ>(dc->brush_handle);
        case OBJ_PEN:
            return rt::to_handle<HGDIOBJ>(dc->pen_handle);
        case OBJ_FONT:
            return rt::to_handle<HGDIOBJ>(dc->font_handle);
        default:
            return nullptr;
    }
}

namespace {

// LoadLibraryA("msimg32.dll") + GetProcAddress("AlphaBlend") reach our AlphaBlend. Registered at
// start-up: this file is linked into every program that uses GDI.
const BuiltinExport kMsimg32Exports[] = {
    {"AlphaBlend", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&AlphaBlend))},
    {nullptr, nullptr},
};
// Runs during static initialisation, before main.
const bool kMsimg32Registered = [] {
    RegisterBuiltinModule("msimg32.dll", kMsimg32Exports);
    return true;
}();

}  // namespace
