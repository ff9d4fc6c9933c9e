// Image gadgets: a notifying static control that shows a bitmap or an icon it does not own,
// painted by the gadget itself so that a bitmap with per-pixel alpha is blended over what lies
// beneath (through a premultiplied copy), with drag detection and mouse events of its own.
#include "runtime/gadget/gadget_internal.h"
#include "runtime/image/image.h"

namespace {

GadgetKind image_kind{};
WNDPROC static_class_proc = nullptr;
bool right_double_reported = false;  // shared by all image gadgets, as the right button is

// field_a: the image; field_b: its alpha copy; field_c: left-button tracking; field_d: press.
HANDLE image_of(const GadgetRecord* g) {
    return reinterpret_cast<HANDLE>(g->field_a);
}
HBITMAP alpha_copy_of(const GadgetRecord* g) {
    return reinterpret_cast<HBITMAP>(g->field_b);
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
    if (image && GetObjectA(image, sizeof ds, &ds) == static_cast<int>(sizeof ds) &&
        ds.dsBm.bmBits)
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

void refresh_under(const GadgetRecord* g) {
    refresh_under(g, is_bitmap(image_of(g)));
}

// The control takes the image's size; one that has it already is left alone (the level bars
// are given an image of their own size 28 times a second).
void fit_to(const GadgetRecord* g, SIZE size) {
    int32_t edge = (GetWindowLongPtrA(g->hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 4 : 0;
    RECT now{};
    GetWindowRect(g->hwnd, &now);
    if (now.right - now.left == size.cx + edge && now.bottom - now.top == size.cy + edge) return;
    SetWindowPos(g->hwnd, nullptr, 0, 0, size.cx + edge, size.cy + edge, SWP_NOZORDER | SWP_NOMOVE);
}

LRESULT set_image(GadgetRecord* g, HANDLE image) {
    g->field_a = reinterpret_cast<intptr_t>(image);
    drop_alpha_copy(g);
    ImageFacts facts = facts_of(image);
    if (facts.alpha)
        g->field_b = reinterpret_cast<intptr_t>(
            img_premultiplied_copy(static_cast<HBITMAP>(image), nullptr));
    refresh_under(g, facts.bitmap);
    if (!image) return 0;
    fit_to(g, facts.size);
    if (!g->field_b) {
        // Several gadgets may show one bitmap that is redrawn between their updates: each must
        // have its picture before the next change.
        InvalidateRect(g->hwnd, nullptr, FALSE);
        UpdateWindow(g->hwnd);
    }
    return reinterpret_cast<LRESULT>(image);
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
    if (msg == WM_LBUTTONDOWN) {
        g->field_c = 1;
        g->field_d = lparam & 0xFFFFFFFF;
        SetCapture(g->hwnd);
    } else if (msg == WM_MOUSEMOVE && g->field_c && moved_past_threshold(g->field_d, lparam)) {
        g->field_c = 0;
        ReleaseCapture();
        gad_post_event(g->hwnd, 14002);
    } else if (msg == WM_LBUTTONUP && g->field_c) {
        g->field_c = 0;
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
    image_kind.destroy = drop_alpha_copy;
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
