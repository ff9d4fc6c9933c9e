// Enabling, activation and the keyboard focus. The active window is a top-level window; the
// foreground window is the active one (the process has one desktop of its own).
#include "platform/user32/internal.h"

namespace user {
namespace {

HWND g_active = nullptr;
HWND g_focus = nullptr;

}  // namespace

void forget_focus_of(HWND hwnd) {
    HWND focus, active;
    {
        Lock lock(user_lock());
        focus = g_focus;
        active = g_active;
    }
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    if (active == hwnd) {
        Lock lock(user_lock());
        g_active = nullptr;
    }
}

}  // namespace user

using namespace user;

// Returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    auto w = get_window(hWnd);
    if (!w) return FALSE;
    bool was_disabled = (w->style & WS_DISABLED) != 0;
    if (was_disabled == !bEnable) return was_disabled;
    if (!bEnable) SendMessageA(hWnd, WM_CANCELMODE, 0, 0);
    {
        Lock lock(user_lock());
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!bEnable) forget_focus_of(hWnd);
    SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto w = get_window(hWnd);
    return w && !(w->style & WS_DISABLED);
}

HWND GetActiveWindow() {
    Lock lock(user_lock());
    return IsWindow(g_active) ? g_active : nullptr;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// Deactivates the previous window (WM_NCACTIVATE, WM_ACTIVATE WA_INACTIVE), then activates the
// new one (WM_NCACTIVATE, WM_ACTIVATE WA_ACTIVE); the default handling of WM_ACTIVATE gives the
// window the focus.
HWND SetActiveWindow(HWND hWnd) {
    if (hWnd) hWnd = root_of(hWnd);
    if (hWnd && !IsWindow(hWnd)) return nullptr;
    HWND old = GetActiveWindow();
    if (old == hWnd) return old;
    if (old) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    }
    {
        Lock lock(user_lock());
        g_active = hWnd;
    }
    if (hWnd) {
        SendMessageA(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    } else if (old) {
        SetFocus(nullptr);
    }
    return old;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND GetFocus() {
    Lock lock(user_lock());
    return IsWindow(g_focus) ? g_focus : nullptr;
}

HWND SetFocus(HWND hWnd) {
    if (hWnd && !IsWindow(hWnd)) return nullptr;
    HWND old = GetFocus();
    if (old == hWnd) return old;
    {
        Lock lock(user_lock());
        g_focus = hWnd;
    }
    if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}
