// Image gadgets: a notifying static control that shows a bitmap or an icon it does not own,
// painted by the gadget itself so that a bitmap with per-pixel alpha is blended over what lies
// beneath (through a premultiplied copy), with drag detection and mouse events of its own.
#include <cstring>
#include <vector>

#include "runtime/gadget/gadget_internal.h"
#include "runtime/image/image.h"

namespace {

GadgetKind image_kind{};
WNDPROC static_class_proc = nullptr;
bool right_double_reported = false;  // shared by all image gadgets, as the right button is

// What the control's window shows in full, when a repaint asked for by set_image drew it: the
// format and pixels of the DIB section it was given. The display hands its gadgets images
// that are mostly unchanged from the last tick, and comparing a few KB is far cheaper than a
// repaint. Any other paint (an exposure, an invalidation by the program, being shown again)
// may draw different pixels (several gadgets may show one bitmap), so it forgets them.
//
// It also keeps the window's size and client edge as last asked, so that an image that shows
// already needs no query of the window. Every change of either is announced to the window's
// procedure before it is made and after (WM_WINDOWPOSCHANGING/-CHANGED, WM_STYLECHANGING/
// -CHANGED; a procedure subclassed over the gadget passes them on, as Win32 asks): the gadget
// forgets them at each, and between the two it asks every time, since another thread changing
// the style makes the change while this one has not yet retrieved the second message (see
// note_change). They hold for the window `sized` only, so that nothing is taken from another
// window.
struct Shown {
    bool known = false;                                   // the window shows `pixels` in full
    bool painting = false;                                // set_image is repainting the control
    bool alpha = false;                                   // shown through the alpha copy
    int32_t width = 0, height = 0, stride = 0, bits = 0;  // height < 0: rows run top-down
    DWORD compression = 0;
    DWORD masks[3]{};
    std::vector<uint8_t> pixels;
    HWND sized = nullptr;  // the window whose size and edge these are; null: to be asked
    SIZE window{};         // its window rectangle's size
    int32_t edge = 0;      // 4 with WS_EX_CLIENTEDGE (2 on each side), else 0
    int32_t changing = 0;  // changes announced and not yet reported made
};

// Large pictures are set once (backgrounds); only the small images redrawn on every tick are
// worth remembering.
constexpr size_t kRememberedBytes = 64 * 1024;

// field_a: the image; field_b: its alpha copy; field_c: what the window shows (Shown*);
// field_d: the press position, with kTracking set while the left button is tracked.
static_assert(sizeof(intptr_t) >= 8, "the press position and the tracking flag share field_d");
constexpr intptr_t kTracking = intptr_t{1} << 32;

HANDLE image_of(const GadgetRecord* g) {
    return reinterpret_cast<HANDLE>(g->field_a);
}
HBITMAP alpha_copy_of(const GadgetRecord* g) {
    return reinterpret_cast<HBITMAP>(g->field_b);
}
Shown* shown_of(const GadgetRecord* g) {
    return reinterpret_cast<Shown*>(g->field_c);
}

bool is_bitmap(HANDLE image) {
    return image && GetObjectType(image) == OBJ_BITMAP;
}

// A bitmap's size, or the size of an icon's colour bitmap.
SIZE image_size(HANDLE image, bool bitmap) {
    BITMAP bm{};
    if (bitmap) {
        GetObjectA(image, sizeof bm, &bm);
        return {bm.bmWidth, bm.bmHeight};
    }
    ICONINFO info{};
    if (!image || !GetIconInfo(static_cast<HICON>(image), &info)) return {0, 0};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return {bm.bmWidth, bm.bmHeight};
}

// What a new image is: a bitmap or not, shown with alpha or not, and its size.
struct ImageFacts {
    bool bitmap;
    bool alpha;
    SIZE size;
};

// A DIB section (every image the runtime makes) tells all of it in one query: only a DIB
// section answers with a DIBSECTION's size. Anything else is asked in the long way.
ImageFacts facts_of(HANDLE image) {
    DIBSECTION ds;
    if (image && GetObjectA(image, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits)
        return {true, img_dib_has_alpha(ds) != 0, {ds.dsBm.bmWidth, ds.dsBm.bmHeight}};
    bool bitmap = is_bitmap(image);
    bool alpha = bitmap && img_has_alpha(static_cast<HBITMAP>(image));
    return {bitmap, alpha, image ? image_size(image, bitmap) : SIZE{0, 0}};
}

// What lies beneath an alpha image or an icon shows through, so the program window repaints
// the gadget's rectangle first; a plain bitmap covers it all.
void refresh_under(const GadgetRecord* g, bool bitmap) {
    if (!alpha_copy_of(g) && bitmap) return;
    HWND top = wnd_top_program_window(g->hwnd);
    RECT r;
    GetWindowRect(g->hwnd, &r);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(top, &r, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void drop_alpha_copy(GadgetRecord* g) {
    if (g->field_b) img_free_alpha_copy(alpha_copy_of(g));
    g->field_b = 0;
}

// The gadget's end: its alpha copy and what it remembers of the window go.
void forget(GadgetRecord* g) {
    drop_alpha_copy(g);
    delete shown_of(g);
    g->field_c = 0;
}

void refresh_under(const GadgetRecord* g) {
    refresh_under(g, is_bitmap(image_of(g)));
}

// The window's size and client edge, asked of the window.
struct Sizing {
    SIZE window;
    int32_t edge;  // what the client edge adds to each dimension (2 on each side)
};

Sizing ask_sizing(const GadgetRecord* g) {
    int32_t edge = (GetWindowLongPtrA(g->hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 4 : 0;
    RECT now{};
    GetWindowRect(g->hwnd, &now);
    return {{now.right - now.left, now.bottom - now.top}, edge};
}

// The same, remembered while no change of them has been announced.
[[gnu::noinline]] Sizing ask_and_remember_sizing(const GadgetRecord* g) {
    Shown* s = shown_of(g);
    Sizing now = ask_sizing(g);
    if (s && !s->changing) {
        s->window = now.window;
        s->edge = now.edge;
        s->sized = g->hwnd;
    }
    return now;
}

inline Sizing sizing_of(const GadgetRecord* g) {
    const Shown* s = shown_of(g);
    if (s && s->sized == g->hwnd) return {s->window, s->edge};
    return ask_and_remember_sizing(g);
}

// A change of the window's size, position or style is about to be made (starting), or was
// made. The record is made here if need be, so that a change in progress is known to
// set_image however it goes on.
void note_change(GadgetRecord* g, bool starting) {
    Shown* s = shown_of(g);
    if (!s) g->field_c = reinterpret_cast<intptr_t>(s = new Shown);
    s->sized = nullptr;
    if (starting)
        ++s->changing;
    else if (s->changing > 0)
        --s->changing;
}

bool fits(const Sizing& now, SIZE size) {
    return now.window.cx == size.cx + now.edge && now.window.cy == size.cy + now.edge;
}

bool fits(const GadgetRecord* g, SIZE size) {
    return fits(sizing_of(g), size);
}

// The control takes the image's size; one that has it already is left alone (the level bars
// are given an image of their own size 28 times a second). True when it was resized.
bool fit_to(const GadgetRecord* g, SIZE size) {
    Sizing now = sizing_of(g);
    if (fits(now, size)) return false;
    SetWindowPos(g->hwnd, nullptr, 0, 0, size.cx + now.edge, size.cy + now.edge,
                 SWP_NOZORDER | SWP_NOMOVE);
    return true;
}

// A DIB section without a colour table is described by its header and its pixel memory alone.
bool describe(HANDLE image, DIBSECTION* ds) {
    return image && GetObjectA(image, sizeof *ds, ds) == static_cast<int>(sizeof *ds) &&
           ds->dsBm.bmBits && ds->dsBm.bmBitsPixel >= 16;
}

size_t pixel_bytes(const DIBSECTION& ds) {
    return static_cast<size_t>(ds.dsBm.bmWidthBytes) * static_cast<size_t>(ds.dsBm.bmHeight);
}

bool same_format(const Shown& s, const DIBSECTION& ds) {
    return s.width == ds.dsBm.bmWidth && s.height == ds.dsBmih.biHeight &&
           s.stride == ds.dsBm.bmWidthBytes && s.bits == ds.dsBm.bmBitsPixel &&
           s.compression == ds.dsBmih.biCompression &&
           std::memcmp(s.masks, ds.dsBitfields, sizeof s.masks) == 0 &&
           s.alpha == (img_dib_has_alpha(ds) != 0);
}

// The window shows these very pixels in full already, where the image would put them, with
// no repaint pending: setting the image again would draw the same picture. (The pixels are
// compared first: a changed image usually differs early.)
bool shows_already(const GadgetRecord* g, const DIBSECTION* ds) {
    const Shown* s = shown_of(g);
    if (!s || !s->known || !ds || !same_format(*s, *ds) ||
        std::memcmp(s->pixels.data(), ds->dsBm.bmBits, pixel_bytes(*ds)) != 0)
        return false;
    return fits(g, {ds->dsBm.bmWidth, ds->dsBm.bmHeight}) &&
           !GetUpdateRect(g->hwnd, nullptr, FALSE);
}

// Remembers the pixels of the image being set; the repaint that follows confirms them.
void remember(GadgetRecord* g, const DIBSECTION* ds) {
    Shown* s = shown_of(g);
    if (s) s->known = false;
    if (!ds || pixel_bytes(*ds) > kRememberedBytes) {
        if (s) s->pixels = {};
        return;
    }
    if (!s) g->field_c = reinterpret_cast<intptr_t>(s = new Shown);
    s->alpha = g->field_b != 0;
    s->width = ds->dsBm.bmWidth;
    s->height = ds->dsBmih.biHeight;
    s->stride = ds->dsBm.bmWidthBytes;
    s->bits = ds->dsBm.bmBitsPixel;
    s->compression = ds->dsBmih.biCompression;
    std::memcpy(s->masks, ds->dsBitfields, sizeof s->masks);
    auto* bits = static_cast<const uint8_t*>(ds->dsBm.bmBits);
    s->pixels.assign(bits, bits + pixel_bytes(*ds));
    s->painting = true;
}

// set_image for an image that the window does not show already (kept apart, so that the
// usual set, of pixels shown already, is a short function).
[[gnu::noinline]] LRESULT change_image(GadgetRecord* g, HANDLE image, const DIBSECTION* ds) {
    drop_alpha_copy(g);
    // A described DIB section tells its facts already (facts_of would ask the same query).
    ImageFacts facts =
        ds ? ImageFacts{true, img_dib_has_alpha(*ds) != 0, {ds->dsBm.bmWidth, ds->dsBm.bmHeight}}
           : facts_of(image);
    if (facts.alpha)
        g->field_b = reinterpret_cast<intptr_t>(
            img_premultiplied_copy(static_cast<HBITMAP>(image), nullptr));
    remember(g, ds);
    if (alpha_copy_of(g) || !facts.bitmap) refresh_under(g, facts.bitmap);
    bool resized = image && fit_to(g, facts.size);
    if (image && !g->field_b) {
        // Several gadgets may show one bitmap that is redrawn between their updates: each must
        // have its picture before the next change.
        InvalidateRect(g->hwnd, nullptr, FALSE);
        UpdateWindow(g->hwnd);
    }
    if (Shown* s = shown_of(g)) {
        s->painting = false;
        // A resize may leave parts to be painted later: the next image is set in full.
        if (resized) s->known = false;
    }
    return image ? reinterpret_cast<LRESULT>(image) : 0;
}

LRESULT set_image(GadgetRecord* g, HANDLE image) {
    DIBSECTION described;
    const DIBSECTION* ds = describe(image, &described) ? &described : nullptr;
    g->field_a = reinterpret_cast<intptr_t>(image);
    if (shows_already(g, ds)) return reinterpret_cast<LRESULT>(image);  // the alpha copy too
    return change_image(g, image, ds);
}

// Drawn as a bitmap, and as an icon when that fails: DrawStateA draws nothing for a handle
// that is not of the type it is told, and asking first would cost a query on every repaint.
void draw_plain(HDC dc, HANDLE image) {
    auto data = reinterpret_cast<LPARAM>(image);
    if (!DrawStateA(dc, nullptr, nullptr, data, 0, 0, 0, 0, 0, DST_BITMAP | DSS_NORMAL))
        DrawStateA(dc, nullptr, nullptr, data, 0, 0, 0, 0, 0, DST_ICON | DSS_NORMAL);
}

LRESULT paint(GadgetRecord* g, HDC given) {
    PAINTSTRUCT ps{};
    HDC dc = given ? given : BeginPaint(g->hwnd, &ps);
    if (Shown* s = shown_of(g); s && !given) s->known = s->painting;
    if (alpha_copy_of(g)) {
        img_draw_alpha(dc, 0, 0, 0, 0, alpha_copy_of(g), nullptr, 255);
    } else if (image_of(g)) {
        draw_plain(dc, image_of(g));
    }
    if (!given) EndPaint(g->hwnd, &ps);
    return 0;
}

bool moved_past_threshold(LPARAM from, LPARAM to) {
    int32_t cx, cy;
    gad_drag_threshold(&cx, &cy);
    int dx = static_cast<SHORT>(LOWORD(to)) - static_cast<SHORT>(LOWORD(from));
    int dy = static_cast<SHORT>(HIWORD(to)) - static_cast<SHORT>(HIWORD(from));
    return dx > cx || dx < -cx || dy > cy || dy < -cy;
}

void track_left_button(GadgetRecord* g, UINT msg, LPARAM lparam) {
    bool tracking = g->field_d & kTracking;
    LPARAM press = g->field_d & 0xFFFFFFFF;
    if (msg == WM_LBUTTONDOWN) {
        g->field_d = (lparam & 0xFFFFFFFF) | kTracking;
        SetCapture(g->hwnd);
    } else if (msg == WM_MOUSEMOVE && tracking && moved_past_threshold(press, lparam)) {
        g->field_d = press;
        ReleaseCapture();
        gad_post_event(g->hwnd, 14002);
    } else if (msg == WM_LBUTTONUP && tracking) {
        g->field_d = press;
        ReleaseCapture();
    }
}

// Messages the image procedure answers itself; kNotHandled passes on to the class procedure.
LRESULT image_message(GadgetRecord* g, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case STM_SETIMAGE:
            return set_image(g, reinterpret_cast<HANDLE>(lparam));
        case STM_SETICON:
            return set_image(g, reinterpret_cast<HANDLE>(wparam));
        case STM_GETIMAGE:
        case STM_GETICON:
            return g->field_a;
        case WM_PAINT:
        case WM_PRINT:
        case WM_PRINTCLIENT:
            return paint(g, msg == WM_PAINT ? nullptr : reinterpret_cast<HDC>(wparam));
        case WM_MOVE:
            refresh_under(g);
            return kNotHandled;
        case WM_WINDOWPOSCHANGING:
        case WM_STYLECHANGING:
            note_change(g, true);
            return kNotHandled;
        case WM_WINDOWPOSCHANGED:
        case WM_STYLECHANGED:
            note_change(g, false);
            return kNotHandled;
        case WM_ENABLE:
            RedrawWindow(g->hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_INVALIDATE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            track_left_button(g, msg, lparam);
            return kNotHandled;
        case WM_LBUTTONDBLCLK:
            gad_post_event(g->hwnd, 2);
            return 0;
        case WM_RBUTTONUP:
            if (!right_double_reported) gad_post_event(g->hwnd, 1);
            right_double_reported = false;
            return 0;
        case WM_RBUTTONDBLCLK:
            gad_post_event(g->hwnd, 3);
            right_double_reported = true;
            return 0;
        default:
            return kNotHandled;
    }
}

// The gadget record is found by the control's number; until the creation has finished (and
// after release) the control is a plain static.
GadgetRecord* image_record(HWND hwnd) {
    GadgetRecord* g = gad_lookup(GetWindowLongPtrA(hwnd, GWLP_ID));
    return g && g->hwnd == hwnd ? g : nullptr;
}

// The image procedure for the record of hwnd (null: a plain static).
LRESULT image_record_proc(GadgetRecord* g, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // What every tick sends, before the rest of the switch.
    if (g && msg == STM_SETIMAGE) return set_image(g, reinterpret_cast<HANDLE>(lparam));
    if (g && msg == WM_PAINT) return paint(g, nullptr);
    LRESULT result = g ? image_message(g, msg, wparam, lparam) : kNotHandled;
    if (result != kNotHandled) return result;
    return CallWindowProcA(static_class_proc, hwnd, msg, wparam, lparam);
}

LRESULT image_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return image_record_proc(image_record(hwnd), hwnd, msg, wparam, lparam);
}

intptr_t image_get_state(GadgetRecord* g) {
    return SendMessageA(g->hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0);
}

void image_set_state(GadgetRecord* g, intptr_t image) {
    SendMessageA(g->hwnd, STM_SETIMAGE, IMAGE_BITMAP, image);
}

void fill_kind() {
    if (image_kind.kind_number) return;
    int32_t cx, cy;
    gad_drag_threshold(&cx, &cy);
    image_kind.kind_number = 9;
    image_kind.record_size = sizeof(GadgetKind);
    image_kind.destroy = forget;
    image_kind.get_state = image_get_state;
    image_kind.set_state = image_set_state;
    image_kind.window_proc = image_proc;
    image_kind.record_proc = image_record_proc;
}

}  // namespace

intptr_t gad_image(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                   HANDLE image) {
    return gad_image_ex(number, x, y, width, height, image, 0);
}

intptr_t gad_image_ex(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                      HANDLE image, uint32_t ex_style) {
    if (!gad_table) return 0;
    fill_kind();
    HWND hwnd = gad_create_control(ex_style, "STATIC", "", 0x50000100, x, y, width, height);
    if (!hwnd) return 0;
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(image_proc)));
    if (!static_class_proc) static_class_proc = previous;
    GadgetRecord* g = gad_claim(number);
    intptr_t result = gad_finish_create(number, g, hwnd, &image_kind);
    SendMessageA(hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    return result;
}
