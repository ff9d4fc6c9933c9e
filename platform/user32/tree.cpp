// Questions about the window tree: parents, owners, children, z-order, threads, points.
#include <algorithm>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {

namespace {

int32_t width_of(const RECT& r) {
    return r.right - r.left;
}
int32_t height_of(const RECT& r) {
    return r.bottom - r.top;
}

}  // namespace

// Starts at 1 and only grows. update_geometry stamps each computed geometry with the value current
// at that time.
uint64_t g_geometry_epoch = 1;

void geometry_changed() {
    Lock lock(user_lock());
    ++g_geometry_epoch;
}

// Computed from the parent's, so a window's is the sum of its ancestors' offsets and the
// intersection of their client areas. (Tree depth is small: the runtime nests a few levels.)
const Window::Geometry& update_geometry(Window& w) {
    Window::Geometry& g = w.geometry;
    Window* parent = w.parent ? locked_window(w.parent) : nullptr;
    RECT size{0, 0, width_of(w.client), height_of(w.client)};
    if (parent) {
        const Window::Geometry& pg = window_geometry(*parent);
        // Offsets add up the tree: with a parent origin of (100,50) and this client at (10,20),
        // the origin is (110,70).
        g.origin = {pg.origin.x + w.client.left, pg.origin.y + w.client.top};
        g.root = pg.root;
        g.root_origin = pg.root_origin;
        RECT mine = size;
        // The clip is kept in root-surface coordinates. In that example the child's rectangle
        // moves by (10,20) before it is cut to the parent's clip, so anything outside the parent
        // is clipped away.
        OffsetRect(&mine, g.origin.x - g.root_origin.x, g.origin.y - g.root_origin.y);
        IntersectRect(&g.clip, &mine, &pg.clip);
    } else {
        g.origin = {w.client.left, w.client.top};
        g.root = w.hwnd;
        g.root_origin = g.origin;
        // A top-level window's clip is its whole client area, starting at 0,0.
        g.clip = size;
    }
    g.epoch = g_geometry_epoch;
    return g;
}

HWND root_of(HWND hwnd) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    return w ? window_geometry(*w).root : nullptr;
}

std::vector<HWND> descendants(HWND hwnd) {
    Lock lock(user_lock());
    std::vector<HWND> out;
    auto w = get_window(hwnd);
    if (!w) return out;
    for (HWND child : w->children) {
        out.push_back(child);
        // Depth-first: each child comes right before its own descendants.
        std::vector<HWND> below = descendants(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

POINT client_origin(HWND hwnd) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    return w ? window_geometry(*w).origin : POINT{0, 0};
}

bool visible_on_screen(HWND hwnd) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    return w && visible_chain(*w);
}

bool enabled_chain(HWND hwnd) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    // Stops at the first disabled window up the parent chain. A stale handle finds no window and
    // yields true.
    for (; w; w = w->parent ? locked_window(w->parent) : nullptr)
        if (w->style & WS_DISABLED) return false;
    return true;
}

}  // namespace user

using namespace user;

BOOL IsWindow(HWND hWnd) {
    Lock lock(user_lock());
    return locked_window(hWnd) != nullptr;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    Lock lock(user_lock());
    // Walks the whole parent chain, so grandchildren count as children too.
    for (auto w = get_window(hWnd); w && w->parent; w = get_window(w->parent))
        if (w->parent == hWndParent) return TRUE;
    return FALSE;
}

// The parent of a child, the owner of a top-level window.
HWND GetParent(HWND hWnd) {
    auto w = get_window(hWnd);
    if (!w) return nullptr;
    Lock lock(user_lock());
    return w->parent ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    auto w = get_window(hwnd);
    if (!w) return nullptr;
    // GA_PARENT gives the raw parent field. GA_ROOTOWNER and any other flag start from the top of
    // the parent chain.
    if (gaFlags == GA_PARENT) return w->parent;
    HWND root = root_of(hwnd);
    if (gaFlags != GA_ROOTOWNER) return root;
    // From the root, owners are followed until one has none.
    for (HWND owner = GetWindow(root, GW_OWNER); owner; owner = GetWindow(root, GW_OWNER))
        root = owner;
    return root;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    auto w = get_window(hWnd);
    if (!w) return nullptr;
    Lock lock(user_lock());
    if (uCmd == GW_OWNER) return w->owner;
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    // Siblings are the parent's children; a top-level window, or one whose parent is gone, uses
    // the top-level list.
    const std::vector<HWND>* list = &top_level();
    auto parent = w->parent ? get_window(w->parent) : nullptr;
    if (parent) list = &parent->children;
    if (list->empty()) return nullptr;
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (uCmd) {
        case GW_HWNDFIRST:
            return list->front();
        case GW_HWNDLAST:
            return list->back();
        case GW_HWNDNEXT:
            // Returns null at the end of the list, and when hWnd is not in it.
            return it == list->end() || it + 1 == list->end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == list->begin() || it == list->end() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

// Every descendant, parents before their children, as a snapshot: the callback may create or
// destroy windows.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    for (HWND child : descendants(hWndParent)) {
        // Skips windows destroyed by earlier callbacks; windows created during enumeration are not
        // in the snapshot.
        if (!IsWindow(child)) continue;
        if (!lpEnumFunc(child, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> tops;
    {
        Lock lock(user_lock());
        // Copied so the callback runs without the lock and may change the top-level list.
        tops = top_level();
    }
    for (HWND top : tops) {
        if (!IsWindow(top)) continue;
        if (!lpEnumFunc(top, lParam)) return FALSE;
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    auto w = get_window(hWnd);
    if (!w) return 0;
    // Every window belongs to this process, so the process id is always the caller's own.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->thread_id;
}

int GetDlgCtrlID(HWND hWnd) {
    auto w = get_window(hWnd);
    // Windows without WS_CHILD report 0 whatever their stored id.
    if (!w || !(w->style & WS_CHILD)) return 0;
    Lock lock(user_lock());
    return static_cast<int>(w->id);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    auto w = get_window(hDlg);
    if (!w) return nullptr;
    Lock lock(user_lock());
    // Searches only direct children, in child order; the first match wins.
    for (HWND child : w->children)
        if (auto c = get_window(child); c && static_cast<int>(c->id) == nIDDlgItem) return child;
    return nullptr;
}

namespace {

bool contains(const RECT& r, POINT p) {
    // Half-open: for {0,0,10,10}, the point (10,5) is outside, since the right and bottom edges
    // are excluded.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible, enabled child of hwnd at p (parent-client coordinates of the child),
// or hwnd itself. Hidden and disabled windows are skipped together with their subtrees.
HWND deepest_at(HWND hwnd, POINT screen) {
    auto w = get_window(hwnd);
    for (HWND child : w->children) {
        auto c = get_window(child);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        // The parent's client origin turns the screen point into the parent-client coordinates in
        // which child rects are stored.
        POINT origin = client_origin(hwnd);
        POINT local{screen.x - origin.x, screen.y - origin.y};
        // The first matching child in list order wins, and the search goes on into it.
        if (contains(c->rect, local)) return deepest_at(child, screen);
    }
    return hwnd;
}

}  // namespace

HWND WindowFromPoint(POINT Point) {
    Lock lock(user_lock());
    for (HWND top : top_level()) {
        auto w = get_window(top);
        // Top-level windows are tried in list order. Hidden ones are skipped, but a disabled
        // top-level window can still be returned.
        if (w && (w->style & WS_VISIBLE) && contains(w->rect, Point)) return deepest_at(top, Point);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    auto w = get_window(hWndParent);
    if (!w) return nullptr;
    Lock lock(user_lock());
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Point is in the parent's client coordinates; a point outside the client area gives null.
    if (!contains(client, Point)) return nullptr;
    for (HWND child : w->children)
        if (auto c = get_window(child); c && contains(c->rect, Point)) return child;
    return hWndParent;
}
