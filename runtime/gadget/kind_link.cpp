// Links: a static control that paints its own text over the brush its parent answers, takes
// the mouse capture while the pointer is over it to show the hover colour, and reports a
// release of the left button as a click.
#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"

namespace {

// Per-link state, allocated by gad_link on program_heap with its address kept in g->field_d until
// link_destroy frees it; font is not owned (link_destroy never deletes it), and previous is the
// STATIC procedure that link_proc forwards to.
struct LinkRecord {
    HFONT font;
    int32_t flags;  // bit 0: underline
    WNDPROC previous;
    COLORREF hover;
};

// fill_kind fills link_kind once, using a nonzero kind_number as the mark; hand_cursor is set
// there and applied on every WM_SETCURSOR.
GadgetKind link_kind{};
HCURSOR hand_cursor = nullptr;

// Only valid between gad_link storing the record and link_destroy freeing it and zeroing field_d.
LinkRecord* link_of(const GadgetRecord* g) {
    return reinterpret_cast<LinkRecord*>(g->field_d);
}

// The text is drawn at the origin, so the line runs from x 0 to the text's width at y equal to its
// height; a zero pen width gives a one-pixel line, and the pen is deselected before it is deleted
// because GDI objects must not be deleted while selected.
void underline(HDC dc, const char* text, int length, COLORREF color) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, length, &size);
    HPEN pen = CreatePen(PS_SOLID, 0, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, size.cy, nullptr);
    LineTo(dc, size.cx, size.cy);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void draw_text(GadgetRecord* g, HDC dc, const char* text, int length) {
    const LinkRecord* link = link_of(g);
    // A disabled link is drawn greyed by DrawStateA, which ignores both colours and never
    // underlines.
    if (!IsWindowEnabled(g->hwnd)) {
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text),
                   static_cast<WPARAM>(length), 0, 0, 0, 0, DST_TEXT | DSS_DISABLED);
        return;
    }
    // Holding the capture is the hover state (see mouse_move); otherwise the colour is field_b,
    // which gad_link starts at 0, black as a COLORREF.
    COLORREF color = GetCapture() == g->hwnd ? link->hover : static_cast<COLORREF>(g->field_b);
    // Transparent so the brush that paint filled stays visible between the glyphs.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, 0, 0, text, length);
    if (link->flags & 1) underline(dc, text, length, color);
}

LRESULT paint(GadgetRecord* g) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(g->hwnd, &ps);
    // The parent answers the colour query, possibly through link_notify with field_c; a null
    // answer leaves the area unfilled.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(g->hwnd), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(g->hwnd)));
    if (brush) FillRect(dc, &ps.rcPaint, brush);
    char text[512];
    // The buffer holds 511 characters plus the terminator; longer text is cut there.
    int length = GetWindowTextA(g->hwnd, text, sizeof text);
    HGDIOBJ old_font = SelectObject(dc, link_of(g)->font);
    RECT client;
    GetClientRect(g->hwnd, &client);
    // Keeps the text and its underline inside the client area even when the update region reaches
    // beyond it.
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    draw_text(g, dc, text, length);
    SelectObject(dc, old_font);
    EndPaint(g->hwnd, &ps);
    return 0;
}

// Hovering lasts while the link holds the capture: it takes it when the pointer arrives and
// lets it go when the pointer leaves (or the parent is disabled behind a requester).
LRESULT mouse_move(GadgetRecord* g, LPARAM lparam) {
    RECT r;
    GetClientRect(g->hwnd, &r);
    // Signed extraction matters because, while the capture is held, points left of or above the
    // link arrive as negative coordinates.
    POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    bool over = PtInRect(&r, p) && IsWindowEnabled(GetParent(g->hwnd));
    bool hovering = GetCapture() == g->hwnd;
    if (over && !hovering) {
        // Taking the capture also keeps moves outside the link arriving here, which is how the
        // leave is seen.
        SetCapture(g->hwnd);
        // WM_CAPTURECHANGED goes only to the window losing the capture, so the switch to the hover
        // colour needs its own invalidation.
        InvalidateRect(g->hwnd, nullptr, FALSE);
    } else if (!over && hovering) {
        // The resulting WM_CAPTURECHANGED repaints in the normal colour.
        ReleaseCapture();
    }
    return 0;
}

// Returns kNotHandled for every message link_proc should pass on; every other result is final.
LRESULT link_message(GadgetRecord* g, UINT msg, WPARAM wparam, LPARAM lparam) {
    LinkRecord* link = link_of(g);
    switch (msg) {
        case WM_PAINT:
            return paint(g);
        case WM_MOUSEMOVE:
            return mouse_move(g, lparam);
        case WM_CAPTURECHANGED:
            InvalidateRect(g->hwnd, nullptr, FALSE);
            // Paints at once rather than waiting for the queue, so the hover colour disappears as
            // soon as the capture is lost.
            UpdateWindow(g->hwnd);
            return 0;
        case WM_LBUTTONUP:
            // Event 0 is the click; the release arrives either over the link or anywhere while the
            // hover capture is held.
            gad_post_event(g->hwnd, 0);
            return 0;
        case WM_SETCURSOR:
            SetCursor(hand_cursor);
            // A nonzero answer stops further cursor handling, so the hand stays.
            return 1;
        case WM_SETFONT:
            link->font = reinterpret_cast<HFONT>(wparam);
            // The redraw flag of WM_SETFONT is in the low word of lparam.
            if (LOWORD(lparam) == 1) InvalidateRect(g->hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(link->font);
        case WM_SETTEXT: {
            // The previous procedure stores the text that paint later reads with GetWindowTextA.
            LRESULT result = CallWindowProcA(link->previous, g->hwnd, msg, wparam, lparam);
            // Erasing removes the pixels of the old text where the new text is shorter.
            InvalidateRect(g->hwnd, nullptr, TRUE);
            return result;
        }
        case WM_ENABLE:
            // Repaints to switch between the greyed and the coloured drawing.
            InvalidateRect(g->hwnd, nullptr, TRUE);
            return 0;
        case WM_COMMAND:
        // Swallowed, so neither the previous procedure nor DefWindowProcA sees them.
        case WM_LBUTTONDBLCLK:
            return 0;
        default:
            return kNotHandled;
    }
}

// Everything else runs through the previous procedure for its effects, while the answer is the
// default one: so the static control takes mouse input (HTCLIENT) like any window.
LRESULT link_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    GadgetRecord* g = gad_record_of(hwnd);
    // Without a gadget record the message goes to gad_common_proc instead of a link's previous
    // procedure.
    LRESULT result = g ? link_message(g, msg, wparam, lparam) : kNotHandled;
    if (result != kNotHandled) return result;
    CallWindowProcA(g ? link_of(g)->previous : gad_common_proc, hwnd, msg, wparam, lparam);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

LRESULT link_notify(GadgetRecord* g, HWND, UINT msg, WPARAM, LPARAM) {
    // Declines while field_a is -1, its value from gad_link, leaving the parent's default;
    // otherwise the answer is the brush in field_c.
    if (msg != WM_CTLCOLORSTATIC || g->field_a == -1) return kNotHandled;
    return g->field_c;
}

void link_destroy(GadgetRecord* g) {
    gad_brush_release(reinterpret_cast<HBRUSH>(g->field_c));
    g->field_c = 0;
    // Zeroing field_d afterwards makes link_of return null instead of freed memory.
    HeapFree(program_heap, 0, link_of(g));
    g->field_d = 0;
}

void fill_kind() {
    if (link_kind.kind_number) return;
    hand_cursor = LoadCursorA(nullptr, IDC_HAND);
    // Falls back to the arrow when the hand cursor cannot be loaded.
    if (!hand_cursor) hand_cursor = LoadCursorA(nullptr, IDC_ARROW);
    link_kind.kind_number = 10;
    link_kind.record_size = sizeof(GadgetKind);
    link_kind.notify = link_notify;
    link_kind.destroy = link_destroy;
    link_kind.set_color = gad_set_color_common;
    link_kind.get_color = gad_get_color_common;
}

}  // namespace

intptr_t gad_link(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* text, COLORREF hover_color, uint32_t flags) {
    if (!gad_table) return 0;
    fill_kind();
    // Created with WS_CHILD only, so it stays hidden until ShowWindow below, after link_proc is
    // installed, and its first paint goes through link_proc.
    HWND hwnd = gad_create_control(0, "STATIC", text, WS_CHILD, x, y, width, height);
    if (!hwnd) return 0;
    GadgetRecord* g = gad_claim(number);
    // field_a -1 makes link_notify decline; field_b 0 is the normal text colour.
    g->field_a = -1;
    g->field_b = 0;
    auto* link =
        static_cast<LinkRecord*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(LinkRecord)));
    *link = {gad_list->font, static_cast<int32_t>(flags), nullptr, hover_color};
    g->field_d = reinterpret_cast<intptr_t>(link);
    intptr_t result = gad_finish_create(number, g, hwnd, &link_kind);
    // The STATIC procedure is saved so link_proc can forward what link_message leaves.
    link->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link_proc)));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return result;
}
