// Windows and the event queue: top-level windows opened by number, one shared window procedure
// that turns Windows messages into numbered events, and the wait/poll calls of the main loop.
#pragma once

#include <cstdint>

#include "platform/user32/user32.h"
#include "runtime/core/core.h"

// ---- event codes ----
constexpr int32_t EVENT_MOVE_WINDOW = 3;
constexpr int32_t EVENT_SIZE_WINDOW = 5;
constexpr int32_t EVENT_REPAINT = 15;
constexpr int32_t EVENT_CLOSE_WINDOW = 16;
constexpr int32_t EVENT_GADGET = 13100;
constexpr int32_t EVENT_MENU = 13101;
constexpr int32_t EVENT_SYSTRAY = 13102;
constexpr int32_t EVENT_ACTIVATE_WINDOW = 13104;
constexpr int32_t EVENT_DROP_WINDOW = 13105;
constexpr int32_t EVENT_DROP_GADGET = 13106;
constexpr int32_t EVENT_MINIMIZE_WINDOW = 13107;
constexpr int32_t EVENT_MAXIMIZE_WINDOW = 13108;
constexpr int32_t EVENT_RESTORE_WINDOW = 13109;
constexpr int32_t EVENT_TIMER = 13110;

// ---- private window messages ----
constexpr UINT WM_KT_GADGET_EVENT = 13103;  // wParam = gadget number, lParam = event type
constexpr UINT WM_KT_TRAY = 12501;
constexpr UINT WM_KT_TRAY_REPOST = 12502;
constexpr UINT WM_KT_DROP_WINDOW = 13105;
constexpr UINT WM_KT_DROP_GADGET = 13106;
constexpr UINT WM_KT_FORWARD = 13120;

// A window callback returns this to let the runtime go on with the message.
constexpr LRESULT kWndContinue = static_cast<LRESULT>(0xE0E0E0E1u);
// A handler's "not handled": the message ends in DefWindowProcA.
constexpr LRESULT kNotHandled = static_cast<LRESULT>(0xD0D0D0D1u);

// Bits of the library's own in the flags of `wnd_open`, removed before the style reaches Windows.
constexpr uint32_t kWndCentreScreen = 0x00000001;
constexpr uint32_t kWndCentreParent = 0x00000002;
constexpr uint32_t kWndToolWindow = 0x00000004;
constexpr uint32_t kWndNoGadgetList = 0x00000008;
constexpr uint32_t kWndInvisible = 0x10000000;

// The value of a move or resize argument that keeps the present coordinate or size.
constexpr int32_t kWndKeep = -65535;

using WndCallback = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
using WndPaintCallback = LRESULT (*)(HDC dc, HWND window);

struct WindowRecord {
    HWND hwnd;
    ACCEL* accel_entries;
    HACCEL accel_table;
    WndCallback callback;
    int32_t accel_count;
    int32_t back_color;
    HBRUSH back_brush;
    HWND mdi_client;
    WndPaintCallback paint_callback;
    uint16_t min_width, min_height, max_width, max_height;
    int32_t size_state;
};

struct EventNode {
    EventNode* next;
    int32_t code;
    intptr_t window;
};

// Window and gadget numbers may be addresses ("any" objects), so they are pointer-sized.
struct EventState {
    intptr_t p_gadget;
    intptr_t p_window;
    int32_t p_type;
    int32_t p_code;
    WPARAM p_wparam;
    LPARAM p_lparam;
    intptr_t gadget;
    intptr_t window;
    int32_t type;
    int32_t code;
    WPARAM wparam;
    LPARAM lparam;
    EventNode* queue_head;
    EventNode* queue_tail;
    WndCallback callback;
    void* drop_data;
};

// The gadget library sits above this one; it hands in the entry points that the window
// procedure and `wnd_open` need (installed by `gad_init`, cleared by `gad_end`).
struct WndGadgetHooks {
    // Offers a message about `control` to its gadget kind; kNotHandled when it is not a gadget
    // of the program or its kind leaves the message alone.
    LRESULT (*offer)(HWND control, HWND parent, UINT msg, WPARAM wparam, LPARAM lparam);
    // Makes a newly opened window the current gadget list.
    void (*list_switch)(HWND window);
};
void wnd_set_gadget_hooks(const WndGadgetHooks* hooks);

// ---- start-up and end ----
void wnd_init();
void wnd_end();

// ---- windows ----
intptr_t wnd_open(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* title, uint32_t flags, HWND parent = nullptr);
void wnd_close(ObjNumber number);
HWND wnd_handle(ObjNumber number);
int32_t wnd_x(ObjNumber number);
int32_t wnd_y(ObjNumber number);
void wnd_resize(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height);
void wnd_hide(ObjNumber number, int32_t hide);
void wnd_set_callback(WndCallback callback);
int32_t wnd_mouse_x(ObjNumber number);
int32_t wnd_mouse_y(ObjNumber number);

// ---- events ----
int32_t wnd_wait_event();
int32_t wnd_poll_event();
int32_t wnd_wait_event_timeout(int32_t milliseconds);  // -1 infinite, 0 poll
intptr_t wnd_event_window();
intptr_t wnd_event_gadget();
int32_t wnd_event_type();
void wnd_queue_event(int32_t code, intptr_t window);

// ---- for the gadget library ----
// The shared window procedure (containers hand their messages to it).
LRESULT wnd_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// The record of a program window, or 0; `number` receives its number (-1 for none).
WindowRecord* wnd_record_of(HWND hwnd, intptr_t* number);
// The first window from hwnd up the parent chain that carries "KT_WindowID", else the last
// ancestor.
HWND wnd_top_program_window(HWND hwnd);
