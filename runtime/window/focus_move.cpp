// Tab and Shift+Tab: the focus moves to the next or previous enabled, visible tab stop among
// the active window's controls, wrapping around.
#include <cstring>
#include <vector>

#include "runtime/window/window_internal.h"

namespace {

BOOL collect(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

bool is_tab_stop(HWND hwnd) {
    return IsWindowEnabled(hwnd) && IsWindowVisible(hwnd) &&
           (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_TABSTOP);
}

// The window whose controls take part: the active window, or the multiple-document child
// that holds the focus.
HWND navigation_root(HWND active, HWND focus) {
    char name[16];
    for (HWND h = focus; h && h != active; h = GetParent(h)) {
        if (GetClassNameA(h, name, sizeof name) && strcmp(name, "MDI_ChildClass") == 0) return h;
    }
    return active;
}

}  // namespace

void wnd_move_focus(bool forward) {
    HWND active = GetActiveWindow();
    if (!active) return;
    HWND focus = GetFocus();
    std::vector<HWND> controls;
    EnumChildWindows(navigation_root(active, focus), collect, reinterpret_cast<LPARAM>(&controls));
    int n = static_cast<int>(controls.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (controls[i] == focus) at = i;
    }
    for (int step = 1; step <= n; ++step) {
        int i = forward ? at + step : at - step;
        HWND candidate = controls[((i % n) + n) % n];
        if (is_tab_stop(candidate)) {
            SetFocus(candidate);
            return;
        }
    }
}
