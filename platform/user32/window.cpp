// The window table, window creation and destruction.
#include <algorithm>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {

// Built on first use; CreateWindowExA takes each window's handle from this table's add, where 0
// means no handle could be given.
rt::HandleTable<Window>& windows() {
    static rt::HandleTable<Window> table(rt::kWindow);
    return table;
}

// Points at the slot storage kept by index_window and is set again after every store there,
// because a resize may move that storage.
constinit WindowIndex g_window_index;

// The slot is the low 16 bits of the handle: handle 0x00030005 lands in slot 5, and the vector
// grows to six slots if shorter. The whole handle is stored with the window so that window_slot
// can refuse an HWND whose upper bits no longer match.
void index_window(uint32_t handle, const std::shared_ptr<Window>& w) {
    // Never freed: windows may be looked up from destructors that run at exit.
    static auto* storage = new std::vector<WindowSlot>;
    Lock lock(user_lock());
    size_t index = handle & 0xFFFF;
    if (index >= storage->size()) storage->resize(index + 1);
    (*storage)[index] = {handle, w};
    g_window_index = {storage->data(), storage->size()};
}

// Returns a shared_ptr so that the window outlives the lock; null when window_slot refuses the
// handle.
std::shared_ptr<Window> get_window(HWND hwnd) {
    Lock lock(user_lock());
    WindowSlot* s = window_slot(hwnd);
    return s ? s->window : nullptr;
}

// After this, get_window on hwnd returns null; a second call finds no slot and does nothing.
void forget_window_handle(HWND hwnd) {
    Lock lock(user_lock());
    WindowSlot* s = window_slot(hwnd);
    if (!s) return;
    *s = WindowSlot{};
    windows().remove(rt::from_handle(hwnd));
    geometry_changed();
}

// Front is the top of the z-order, since link_window inserts new top-level windows at the
// beginning.
std::vector<HWND>& top_level() {
    static std::vector<HWND> list;
    return list;
}

bool is_top_level(const Window& w) {
    return !(w.style & WS_CHILD);
}

// The procedure is read under the lock but called after releasing it, so the procedure may itself
// take the lock or replace GWLP_WNDPROC; a null procedure yields 0.
LRESULT call_proc(const Window& w, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC proc;
    {
        Lock lock(user_lock());
        proc = w.proc;
    }
    return proc ? proc(w.hwnd, msg, wp, lp) : 0;
}

LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = get_window(hwnd);
    return w ? call_proc(*w, msg, wp, lp) : 0;
}

namespace {

struct Placement {
    int x, y, cx, cy;
};

// A CW_USEDEFAULT x sets both x and y, and a CW_USEDEFAULT cx sets both cx and cy. For example, a
// top-level window with both defaults gets 100, 100, 640 by 480; a child gets 0, 0, 0 by 0.
// Negative sizes become 0.
Placement default_placement(const CREATESTRUCTA& cs) {
    Placement p{cs.x, cs.y, cs.cx, cs.cy};
    if (p.x == CW_USEDEFAULT) p.x = p.y = (cs.style & WS_CHILD) ? 0 : 100;
    if (p.cx == CW_USEDEFAULT) {
        p.cx = (cs.style & WS_CHILD) ? 0 : 640;
        p.cy = (cs.style & WS_CHILD) ? 0 : 480;
    }
    p.cx = std::max(p.cx, 0);
    p.cy = std::max(p.cy, 0);
    return p;
}

// WS_VISIBLE is stripped so that the window is shown only by the ShowWindow at the end of
// CreateWindowExA. The client rectangle equals the window rectangle until calc_client_rect sends
// WM_NCCALCSIZE. A top-level window given a parent is owned by that parent's root.
std::shared_ptr<Window> new_window(const std::shared_ptr<Class>& cls, const CREATESTRUCTA& cs) {
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = static_cast<DWORD>(cs.style) & ~WS_VISIBLE;
    w->ex_style = cs.dwExStyle;
    w->instance = cs.hInstance;
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    w->queue = current_queue();
    w->thread_id = current_thread_id();
    Placement p = default_placement(cs);
    w->rect = {p.x, p.y, p.x + p.cx, p.y + p.cy};
    w->client = w->rect;
    if (cs.style & WS_CHILD) {
        w->parent = cs.hwndParent;
        w->id = reinterpret_cast<LONG_PTR>(cs.hMenu);
    } else if (cs.hwndParent) {
        w->owner = root_of(cs.hwndParent);
    }
    return w;
}

// A child whose parent can no longer be found is linked nowhere.
void link_window(const std::shared_ptr<Window>& w) {
    Lock lock(user_lock());
    if (w->parent) {
        // Later children go below earlier ones, so z-order is creation (tab) order.
        if (auto p = get_window(w->parent)) p->children.push_back(w->hwnd);
    } else {
        top_level().insert(top_level().begin(), w->hwnd);
    }
}

// When the parent is already gone, the handle is erased from the top-level list instead.
void unlink_window(Window& w) {
    Lock lock(user_lock());
    std::vector<HWND>* list = &top_level();
    std::shared_ptr<Window> parent = w.parent ? get_window(w.parent) : nullptr;
    if (parent) list = &parent->children;
    list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

// The largest tracking size is the screen plus 12 in each direction; what the procedure writes
// back into mmi is not used here.
void send_min_max_info(HWND hwnd) {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    MINMAXINFO mmi{{0, 0},
                   {cx, cy},
                   {0, 0},
                   {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)},
                   {cx + 12, cy + 12}};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
}

// The rectangle is copied out under the lock and the message sent without it, so the procedure can
// call back into user32; its answer becomes the client rectangle.
void calc_client_rect(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return;
    RECT r;
    {
        Lock lock(user_lock());
        r = w->rect;
    }
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    Lock lock(user_lock());
    w->client = r;
    geometry_changed();
}

// Walks up the chain while the window being looked at is a child without WS_EX_NOPARENTNOTIFY.
// Every ancestor reached receives the original window's control id and handle, the first top-level
// ancestor included.
void notify_parents(HWND hwnd, UINT event) {
    auto w = get_window(hwnd);
    while (w && (w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
        HWND parent = w->parent;
        SendMessageA(parent, WM_PARENTNOTIFY,
                     MAKEWPARAM(event, static_cast<WORD>(GetDlgCtrlID(hwnd))),
                     reinterpret_cast<LPARAM>(hwnd));
        w = get_window(parent);
    }
}

void send_initial_size_and_move(HWND hwnd) {
    RECT c;
    GetClientRect(hwnd, &c);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, GetParent(hwnd), &origin, 1);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

// The messages of creation, in Win32's order; false when the procedure refused.
bool run_creation(HWND hwnd, CREATESTRUCTA& cs, bool top) {
    if (top) send_min_max_info(hwnd);
    // Each IsWindow check catches a procedure that destroyed the window while handling the message
    // just sent.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return false;
    if (!IsWindow(hwnd)) return false;
    calc_client_rect(hwnd);
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return false;
    if (!IsWindow(hwnd)) return false;
    // Only top-level windows get a surface of their own.
    if (auto w = get_window(hwnd); w && top) create_surface(*w);
    send_initial_size_and_move(hwnd);
    if (!(cs.style & WS_CHILD)) return true;
    notify_parents(hwnd, WM_CREATE);
    return true;
}

}  // namespace
}  // namespace user

using namespace user;

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
    auto cls = find_class(lpClassName, hInstance);
    if (!cls) return nullptr;
    // A child needs a valid parent, and any parent given must be valid.
    if ((dwStyle & WS_CHILD) && !IsWindow(hWndParent)) return nullptr;
    if (hWndParent && !IsWindow(hWndParent)) return nullptr;
    CREATESTRUCTA cs{lpParam,
                     hInstance,
                     hMenu,
                     hWndParent,
                     nHeight,
                     nWidth,
                     Y,
                     X,
                     static_cast<LONG>(dwStyle),
                     lpWindowName,
                     lpClassName,
                     dwExStyle};
    auto w = new_window(cls, cs);
    uint32_t handle = windows().add(w);
    if (!handle) return nullptr;
    index_window(handle, w);
    HWND hwnd = rt::to_handle<HWND>(handle);
    w->hwnd = hwnd;
    link_window(w);
    install_display_sink();
    // A refusal in creation destroys the window, so WM_DESTROY and WM_NCDESTROY still reach the
    // procedure.
    if (!run_creation(hwnd, cs, !(dwStyle & WS_CHILD))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    // ShowWindow runs the window's procedure, which may have destroyed the window.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace {

// Parents get WM_DESTROY before their children. Each child is marked destroying first, so a
// DestroyWindow call made on it meanwhile returns TRUE at once. The list of children is copied so
// that it may change during the sends.
void send_destroy_messages(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    if (auto w = get_window(hwnd)) {
        Lock lock(user_lock());
        kids = w->children;
    }
    for (HWND child : kids) {
        auto c = get_window(child);
        if (!c) continue;
        {
            Lock lock(user_lock());
            c->destroying = true;
        }
        send_destroy_messages(child);
    }
}

// WM_NCDESTROY children first, then the window is freed.
void free_window_tree(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return;
    std::vector<HWND> kids;
    {
        Lock lock(user_lock());
        kids = w->children;
    }
    for (HWND child : kids) free_window_tree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    kill_window_timers(hwnd);
    purge_window_messages(hwnd);
    forget_window_input(hwnd);
    {
        Lock lock(user_lock());
        forget_paint_need(*w);
    }
    unlink_window(*w);
    destroy_surface(*w);
    forget_window_handle(hwnd);
}

// Collected under the lock and returned as a copy, because DestroyWindow changes top_level while
// the caller walks the result.
std::vector<HWND> owned_windows(HWND owner) {
    Lock lock(user_lock());
    std::vector<HWND> out;
    for (HWND h : top_level())
        if (auto w = get_window(h); w && w->owner == owner) out.push_back(h);
    return out;
}

}  // namespace

BOOL DestroyWindow(HWND hWnd) {
    auto w = get_window(hWnd);
    // Windows of other threads are refused, and so are stale handles.
    if (!w || !owned_by_current_thread(*w)) return FALSE;
    {
        Lock lock(user_lock());
        // A destroy already under way is not restarted; the nested call reports success.
        if (w->destroying) return TRUE;
        w->destroying = true;
    }
    // Owned windows go first, then the window is hidden, loses capture and focus, and only then
    // receives its destroy messages.
    for (HWND owned : owned_windows(hWnd)) DestroyWindow(owned);
    notify_parents(hWnd, WM_DESTROY);
    if (IsWindowVisible(hWnd))
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    release_capture_of(hWnd);
    forget_focus_of(hWnd);
    send_destroy_messages(hWnd);
    free_window_tree(hWnd);
    return TRUE;
}
