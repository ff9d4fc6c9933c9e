// Update regions and painting: invalidation, WM_PAINT generated for the first window (parents
// before children, siblings in z-order) whose region is not empty, BeginPaint with its
// WM_ERASEBKGND, UpdateWindow and RedrawWindow.
#include <algorithm>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/internal.h"
#include "platform/user32/rect_math.h"
#include "platform/user32/update_region.h"

namespace user {
namespace {

RECT client_bounds(const Window& w) {
    return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

bool needs_paint(const Window& w) {
    return !w.update.empty() || w.internal_paint;
}

// Pre-order search of w's tree for a visible window that needs painting, entering only
// subtrees where a window that can be seen needs it.
HWND first_to_paint(Window& w, HWND filter) {
    if (!(w.style & WS_VISIBLE)) return nullptr;
    if (needs_paint(w) && in_filter(w.hwnd, filter)) return w.hwnd;
    if (w.paints_below == 0) return nullptr;
    for (HWND child : w.children) {
        Window* c = locked_window(child);
        if (!c) continue;
        if (HWND found = first_to_paint(*c, filter)) return found;
    }
    return nullptr;
}

// What w adds to its parent's paints_below (to its queue's paints_pending when it is a
// top-level window): itself and its descendants that need painting, when it is shown.
int paint_share(const Window& w) {
    return w.shown_counted ? int{w.paint_counted} + w.paints_below : 0;
}

// w's share changed by delta: so does its parent's paints_below, and the parent's share when
// the parent is shown, and so on up to the queue. It stops at a parent that is gone (w's tree
// is being taken apart and will not be searched).
void pass_up(Window* w, int delta) {
    while (w->parent) {
        Window* p = locked_window(w->parent);
        if (!p) return;
        p->paints_below += delta;
        if (!p->shown_counted) return;
        w = p;
    }
    w->queue->paints_pending += delta;
}

void invalidate_children(const Window& w, const RECT& r, bool erase, bool all) {
    if ((w.style & WS_CLIPCHILDREN) && !all) return;
    for (HWND child : w.children) {
        Window* c = locked_window(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT in_child = rect_offset(r, -c->client.left, -c->client.top);
        invalidate_client(child, &in_child, erase, true);
    }
}

// A window's paint DC is clipped to the bounds of its update region and not to its children,
// so a paint covers what its descendants showed there, including parts that were never
// invalidated in them (the bounds join distant rectangles) and children that painted since
// (a child repainted at once while its parent's repaint waits). They paint again afterwards,
// as they come after their parent in the paint order. `painted` is in w's client coordinates.
void invalidate_painted_over(const Window& w, const RECT& painted) {
    for (HWND child : w.children) {
        Window* c = locked_window(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT in_child = rect_offset(painted, -c->client.left, -c->client.top);
        RECT bounds = client_bounds(*c);
        if (!rect_intersect(&in_child, in_child, bounds)) continue;
        region_add(c->update, in_child);
        c->erase_pending = true;
        count_paint_state(*c);
        wake(*c->queue);
        if (!c->children.empty()) invalidate_painted_over(*c, in_child);
    }
}

void validate_tree(HWND hwnd, const RECT* rect, bool children) {
    auto w = get_window(hwnd);
    if (!w) return;
    Lock lock(user_lock());
    if (rect)
        region_subtract(w->update, *rect);
    else
        w->update.clear();
    if (w->update.empty()) w->erase_pending = false;
    count_paint_state(*w);
    if (!children) return;
    for (HWND child : w->children) validate_tree(child, nullptr, true);
}

void send_erase(HWND hwnd) {
    RECT bounds;
    {
        Lock lock(user_lock());
        auto w = get_window(hwnd);
        if (!w) return;
        bounds = region_bounds(w->update);
        w->erase_pending = false;
    }
    HDC dc = open_window_dc(hwnd, &bounds);
    if (!SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
        if (auto w = get_window(hwnd)) w->erase_pending = true;
    }
    if (dc) ReleaseDC(hwnd, dc);
}

bool paint_now(HWND hwnd, bool children, bool erase_only);

// paint_now for each child of hwnd and their descendants (kept apart: the usual control has no
// children, and its paint_now then keeps no list).
[[gnu::noinline]] void paint_children_now(HWND hwnd, bool erase_only) {
    std::vector<HWND> kids;
    {
        Lock lock(user_lock());
        Window* w = locked_window(hwnd);
        if (!w) return;  // gone meanwhile
        kids = w->children;
    }
    for (HWND child : kids) paint_now(child, true, erase_only);
}

// Paints hwnd now if it needs it, then (with children) its descendants; false when hwnd is not
// a window.
bool paint_now(HWND hwnd, bool children, bool erase_only) {
    bool erase, paint, parent;
    SendTarget target;
    {
        Lock lock(user_lock());
        Window* w = locked_window(hwnd);
        if (!w) return false;
        if (!(w->style & WS_VISIBLE)) return true;
        erase = erase_only && w->erase_pending;
        paint = !erase_only && needs_paint(*w);
        parent = !w->children.empty();
        if (paint) target = send_target(*w);
    }
    if (erase)
        send_erase(hwnd);
    else if (paint)
        send_to(target, WM_PAINT, 0, 0);
    if (children && parent) paint_children_now(hwnd, erase_only);
    return true;
}

}  // namespace

bool invalidate_client(HWND hwnd, const RECT* rect, bool erase, bool children) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    if (!w) return false;
    if (!visible_chain(*w)) return true;
    RECT bounds = client_bounds(*w), r = bounds;
    if (rect && !rect_intersect(&r, *rect, bounds)) return true;
    region_add(w->update, r);
    if (erase) w->erase_pending = true;
    count_paint_state(*w);
    wake(*w->queue);
    if (children && !w->children.empty()) invalidate_children(*w, r, erase, false);
    return true;
}

namespace {

// The windows whose update region, internal paint or WS_VISIBLE changed since the counts were
// last brought up to date, which is done before they are read (guarded by user_lock). A window
// painted at once after it was invalidated (UpdateWindow, as most of the player's gadgets are)
// is back in its counted state by then and costs no walk up its parents. A plain array that is
// never freed (windows change at exit), so that queueing a window is a store and a count.
struct RecountList {
    HWND* items = nullptr;
    size_t size = 0, capacity = 0;
};
constinit RecountList g_recount;

[[gnu::noinline]] void grow_recount_list() {
    size_t capacity = g_recount.capacity ? g_recount.capacity * 2 : 64;
    auto* items = new HWND[capacity];
    std::copy(g_recount.items, g_recount.items + g_recount.size, items);
    delete[] g_recount.items;
    g_recount.items = items;
    g_recount.capacity = capacity;
}

void recount(Window& w) {
    bool needs = needs_paint(w), shown = (w.style & WS_VISIBLE) != 0;
    if (needs == w.paint_counted && shown == w.shown_counted) return;
    int before = paint_share(w);
    w.paint_counted = needs;
    w.shown_counted = shown;
    if (int delta = paint_share(w) - before) pass_up(&w, delta);
}

// Shares are sums, so the windows may be brought up to date in any order.
void recount_changed_windows() {
    for (size_t i = 0; i < g_recount.size; ++i) {
        if (Window* w = locked_window(g_recount.items[i])) {  // a freed one left the counts
            w->recount_queued = false;
            recount(*w);
        }
    }
    g_recount.size = 0;
}

}  // namespace

void queue_paint_recount(Window& w) {
    w.recount_queued = true;
    if (g_recount.size == g_recount.capacity) grow_recount_list();
    g_recount.items[g_recount.size++] = w.hwnd;
    // Freed windows stay listed until then: a program that makes windows and never asks for
    // messages must not grow the list without end.
    if (g_recount.size >= 4096) recount_changed_windows();
}

// What the counts have of w leaves them (a change of w still waiting to be counted does not
// matter then). Its children went first, so its paints_below holds only windows that are not
// freed with it (none, unless one was made during the destruction).
void forget_paint_need(Window& w) {
    w.update.clear();
    w.internal_paint = false;
    if (int share = paint_share(w)) pass_up(&w, -share);
    w.paint_counted = w.shown_counted = false;
}

// The first window that needs painting (parents before children, siblings and top-level
// windows in z-order).
bool next_paint_message(ThreadQueue& q, HWND filter, MSG* out) {
    Lock lock(user_lock());
    recount_changed_windows();
    if (q.paints_pending == 0) return false;
    for (HWND top : top_level()) {
        Window* w = locked_window(top);
        if (!w || w->queue.get() != &q) continue;
        if (HWND h = first_to_paint(*w, filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, 0, {}};
            return true;
        }
    }
    return false;
}

LRESULT default_erase_background(HWND hwnd, HDC dc) {
    auto w = get_window(hwnd);
    if (!w || !dc) return 0;
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND));
    if (!brush) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    return 1;
}

}  // namespace user

using namespace user;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    return invalidate_client(hWnd, lpRect, bErase != FALSE, true) ? TRUE : FALSE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    if (!IsWindow(hWnd)) return FALSE;
    validate_tree(hWnd, lpRect, false);
    return TRUE;
}

// Asked before every repaint the image gadgets would skip: the lock is taken briefly (reading
// the region calls nothing that locks), without a window reference.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    struct State {
        bool window;
        bool erase;
        RECT bounds;
    };
    State s = read_window(hWnd, [&](const Window* w) {
        if (!w) return State{false, false, {0, 0, 0, 0}};
        return State{true, bErase && w->erase_pending, region_bounds(w->update)};
    });
    if (!s.window) return FALSE;
    if (s.erase) [[unlikely]]
        send_erase(hWnd);
    if (lpRect) *lpRect = s.bounds;
    return !rect_empty(s.bounds);
}

// The erase happens here: WM_ERASEBKGND with the paint DC when the region asked for it; a
// procedure that answers 0 leaves fErase set for the painter.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) return nullptr;
    RECT bounds;
    bool erase;
    HDC dc;
    {
        Lock lock(user_lock());
        Window* w = locked_window(hWnd);
        if (!w) return nullptr;
        *lpPaint = PAINTSTRUCT{};
        bounds = region_bounds(w->update);
        erase = w->erase_pending;
        w->update.clear();
        w->erase_pending = false;
        w->internal_paint = false;
        count_paint_state(*w);
        dc = open_window_dc(*w, &bounds);
        if (dc && !w->children.empty() && !rect_empty(bounds)) invalidate_painted_over(*w, bounds);
    }
    if (erase && dc) erase = !SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    lpPaint->hdc = dc;
    lpPaint->fErase = erase;
    lpPaint->rcPaint = bounds;
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !lpPaint->hdc) return FALSE;
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

// Sends WM_PAINT at once to the window and then its descendants whose regions are not empty.
BOOL UpdateWindow(HWND hWnd) {
    return paint_now(hWnd, true, false) ? TRUE : FALSE;
}

namespace {

void redraw_invalidate(HWND hwnd, const RECT* rect, UINT flags) {
    auto w = get_window(hwnd);
    bool children = !(flags & RDW_NOCHILDREN);
    invalidate_client(hwnd, rect, flags & RDW_ERASE, false);
    if (!children || !w) return;
    Lock lock(user_lock());
    RECT r = client_bounds(*w);
    if (rect && !IntersectRect(&r, rect, &r)) return;
    invalidate_children(*w, r, flags & RDW_ERASE, flags & RDW_ALLCHILDREN);
}

RECT rect_of_region(HRGN region, bool* have) {
    RECT r{0, 0, 0, 0};
    *have = region && GetRgnBox(region, &r) != 0;
    return r;
}

}  // namespace

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    auto w = get_window(hWnd);
    if (!w) return FALSE;
    bool have_region;
    RECT region_box = rect_of_region(hrgnUpdate, &have_region);
    const RECT* rect = lprcUpdate ? lprcUpdate : have_region ? &region_box : nullptr;
    if (flags & RDW_INVALIDATE) redraw_invalidate(hWnd, rect, flags);
    if (flags & RDW_INTERNALPAINT) {
        Lock lock(user_lock());
        w->internal_paint = true;
        count_paint_state(*w);
        wake(*w->queue);
    }
    if (flags & RDW_VALIDATE) validate_tree(hWnd, rect, flags & RDW_ALLCHILDREN);
    if (flags & RDW_NOINTERNALPAINT) {
        Lock lock(user_lock());
        w->internal_paint = false;
        count_paint_state(*w);
    }
    if (flags & RDW_NOERASE) w->erase_pending = false;
    bool children = !(flags & RDW_NOCHILDREN);
    if (flags & RDW_UPDATENOW)
        paint_now(hWnd, children, false);
    else if (flags & RDW_ERASENOW)
        paint_now(hWnd, children, true);
    return TRUE;
}

namespace {

struct SysBrushes {
    HBRUSH brushes[31] = {};
};

}  // namespace

// One solid brush per colour, made on first use and made again if the program deleted it.
HBRUSH GetSysColorBrush(int nIndex) {
    static SysBrushes cache;
    if (nIndex < 0 || nIndex >= 31) return nullptr;
    Lock lock(user_lock());
    HBRUSH& b = cache.brushes[nIndex];
    if (!b || GetObjectType(b) != OBJ_BRUSH) b = CreateSolidBrush(GetSysColor(nIndex));
    return b;
}
