// Position, size, visibility and the mouse position of program windows.
#include "runtime/window/window_internal.h"

namespace {

// For an MDI child, which has mdi_client set, the screen rectangle is mapped into the MDI client's
// coordinates. Its x and y are then relative to that client area. The two POINTs are left/top and
// right/bottom.
RECT window_rect(const WindowRecord& record) {
    RECT r{};
    GetWindowRect(record.hwnd, &r);
    if (record.mdi_client)
        MapWindowPoints(nullptr, record.mdi_client, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The cursor in client coordinates, or false when it lies outside the client area.
bool client_cursor(ObjNumber number, POINT& pt) {
    // Returns false for an unknown number, leaving pt unset; the callers then give -1.
    WindowRecord* record = wnd_lookup(number);
    if (!record) return false;
    RECT client;
    GetClientRect(record->hwnd, &client);
    GetCursorPos(&pt);
    ScreenToClient(record->hwnd, &pt);
    // Right and bottom are exclusive: with a client 200 wide, x 199 is inside and x 200 is
    // outside.
    return pt.x >= 0 && pt.y >= 0 && pt.x < client.right && pt.y < client.bottom;
}

// Activating the owner before hiding leaves activation with it instead of another window.
void activate_owner(HWND hwnd) {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner) SetActiveWindow(owner);
}

}  // namespace

int32_t wnd_x(ObjNumber number) {
    WindowRecord* record = wnd_lookup(number);
    return record ? window_rect(*record).left : 0;
}

int32_t wnd_y(ObjNumber number) {
    WindowRecord* record = wnd_lookup(number);
    return record ? window_rect(*record).top : 0;
}

void wnd_resize(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height) {
    WindowRecord* record = wnd_lookup(number);
    if (!record) return;
    HWND hwnd = record->hwnd;
    // The present rectangle is read only when a coordinate is kept.
    if (x == kWndKeep || y == kWndKeep) {
        RECT now = window_rect(*record);
        if (x == kWndKeep) x = now.left;
        if (y == kWndKeep) y = now.top;
    }
    // width and height are client sizes. With width kWndKeep and height 300, r is the present
    // client rectangle with bottom set to 300, before it grows to the outer size.
    RECT r{0, 0, width, height};
    if (width == kWndKeep || height == kWndKeep) {
        GetClientRect(hwnd, &r);
        if (width != kWndKeep) r.right = width;
        if (height != kWndKeep) r.bottom = height;
    }
    // Uses the window's present styles, and FALSE means a menu bar is not counted.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    // SWP_NOACTIVATE keeps a resize from activating the window.
    SetWindowPos(hwnd, nullptr, x, y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void wnd_hide(ObjNumber number, int32_t hide) {
    WindowRecord* record = wnd_lookup(number);
    if (!record) return;
    HWND hwnd = record->hwnd;
    if (hide) {
        // MDI children don't hand activation to an owner.
        if (!record->mdi_client) activate_owner(hwnd);
        ShowWindow(hwnd, SW_HIDE);
        return;
    }
    // Showing a maximised or minimised window keeps it in that state instead of restoring it.
    int cmd = SW_SHOWNORMAL;
    if (IsZoomed(hwnd)) {
        cmd = SW_SHOWMAXIMIZED;
    } else if (IsIconic(hwnd)) {
        cmd = SW_SHOWMINIMIZED;
    }
    ShowWindow(hwnd, cmd);
}

// Returns -1 when the cursor is outside the client area or the number is unknown.
int32_t wnd_mouse_x(ObjNumber number) {
    POINT pt;
    return client_cursor(number, pt) ? pt.x : -1;
}

int32_t wnd_mouse_y(ObjNumber number) {
    POINT pt;
    return client_cursor(number, pt) ? pt.y : -1;
}
