// Containers: a window class of the library's own that groups gadgets; new gadgets go into a
// container until the list is closed, and its notifications go to the window procedure.
#include "runtime/gadget/gadget_internal.h"

namespace {

constexpr const char* kContainerClass = "KiteContainer";
GadgetKind container_kind{};

// The background brush lives in the window's extra bytes at offset 0; null means the class
// background.
HBRUSH stored_brush(HWND hwnd) {
    return reinterpret_cast<HBRUSH>(GetWindowLongPtrA(hwnd, 0));
}

LRESULT container_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // With a brush set, the whole client area is filled and erasing is reported done; otherwise
    // default erasing uses the class brush.
    if (msg == WM_ERASEBKGND) {
        HBRUSH brush = stored_brush(hwnd);
        if (!brush) return DefWindowProcA(hwnd, msg, wparam, lparam);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
        return 0;
    }
    // Every other message goes to the program's window procedure, so notifications from child
    // gadgets reach it.
    return wnd_window_proc(hwnd, msg, wparam, lparam);
}

void container_set_color(GadgetRecord* g, int32_t which, int32_t color) {
    // Only the background (which 2) can be set; other values of which are ignored.
    if (which != 2) return;
    gad_brush_release(stored_brush(g->hwnd));
    HBRUSH brush = color == -1 ? nullptr : gad_brush_get(color);
    SetWindowLongPtrA(g->hwnd, 0, reinterpret_cast<LONG_PTR>(brush));
    // field_a keeps the colour for container_get_color, -1 when there is none.
    g->field_a = color;
    RedrawWindow(g->hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
}

int32_t container_get_color(GadgetRecord* g, int32_t which) {
    return which == 2 ? static_cast<int32_t>(g->field_a) : -1;
}

// The brush goes back to the cache with the container.
void container_destroy(GadgetRecord* g) {
    gad_brush_release(stored_brush(g->hwnd));
}

void container_open_list(GadgetRecord* g) {
    gad_list_push(g->hwnd);
}

void first_creation() {
    // Registration and kind setup run once; kind_number is nonzero afterwards.
    if (container_kind.kind_number) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = container_proc;
    // One LONG_PTR of extra bytes holds the brush.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kContainerClass;
    RegisterClassExA(&wc);
    container_kind = {};
    container_kind.kind_number = 11;
    container_kind.record_size = sizeof(GadgetKind);
    container_kind.destroy = container_destroy;
    container_kind.set_color = container_set_color;
    container_kind.get_color = container_get_color;
    container_kind.open_list = container_open_list;
}

}  // namespace

intptr_t gad_container(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t flags) {
    if (!gad_table) return 0;
    first_creation();
    uint32_t style = WS_CHILD | WS_VISIBLE;
    // Bit 1 (border) takes precedence over bit 2 (dialog frame), and bit 4 (static edge) over bit
    // 8 (client edge).
    if (flags & 1) {
        style |= WS_BORDER;
    } else if (flags & 2) {
        style |= WS_DLGFRAME;
    }
    uint32_t ex_style = (flags & 4) ? WS_EX_STATICEDGE : (flags & 8) ? WS_EX_CLIENTEDGE : 0;
    HWND hwnd = gad_create_control(ex_style, kContainerClass, "", style, x, y, width, height);
    if (!hwnd) return 0;
    SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, COLOR_BTNFACE + 1);
    GadgetRecord* g = gad_claim(number);
    g->field_a = -1;
    // No brush yet, so WM_ERASEBKGND uses the class background.
    SetWindowLongPtrA(hwnd, 0, 0);
    // The container is pushed before creation finishes, so gadgets created next go inside it until
    // gad_close_list.
    gad_list_push(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return gad_finish_create(number, g, hwnd, &container_kind);
}
