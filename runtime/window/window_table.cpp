// The window table, the event state and the library's start-up and end.
#include <cstdio>

#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"
#include "runtime/window/window_internal.h"

// All stay null until wnd_init; wnd_lookup and the event getters check for that.
ObjectTable* wnd_table = nullptr;
EventState* wnd_events = nullptr;
const WndGadgetHooks* wnd_hooks = nullptr;
HICON wnd_class_icon = nullptr;
HCURSOR wnd_class_cursor = nullptr;

namespace {
// The state of the keyboard sizing mode (the windows of this system never enter it).
void* sizing_state = nullptr;
constexpr SIZE_T kSizingStateSize = 92;
}  // namespace

void wnd_init() {
    wnd_table = obj_table_new(sizeof(WindowRecord), 16, wnd_close);
    wnd_events =
        static_cast<EventState*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(EventState)));
    // Icon resource 1 of the program module and the arrow cursor serve every window class that is
    // registered.
    wnd_class_icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wnd_class_cursor = LoadCursorA(nullptr, IDC_ARROW);
    sizing_state = HeapAlloc(program_heap, HEAP_ZERO_MEMORY, kSizingStateSize);
}

void wnd_end() {
    // Returns at once when wnd_init never ran.
    if (!wnd_table) return;
    obj_release_all(wnd_table);
    // The buffer of a drop event that no later wait freed is released here. Its inner data buffer,
    // which free_drop_data frees, is not.
    if (wnd_events && wnd_events->drop_data) {
        HeapFree(program_heap, 0, wnd_events->drop_data);
        wnd_events->drop_data = nullptr;
    }
}

void wnd_set_gadget_hooks(const WndGadgetHooks* hooks) {
    wnd_hooks = hooks;
}

WindowRecord* wnd_lookup(ObjNumber number) {
    if (!wnd_table) return nullptr;
    return static_cast<WindowRecord*>(obj_lookup(wnd_table, number));
}

void wnd_class_name(ObjNumber number, char* buffer) {
    // Number 5 gives "WindowClass_5" and -1 gives "WindowClass_-1". Output longer than 31
    // characters is cut short.
    snprintf(buffer, 32, "WindowClass_%lld", static_cast<long long>(number));
}

HWND wnd_handle(ObjNumber number) {
    WindowRecord* record = wnd_lookup(number);
    return record ? record->hwnd : nullptr;
}

// The first window up the parent chain that carries the property decides, starting with hwnd
// itself. If its record is gone, the number is still set but null is returned.
WindowRecord* wnd_record_of(HWND hwnd, intptr_t* number) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        intptr_t id = reinterpret_cast<intptr_t>(GetPropA(h, kWindowIdProp));
        if (id == 0) continue;
        if (number) *number = id - 1;
        return wnd_lookup(id - 1);
    }
    if (number) *number = -1;
    return nullptr;
}

// Returns hwnd's topmost ancestor when no program window is found, and null for a null hwnd.
HWND wnd_top_program_window(HWND hwnd) {
    HWND last = hwnd;
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (GetPropA(h, kWindowIdProp)) return h;
        last = h;
    }
    return last;
}
