// The LISTBOX control: string items with data, single or multiple selection, a vertical scroll
// bar of our own drawn inside the client area, the wheel, mouse and keyboard selection.
// Notifications (LBS_NOTIFY) follow user input only: LBN_SELCHANGE when the user changes the
// selection, LBN_DBLCLK on a double click; the LB_* messages that select send none.
#include <algorithm>
#include <cstring>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/control_paint.h"
#include "platform/user32/control_state.h"
#include "platform/user32/internal.h"
#include "platform/user32/listbox_model.h"

namespace user {
namespace {

// Characters typed further apart than this many milliseconds start a new prefix in on_char; the
// unsigned DWORD subtraction there still works when the millisecond count wraps.
constexpr DWORD kTypeAheadMs = 1000;  // characters typed closer together form one prefix

// Per-window state, attached on WM_NCCREATE and detached on WM_NCDESTROY by listbox_proc; every
// handler receives it as s.
struct ListBoxState {
    ListModel model;
    HFONT font = nullptr;
    int item_height = 0;  // 0: follow the font
    // True from a press on the rows until the release or the loss of capture; on_mouse_move and
    // on_button_up act on it only while it is set.
    bool tracking = false;
    // The value of cur before the press, put back when the button is released outside the client
    // area.
    int selection_at_press = -1;
    bool dragging_thumb = false;
    // Distance from the thumb's top edge to the pressed point, so the thumb keeps its place under
    // the cursor while it is dragged.
    int thumb_grab = 0;
    // Wheel delta that does not yet make a full WHEEL_DELTA notch, carried over to the next wheel
    // message.
    int wheel_rest = 0;
    // The type-ahead prefix; typed_time records when its last character arrived.
    std::string typed;
    DWORD typed_time = 0;
};

DWORD style_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// Measures the given font, or the DC's default font when font is null. The result is clamped to
// 1..255, the range LB_SETITEMHEIGHT accepts, and is never 0, so rows_visible never divides by
// zero.
int font_height(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return std::clamp(static_cast<int>(tm.tmHeight), 1, 255);
}

int item_height(HWND hwnd, ListBoxState* s) {
    // The height is measured lazily and cached; on_font resets it to 0, so the next call measures
    // the new font.
    if (!s->item_height) s->item_height = font_height(hwnd, s->font);
    return s->item_height;
}

RECT client_of(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// Whole rows that fit in the client height, at least 1; e.g. a 100-pixel client with 16-pixel rows
// gives 6, and the partial seventh row does not count.
int rows_visible(HWND hwnd, ListBoxState* s) {
    RECT c = client_of(hwnd);
    return std::max(1, static_cast<int>(c.bottom - c.top) / item_height(hwnd, s));
}

bool bar_shown(HWND hwnd, ListBoxState* s) {
    DWORD style = style_of(hwnd);
    if (!(style & WS_VSCROLL)) return false;
    // Shown only with WS_VSCROLL, and then either always (LBS_DISABLENOSCROLL) or only when the
    // items outnumber the visible rows, e.g. 10 items in 6 rows.
    return (style & LBS_DISABLENOSCROLL) || s->model.count() > rows_visible(hwnd, s);
}

// The bar is a column of the system scroll bar width at the right edge of the client area, painted
// by this control rather than by the non-client frame.
RECT bar_rect(HWND hwnd) {
    RECT c = client_of(hwnd);
    return {c.right - GetSystemMetrics(SM_CXVSCROLL), c.top, c.right, c.bottom};
}

// Rows are painted and hit-tested here: the client area minus the bar column whenever the bar is
// shown.
RECT rows_rect(HWND hwnd, ListBoxState* s) {
    RECT c = client_of(hwnd);
    if (bar_shown(hwnd, s)) c.right = bar_rect(hwnd).left;
    return c;
}

look::ScrollBar bar_layout(HWND hwnd, ListBoxState* s) {
    return look::scroll_bar_layout(bar_rect(hwnd), s->model.top, rows_visible(hwnd, s),
                                   s->model.count());
}

void redraw(HWND hwnd) {
    // LBS_NOREDRAW stops the repaint requests only; the state still changes.
    if (!(style_of(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Every change of the first visible row goes through here, clamped to 0..max_top; e.g. 20 items in
// 6 rows allow a top of at most 14. Repaints only when top really moves; after a resize, a
// deletion or a new item height, callers pass the current top just to clamp it again.
void set_top(HWND hwnd, ListBoxState* s, int top) {
    top = std::clamp(top, 0, s->model.max_top(rows_visible(hwnd, s)));
    if (top == s->model.top) return;
    s->model.top = top;
    redraw(hwnd);
}

void show_item(HWND hwnd, ListBoxState* s, int index) {
    // Scrolls as little as needed to bring index into view; an invalid index, -1 included, leaves
    // the view alone.
    if (s->model.valid(index)) set_top(hwnd, s, s->model.top_showing(index, rows_visible(hwnd, s)));
}

void notify(HWND hwnd, WORD code) {
    // The parent hears nothing unless the box has LBS_NOTIFY.
    if (style_of(hwnd) & LBS_NOTIFY) notify_parent(hwnd, code);
}

// Selects one item (or none with -1), as the user or a program asks; true when it changed.
bool select_only(HWND hwnd, ListBoxState* s, int index) {
    ListModel& m = s->model;
    // cur always takes index. In multiple-selection mode every item's flag is rewritten so that
    // only index stays selected, and a change in any flag counts as a change.
    bool changed = m.cur != index;
    m.cur = index;
    if (m.multiple)
        for (int i = 0; i < m.count(); ++i) {
            bool want = i == index;
            changed = changed || m.items[static_cast<size_t>(i)].selected != want;
            m.items[static_cast<size_t>(i)].selected = want;
        }
    // The caret moves only to a real item, so selecting -1 leaves it where it was.
    if (index >= 0) m.caret = index;
    // Scrolls even when nothing changed, so reselecting the current item still brings it into
    // view.
    show_item(hwnd, s, index);
    if (changed) redraw(hwnd);
    return changed;
}

void user_select(HWND hwnd, ListBoxState* s, int index) {
    // In multiple-selection mode the parent is notified even when select_only reports no change.
    if (select_only(hwnd, s, index) || s->model.multiple) notify(hwnd, LBN_SELCHANGE);
}

// ---- items ----

LRESULT on_add(HWND hwnd, ListBoxState* s, LPARAM lp) {
    // A null pointer adds an empty item. With LBS_SORT the item goes after any equal strings (case
    // ignored), otherwise at the end; the new index is returned.
    const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
    int i = (style_of(hwnd) & LBS_SORT) ? s->model.insert_sorted(text) : s->model.insert(-1, text);
    redraw(hwnd);
    return i;
}

LRESULT on_insert(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    // LBS_SORT is not consulted here: wp -1 appends, and an index past the end returns LB_ERR
    // without a repaint.
    int i = s->model.insert(static_cast<int>(wp), lp ? reinterpret_cast<const char*>(lp) : "");
    if (i != LB_ERR) redraw(hwnd);
    return i;
}

LRESULT on_delete(HWND hwnd, ListBoxState* s, WPARAM wp) {
    // Returns the number of items left, or LB_ERR for an invalid index; set_top then clamps top to
    // the shorter list.
    int left = s->model.erase(static_cast<int>(wp));
    if (left != LB_ERR) {
        set_top(hwnd, s, s->model.top);
        redraw(hwnd);
    }
    return left;
}

LRESULT on_get_text(ListBoxState* s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(wp);
    if (!s->model.valid(i) || !lp) return LB_ERR;
    const std::string& t = s->model.items[static_cast<size_t>(i)].text;
    // Copies the text with its terminating zero to the caller's buffer; the return value counts
    // the characters without the zero.
    std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

// One handler for three messages that share the index check; a message that is neither getter is
// handled as LB_SETITEMDATA.
LRESULT item_field(ListBoxState* s, UINT msg, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(wp);
    if (!s->model.valid(i)) return LB_ERR;
    ListItem& item = s->model.items[static_cast<size_t>(i)];
    if (msg == LB_GETTEXTLEN) return static_cast<LRESULT>(item.text.size());
    if (msg == LB_GETITEMDATA) return item.data;
    item.data = lp;  // LB_SETITEMDATA
    return LB_OKAY;
}

// ---- selection by message (no notifications) ----

LRESULT on_set_cursel(HWND hwnd, ListBoxState* s, WPARAM wp) {
    int i = static_cast<int>(wp);
    // Single-selection boxes only. -1 clears the selection and returns LB_ERR; e.g. wp 3 in a
    // five-item box selects item 3, scrolls it into view and returns 3, with no LBN_SELCHANGE.
    if (s->model.multiple || (i != -1 && !s->model.valid(i))) return LB_ERR;
    select_only(hwnd, s, i);
    return i == -1 ? LB_ERR : i;
}

LRESULT on_set_sel(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    ListModel& m = s->model;
    int i = static_cast<int>(lp);
    // Multiple-selection boxes only: a nonzero wp selects and zero deselects item lp, or every
    // item when lp is -1. cur and caret are untouched.
    if (!m.multiple || (i != -1 && !m.valid(i))) return LB_ERR;
    for (int k = 0; k < m.count(); ++k)
        if (i == -1 || k == i) m.items[static_cast<size_t>(k)].selected = wp != 0;
    redraw(hwnd);
    return LB_OKAY;
}

LRESULT on_sel_range(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    ListModel& m = s->model;
    if (!m.multiple) return LB_ERR;
    int from = static_cast<int>(wp), to = static_cast<int>(lp);
    // from <= to selects the range; from > to deselects it after the swap, e.g. wp 5 and lp 2
    // deselect items 2 to 5. Ends past the list are cut to 0..count-1.
    bool select = from <= to;
    if (!select) std::swap(from, to);
    for (int k = std::max(0, from); k <= to && k < m.count(); ++k)
        m.items[static_cast<size_t>(k)].selected = select;
    redraw(hwnd);
    return LB_OKAY;
}

LRESULT on_get_sel_items(ListBoxState* s, WPARAM wp, LPARAM lp) {
    if (!s->model.multiple) return LB_ERR;
    auto* out = reinterpret_cast<int*>(lp);
    int n = 0;
    // Writes up to wp selected indices, in ascending order, to the int array at lp and returns how
    // many it wrote.
    for (int k = 0; k < s->model.count() && n < static_cast<int>(wp); ++k)
        if (s->model.items[static_cast<size_t>(k)].selected) out[n++] = k;
    return n;
}

LRESULT sel_count(ListBoxState* s) {
    // Single-selection boxes return LB_ERR here; LB_GETCURSEL serves them instead.
    if (!s->model.multiple) return LB_ERR;
    int n = 0;
    for (const ListItem& item : s->model.items) n += item.selected ? 1 : 0;
    return n;
}

LRESULT on_select_string(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    if (s->model.multiple || !lp) return LB_ERR;
    // Searches by prefix, case ignored, starting after item wp and wrapping around; the match
    // becomes the only selection without any notification.
    int i = s->model.find(static_cast<int>(wp), reinterpret_cast<const char*>(lp), false);
    if (i != LB_ERR) select_only(hwnd, s, i);
    return i;
}

// ---- geometry ----

LRESULT on_set_item_height(HWND hwnd, ListBoxState* s, LPARAM lp) {
    // Only 1..255 is accepted; top is clamped again because the number of visible rows may have
    // changed.
    if (lp <= 0 || lp > 255) return LB_ERR;
    s->item_height = static_cast<int>(lp);
    set_top(hwnd, s, s->model.top);
    redraw(hwnd);
    return LB_OKAY;
}

LRESULT on_set_top(HWND hwnd, ListBoxState* s, WPARAM wp) {
    int i = static_cast<int>(wp);
    // An empty box accepts index 0; otherwise the index must name an item. set_top still clamps
    // it, so asking for the last item shows the last full page.
    if (!s->model.valid(i) && !(i == 0 && s->model.count() == 0)) return LB_ERR;
    set_top(hwnd, s, i);
    return LB_OKAY;
}

// The item under a client point, or -1 for the rows below the last item or outside.
int row_at(HWND hwnd, ListBoxState* s, POINT pt) {
    // E.g. top 10, rows starting at y 0, 16-pixel rows: a point at y 40 falls in row 2, item 12.
    // Points over the bar lie outside rows_rect and give -1.
    RECT rows = rows_rect(hwnd, s);
    if (!PtInRect(&rows, pt)) return -1;
    int i = s->model.top + (pt.y - rows.top) / item_height(hwnd, s);
    return s->model.valid(i) ? i : -1;
}

// LOWORD: the nearest item; HIWORD: 1 when the point is on no item.
LRESULT on_item_from_point(HWND hwnd, ListBoxState* s, LPARAM lp) {
    // The coordinates are read as signed 16-bit values, so points above or left of the client area
    // stay negative.
    POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    int on = row_at(hwnd, s, pt);
    if (on >= 0) return MAKELONG(on, 0);
    if (s->model.count() == 0) return MAKELONG(0, 1);
    RECT rows = rows_rect(hwnd, s);
    // Off every item, the index computed from the row height is clamped into 0..count-1, so a
    // point below the rows gives the last item; a point above them takes top - 1, the item just
    // scrolled out above, or 0.
    int i = s->model.top + (pt.y - rows.top) / item_height(hwnd, s);
    if (pt.y < rows.top) i = s->model.top - 1;
    return MAKELONG(std::clamp(i, 0, s->model.count() - 1), 1);
}

LRESULT on_item_rect(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(wp);
    if (!s->model.valid(i) || !lp) return LB_ERR;
    RECT rows = rows_rect(hwnd, s);
    int h = item_height(hwnd, s);
    // Any valid item gets a rectangle, scrolled-out ones too; an item above top gets a negative y.
    int y = rows.top + (i - s->model.top) * h;
    *reinterpret_cast<RECT*>(lp) = {rows.left, y, rows.right, y + h};
    return LB_OKAY;
}

// ---- painting ----

void paint_rows(HWND hwnd, ListBoxState* s, HDC dc) {
    RECT rows = rows_rect(hwnd, s);
    int h = item_height(hwnd, s);
    bool focused = GetFocus() == hwnd;
    // Draws from top downward until the items or the rows area run out; the last row may be cut
    // off at the bottom edge.
    for (int i = s->model.top, y = rows.top; i < s->model.count() && y < rows.bottom; ++i, y += h) {
        RECT r{rows.left, y, rows.right, y + h};
        // The caret mark is drawn only in a focused multiple-selection box, on the caret item.
        look::list_row(dc, r, s->model.items[static_cast<size_t>(i)].text, s->model.is_selected(i),
                       focused && i == s->model.caret && s->model.multiple);
    }
}

LRESULT on_paint(HWND hwnd, ListBoxState* s, HDC given) {
    PAINTSTRUCT ps{};
    // WM_PRINTCLIENT passes a DC in wp that is used directly; BeginPaint and EndPaint run only
    // when none is given.
    HDC dc = given ? given : BeginPaint(hwnd, &ps);
    RECT client = client_of(hwnd);
    HBRUSH brush = control_colours(hwnd, dc, WM_CTLCOLORLISTBOX);
    // The background is filled only when control_colours returns a brush; WM_ERASEBKGND does no
    // painting, so this fill is the only background drawn.
    if (brush) FillRect(dc, &client, brush);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    paint_rows(hwnd, s, dc);
    if (bar_shown(hwnd, s))
        look::scroll_bar(dc, bar_layout(hwnd, s), s->model.count() > rows_visible(hwnd, s));
    if (old) SelectObject(dc, old);
    if (!given) EndPaint(hwnd, &ps);
    return 0;
}

// ---- scrolling ----

LRESULT on_vscroll(HWND hwnd, ListBoxState* s, WPARAM wp) {
    // Each request only computes a wanted top that set_top clamps; SB_BOTTOM asks for count and
    // ends at max_top. The thumb position arrives as a signed 16-bit high word.
    int page = rows_visible(hwnd, s);
    int top = s->model.top;
    switch (LOWORD(wp)) {
        case SB_LINEUP:
            top -= 1;
            break;
        case SB_LINEDOWN:
            top += 1;
            break;
        case SB_PAGEUP:
            top -= page;
            break;
        case SB_PAGEDOWN:
            top += page;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = s->model.count();
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            top = static_cast<SHORT>(HIWORD(wp));
            break;
        default:
            break;
    }
    set_top(hwnd, s, top);
    return 0;
}

LRESULT on_wheel(HWND hwnd, ListBoxState* s, WPARAM wp) {
    // Three lines is used when the query leaves the value unchanged, and at least one line per
    // notch in any case.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    s->wheel_rest += GET_WHEEL_DELTA_WPARAM(wp);
    // A positive delta scrolls up. E.g. two messages of 60: the first leaves 60 at rest without
    // scrolling, the second makes one notch, leaves 0 and moves top up by the line count. Division
    // truncates toward zero, so a negative remainder also stays at rest.
    int notches = s->wheel_rest / WHEEL_DELTA;
    s->wheel_rest -= notches * WHEEL_DELTA;
    set_top(hwnd, s, s->model.top - notches * static_cast<int>(std::max(1u, lines)));
    return 0;
}

void drag_thumb(HWND hwnd, ListBoxState* s, int y) {
    look::ScrollBar b = bar_layout(hwnd, s);
    // Travel is the track length not covered by the thumb; it is 0 or less when the thumb fills
    // the track, and then there is nothing to drag.
    int travel = (b.track.bottom - b.track.top) - (b.thumb.bottom - b.thumb.top);
    if (travel <= 0) return;
    int range = s->model.max_top(rows_visible(hwnd, s));
    // Maps the thumb's top proportionally onto 0..range, e.g. travel 100, range 50 and the thumb
    // top 40 pixels below the track top give top 20; the product is taken in 64 bits.
    set_top(
        hwnd, s,
        static_cast<int>(static_cast<int64_t>(y - s->thumb_grab - b.track.top) * range / travel));
}

void press_bar(HWND hwnd, ListBoxState* s, POINT pt) {
    look::ScrollBar b = bar_layout(hwnd, s);
    int page = rows_visible(hwnd, s);
    // The arrows step one row, the thumb starts a captured drag, and the track above or below the
    // thumb pages by the number of visible rows.
    if (PtInRect(&b.up, pt))
        set_top(hwnd, s, s->model.top - 1);
    else if (PtInRect(&b.down, pt))
        set_top(hwnd, s, s->model.top + 1);
    else if (PtInRect(&b.thumb, pt)) {
        s->dragging_thumb = true;
        s->thumb_grab = pt.y - b.thumb.top;
        SetCapture(hwnd);
    } else if (pt.y < b.thumb.top)
        set_top(hwnd, s, s->model.top - page);
    else
        set_top(hwnd, s, s->model.top + page);
}

// ---- mouse ----

POINT point_of(LPARAM lp) {
    return {static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
}

void click_row(HWND hwnd, ListBoxState* s, int i, WPARAM keys) {
    // Clicks below the last item do nothing.
    if (i < 0) return;
    ListModel& m = s->model;
    // Toggles the clicked item when Ctrl is held or the box has LBS_MULTIPLESEL; a plain click in
    // an LBS_EXTENDEDSEL box falls through to a single selection.
    if (m.multiple && (keys & MK_CONTROL || style_of(hwnd) & LBS_MULTIPLESEL)) {
        m.items[static_cast<size_t>(i)].selected = !m.items[static_cast<size_t>(i)].selected;
        m.caret = i;
        redraw(hwnd);
        notify(hwnd, LBN_SELCHANGE);
        return;
    }
    user_select(hwnd, s, i);
}

LRESULT on_button_down(HWND hwnd, ListBoxState* s, WPARAM keys, LPARAM lp) {
    // Any press takes the focus; presses on the bar neither start tracking nor change the
    // selection.
    SetFocus(hwnd);
    POINT pt = point_of(lp);
    RECT bar = bar_rect(hwnd);
    if (bar_shown(hwnd, s) && PtInRect(&bar, pt)) {
        press_bar(hwnd, s, pt);
        return 0;
    }
    s->tracking = true;
    s->selection_at_press = s->model.cur;
    // Capture keeps moves and the release arriving after the pointer leaves the control.
    SetCapture(hwnd);
    click_row(hwnd, s, row_at(hwnd, s, pt), keys);
    return 0;
}

LRESULT on_double_click(HWND hwnd, ListBoxState* s, WPARAM keys, LPARAM lp) {
    // The double click first acts as a press, then notifies only when it landed on an item.
    on_button_down(hwnd, s, keys, lp);
    if (row_at(hwnd, s, point_of(lp)) >= 0) notify(hwnd, LBN_DBLCLK);
    return 0;
}

LRESULT on_mouse_move(HWND hwnd, ListBoxState* s, LPARAM lp) {
    POINT pt = point_of(lp);
    // A thumb drag runs in any mode; drag-selection runs only while tracking in a single-selection
    // box.
    if (s->dragging_thumb) drag_thumb(hwnd, s, pt.y);
    if (!s->tracking || s->model.multiple) return 0;
    RECT rows = rows_rect(hwnd, s);
    // Above or below the rows the list scrolls one row per move message, and y is clamped into the
    // rows so the edge item is selected as it scrolls in.
    if (pt.y < rows.top) set_top(hwnd, s, s->model.top - 1);
    if (pt.y >= rows.bottom) set_top(hwnd, s, s->model.top + 1);
    int y = std::clamp(static_cast<int>(pt.y), static_cast<int>(rows.top),
                       static_cast<int>(rows.bottom) - 1);
    int i = row_at(hwnd, s, {rows.left, y});
    // Moves beside the rows, such as over the bar, select nothing.
    if (i >= 0 && pt.x >= rows.left && pt.x < rows.right) user_select(hwnd, s, i);
    return 0;
}

void end_tracking(ListBoxState* s) {
    s->tracking = false;
    s->dragging_thumb = false;
}

// A release outside the control takes back the selection that the press made.
LRESULT on_button_up(HWND hwnd, ListBoxState* s, LPARAM lp) {
    // end_tracking clears tracking, so its value is saved first.
    bool was_tracking = s->tracking;
    end_tracking(s);
    if (GetCapture() == hwnd) ReleaseCapture();
    RECT client = client_of(hwnd);
    if (was_tracking && !s->model.multiple && !PtInRect(&client, point_of(lp))) {
        // select_only brings the earlier selection back into view; the parent gets LBN_SELCANCEL
        // rather than LBN_SELCHANGE.
        select_only(hwnd, s, s->selection_at_press);
        notify(hwnd, LBN_SELCANCEL);
    }
    return 0;
}

// ---- keyboard ----

int key_target(HWND hwnd, ListBoxState* s, WPARAM vk) {
    // Returns the wanted index before clamping, or -2 for keys that do not navigate.
    // Multiple-selection boxes move from the caret, single ones from cur. E.g. at 10 with 6 rows,
    // Page Up wants 5 and Page Down 15, so the old item stays on the new page; with nothing
    // current, Page Down wants the last row of the first page.
    int at = s->model.multiple ? s->model.caret : s->model.cur;
    int page = rows_visible(hwnd, s);
    int last = s->model.count() - 1;
    switch (vk) {
        case VK_UP:
            return at < 0 ? 0 : at - 1;
        case VK_DOWN:
            return at < 0 ? 0 : at + 1;
        case VK_PRIOR:
            return at - page + 1;
        case VK_NEXT:
            return at < 0 ? page - 1 : at + page - 1;
        case VK_HOME:
            return 0;
        case VK_END:
            return last;
        default:
            return -2;
    }
}

LRESULT on_key_down(HWND hwnd, ListBoxState* s, WPARAM vk) {
    int target = key_target(hwnd, s, vk);
    if (target == -2 || s->model.count() == 0) return 0;
    // E.g. Down on the last item stays there; select_only then reports no change and a
    // single-selection box sends nothing.
    target = std::clamp(target, 0, s->model.count() - 1);
    if (s->model.multiple) {
        // Multiple-selection boxes move only the caret, leaving every selected flag as it is, yet
        // LBN_SELCHANGE is still sent.
        s->model.caret = target;
        show_item(hwnd, s, target);
        redraw(hwnd);
        notify(hwnd, LBN_SELCHANGE);
        return 0;
    }
    user_select(hwnd, s, target);
    return 0;
}

LRESULT on_char(HWND hwnd, ListBoxState* s, WPARAM ch) {
    // Control characters such as Backspace and Enter never join the prefix.
    if (ch < 0x20) return 0;
    DWORD now = static_cast<DWORD>(now_ms());
    if (now - s->typed_time > kTypeAheadMs) s->typed.clear();
    s->typed_time = now;
    s->typed += static_cast<char>(ch);
    // A one-character prefix searches from the item after cur, so repeating a letter cycles
    // through its matches; a longer prefix starts at cur itself, so the current match is kept
    // while it still fits.
    int from = s->typed.size() > 1 ? s->model.cur - 1 : s->model.cur;
    int i = s->model.find(from, s->typed, false);
    // Type-ahead changes the selection only in single-selection boxes.
    if (i != LB_ERR && !s->model.multiple) user_select(hwnd, s, i);
    return 0;
}

// ---- the procedure ----

LRESULT on_font(HWND hwnd, ListBoxState* s, WPARAM wp, LPARAM lp) {
    // The font handle is only stored; clearing the height makes the next use measure the new font
    // and drops any height set by LB_SETITEMHEIGHT. LOWORD(lp) is the redraw flag.
    s->font = reinterpret_cast<HFONT>(wp);
    s->item_height = 0;
    if (LOWORD(lp)) redraw(hwnd);
    return 0;
}

// Item and selection messages that dispatch does not handle; anything unknown here goes to
// DefWindowProcA.
LRESULT items_and_selection(HWND hwnd, ListBoxState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case LB_ADDSTRING:
            return on_add(hwnd, s, lp);
        case LB_INSERTSTRING:
            return on_insert(hwnd, s, wp, lp);
        case LB_DELETESTRING:
            return on_delete(hwnd, s, wp);
        case LB_RESETCONTENT:
            s->model.clear();
            redraw(hwnd);
            return LB_OKAY;
        case LB_GETCOUNT:
            return s->model.count();
        case LB_GETTEXT:
            return on_get_text(s, wp, lp);
        case LB_GETTEXTLEN:
        case LB_GETITEMDATA:
        case LB_SETITEMDATA:
            return item_field(s, msg, wp, lp);
        case LB_SETCURSEL:
            return on_set_cursel(hwnd, s, wp);
        case LB_GETCURSEL:
            // Multiple-selection boxes report the caret here.
            return s->model.multiple ? s->model.caret : s->model.cur;
        case LB_SETSEL:
            return on_set_sel(hwnd, s, wp, lp);
        case LB_GETSEL:
            return s->model.valid(static_cast<int>(wp)) ? s->model.is_selected(static_cast<int>(wp))
                                                        : LB_ERR;
        case LB_SELITEMRANGEEX:
            return on_sel_range(hwnd, s, wp, lp);
        case LB_GETSELITEMS:
            return on_get_sel_items(s, wp, lp);
        case LB_GETSELCOUNT:
            return sel_count(s);
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            // Prefix match for LB_FINDSTRING, whole-string match for LB_FINDSTRINGEXACT, both
            // ignoring case and starting after item wp.
            return lp ? s->model.find(static_cast<int>(wp), reinterpret_cast<const char*>(lp),
                                      msg == LB_FINDSTRINGEXACT)
                      : LB_ERR;
        case LB_SELECTSTRING:
            return on_select_string(hwnd, s, wp, lp);
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

LRESULT dispatch(HWND hwnd, ListBoxState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case LB_GETTOPINDEX:
            return s->model.top;
        case LB_SETTOPINDEX:
            return on_set_top(hwnd, s, wp);
        case LB_GETCARETINDEX:
            return s->model.caret;
        case LB_SETITEMHEIGHT:
            return on_set_item_height(hwnd, s, lp);
        case LB_GETITEMHEIGHT:
            return item_height(hwnd, s);
        case LB_ITEMFROMPOINT:
            return on_item_from_point(hwnd, s, lp);
        case LB_GETITEMRECT:
            return on_item_rect(hwnd, s, wp, lp);
        case WM_PAINT:
        case WM_PRINTCLIENT:
            return on_paint(hwnd, s, reinterpret_cast<HDC>(wp));
        case WM_ERASEBKGND:
            // on_paint fills the background itself, so the erase is reported done.
            return 1;
        case WM_SETFONT:
            return on_font(hwnd, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s->font);
        case WM_SIZE:
            // The number of visible rows may have changed, so top is clamped again.
            set_top(hwnd, s, s->model.top);
            redraw(hwnd);
            return 0;
        case WM_VSCROLL:
            return on_vscroll(hwnd, s, wp);
        case WM_MOUSEWHEEL:
            return on_wheel(hwnd, s, wp);
        case WM_LBUTTONDOWN:
            return on_button_down(hwnd, s, wp, lp);
        case WM_LBUTTONDBLCLK:
            return on_double_click(hwnd, s, wp, lp);
        case WM_MOUSEMOVE:
            return on_mouse_move(hwnd, s, lp);
        case WM_LBUTTONUP:
            return on_button_up(hwnd, s, lp);
        case WM_CAPTURECHANGED:
            // Losing capture to another window ends tracking and dragging without restoring the
            // selection.
            end_tracking(s);
            return 0;
        case WM_KEYDOWN:
            return on_key_down(hwnd, s, wp);
        case WM_CHAR:
            return on_char(hwnd, s, wp);
        case WM_GETDLGCODE:
            // Dialog navigation leaves the arrow keys and characters to the control.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            redraw(hwnd);
            notify(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        default:
            return items_and_selection(hwnd, s, msg, wp, lp);
    }
}

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // s is null until WM_NCCREATE attaches the state; any message arriving without state goes to
    // DefWindowProcA.
    auto* s = control_state<ListBoxState>(hwnd);
    if (msg == WM_NCCREATE) {
        s = attach_state<ListBoxState>(hwnd);
        // Multiple-selection mode is fixed from the style at creation.
        s->model.multiple = style_of(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    if (!s) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        detach_state<ListBoxState>(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    return dispatch(hwnd, s, msg, wp, lp);
}

}  // namespace

void register_listbox_class() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS is required for the window to receive WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = listbox_proc;
    wc.cbWndExtra = kControlExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ListBox";
    RegisterBuiltinClassA(&wc);
}

}  // namespace user
