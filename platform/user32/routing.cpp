// The display backend's input arrives in one inbox (the backend's event sink only appends and
// wakes the threads that own top-level windows). The first such thread that looks at its queue
// routes the inbox's events to the queue of the thread whose window they concern: the
// capture window, else the top-level window under the pointer; keys go to the focus window.
#include <algorithm>
#include <atomic>

#include "platform/gdi32/surface.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

struct Inbox {
    std::mutex mu;
    std::deque<RawInput> events;
    std::vector<std::shared_ptr<QueueWake>> wakers;
    // events.size(), also read without mu: every look at a queue asks, and nearly always
    // nothing is waiting.
    std::atomic<size_t> waiting{0};
};

// Never freed: a queue that goes away at exit (after the statics) still takes its wake-up out.
Inbox& inbox() {
    static auto* box = new Inbox;
    return *box;
}

void sink(void*, const rt::display::Event& e) {
    std::lock_guard lock(inbox().mu);
    inbox().events.push_back({e, nullptr, GetTickCount()});
    inbox().waiting.store(inbox().events.size(), std::memory_order_release);
    for (auto& waker : inbox().wakers) waker->signal();
}

HWND top_for_backend_window(rt::display::WindowId id) {
    for (HWND top : top_level())
        if (auto w = get_window(top); w && w->display_id == id) return top;
    return nullptr;
}

HWND top_under(POINT pt) {
    for (HWND top : top_level()) {
        auto w = get_window(top);
        if (w && (w->style & WS_VISIBLE) && PtInRect(&w->rect, pt)) return top;
    }
    return nullptr;
}

HWND route_target(const rt::display::Event& e) {
    using rt::display::EventType;
    Lock lock(user_lock());
    if (e.type == EventType::kKey || e.type == EventType::kChar) {
        HWND focus = GetFocus();
        return root_of(focus ? focus : GetActiveWindow());
    }
    HWND cap = capture_window();
    if (cap) return root_of(cap);
    if (e.window)
        if (HWND top = top_for_backend_window(e.window)) return top;
    return top_under({e.x, e.y});
}

// The window system lost pixels of a window: all of its surface is presented again when its
// thread next waits for messages.
void present_again(rt::display::WindowId id) {
    HWND top;
    RECT all{};
    {
        Lock lock(user_lock());
        top = top_for_backend_window(id);
        auto w = get_window(top);
        if (!w) return;
        all = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    }
    mark_dirty(top, all);
    auto w = get_window(top);
    Lock lock(user_lock());
    if (w && !owned_by_current_thread(*w)) wake(*w->queue);
}

}  // namespace

void install_display_sink() {
    static std::once_flag once;
    std::call_once(once, [] {
        const rt::display::Backend& b = rt::display::backend();
        int32_t w = 0, h = 0;
        b.screen_size(&w, &h);
        rt::gdi::set_screen_size(w, h);
        rt::gdi::set_sys_color_source(GetSysColor);
        b.set_event_sink(sink, nullptr);
    });
    std::shared_ptr<QueueWake> mine = current_queue()->wake;
    std::lock_guard lock(inbox().mu);
    if (std::find(inbox().wakers.begin(), inbox().wakers.end(), mine) == inbox().wakers.end())
        inbox().wakers.push_back(mine);
}

void forget_display_waker(const QueueWake* wake) {
    std::lock_guard lock(inbox().mu);
    auto& list = inbox().wakers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& w) { return w.get() == wake; }),
               list.end());
}

// Routes the oldest event of the inbox to the queue of the thread it concerns; false when the
// inbox is empty. Events are routed one at a time, as they are needed, so a capture taken while
// handling one event already decides where the next one goes.
bool route_one() {
    RawInput in;
    if (inbox().waiting.load(std::memory_order_acquire) == 0) return false;
    {
        std::lock_guard lock(inbox().mu);
        if (inbox().events.empty()) return false;
        in = inbox().events.front();
        inbox().events.pop_front();
        inbox().waiting.store(inbox().events.size(), std::memory_order_release);
    }
    if (in.event.type == rt::display::EventType::kExpose) {
        present_again(in.event.window);
        return true;
    }
    in.top = route_target(in.event);
    auto w = get_window(in.top);
    if (!w) return true;
    Lock lock(user_lock());
    w->queue->raw.push_back(in);
    if (!owned_by_current_thread(*w)) wake(*w->queue);
    return true;
}

}  // namespace user
