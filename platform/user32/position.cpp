// SetWindowPos and what is built on it: MoveWindow, ShowWindow, z-order. A change sends
// WM_WINDOWPOSCHANGING, applies it (WM_NCCALCSIZE when the size changes), moves the backend
// window of a top-level window, repaints what was uncovered, and sends WM_WINDOWPOSCHANGED,
// whose default handling sends WM_MOVE and WM_SIZE.
#include <algorithm>

#include "platform/user32/internal.h"

// Added to WINDOWPOS.flags just before WM_WINDOWPOSCHANGED when the client area kept its origin,
// and (the next one) when it kept its width and height.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000

namespace user {
namespace {

// Takes the window out of its sibling list (the parent's children, or the top-level list when
// there is no parent or it is gone) and puts it back. HWND_BOTTOM puts it last. HWND_TOP,
// HWND_TOPMOST and HWND_NOTOPMOST put it first. Any other handle puts it just after that sibling,
// or last when that handle is not in the list.
void restack(Window& w, HWND after) {
    std::vector<HWND>* list = &top_level();
    std::shared_ptr<Window> parent = w.parent ? get_window(w.parent) : nullptr;
    if (parent) list = &parent->children;
    // Removing first means the window is never listed twice, and the search below never finds the
    // window's own old slot.
    list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
    auto at = list->begin();
    if (after == HWND_BOTTOM)
        at = list->end();
    else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        at = std::find(list->begin(), list->end(), after);
        if (at != list->end()) ++at;
    }
    list->insert(at, w.hwnd);
}

// A snapshot of the geometry and visibility from before the change, plus what changed. The later
// steps read it without taking the lock again.
struct Applied {
    RECT old_rect, old_client;
    bool was_visible, now_visible;
    bool sized, moved;
};

// Under the lock, the new rectangle is stored and the client area is shifted by the same delta,
// keeping its size until WM_NCCALCSIZE runs. For example, an old rect {10,10,110,60} with x=20,
// y=10, cx=100, cy=50 gives moved true, sized false, and the client shifted by (10,0).
Applied apply_change(const std::shared_ptr<Window>& w, WINDOWPOS& pos) {
    Lock lock(user_lock());
    Applied a{w->rect, w->client, (w->style & WS_VISIBLE) != 0, false, false, false};
    RECT r{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    a.sized = r.right - r.left != a.old_rect.right - a.old_rect.left ||
              r.bottom - r.top != a.old_rect.bottom - a.old_rect.top;
    a.moved = r.left != a.old_rect.left || r.top != a.old_rect.top;
    w->rect = r;
    OffsetRect(&w->client, r.left - a.old_rect.left, r.top - a.old_rect.top);
    if (a.sized || a.moved) geometry_changed();
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    count_paint_state(*w);
    if (!(pos.flags & SWP_NOZORDER)) restack(*w, pos.hwndInsertAfter);
    a.now_visible = (w->style & WS_VISIBLE) != 0;
    return a;
}

// Both window rectangles hold the already applied new rect; the third holds the shifted client.
// Whatever the handler leaves in the first becomes the client area.
void recalc_client(HWND hwnd, const std::shared_ptr<Window>& w, WINDOWPOS& pos) {
    NCCALCSIZE_PARAMS p{};
    {
        Lock lock(user_lock());
        p.rgrc[0] = w->rect;
        p.rgrc[1] = w->rect;
        p.rgrc[2] = w->client;
    }
    p.lppos = &pos;
    // The lock is released for the send, since the window procedure runs arbitrary code.
    SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    Lock lock(user_lock());
    w->client = p.rgrc[0];
    geometry_changed();
}

// The backend window is given the client rectangle, not the window rectangle. A window without a
// display id stops after the snapshot.
void update_backend(const std::shared_ptr<Window>& w, const Applied& a) {
    rt::display::WindowId id;
    RECT c;
    {
        Lock lock(user_lock());
        id = w->display_id;
        c = w->client;
        if (a.sized && id) resize_surface(*w);
    }
    if (!id) return;
    const rt::display::Backend& b = rt::display::backend();
    if (a.sized || a.moved)
        b.set_window_rect(id, c.left, c.top, c.right - c.left, c.bottom - c.top);
    if (a.was_visible != a.now_visible) b.show_window(id, a.now_visible);
}

// What a change uncovers is repainted: the parent's area under the old place of a child, and
// the window itself where it appears or changes size.
void repaint_after(HWND hwnd, const std::shared_ptr<Window>& w, const Applied& a, UINT flags) {
    if (flags & SWP_NOREDRAW) return;
    bool changed = a.sized || a.moved || a.was_visible != a.now_visible;
    if (!changed) return;
    // A visible child leaves a hole in its parent, so the parent is invalidated over the child's
    // old rectangle.
    if (w->parent && a.was_visible) invalidate_client(w->parent, &a.old_rect, true, true);
    // The window itself is invalidated when it appears or is resized. A child is also invalidated
    // when it only moves.
    if (a.now_visible && (a.sized || a.was_visible != a.now_visible || w->parent))
        invalidate_client(hwnd, nullptr, true, true);
}

}  // namespace

// The steps run in this order: fill in what the flags keep, send WM_WINDOWPOSCHANGING (its handler
// may edit pos), apply, recalculate the client area, update the backend, repaint, activate, then
// send WM_WINDOWPOSCHANGED with the client flags.
BOOL set_window_pos(HWND hwnd, HWND after, PosChange change) {
    auto w = get_window(hwnd);
    if (!w) return FALSE;
    WINDOWPOS pos{hwnd, after, change.x, change.y, change.cx, change.cy, change.flags};
    {
        Lock lock(user_lock());
        if (pos.flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
        if (pos.flags & SWP_NOSIZE)
            pos.cx = w->rect.right - w->rect.left, pos.cy = w->rect.bottom - w->rect.top;
    }
    // Negative sizes become zero, e.g. cx = -5 gives 0. Edits made by the WM_WINDOWPOSCHANGING
    // handler are not clamped again.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    if (!(pos.flags & SWP_NOSENDCHANGING))
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler of WM_WINDOWPOSCHANGING may have destroyed the window.
    if (!IsWindow(hwnd)) return FALSE;
    Applied a = apply_change(w, pos);
    if (a.sized || (pos.flags & SWP_FRAMECHANGED)) recalc_client(hwnd, w, pos);
    update_backend(w, a);
    repaint_after(hwnd, w, a, pos.flags);
    // Only a visible top-level window is activated. MoveWindow and hiding always pass
    // SWP_NOACTIVATE.
    if (is_top_level(*w) && a.now_visible && !(pos.flags & SWP_NOACTIVATE)) SetActiveWindow(hwnd);
    {
        Lock lock(user_lock());
        // The flags compare the final client area, after WM_NCCALCSIZE, with the one from before
        // the change.
        if (w->client.left - a.old_client.left == 0 && w->client.top - a.old_client.top == 0)
            pos.flags |= SWP_NOCLIENTMOVE;
        if (w->client.right - w->client.left == a.old_client.right - a.old_client.left &&
            w->client.bottom - w->client.top == a.old_client.bottom - a.old_client.top)
            pos.flags |= SWP_NOCLIENTSIZE;
    }
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

}  // namespace user

using namespace user;

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    // set_window_pos runs inside run_on_owner. Its BOOL comes back as an LRESULT.
    return static_cast<BOOL>(run_on_owner(hWnd, [=] {
        return static_cast<LRESULT>(set_window_pos(hWnd, hWndInsertAfter, {X, Y, cx, cy, uFlags}));
    }));
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    // Z-order and activation are never touched. With bRepaint FALSE, SWP_NOREDRAW makes
    // repaint_after return at once.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
}

BOOL BringWindowToTop(HWND hWnd) {
    // The zero position and size are ignored because of SWP_NOMOVE | SWP_NOSIZE. Without
    // SWP_NOACTIVATE, a visible top-level window is also activated.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL IsWindowVisible(HWND hWnd) {
    return visible_on_screen(hWnd);
}

BOOL IsIconic(HWND hWnd) {
    auto w = get_window(hWnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hWnd) {
    auto w = get_window(hWnd);
    return w && w->maximized;
}

namespace {

// The commands that show or hide a window without making it active.
bool activates(int cmd) {
    return cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
           cmd != SW_MINIMIZE && cmd != SW_HIDE;
}

BOOL show_window(HWND hwnd, int cmd) {
    auto w = get_window(hwnd);
    if (!w) return FALSE;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool top = is_top_level(*w);
    // Hiding a hidden window sends nothing and returns FALSE. Otherwise WM_SHOWWINDOW goes out
    // before the change.
    if (cmd == SW_HIDE) {
        if (!was_visible) return FALSE;
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        set_window_pos(
            hwnd, nullptr,
            {0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE});
        // Activation passes to the owner, which may be null.
        if (top && GetActiveWindow() == hwnd) SetActiveWindow(w->owner);
        return TRUE;
    }
    {
        Lock lock(user_lock());
        // Only the flags change here; the rect is left as it is. SW_SHOW and SW_SHOWNA keep the
        // maximized flag. SW_RESTORE, for example, clears both flags.
        w->minimized = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
        if (cmd != SW_SHOWNA && cmd != SW_SHOW) w->maximized = cmd == SW_SHOWMAXIMIZED;
    }
    if (!was_visible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        // A child keeps its z-order when shown, while a top-level window goes to the top.
        // Non-activating commands and all child windows get SWP_NOACTIVATE.
        UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (top ? 0 : SWP_NOZORDER);
        if (!activates(cmd) || !top) flags |= SWP_NOACTIVATE;
        set_window_pos(hwnd, HWND_TOP, {0, 0, 0, 0, flags});
    }
    // An already visible window gets no set_window_pos call, so it is activated here. The return
    // value is the visibility from before the call.
    if (top && was_visible && activates(cmd) && IsWindow(hwnd)) SetActiveWindow(hwnd);
    return was_visible;
}

}  // namespace

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    return static_cast<BOOL>(
        run_on_owner(hWnd, [=] { return static_cast<LRESULT>(show_window(hWnd, nCmdShow)); }));
}
