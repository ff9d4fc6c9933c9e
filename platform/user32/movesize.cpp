// The modal move loop of WM_SYSCOMMAND/SC_MOVE: it holds the capture and moves the window with
// the pointer until the left button is released, dispatching everything else meanwhile (timers
// keep running), and returns only then.
#include "platform/user32/internal.h"

namespace user {
namespace {

bool is_pointer_message(UINT msg) {
    return msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE || msg == WM_LBUTTONUP ||
           msg == WM_NCLBUTTONUP;
}

}  // namespace

void run_move_loop(HWND hwnd) {
    if (!key_down(VK_LBUTTON)) return;  // the button is already up: nothing to drag
    // The drag starts where the pointer was when the press was retrieved.
    DWORD pos = GetMessagePos();
    POINT start{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    RECT origin;
    GetWindowRect(hwnd, &origin);
    if (HWND parent = GetAncestor(hwnd, GA_PARENT))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&origin), 2);
    SetCapture(hwnd);
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    MSG msg;
    while (GetCapture() == hwnd && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!is_pointer_message(msg.message)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        SetWindowPos(hwnd, nullptr, origin.left + msg.pt.x - start.x,
                     origin.top + msg.pt.y - start.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace user
