// Opening and closing windows: one class per window, the style from the library's flags, the
// outer size from the inner one, centring, and the Tab/Shift+Tab accelerators.
#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"
#include "runtime/window/window_internal.h"

namespace {

// These bits are cleared from the style at the end. kWndInvisible and kWndNoGadgetList are taken
// out earlier, on their own.
constexpr uint32_t kOwnBits = kWndCentreScreen | kWndCentreParent | kWndToolWindow;
constexpr uint32_t kToolMask = 0xDEFCFFFF;  // no minimise/maximise states or boxes
// WM_COMMAND ids of the Tab accelerators. window_proc.cpp compares against its own copies, so the
// values must match.
constexpr WORD kCmdNextControl = 64001;
constexpr WORD kCmdPreviousControl = 64002;

struct Placement {
    uint32_t style;
    uint32_t ex_style;
    bool visible;
    bool gadget_list;
};

// Flags that hold no Windows style bits get WS_CAPTION. For example, flags 1 (centre on screen)
// gives the style WS_CAPTION, visible and with a gadget list.
Placement style_from_flags(uint32_t flags) {
    Placement p{0, 0, true, !(flags & kWndNoGadgetList)};
    flags &= ~kWndNoGadgetList;
    if ((flags & ~(kWndCentreScreen | kWndCentreParent | kWndInvisible)) == 0) flags |= WS_CAPTION;
    if (flags & kWndInvisible) {
        flags &= ~kWndInvisible;
        p.visible = false;
    }
    // A tool window keeps its other bits, loses the states and boxes, and always gets a caption.
    if (flags & kWndToolWindow) {
        flags = (flags & kToolMask) | WS_CAPTION;
        p.ex_style = WS_EX_TOOLWINDOW;
    }
    // Clearing the library's bits last also removes the 0x4 that kToolMask lets through.
    p.style = flags & ~kOwnBits;
    return p;
}

// Each window number gets its own class, named by wnd_class_name. COLOR_BTNFACE + 1 is how a
// system colour index is given as a class background brush.
ATOM register_window_class(ObjNumber number) {
    char name[32];
    wnd_class_name(number, name);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = wnd_window_proc;
    wc.hInstance = instance;
    wc.hIcon = wnd_class_icon;
    wc.hCursor = wnd_class_cursor;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
}

// The size is first clamped to the screen. On a 1920×1080 screen, an 800×600 window goes to
// 560,240, and a larger one shrinks to the screen at 0,0.
void centre_on_screen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (w > sw) w = sw;
    if (h > sh) h = sh;
    x = (sw - w) / 2;
    y = (sh - h) / 2;
}

// Centres on the parent, else on the active window; with neither, x and y stay as passed. Example:
// a parent at x 100, 400 wide, with a 600-wide window, gives 100 + (400 - 600) / 2 = 0. Negative
// results are clamped to 0.
void centre_on_parent(HWND parent, int32_t& x, int32_t& y, int32_t w, int32_t h) {
    HWND around = parent ? parent : GetActiveWindow();
    RECT r;
    if (!around || !GetWindowRect(around, &r)) return;
    x = r.left + (r.right - r.left - w) / 2;
    y = r.top + (r.bottom - r.top - h) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

// Tab and Shift+Tab become WM_COMMANDs carrying these ids. The entries stay in the record and
// wnd_close frees them along with the table.
void add_keyboard_navigation(WindowRecord* record) {
    record->accel_count = 2;
    record->accel_entries = static_cast<ACCEL*>(
        HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(ACCEL) * record->accel_count));
    record->accel_entries[0] = {FVIRTKEY | FNOINVERT, VK_TAB, kCmdNextControl};
    record->accel_entries[1] = {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, kCmdPreviousControl};
    record->accel_table = CreateAcceleratorTableA(record->accel_entries, record->accel_count);
}

void show_new_window(HWND hwnd, uint32_t style) {
    int cmd = SW_SHOWNORMAL;
    if (style & WS_MAXIMIZE) {
        cmd = SW_SHOWMAXIMIZED;
    } else if (style & WS_MINIMIZE) {
        cmd = SW_SHOWMINIMIZED;
    }
    ShowWindow(hwnd, cmd);
}

}  // namespace

intptr_t wnd_open(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* title, uint32_t flags, HWND parent) {
    // Returns 0 before wnd_init.
    if (!wnd_table) return 0;
    auto* record = static_cast<WindowRecord*>(obj_claim(wnd_table, number));
    // id is the number used for the class name, the property and the release. It is also returned
    // when number is -1.
    ObjNumber id = obj_number_of(wnd_table, number, record);
    register_window_class(id);
    Placement p = style_from_flags(flags);
    RECT outer{0, 0, width, height};
    // The given width and height are the client size; the window is created with the outer size.
    AdjustWindowRectEx(&outer, p.style, FALSE, p.ex_style);
    int32_t w = outer.right - outer.left, h = outer.bottom - outer.top;
    bool centre = flags & (kWndCentreScreen | kWndCentreParent);
    // When either coordinate is kWndKeep and no centring was asked for, both become CW_USEDEFAULT,
    // so Windows picks the position.
    if ((x == kWndKeep || y == kWndKeep) && !centre) x = y = CW_USEDEFAULT;
    if (flags & kWndCentreScreen) {
        centre_on_screen(x, y, w, h);
    } else if (flags & kWndCentreParent) {
        centre_on_parent(parent, x, y, w, h);
    }
    char name[32];
    wnd_class_name(id, name);
    HWND hwnd = CreateWindowExA(p.ex_style, name, title ? title : "", p.style, x, y, w, h, parent,
                                nullptr, instance, nullptr);
    // On failure the class is unregistered and the slot released.
    if (!hwnd) {
        UnregisterClassA(name, instance);
        obj_release(wnd_table, id);
        return 0;
    }
    record->hwnd = hwnd;
    // The number is stored plus 1 so that a missing property, read as 0, means no program window.
    SetPropA(hwnd, kWindowIdProp, reinterpret_cast<HANDLE>(id + 1));
    if (p.visible) show_new_window(hwnd, p.style);
    // A window created minimised or maximised starts with size_state 1, so its first restore
    // queues EVENT_RESTORE_WINDOW.
    record->size_state = (p.style & (WS_MINIMIZE | WS_MAXIMIZE)) ? 1 : 0;
    add_keyboard_navigation(record);
    record->back_color = -1;
    record->mdi_client = nullptr;
    // The window becomes the current gadget list only without kWndNoGadgetList and when the gadget
    // library has installed its hooks.
    if (p.gadget_list && wnd_hooks && wnd_hooks->list_switch) wnd_hooks->list_switch(hwnd);
    return number == -1 ? id : reinterpret_cast<intptr_t>(hwnd);
}

void wnd_close(ObjNumber number) {
    WindowRecord* record = wnd_lookup(number);
    if (!record) return;
    HWND hwnd = record->hwnd;
    // Activation goes to the owner before destruction, so closing the active window leaves
    // activation with its owner.
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner) SetActiveWindow(owner);
    // The property goes before DestroyWindow, so messages sent during destruction no longer find
    // this window's number on it.
    RemovePropA(hwnd, kWindowIdProp);
    RemovePropA(hwnd, "KT_DropAccept");  // drops are never registered by this system
    DestroyWindow(hwnd);
    char name[32];
    wnd_class_name(number, name);
    UnregisterClassA(name, instance);
    if (record->accel_entries) HeapFree(program_heap, 0, record->accel_entries);
    if (record->accel_table) DestroyAcceleratorTable(record->accel_table);
    if (record->back_brush) DeleteObject(record->back_brush);
    obj_release(wnd_table, number);
}
