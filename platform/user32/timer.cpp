// SetTimer/KillTimer. A timer only records when it falls due; WM_TIMER is made by the
// retrieval call when nothing else waits, so a slow handler never builds a backlog.
#include <algorithm>

#include "platform/user32/internal.h"

namespace user {
namespace {

UINT clamp_period(UINT elapse) {
    // Out-of-range periods are pulled to the limits: 0 becomes USER_TIMER_MINIMUM.
    return std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

Timer* find_timer(ThreadQueue& q, HWND hwnd, UINT_PTR id) {
    // A thread timer is stored with a null hwnd, so it is found with hwnd null and its id.
    for (Timer& t : q.timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

// Ids for timers without a window: distinct from each other, never 0.
UINT_PTR new_thread_timer_id(ThreadQueue& q) {
    // Shared by all queues, while uniqueness is checked only in q. The first id is 0x7FFF; after
    // 0xFFFF the next is 0x7FFE.
    static UINT_PTR next = 0x7FFE;
    do next = next >= 0xFFFF ? 0x7FFE : next + 1;
    while (find_timer(q, nullptr, next));
    return next;
}

}  // namespace

bool next_timer_message(ThreadQueue& q, HWND filter, bool remove, MSG* out) {
    Lock lock(user_lock());
    uint64_t now = now_ms();
    for (Timer& t : q.timers) {
        // Timers are checked in list order, and the first one that is due and passes the filter is
        // the one reported.
        if (t.due > now || !in_filter(t.hwnd, filter)) continue;
        *out = MSG{
            t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), {}};
        // The next due time counts from now, not from the old due time. A 100 ms timer due at 1000
        // and read at 1350 next falls due at 1450, so missed periods collapse into one.
        if (remove) t.due = now + t.period;
        return true;
    }
    return false;
}

uint64_t next_timer_due(ThreadQueue& q) {
    Lock lock(user_lock());
    // Stays UINT64_MAX when the queue has no timers.
    uint64_t due = UINT64_MAX;
    for (const Timer& t : q.timers) due = std::min(due, t.due);
    return due;
}

void kill_window_timers(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return;
    Lock lock(user_lock());
    // Timers are removed from the window's own queue, whichever thread calls this.
    auto& timers = w->queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

bool is_timer_proc(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    Lock lock(user_lock());
    Timer* t = find_timer(q, hwnd, id);
    return t && t->proc == proc;
}

}  // namespace user

using namespace user;

// A window's timers belong to the window's thread, which must be the caller.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<ThreadQueue> q = current_queue();
    if (hWnd) {
        auto w = get_window(hWnd);
        if (!w || !owned_by_current_thread(*w)) return 0;
    }
    Lock lock(user_lock());
    UINT period = clamp_period(uElapse);
    Timer* existing = find_timer(*q, hWnd, nIDEvent);
    // A thread timer that is new gets a generated id, whatever id was passed. Passing an existing
    // id resets that timer instead.
    if (!hWnd && !existing) nIDEvent = new_thread_timer_id(*q);
    Timer fresh{hWnd, nIDEvent, period, lpTimerFunc, now_ms() + period};
    if (existing)
        *existing = fresh;
    else
        q->timers.push_back(fresh);
    // A window timer reports 1 when its id is 0, so the result is non-zero. Thread timers report
    // the id they were given.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    // Only the calling thread's queue is searched, so a timer on another thread's queue is not
    // found.
    if (hWnd && !IsWindow(hWnd)) return FALSE;
    auto q = current_queue();
    Lock lock(user_lock());
    auto& timers = q->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}
