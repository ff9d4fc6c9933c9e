// List boxes: items, selection, colours, and the drag and click detection the list adds in
// front of the control's own procedure.
#include "runtime/gadget/gadget_internal.h"
#include "runtime/string/str.h"

namespace {

// Property holding the lparam of a tracked left-button press; while it exists a click or drag is
// pending.
constexpr const char* kMouseDownProp = "KT_MouseDown";
GadgetKind listbox_kind{};
// The ListBox procedure taken from the first list box subclassed; track_mouse and list_proc use it
// for every list box.
WNDPROC listbox_class_proc = nullptr;

LRESULT send(GadgetRecord* g, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessageA(g->hwnd, msg, wparam, lparam);
}

bool multiple_selection(HWND hwnd) {
    return GetWindowLongPtrA(hwnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

intptr_t lb_get_state(GadgetRecord* g) {
    // Single selection: the current item, or LB_ERR (-1) when nothing is selected.
    if (!multiple_selection(g->hwnd)) return static_cast<int32_t>(send(g, LB_GETCURSEL));
    int item = -1;
    // Room for one index gives the lowest selected item: with items 2 and 5 selected the state is
    // 2; with none it is -1.
    return send(g, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&item)) > 0 ? item : -1;
}

void lb_set_state(GadgetRecord* g, intptr_t index) {
    // LB_SETCURSEL with -1 clears the selection of a single-selection list.
    if (!multiple_selection(g->hwnd)) {
        send(g, LB_SETCURSEL, static_cast<WPARAM>(index));
        return;
    }
    LRESULT last = send(g, LB_GETCOUNT) - 1;
    // With the first index greater than the second, LB_SELITEMRANGEEX deselects the range: for 4
    // items it clears 3 down to 0, and index 2 is then the only item selected.
    if (last >= 0) send(g, LB_SELITEMRANGEEX, static_cast<WPARAM>(last), 0);
    if (index != -1) send(g, LB_SETSEL, TRUE, index);
}

// Reserves length + 1 bytes at position at in the string store and moves the position past the
// text; a bad index gives LB_ERR, read as an empty string.
char* lb_get_item_text(GadgetRecord* g, int32_t index, int32_t, int32_t at) {
    LRESULT length = send(g, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length == LB_ERR) length = 0;
    char* text = str_reserve(static_cast<int32_t>(length) + 1, at);
    text[0] = 0;
    if (length > 0) send(g, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    text[length] = 0;
    str_set_position(at + static_cast<int32_t>(length));
    return text;
}

char* lb_get_text(GadgetRecord* g, int32_t at) {
    // With no selection LB_GETCURSEL gives -1, so the text comes back empty.
    return lb_get_item_text(g, static_cast<int32_t>(send(g, LB_GETCURSEL)), 0, at);
}

void lb_set_text(GadgetRecord* g, const char* text) {
    // Searches the whole list from its start for an exact, case-insensitive match; when none is
    // found LB_ERR reaches LB_SETCURSEL and clears the selection.
    LRESULT found =
        send(g, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    send(g, LB_SETCURSEL, static_cast<WPARAM>(found));
}

int32_t lb_add_item(GadgetRecord* g, int32_t position, const char* text, HANDLE) {
    // Position -1 appends; the result is 0 whatever the control answers.
    send(g, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text));
    return 0;
}

void lb_remove_item(GadgetRecord* g, int32_t index) {
    send(g, LB_DELETESTRING, static_cast<WPARAM>(index));
}
void lb_clear_items(GadgetRecord* g) {
    send(g, LB_RESETCONTENT);
}
int32_t lb_count_items(GadgetRecord* g) {
    return static_cast<int32_t>(send(g, LB_GETCOUNT));
}
int32_t lb_get_item_state(GadgetRecord* g, int32_t index) {
    return static_cast<int32_t>(send(g, LB_GETSEL, static_cast<WPARAM>(index)));
}
void lb_set_item_state(GadgetRecord* g, int32_t index, int32_t state) {
    // LB_SETSEL with index -1 applies the state to every item.
    send(g, LB_SETSEL, state != 0, index);
}
void lb_set_item_data(GadgetRecord* g, int32_t index, intptr_t value) {
    send(g, LB_SETITEMDATA, static_cast<WPARAM>(index), value);
}
intptr_t lb_get_item_data(GadgetRecord* g, int32_t index) {
    return send(g, LB_GETITEMDATA, static_cast<WPARAM>(index));
}

int32_t lb_set_item_text(GadgetRecord* g, int32_t index, const char* text, int32_t) {
    // The item's data is read before deletion and set again on the reinserted item; a bad index
    // makes LB_DELETESTRING fail and the result -1.
    LRESULT data = send(g, LB_GETITEMDATA, static_cast<WPARAM>(index));
    if (send(g, LB_DELETESTRING, static_cast<WPARAM>(index)) == LB_ERR) return -1;
    send(g, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    send(g, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return 0;
}

LRESULT lb_notify(GadgetRecord* g, HWND, UINT msg, WPARAM wparam, LPARAM) {
    if (msg == WM_COMMAND) {
        // A double click posts event 2 and a selection change event 0; every WM_COMMAND is
        // answered with 0.
        if (HIWORD(wparam) == LBN_DBLCLK) gad_post_event(g->hwnd, 2);
        if (HIWORD(wparam) == LBN_SELCHANGE) gad_post_event(g->hwnd, 0);
        return 0;
    }
    if (msg != WM_CTLCOLORLISTBOX) return kNotHandled;
    int32_t back = static_cast<int32_t>(g->field_a), front = static_cast<int32_t>(g->field_b);
    // -1 in field_a and field_b means no colour set, so the parent's default applies.
    if (back == -1 && front == -1) return kNotHandled;
    HDC dc = reinterpret_cast<HDC>(wparam);
    if (front != -1) SetTextColor(dc, static_cast<COLORREF>(front));
    // With only a text colour set, the background is the system highlight colour and its brush.
    if (back == -1) {
        SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    SetBkColor(dc, static_cast<COLORREF>(back));
    return g->field_c;
}

void lb_destroy(GadgetRecord* g) {
    gad_brush_release(reinterpret_cast<HBRUSH>(g->field_c));
    g->field_c = 0;
    // Removes any pending press left by track_mouse.
    RemovePropA(g->hwnd, kMouseDownProp);
}

bool moved_past_threshold(LPARAM from, LPARAM to) {
    int32_t cx, cy;
    gad_drag_threshold(&cx, &cy);
    // SHORT casts keep coordinates signed, since captured moves can lie left of or above the list;
    // with a threshold of 4, a move from x 10 to 15 counts and one to 14 does not.
    int dx = static_cast<SHORT>(LOWORD(to)) - static_cast<SHORT>(LOWORD(from));
    int dy = static_cast<SHORT>(HIWORD(to)) - static_cast<SHORT>(HIWORD(from));
    return dx > cx || dx < -cx || dy > cy || dy < -cy;
}

// Returns true when the message is swallowed.
bool track_mouse(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Read before this message changes anything, so it reflects a press tracked earlier.
    HANDLE down = GetPropA(hwnd, kMouseDownProp);
    // Presses with Shift or Ctrl are left to the control's own selection handling and are not
    // tracked.
    if (msg == WM_LBUTTONDOWN && !(wparam & (MK_SHIFT | MK_CONTROL))) {
        // A nonzero high word means the point is outside every item, so the press is not tracked.
        LRESULT hit = CallWindowProcA(listbox_class_proc, hwnd, LB_ITEMFROMPOINT, 0, lparam);
        bool extended = GetWindowLongPtrA(hwnd, GWL_STYLE) & LBS_EXTENDEDSEL;
        WPARAM item = LOWORD(hit);
        if (HIWORD(hit) != 0) return false;
        // In an extended-selection list only a press on an already selected item is tracked; it is
        // then swallowed so the control keeps the selection a drag would carry.
        if (extended && !CallWindowProcA(listbox_class_proc, hwnd, LB_GETSEL, item, 0))
            return false;
        SetPropA(hwnd, kMouseDownProp, reinterpret_cast<HANDLE>(lparam & 0xFFFFFFFF));
        SetCapture(hwnd);
        // In other lists the press is passed on, so the control selects the item as usual while
        // tracking starts.
        return extended;
    }
    if (msg == WM_MOUSEMOVE && down &&
        moved_past_threshold(reinterpret_cast<LPARAM>(down), lparam)) {
        ReleaseCapture();
        RemovePropA(hwnd, kMouseDownProp);
        gad_post_event(hwnd, 14002);
    } else if (msg == WM_LBUTTONUP && down) {
        ReleaseCapture();
        RemovePropA(hwnd, kMouseDownProp);
        // A release before the threshold is the click, event 0.
        gad_post_event(hwnd, 0);
    }
    return false;
}

LRESULT list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Swallowed messages are answered with 0 and never reach the control.
    if (track_mouse(hwnd, msg, wparam, lparam)) return 0;
    return CallWindowProcA(listbox_class_proc, hwnd, msg, wparam, lparam);
}

void fill_kind() {
    if (listbox_kind.kind_number) return;
    GadgetKind& k = listbox_kind;
    k.kind_number = 6;
    k.record_size = sizeof(GadgetKind);
    k.notify = lb_notify;
    k.destroy = lb_destroy;
    k.get_state = lb_get_state;
    k.set_state = lb_set_state;
    k.get_text = lb_get_text;
    k.set_text = lb_set_text;
    k.add_item = lb_add_item;
    k.remove_item = lb_remove_item;
    k.clear_items = lb_clear_items;
    k.count_items = lb_count_items;
    k.get_item_state = lb_get_item_state;
    k.set_item_state = lb_set_item_state;
    k.get_item_text = lb_get_item_text;
    k.set_item_text = lb_set_item_text;
    k.set_color = gad_set_color_common;
    k.get_color = gad_get_color_common;
    k.set_item_data = lb_set_item_data;
    k.get_item_data = lb_get_item_data;
}

}  // namespace

intptr_t gad_listbox(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t flags) {
    if (!gad_table) return 0;
    fill_kind();
    HWND hwnd = gad_create_control(WS_EX_CLIENTEDGE, "ListBox", "", flags | 0x50330141, x, y, width,
                                   height);
    if (!hwnd) return 0;
    GadgetRecord* g = gad_claim(number);
    g->field_a = g->field_b = -1;
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_proc)));
    // Only the first subclassed list box sets this; later ones find it set.
    if (!listbox_class_proc) listbox_class_proc = previous;
    // list_proc is in place before gad_finish_create, so tracking covers the list from its start.
    return gad_finish_create(number, g, hwnd, &listbox_kind);
}
