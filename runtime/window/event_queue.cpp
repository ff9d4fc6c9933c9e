// The event queue and the wait: queued window events come first; otherwise one Windows message
// is read and dispatched, and the code its procedure recorded (or the raw message number) is
// the event.
#include "platform/kernel32/kernel32.h"
#include "runtime/window/window_internal.h"

namespace {

// Called at the start of each wait, so the data of a drop event stays readable only until the next
// wait or poll.
void free_drop_data(EventState& e) {
    if (!e.drop_data) return;
    // A drop record's sixth 32-bit field points to its data buffer.
    void* buffer = *reinterpret_cast<void**>(static_cast<int32_t*>(e.drop_data) + 5);
    if (buffer) HeapFree(program_heap, 0, buffer);
    HeapFree(program_heap, 0, e.drop_data);
    e.drop_data = nullptr;
}

// Needs a non-empty queue. It pops the oldest event, makes its window the pending one and clears
// p_code, then frees the node.
int32_t take_queued(EventState& e) {
    EventNode* node = e.queue_head;
    int32_t code = node->code;
    e.p_window = node->window;
    e.p_code = 0;
    e.queue_head = node->next;
    if (!e.queue_head) e.queue_tail = nullptr;
    HeapFree(program_heap, 0, node);
    return code;
}

// A timeout of -1 blocks in GetMessageA and 0 only peeks. Any other value peeks once, waits up to
// that many milliseconds for input, then peeks again. It returns false when no message was
// removed, which can also happen after the wait wakes.
bool read_message(MSG& msg, int32_t timeout) {
    if (timeout == -1) {
        GetMessageA(&msg, nullptr, 0, 0);  // WM_QUIT is not treated specially
        return true;
    }
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) return true;
    if (timeout == 0) return false;
    DWORD waited =
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeout), QS_ALLINPUT);
    if (waited == WAIT_TIMEOUT) return false;
    return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD);
}

// The accelerators of the active program window, unless the focused control wants the keys.
HACCEL active_accelerators() {
    HWND active = GetActiveWindow();
    if (!active) return nullptr;
    HWND focus = GetFocus();
    // A focused control that carries "KT_Hotkey" keeps Tab and Shift+Tab for itself, so no
    // accelerators apply.
    if (focus && GetPropA(focus, "KT_Hotkey")) return nullptr;
    // The property holds the number plus 1, so 0 means the window is not a program window.
    intptr_t id = reinterpret_cast<intptr_t>(GetPropA(active, kWindowIdProp));
    if (id == 0) return nullptr;
    WindowRecord* record = wnd_lookup(id - 1);
    return record ? record->accel_table : nullptr;
}

// A Tab accelerator hit is turned into a WM_COMMAND by TranslateAcceleratorA and skips
// TranslateMessage. While the message is dispatched, the window procedure may record an event code
// in p_code.
int32_t dispatch_message(EventState& e, MSG& msg) {
    HACCEL accel = active_accelerators();
    if (!accel || !TranslateAcceleratorA(GetActiveWindow(), accel, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // p_code is cleared, so the next message starts with no code recorded.
    if (e.p_code != 0) {
        int32_t code = e.p_code;
        e.p_code = 0;
        return code;
    }
    // Only a message without a recorded code passes on its raw wParam and lParam.
    e.p_wparam = msg.wParam;
    e.p_lparam = msg.lParam;
    return static_cast<int32_t>(msg.message);
}

}  // namespace

void wnd_queue_event(int32_t code, intptr_t window) {
    EventState& e = *wnd_events;
    // An event equal to the last queued one is dropped. For example, move, move, size queues
    // EVENT_MOVE_WINDOW and then EVENT_SIZE_WINDOW.
    if (e.queue_tail && e.queue_tail->code == code && e.queue_tail->window == window) return;
    auto* node =
        static_cast<EventNode*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(EventNode)));
    node->code = code;
    node->window = window;
    if (e.queue_tail) {
        e.queue_tail->next = node;
    } else {
        e.queue_head = node;
    }
    e.queue_tail = node;
}

int32_t wnd_wait_event_timeout(int32_t milliseconds) {
    if (!wnd_events) return 0;
    EventState& e = *wnd_events;
    free_drop_data(e);
    // An event that sets no type is reported with type -1.
    e.p_type = -1;
    int32_t code;
    // Queued window events come before messages, so no message is read until the queue is empty.
    if (e.queue_head) {
        code = take_queued(e);
    } else {
        MSG msg;
        // On a timeout, 0 is returned and the reported fields keep the previous event.
        if (!read_message(msg, milliseconds)) return 0;
        code = dispatch_message(e, msg);
    }
    // The pending fields become the reported ones that the wnd_event_* getters read. A gadget,
    // wParam or lParam this event did not set carries over from earlier ones.
    e.gadget = e.p_gadget;
    e.window = e.p_window;
    e.type = e.p_type;
    e.code = code;
    e.wparam = e.p_wparam;
    e.lparam = e.p_lparam;
    return code;
}

int32_t wnd_wait_event() {
    return wnd_wait_event_timeout(-1);
}

int32_t wnd_poll_event() {
    return wnd_wait_event_timeout(0);
}

intptr_t wnd_event_window() {
    // Each getter returns 0 before wnd_init.
    return wnd_events ? wnd_events->window : 0;
}

intptr_t wnd_event_gadget() {
    return wnd_events ? wnd_events->gadget : 0;
}

int32_t wnd_event_type() {
    return wnd_events ? wnd_events->type : 0;
}
