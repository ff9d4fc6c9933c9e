// Window and client rectangles, coordinate mapping, and the frame sizes of the styles.
#include "platform/user32/internal.h"
#include "platform/user32/rect_math.h"

namespace user {
namespace {

// The frame between the window and its client rectangle, per side.
RECT frame_of(DWORD style, DWORD ex_style) {
    RECT f{0, 0, 0, 0};
    auto add = [&](int n) { f = {f.left + n, f.top + n, f.right + n, f.bottom + n}; };
    if (style & WS_THICKFRAME)
        add(GetSystemMetrics(SM_CXFRAME));
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME))
        add(GetSystemMetrics(SM_CXFIXEDFRAME));
    else if (style & WS_BORDER)
        add(GetSystemMetrics(SM_CXBORDER));
    if ((style & WS_CAPTION) == WS_CAPTION) f.top += GetSystemMetrics(SM_CYCAPTION);
    if (ex_style & WS_EX_CLIENTEDGE) add(GetSystemMetrics(SM_CXEDGE));
    return f;
}

}  // namespace

RECT client_from_window(const Window& w, RECT r) {
    RECT f = frame_of(w.style, w.ex_style);
    RECT c{r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

}  // namespace user

using namespace user;

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Lock lock(user_lock());
    Window* w = locked_window(hWnd);
    if (!w || !lpRect) return FALSE;
    // The parent's client origin on the screen (0, 0 for a top-level window): the window's
    // own client origin less the client's offset in the parent.
    const POINT& origin = window_geometry(*w).origin;
    *lpRect = rect_offset(w->rect, origin.x - w->client.left, origin.y - w->client.top);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    Lock lock(user_lock());
    Window* w = locked_window(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    RECT f = frame_of(dwStyle, dwExStyle);
    *lpRect = {lpRect->left - f.left, lpRect->top - f.top, lpRect->right + f.right,
               lpRect->bottom + f.bottom};
    return TRUE;
}

// NULL stands for the screen. Returns the offset added: MAKELONG(dx, dy).
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    if ((hWndFrom && !IsWindow(hWndFrom)) || (hWndTo && !IsWindow(hWndTo))) return 0;
    POINT from = hWndFrom ? client_origin(hWndFrom) : POINT{0, 0};
    POINT to = hWndTo ? client_origin(hWndTo) : POINT{0, 0};
    int dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!IsWindow(hWnd) || !lpPoint) return FALSE;
    MapWindowPoints(hWnd, nullptr, lpPoint, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!IsWindow(hWnd) || !lpPoint) return FALSE;
    MapWindowPoints(nullptr, hWnd, lpPoint, 1);
    return TRUE;
}
