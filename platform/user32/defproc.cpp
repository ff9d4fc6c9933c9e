// DefWindowProcA: the default handling of each message, one small handler per message.
#include <cstring>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

LRESULT on_nccreate(HWND hwnd, LPARAM lp) {
    // The creation name becomes the window text; an atom name leaves the text as it is. Returning
    // TRUE lets creation continue.
    auto cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    auto w = get_window(hwnd);
    if (w && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Lock lock(user_lock());
        w->text = cs->lpszName;
    }
    return TRUE;
}

// wParam FALSE: lParam is a RECT; TRUE: NCCALCSIZE_PARAMS. Either way the first rectangle
// becomes the client rectangle.
LRESULT on_nccalcsize(HWND hwnd, LPARAM lp) {
    auto w = get_window(hwnd);
    auto r = reinterpret_cast<RECT*>(lp);
    if (!w || !r) return 0;
    Lock lock(user_lock());
    *r = client_from_window(*w, *r);
    return 0;
}

LRESULT on_nchittest(HWND hwnd, LPARAM lp) {
    // The point is in screen coordinates, and the client rectangle is mapped to the screen as two
    // points before it is compared.
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT window;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, pt)) return HTNOWHERE;
    RECT client;
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (PtInRect(&client, pt)) return HTCLIENT;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    // The caption is the SM_CYCAPTION rows directly above the client area, and only WS_CAPTION
    // windows have one. Anything else inside the window but outside the client area is HTBORDER,
    // so this handler reports no edges or caption buttons.
    if ((style & WS_CAPTION) == WS_CAPTION && pt.y < client.top &&
        pt.y >= client.top - GetSystemMetrics(SM_CYCAPTION))
        return HTCAPTION;
    return HTBORDER;
}

LRESULT on_settext(HWND hwnd, LPARAM lp) {
    auto w = get_window(hwnd);
    if (!w) return FALSE;
    Lock lock(user_lock());
    // A null lParam clears the text.
    w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    return TRUE;
}

LRESULT on_gettext(HWND hwnd, WPARAM size, LPARAM lp) {
    auto w = get_window(hwnd);
    auto out = reinterpret_cast<LPSTR>(lp);
    if (!w || !out || size == 0) return 0;
    Lock lock(user_lock());
    // At most size - 1 characters are copied, and the result is terminated. The return value
    // excludes the terminator; for example, "Hello" with size 3 gives "He" and returns 2.
    size_t n = std::min(w->text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, w->text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT on_gettextlength(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    Lock lock(user_lock());
    return static_cast<LRESULT>(w->text.size());
}

// WM_MOVE carries the client origin in the parent's client coordinates (the screen for
// top-level windows); WM_SIZE the client size and the window's state.
LRESULT on_windowposchanged(HWND hwnd, LPARAM lp) {
    auto pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (!pos) return 0;
    if (!(pos->flags & 0x1000)) {  // the client area moved
        POINT origin{0, 0};
        // For a top-level window the ancestor is null, so the origin is mapped to the screen.
        MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(pos->flags & 0x0800)) {  // the client area changed size
        RECT c;
        GetClientRect(hwnd, &c);
        WPARAM kind = IsIconic(hwnd)   ? SIZE_MINIMIZED
                      : IsZoomed(hwnd) ? SIZE_MAXIMIZED
                                       : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
    }
    return 0;
}

LRESULT on_paint(HWND hwnd) {
    PAINTSTRUCT ps;
    // Painting nothing still goes through BeginPaint and EndPaint, which validates the update
    // region.
    if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
    return 0;
}

LRESULT on_syscommand(HWND hwnd, WPARAM wp) {
    // The low four bits of wParam are masked off. Commands not listed here are ignored.
    switch (wp & 0xFFF0) {
        case SC_MOVE:
            run_move_loop(hwnd);
            return 0;
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
    }
}

LRESULT on_nclbuttondown(HWND hwnd, WPARAM hit, LPARAM lp) {
    // A caption press goes through WM_SYSCOMMAND, so a window procedure that handles SC_MOVE can
    // replace the move loop.
    if (hit == HTCAPTION) SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
    return 0;
}

// Child windows pass the wheel up to their parent.
LRESULT on_mousewheel(HWND hwnd, WPARAM wp, LPARAM lp) {
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    return parent ? SendMessageA(parent, WM_MOUSEWHEEL, wp, lp) : 0;
}

LRESULT on_ctlcolor(UINT msg, WPARAM wp) {
    auto dc = reinterpret_cast<HDC>(wp);
    // Edit controls and list boxes get the window background, and the other controls get the
    // button face. The text is always the window text colour, and the brush returned is the system
    // brush.
    bool window_colours = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    int back = window_colours ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(back));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

}  // namespace
}  // namespace user

using namespace user;

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A handle that is not a live window gets 0 with no handling.
    if (!IsWindow(hWnd)) return 0;
    switch (Msg) {
        case WM_NCCREATE:
            return on_nccreate(hWnd, lParam);
        case WM_NCCALCSIZE:
            return on_nccalcsize(hWnd, lParam);
        case WM_NCHITTEST:
            return on_nchittest(hWnd, lParam);
        case WM_SETTEXT:
            return on_settext(hWnd, lParam);
        case WM_GETTEXT:
            return on_gettext(hWnd, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return on_gettextlength(hWnd);
        case WM_WINDOWPOSCHANGED:
            return on_windowposchanged(hWnd, lParam);
        case WM_PAINT:
            return on_paint(hWnd);
        case WM_ERASEBKGND:
            return default_erase_background(hWnd, reinterpret_cast<HDC>(wParam));
        case WM_SETCURSOR:
            return default_set_cursor(hWnd, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            return on_nclbuttondown(hWnd, wParam, lParam);
        case WM_SYSCOMMAND:
            return on_syscommand(hWnd, wParam);
        case WM_CLOSE:
            // By default a close destroys the window; a procedure that handles WM_CLOSE itself
            // keeps the window open.
            DestroyWindow(hWnd);
            return 0;
        case WM_MOUSEWHEEL:
            return on_mousewheel(hWnd, wParam, lParam);
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_NCACTIVATE:
            return TRUE;
        case WM_ACTIVATE:
            // Activation gives focus only to top-level windows. A child keeps whatever focus it
            // has.
            if (LOWORD(wParam) != WA_INACTIVE && !GetAncestor(hWnd, GA_PARENT)) SetFocus(hWnd);
            return 0;
        case WM_CANCELMODE:
            // Cancel mode drops capture only when this window holds it.
            if (GetCapture() == hWnd) ReleaseCapture();
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return on_ctlcolor(Msg, wParam);
        default:
            return 0;
    }
}
