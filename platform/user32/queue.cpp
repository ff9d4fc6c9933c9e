// Per-thread message queues: posting, retrieval in Win32's order (sent messages, posted
// messages, WM_QUIT, input, WM_PAINT, WM_TIMER), and the waits. Each queue has a wake-up
// (QueueWake) that is signalled whenever something new arrives; a retrieval call resets it, so
// a wait returns only for input that came after the last look at the queue.
#include <algorithm>
#include <chrono>
#include <map>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

// Maps a thread id to its queue. The weak_ptr leaves ownership with the thread_local in
// current_queue. Entries are added and erased under the user lock.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& queue_registry() {
    static std::map<DWORD, std::weak_ptr<ThreadQueue>> map;
    return map;
}

}  // namespace

// Milliseconds on the monotonic clock. Timer due times from next_timer_due are compared with this
// value.
uint64_t now_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Messages still waiting for this thread's answer are answered with 0 so their senders go on.
ThreadQueue::~ThreadQueue() {
    {
        Lock lock(user_lock());
        queue_registry().erase(thread_id);
        for (auto& s : sent) {
            s->done = true;
            if (s->sender) s->sender->wake->signal();
        }
    }
    // The wake-up is removed from the display inbox after the lock is released.
    forget_display_waker(wake.get());
}

// The queue is made on the thread's first call and registered, so queue_of_thread finds it only
// after that.
std::shared_ptr<ThreadQueue> current_queue() {
    thread_local std::shared_ptr<ThreadQueue> queue;
    if (!queue) {
        queue = std::make_shared<ThreadQueue>();
        queue->thread_id = GetCurrentThreadId();
        Lock lock(user_lock());
        queue_registry()[queue->thread_id] = queue;
    }
    return queue;
}

std::shared_ptr<ThreadQueue> queue_of_thread(DWORD thread_id) {
    Lock lock(user_lock());
    auto it = queue_registry().find(thread_id);
    // Returns null both for an unknown thread and for a queue that has already gone.
    return it == queue_registry().end() ? nullptr : it->second.lock();
}

void wake_other_thread(ThreadQueue& q) {
    q.wake->signal();
}

DWORD wait_for_wake(ThreadQueue& q, DWORD milliseconds) {
    // A pending self_woken ends the wait at once, without touching `wake`.
    if (q.self_woken) {
        q.self_woken = false;
        return WAIT_OBJECT_0;
    }
    return q.wake->wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool in_filter(HWND msg_hwnd, HWND filter) {
    // A null filter admits everything. A filter of -1 admits only thread messages, which have no
    // window. Any other handle admits that window and its descendants.
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return msg_hwnd == nullptr;
    return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

// Drops the window's posted and input messages. Paint and timer messages are left alone.
void purge_window_messages(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return;
    Lock lock(user_lock());
    auto gone = [&](const MSG& m) { return m.hwnd == hwnd; };
    auto& posted = w->queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), gone), posted.end());
    auto& input = w->queue->input;
    input.erase(std::remove_if(input.begin(), input.end(), gone), input.end());
}

namespace {

bool in_range(UINT msg, UINT min, UINT max) {
    // Both bounds 0 means no range filter. When min is greater than max, nothing matches.
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

struct Filter {
    HWND hwnd;
    UINT min, max;
    bool admits(const MSG& m) const {
        return in_filter(m.hwnd, hwnd) && in_range(m.message, min, max);
    }
};

MSG make_msg(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The time and cursor position are taken when the message is posted. GetMessageTime and
    // GetMessagePos report them later.
    MSG m{hwnd, msg, wp, lp, GetTickCount(), {}};
    GetCursorPos(&m.pt);
    return m;
}

bool take_from(std::deque<MSG>& list, const Filter& f, bool remove, MSG* out) {
    Lock lock(user_lock());
    // Takes the first admitted message in arrival order. Without remove, the message stays queued.
    auto it = std::find_if(list.begin(), list.end(), [&](const MSG& m) { return f.admits(m); });
    if (it == list.end()) return false;
    *out = *it;
    if (remove) list.erase(it);
    return true;
}

// WM_QUIT is made from a flag, so several PostQuitMessage calls give one WM_QUIT with the last
// code. It is returned whatever the filter is.
bool take_quit(ThreadQueue& q, bool remove, MSG* out) {
    Lock lock(user_lock());
    if (!q.quit) return false;
    *out = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
    if (remove) q.quit = false;
    return true;
}

bool take_input(ThreadQueue& q, const Filter& f, bool remove, MSG* out) {
    // Raw events are cooked one at a time, only until one matches or none are left.
    for (;;) {
        if (take_from(q.input, f, remove, out)) return true;
        if (!cook_raw_input(q)) return false;
    }
}

bool may_be_input(const Filter& f) {
    // Hardware messages lie between WM_NCMOUSEMOVE and WM_MOUSELAST.
    return (f.min == 0 && f.max == 0) || (f.min <= WM_MOUSELAST && f.max >= WM_NCMOUSEMOVE);
}

bool peek(ThreadQueue& q, MSG* out, const Filter& f, UINT flags) {
    // The reset comes before the look, so a signal that arrives during it survives to the next
    // wait. Sent messages are dispatched on every call, even when nothing matches.
    q.wake->reset();
    q.self_woken = false;
    dispatch_sent_messages(q);
    bool remove = flags & PM_REMOVE;
    if (take_from(q.posted, f, remove, out)) return true;
    if (take_quit(q, remove, out)) return true;
    if (may_be_input(f) && take_input(q, f, remove, out)) return true;
    // next_paint_message gets no remove flag, so PM_REMOVE makes no difference to WM_PAINT.
    if (in_range(WM_PAINT, f.min, f.max) && next_paint_message(q, f.hwnd, out)) return true;
    if (in_range(WM_TIMER, f.min, f.max) && next_timer_message(q, f.hwnd, remove, out)) return true;
    return false;
}

bool bad_filter_window(HWND hwnd) {
    return hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd);
}

// Milliseconds until the next timer falls due, capped by limit (INFINITE = no cap).
DWORD wait_limit(ThreadQueue& q, DWORD limit) {
    uint64_t due = next_timer_due(q);
    if (due == UINT64_MAX) return limit;
    uint64_t now = now_ms();
    // An overdue timer gives 0.
    uint64_t until = due > now ? due - now : 0;
    // The cap at 0x7FFFFFFF keeps a long delay from reading as INFINITE (0xFFFFFFFF).
    return limit == INFINITE ? static_cast<DWORD>(std::min<uint64_t>(until, 0x7FFFFFFF))
                             : static_cast<DWORD>(std::min<uint64_t>(until, limit));
}

}  // namespace
}  // namespace user

using namespace user;

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg || bad_filter_window(hWnd)) return FALSE;
    auto q = current_queue();
    if (peek(*q, lpMsg, {hWnd, wMsgFilterMin, wMsgFilterMax}, wRemoveMsg)) {
        // The retrieved message is kept for GetMessagePos and GetMessageTime.
        q->last = *lpMsg;
        return TRUE;
    }
    // Dirty windows are presented only when no message was found.
    present_dirty_windows(*q);
    return FALSE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    // Returns -1 for bad arguments and 0 for WM_QUIT. The wait is cut short by the next timer, and
    // its result is ignored because the loop peeks again.
    if (!lpMsg || bad_filter_window(hWnd)) return -1;
    auto q = current_queue();
    for (;;) {
        if (peek(*q, lpMsg, {hWnd, wMsgFilterMin, wMsgFilterMax}, PM_REMOVE)) break;
        present_dirty_windows(*q);
        wait_for_wake(*q, wait_limit(*q, INFINITE));
    }
    q->last = *lpMsg;
    return lpMsg->message != WM_QUIT;
}

BOOL WaitMessage() {
    auto q = current_queue();
    present_dirty_windows(*q);
    // A timeout ends the wait only once a timer is due. An early return loops.
    while (wait_for_wake(*q, wait_limit(*q, INFINITE)) == WAIT_TIMEOUT)
        if (next_timer_due(*q) <= now_ms()) break;
    return TRUE;
}

namespace {

DWORD wait_handles(std::vector<HANDLE>& handles, BOOL wait_all, DWORD limit) {
    // WaitForMultipleObjects is never given an empty array; the whole limit is slept instead.
    if (handles.empty()) {
        Sleep(limit);
        return WAIT_TIMEOUT;
    }
    return WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), wait_all,
                                  limit);
}

}  // namespace

// A timer falling due counts as new input. Waiting for all handles together with the queue is
// not offered: with a wake mask, fWaitAll is ignored.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask) {
    // The queue takes one more slot, so the handles plus the queue stay within 64. For example,
    // with nCount = 2 a queue signal returns WAIT_OBJECT_0 + 2.
    if (nCount > 63 || (nCount && !pHandles)) return WAIT_FAILED;
    auto q = current_queue();
    present_dirty_windows(*q);
    // wait_with takes a vector.
    std::vector<HANDLE> handles(pHandles, pHandles + nCount);
    if (dwWakeMask && q->self_woken) {
        // As if `wake` were set: a signalled handle before it comes first and leaves it set.
        DWORD r = nCount ? wait_handles(handles, FALSE, 0) : WAIT_TIMEOUT;
        if (r != WAIT_TIMEOUT) return r;
        q->self_woken = false;
        return WAIT_OBJECT_0 + nCount;
    }
    uint64_t deadline = dwMilliseconds == INFINITE ? UINT64_MAX : now_ms() + dwMilliseconds;
    for (;;) {
        // A due timer counts as queue input, so the queue's index is returned.
        if (dwWakeMask && next_timer_due(*q) <= now_ms()) return WAIT_OBJECT_0 + nCount;
        uint64_t now = now_ms();
        DWORD left = deadline == UINT64_MAX
                         ? INFINITE
                         : static_cast<DWORD>(deadline > now ? deadline - now : 0);
        DWORD r;
        // With no wake mask, only the handles are waited on. Otherwise the wait is on the handles
        // and the queue together, or on the queue alone.
        if (!dwWakeMask)
            r = wait_handles(handles, fWaitAll, left);
        else if (nCount)
            r = q->wake->wait_with(handles, wait_limit(*q, left));
        else
            r = q->wake->wait(wait_limit(*q, left)) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        if (r != WAIT_TIMEOUT) return r;
        // wait_limit may have ended the wait early for a timer that is not due yet, so the loop
        // runs until the deadline.
        if (now_ms() >= deadline) return WAIT_TIMEOUT;
    }
}

DWORD GetQueueStatus(UINT flags) {
    auto q = current_queue();
    Lock lock(user_lock());
    DWORD status = 0;
    if (!q->posted.empty()) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    // Raw and cooked input both set the mouse and key bits, whatever kind of input it is.
    if (!q->input.empty() || !q->raw.empty()) status |= QS_MOUSE | QS_KEY;
    if (!q->sent.empty()) status |= QS_SENDMESSAGE;
    if (next_timer_due(*q) <= now_ms()) status |= QS_TIMER;
    status &= flags;
    // The same bits go into both halves.
    return (status << 16) | status;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null hwnd posts a thread message to the calling thread.
    if (!hWnd) return PostThreadMessageA(GetCurrentThreadId(), Msg, wParam, lParam);
    auto w = get_window(hWnd);
    if (!w) return FALSE;
    Lock lock(user_lock());
    // No message is posted to a window that is being destroyed.
    if (w->destroying) return FALSE;
    w->queue->posted.push_back(make_msg(hWnd, Msg, wParam, lParam));
    wake(*w->queue);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // For the calling thread, the queue is created if needed. Another thread must already have a
    // queue.
    auto q = idThread == GetCurrentThreadId() ? current_queue() : queue_of_thread(idThread);
    if (!q) return FALSE;
    Lock lock(user_lock());
    q->posted.push_back(make_msg(nullptr, Msg, wParam, lParam));
    wake(*q);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    auto q = current_queue();
    Lock lock(user_lock());
    // A flag is set instead of posting, so peek returns posted messages before WM_QUIT.
    q->quit = true;
    q->quit_code = nExitCode;
    wake(*q);
}

DWORD GetMessagePos() {
    auto q = current_queue();
    // MAKELONG keeps 16 bits of each value, e.g. x = -5 becomes 0xFFFB.
    return static_cast<DWORD>(MAKELONG(q->last.pt.x, q->last.pt.y));
}

LONG GetMessageTime() {
    return static_cast<LONG>(current_queue()->last.time);
}
