// Mouse capture, cursors and the pointer position.
#include <map>
#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

// The window that holds mouse capture, one for the whole process. It is read and written under
// user_lock, and only capture_window filters it by the owning thread.
HWND g_capture = nullptr;
// The handle from the last SetCursor call, including NULL; the next call returns it as the old
// cursor.
HCURSOR g_cursor = nullptr;
// In milliseconds. SetDoubleClickTime keeps it between 1 and 5000.
UINT g_double_click_ms = 500;

// Cursors and icons: the system's shapes, by resource number; each has a checked handle.
struct CursorObject {
    WORD resource;
};

rt::HandleTable<CursorObject>& cursors() {
    static rt::HandleTable<CursorObject> table(rt::kIcon);
    return table;
}

// Each resource number gets exactly one handle for the life of the process. A zero entry in the
// map means the handle is not made yet, so repeated loads of the same shape return the same
// handle. The lock guards both the map and the table.
HCURSOR system_cursor(WORD resource) {
    static std::map<WORD, uint32_t> made;
    Lock lock(user_lock());
    uint32_t& h = made[resource];
    if (!h) h = cursors().add(std::make_shared<CursorObject>(CursorObject{resource}));
    return rt::to_handle<HCURSOR>(h);
}

// Sends WM_CAPTURECHANGED to the window that lost the capture (lParam: the new owner).
void change_capture(HWND to) {
    // g_capture is swapped under the lock, but the backend call and the SendMessageA run after the
    // lock is released, so the old owner's procedure does not run with user_lock held. The backend
    // is given the top-level window's display id, or 0 when capture ends. The notification is
    // skipped when capture stays with the same window or when the old window no longer exists.
    HWND from;
    {
        Lock lock(user_lock());
        from = g_capture;
        g_capture = to;
    }
    auto target = to ? get_window(root_of(to)) : nullptr;
    rt::display::backend().set_capture(target ? target->display_id : 0);
    if (from && from != to && IsWindow(from))
        SendMessageA(from, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(to));
}

}  // namespace

HWND capture_window() {
    // A capture held by another thread's window reads as none, so each thread sees only its own
    // capture.
    Lock lock(user_lock());
    auto w = get_window(g_capture);
    return w && owned_by_current_thread(*w) ? g_capture : nullptr;
}

void release_capture_of(HWND hwnd) {
    HWND cap;
    {
        Lock lock(user_lock());
        cap = g_capture;
    }
    // Capture is ended when hwnd holds it or when a window under hwnd (IsChild) holds it.
    // change_capture takes the lock again itself.
    if (cap && (cap == hwnd || IsChild(hwnd, cap))) change_capture(nullptr);
}

void set_cursor_shape(HCURSOR cursor) {
    // The display has only two shapes: the hand resource maps to the hand pointer and every other
    // handle to the arrow. A handle not in the table changes nothing.
    auto c = cursors().get(rt::from_handle(cursor));
    if (!c) return;
    bool hand = c->resource == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(IDC_HAND));
    rt::display::backend().set_cursor(hand ? rt::display::Cursor::kHand
                                           : rt::display::Cursor::kArrow);
}

// The parent may decide first; then the class cursor inside the client area, the arrow outside.
LRESULT default_set_cursor(HWND hwnd, WPARAM wp, LPARAM lp) {
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && SendMessageA(parent, WM_SETCURSOR, wp, lp)) return TRUE;
    // The low word of lParam is the hit-test code. It is sign-extended through SHORT so that
    // negative codes such as HTERROR compare correctly.
    auto hit = static_cast<SHORT>(LOWORD(lp));
    if (hit == HTCLIENT) {
        auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR));
        if (cursor) SetCursor(cursor);
        // The result is TRUE only when the class has a cursor to set.
        return cursor != nullptr;
    }
    if (hit == HTERROR && (HIWORD(lp) == WM_LBUTTONDOWN || HIWORD(lp) == WM_RBUTTONDOWN))
        MessageBeep(0);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

}  // namespace user

using namespace user;

HWND SetCapture(HWND hWnd) {
    auto w = get_window(hWnd);
    HWND previous = GetCapture();
    // Only a window of the calling thread can take capture. Otherwise nothing changes and the
    // current capture is still returned.
    if (!w || !owned_by_current_thread(*w)) return previous;
    // Setting capture to the window that already holds it sends no WM_CAPTURECHANGED.
    if (previous != hWnd) change_capture(hWnd);
    return previous;
}

BOOL ReleaseCapture() {
    // GetCapture hides other threads' capture, so this releases only a capture held by the calling
    // thread's window. It returns TRUE in every case.
    if (GetCapture()) change_capture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    return capture_window();
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    int32_t x = 0, y = 0;
    rt::display::backend().cursor_pos(&x, &y);
    *lpPoint = {x, y};
    return TRUE;
}

BOOL SetCursorPos(int, int) {
    return FALSE;
}  // the pointer belongs to the user

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old;
    {
        Lock lock(user_lock());
        old = g_cursor;
        g_cursor = hCursor;
    }
    // The shape goes to the backend only for a non-null handle that differs from the previous one.
    // NULL is stored and returned, but it leaves the displayed shape as it is.
    if (hCursor && hCursor != old) set_cursor_shape(hCursor);
    return old;
}

HCURSOR GetCursor() {
    Lock lock(user_lock());
    return g_cursor;
}

// Only the system's shapes exist (hInstance NULL); programs carry no cursor resources here.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (hInstance || !IS_INTRESOURCE(lpCursorName)) return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    // Ids outside 32512 to 32651 give NULL. Any id inside that range gets a handle, and
    // set_cursor_shape shows it as the arrow unless it is the hand.
    if (id < 32512 || id > 32651) return nullptr;
    return system_cursor(id);
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (hInstance || !IS_INTRESOURCE(lpIconName)) return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpIconName));
    if (id < 32512 || id > 32518) return nullptr;
    // Icons 32512 to 32518 become keys 33512 to 33518, above the cursor range. This way an icon
    // and a cursor with the same number get different handles.
    return system_cursor(static_cast<WORD>(id + 1000));  // icons and cursors share the table
}

UINT GetDoubleClickTime() {
    Lock lock(user_lock());
    return g_double_click_ms;
}

BOOL SetDoubleClickTime(UINT uInterval) {
    Lock lock(user_lock());
    // 0 restores the 500 ms default, and larger values are capped; for example, 9000 is stored as
    // 5000.
    g_double_click_ms = uInterval == 0 ? 500 : std::min<UINT>(uInterval, 5000);
    return TRUE;
}

BOOL MessageBeep(UINT) {
    // No sound is made, and success is always reported.
    return TRUE;
}
