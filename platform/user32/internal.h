// user32's shared state: classes, windows, per-thread queues and the process-wide input
// state. One recursive lock (user_lock) guards all of it; it is held only while data is read
// or changed, never while a window procedure or the display backend runs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/handle_table.h"
#include "platform/display/display.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/queue_wake.h"
#include "platform/user32/user32.h"
#include "platform/user32/user_lock.h"

namespace user {

using Lock = std::lock_guard<UserLock>;
inline constinit UserLock g_user_lock;
inline UserLock& user_lock() {
    return g_user_lock;
}

// ---- classes ----
struct Class {
    std::string name;
    WNDCLASSEXA wc{};
    std::vector<uint8_t> extra;
    ATOM atom = 0;
    bool builtin = false;
};
std::shared_ptr<Class> find_class(LPCSTR name, HINSTANCE instance);
void register_builtin_classes();  // builtin_classes.cpp

// ---- windows ----
struct ThreadQueue;

struct Window {
    // What every message to the window reads (SendMessageA, the controls' own GetWindowLong
    // calls) shares the first cache line: between two ticks the window is out of the cache.
    HWND hwnd = nullptr;
    std::shared_ptr<Class> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0, ex_style = 0;
    DWORD thread_id = 0;
    bool destroying = false;
    LONG_PTR id = 0, user_data = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;       // children only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{};                 // window rectangle: parent-client coordinates (screen if top)
    RECT client{};               // client rectangle in the same coordinates
    std::string text;
    std::vector<std::pair<std::string, HANDLE>> props;
    std::vector<uint8_t> extra;
    std::shared_ptr<ThreadQueue> queue;
    bool maximized = false, minimized = false;
    // painting: the update region as rectangles in client coordinates
    std::vector<RECT> update;
    bool erase_pending = false;
    bool internal_paint = false;
    // How many descendants need painting (update region or internal paint) and can be seen
    // from here (they and their ancestors below this window are shown), and this window's
    // needs_paint and WS_VISIBLE as the counts have them (see count_paint_state).
    int paints_below = 0;
    bool paint_counted = false, shown_counted = false;
    bool recount_queued = false;  // a change waits to be counted
    // top-level windows: the backend window and the memory surface painting draws into
    rt::display::WindowId display_id = 0;
    std::vector<RECT> dirty;  // client coordinates of the top-level window
    HBITMAP surface = nullptr;
    bool ever_shown = false;
    // Derived from the rectangles of the window and its ancestors (see window_geometry),
    // good until the next geometry_changed().
    struct Geometry {
        uint64_t epoch = 0;
        POINT origin{};       // the client area's origin on the screen
        HWND root = nullptr;  // the top-level window (the surface painting draws into)
        POINT root_origin{};  // the root's client origin on the screen
        RECT clip{};          // visible_clip
    } geometry;
};

// The windows by their handles' slot index, changed and read only under user_lock: a lookup is
// an index and a comparison of the whole handle (kind, generation and slot), so a stale or
// foreign handle finds nothing. The handle table issues the handles.
struct WindowSlot {
    uint64_t handle = 0;  // 0: a free slot
    std::shared_ptr<Window> window;
};
struct WindowIndex {
    WindowSlot* slots = nullptr;  // `count` of them
    size_t count = 0;
};
extern WindowIndex g_window_index;

rt::HandleTable<Window>& windows();
// Makes a new window's handle known to the lookups (once it is registered in the table).
void index_window(uint32_t handle, const std::shared_ptr<Window>& w);
std::shared_ptr<Window> get_window(HWND hwnd);  // null for a stale or foreign handle
// hwnd's slot, or null for a stale or foreign handle (the caller holds user_lock).
inline WindowSlot* window_slot(HWND hwnd) {
    uint64_t h = rt::from_handle(hwnd);
    size_t index = h & 0xFFFF;
    if (index >= g_window_index.count) return nullptr;
    WindowSlot& s = g_window_index.slots[index];
    return s.handle == h && h ? &s : nullptr;
}
// get_window without a reference, for a caller that holds user_lock: windows are unregistered
// only under that lock, so the window lives at least until the caller releases it.
inline Window* locked_window(HWND hwnd) {
    uint64_t h = rt::from_handle(hwnd);
    size_t index = h & 0xFFFF;
    if (index >= g_window_index.count) return nullptr;
    const WindowSlot& s = g_window_index.slots[index];
    return s.handle == h ? s.window.get() : nullptr;  // a free slot holds no window
}
// read(locked_window(hwnd)) under user_lock, taken briefly when it is free: `read` only reads
// fields and calls nothing that could take the lock.
template <class Read>
inline auto read_window(HWND hwnd, Read read) {
    UserLock& lock = user_lock();
    if (lock.try_lock_brief()) [[likely]] {
        auto result = read(locked_window(hwnd));
        if (lock.unlock_brief()) [[unlikely]]
            lock.wake_one();
        return result;
    }
    Lock held(lock);
    return read(locked_window(hwnd));
}
// Unregisters a window's handle: from then on get_window refuses it on every thread.
void forget_window_handle(HWND hwnd);
// Top-level windows in z-order, topmost first.
std::vector<HWND>& top_level();
bool is_top_level(const Window& w);
HWND root_of(HWND hwnd);
// hwnd's descendants in pre-order (parents before children).
std::vector<HWND> descendants(HWND hwnd);
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The window procedure of w, called on this thread (the caller keeps w alive).
LRESULT call_proc(const Window& w, UINT msg, WPARAM wp, LPARAM lp);
// This thread's id, kept by user32 as well: its windows' calls compare it on every message.
inline constinit thread_local DWORD t_thread_id = 0;
inline DWORD current_thread_id() {
    if (!t_thread_id) t_thread_id = GetCurrentThreadId();
    return t_thread_id;
}
inline bool owned_by_current_thread(const Window& w) {
    return w.thread_id == current_thread_id();
}
// Where a message sent to a window goes, read under user_lock by a caller that has just looked
// the window up, so that it sends without looking it up again: the procedure, when this thread
// owns the window; otherwise the message is queued for the owner thread (which is looked up
// then: this is the rare case).
struct SendTarget {
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    bool elsewhere = false;  // another thread owns the window
};
inline SendTarget send_target(const Window& w) {  // caller holds user_lock
    bool mine = owned_by_current_thread(w);
    return {w.hwnd, mine ? w.proc : nullptr, !mine};
}
// SendMessageA to a target read before (call without user_lock).
LRESULT send_elsewhere(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
inline LRESULT send_to(const SendTarget& t, UINT msg, WPARAM wp, LPARAM lp) {
    if (t.elsewhere) return send_elsewhere(t.hwnd, msg, wp, lp);
    return t.proc ? t.proc(t.hwnd, msg, wp, lp) : 0;
}
// The origin of a window's client area on the screen.
POINT client_origin(HWND hwnd);
// Called (with user_lock held) whenever any window's rectangles change or a window goes away:
// it retires every window's derived geometry.
void geometry_changed();
// Bumped by geometry_changed (guarded by user_lock).
extern uint64_t g_geometry_epoch;
const Window::Geometry& update_geometry(Window& w);
// w's derived geometry, brought up to date (call with user_lock held).
inline const Window::Geometry& window_geometry(Window& w) {
    return w.geometry.epoch == g_geometry_epoch ? w.geometry : update_geometry(w);
}
bool visible_on_screen(HWND hwnd);  // it and all its ancestors visible
// The same, with user_lock held.
inline bool visible_chain(const Window& w) {
    for (const Window* v = &w; v; v = v->parent ? locked_window(v->parent) : nullptr)
        if (!(v->style & WS_VISIBLE)) return false;
    return true;
}
bool enabled_chain(HWND hwnd);  // it and all its ancestors enabled

// ---- thread queues ----
struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
    std::function<LRESULT()> call;  // set instead of a message for a marshalled call
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    uint64_t due;  // milliseconds on the steady clock
};

// Input from the display, routed to the thread of the top-level window it belongs to, waiting
// to be hit-tested and turned into a message by that thread.
struct RawInput {
    rt::display::Event event;
    HWND top;  // the top-level window it was routed to
    DWORD time;
};

struct ThreadQueue {
    DWORD thread_id = 0;
    // Set whenever new input arrives (shared with the display's input sink).
    std::shared_ptr<QueueWake> wake = std::make_shared<QueueWake>();
    std::deque<MSG> posted;
    std::deque<MSG> input;     // hardware messages already routed to a window
    std::deque<RawInput> raw;  // input that still waits for hit-testing
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quit_code = 0;
    int in_send = 0;  // > 0 while a message sent by another thread runs
    // A wake-up the thread gave itself (it invalidated or posted to its own windows): it
    // stands for `wake` being set without the cost of setting it. Owner thread only.
    bool self_woken = false;
    // How many windows of the trees of this thread's top-level windows need painting and are
    // shown with all their ancestors (guarded by user_lock): while none, looking for WM_PAINT
    // costs nothing.
    int paints_pending = 0;
    MSG last{};
    ~ThreadQueue();
};

std::shared_ptr<ThreadQueue> current_queue();
std::shared_ptr<ThreadQueue> queue_of_thread(DWORD thread_id);
// Tells q's thread that something new arrived (signals `wake`, or sets self_woken on that
// thread).
void wake_other_thread(ThreadQueue& q);
inline void wake(ThreadQueue& q) {
    if (q.thread_id == current_thread_id())
        q.self_woken = true;  // it is not waiting now; its next wait must not block
    else
        wake_other_thread(q);
}
// The owner thread's wait for its queue's wake-up; WAIT_OBJECT_0 or WAIT_TIMEOUT.
DWORD wait_for_wake(ThreadQueue& q, DWORD milliseconds);
uint64_t now_ms();
// Runs every message that other threads sent to this thread's windows.
void dispatch_sent_messages(ThreadQueue& q);
// Removes the window's posted and input messages (it is being destroyed).
void purge_window_messages(HWND hwnd);
// Runs fn on the thread of queue `owner` like a sent message, while this thread waits.
LRESULT run_elsewhere(ThreadQueue& owner, std::function<LRESULT()> fn);
// Runs fn on the thread that owns hwnd (0 when hwnd is not a window): directly when that is
// this thread (no allocation), otherwise through run_elsewhere.
template <class Fn>
LRESULT run_on_owner(HWND hwnd, Fn&& fn) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    if (owned_by_current_thread(*w)) return fn();
    return run_elsewhere(*w->queue, std::forward<Fn>(fn));
}

// ---- timers (timer.cpp) ----
bool next_timer_message(ThreadQueue& q, HWND filter, bool remove, MSG* out);
uint64_t next_timer_due(ThreadQueue& q);  // UINT64_MAX without timers
void kill_window_timers(HWND hwnd);
bool is_timer_proc(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc);

// ---- painting (paint.cpp) ----
bool next_paint_message(ThreadQueue& q, HWND filter, MSG* out);
// Called after each change of w's update region, internal paint or WS_VISIBLE (caller holds
// user_lock): the counts of windows that need painting (the ancestors' paints_below, the
// queue's paints_pending) follow before the next search for WM_PAINT.
void queue_paint_recount(Window& w);
inline void count_paint_state(Window& w) {
    if (!w.recount_queued) queue_paint_recount(w);  // one already queued is counted then
}
// w is being freed: it and what is counted below it leave the counts (caller holds user_lock).
void forget_paint_need(Window& w);
// Presents the dirty rectangles of this thread's top-level windows.
void present_dirty_windows(ThreadQueue& q);
// Adds to hwnd's update region (when it can be seen); false when hwnd is not a window.
bool invalidate_client(HWND hwnd, const RECT* rect, bool erase, bool children);
// A top-level window's backend window and memory surface (a 32-bit top-down DIB section of the
// client size).
void create_surface(Window& w);
void resize_surface(Window& w);
void destroy_surface(Window& w);
// The part of hwnd's client area that can be seen within its top-level window, in the
// top-level window's client (surface) coordinates.
RECT visible_clip(HWND hwnd);
void mark_dirty(HWND root, const RECT& surface_rect);
void mark_dirty(Window& root, const RECT& surface_rect);  // caller holds user_lock
// A DC that paints hwnd's client area on its top-level window's surface, clipped to what can
// be seen of it and, with limit, to that client rectangle as well (an update region's bounds).
HDC open_window_dc(HWND hwnd, const RECT* limit);
HDC open_window_dc(Window& w, const RECT* limit);  // caller holds user_lock
LRESULT default_erase_background(HWND hwnd, HDC dc);

// ---- input (input.cpp) ----
void install_display_sink();
// A queue going away: the display's input no longer wakes it.
void forget_display_waker(const QueueWake* wake);
bool route_one();
// Turns the oldest raw input event into a message; false when none is waiting.
bool cook_raw_input(ThreadQueue& q);
bool key_down(int vk);
WPARAM mouse_key_state();
void forget_window_input(HWND hwnd);
bool in_filter(HWND msg_hwnd, HWND filter);

struct ClickState {
    DWORD time = 0;
    POINT pt{};
    UINT button_down = 0;  // the WM_*BUTTONDOWN message of the last press, 0 = none
    HWND hwnd = nullptr;
};
ClickState& click_state();  // per thread
void set_key_state(int vk, bool down);

// ---- capture, cursor, focus ----
HWND capture_window();
void release_capture_of(HWND hwnd);  // when hwnd or a descendant holds the capture
void forget_focus_of(HWND hwnd);     // hwnd is going away
void set_cursor_shape(HCURSOR cursor);
LRESULT default_set_cursor(HWND hwnd, WPARAM wp, LPARAM lp);
void run_move_loop(HWND hwnd);

// ---- geometry ----
struct PosChange {
    int x, y, cx, cy;
    UINT flags;
};
BOOL set_window_pos(HWND hwnd, HWND after, PosChange change);
RECT client_from_window(const Window& w, RECT window_rect);

}  // namespace user
