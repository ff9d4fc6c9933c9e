// SendMessageA within a thread (a direct call) and across threads (queued for the owner thread,
// which runs it inside its retrieval calls while the sender waits and keeps handling what is
// sent to it), and the dispatch of retrieved messages.
#include "platform/kernel32/kernel32.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

thread_local SentMessage* t_current_sent = nullptr;

void finish(SentMessage& s, LRESULT result) {
    Lock lock(user_lock());
    if (s.done) return;
    s.result = result;
    s.done = true;
    if (s.sender) wake(*s.sender);
}

void run_sent(ThreadQueue& q, const std::shared_ptr<SentMessage>& s) {
    SentMessage* outer = t_current_sent;
    t_current_sent = s.get();
    ++q.in_send;
    LRESULT result = 0;
    if (s->call)
        result = s->call();
    else if (IsWindow(s->hwnd))
        result = call_proc(s->hwnd, s->msg, s->wp, s->lp);
    --q.in_send;
    t_current_sent = outer;
    finish(*s, result);
}

std::shared_ptr<SentMessage> pop_sent(ThreadQueue& q) {
    Lock lock(user_lock());
    if (q.sent.empty()) return nullptr;
    auto s = q.sent.front();
    q.sent.pop_front();
    return s;
}

bool is_done(const SentMessage& s) {
    Lock lock(user_lock());
    return s.done;
}

// Hands s to the owner's queue and waits for the answer, handling messages sent to this thread
// meanwhile (so two threads sending to each other do not deadlock).
LRESULT send_and_wait(ThreadQueue& target, const std::shared_ptr<SentMessage>& s) {
    auto self = current_queue();
    s->sender = self;
    {
        Lock lock(user_lock());
        target.sent.push_back(s);
        wake(target);
    }
    for (;;) {
        dispatch_sent_messages(*self);
        if (is_done(*s)) return s->result;
        wait_for_wake(*self, INFINITE);
    }
}

}  // namespace

void dispatch_sent_messages(ThreadQueue& q) {
    while (auto s = pop_sent(q)) run_sent(q, s);
}

// Used for the calls that change another thread's window (position, visibility).
LRESULT run_elsewhere(ThreadQueue& owner, std::function<LRESULT()> fn) {
    auto s = std::make_shared<SentMessage>();
    s->call = std::move(fn);
    return send_and_wait(owner, s);
}

}  // namespace user

using namespace user;

namespace user {

LRESULT send_elsewhere(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::shared_ptr<ThreadQueue> owner;
    {
        Lock lock(user_lock());
        Window* w = locked_window(hwnd);
        if (!w) return 0;  // destroyed meanwhile
        owner = w->queue;
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hwnd;
    s->msg = msg;
    s->wp = wp;
    s->lp = lp;
    return send_and_wait(*owner, s);
}

}  // namespace user

namespace {

// SendMessageA the ordinary way: the lock is held (by this thread too), the window belongs to
// another thread, or the handle is stale.
[[gnu::noinline]] LRESULT send_message(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    SendTarget target;
    {
        Lock lock(user_lock());
        Window* w = locked_window(hWnd);
        if (!w) return 0;
        target = send_target(*w);
    }
    return send_to(target, Msg, wParam, lParam);
}

// The brief holder of the lock found a thread waiting for it: it is woken, then the message
// goes the ordinary way.
[[gnu::noinline]] LRESULT wake_and_send(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    user_lock().wake_one();
    return send_message(hWnd, Msg, wParam, lParam);
}

}  // namespace

// Nearly every message goes to a window of the sending thread, with the lock free: that case
// takes the lock briefly and calls nothing before the procedure, so it needs no frame of its
// own; anything else goes the ordinary way.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    UserLock& lock = user_lock();
    if (!lock.try_lock_brief()) [[unlikely]]
        return send_message(hWnd, Msg, wParam, lParam);
    const Window* w = locked_window(hWnd);
    DWORD me = t_thread_id;  // 0 until current_thread_id() has asked once
    WNDPROC proc = w && me && w->thread_id == me ? w->proc : nullptr;
    bool direct = proc != nullptr;
    if (lock.unlock_brief()) [[unlikely]]
        return wake_and_send(hWnd, Msg, wParam, lParam);
    if (!direct) [[unlikely]]
        return send_message(hWnd, Msg, wParam, lParam);
    return proc(hWnd, Msg, wParam, lParam);
}

BOOL InSendMessage() {
    return t_current_sent != nullptr;
}

BOOL ReplyMessage(LRESULT lResult) {
    if (!t_current_sent) return FALSE;
    finish(*t_current_sent, lResult);
    return TRUE;
}

namespace {

char char_of_key(WPARAM vk) {
    bool shift = key_down(VK_SHIFT);
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<char>(vk);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_ESCAPE:
            return 0x1B;
        case VK_TAB:
            return '\t';
        default:
            return 0;
    }
}

}  // namespace

// A key press that produces a character puts WM_CHAR at the head of the queue, so it is the
// next message retrieved.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_KEYUP)) return FALSE;
    char c = lpMsg->message == WM_KEYDOWN ? char_of_key(lpMsg->wParam) : 0;
    if (!c || key_down(VK_CONTROL) || key_down(VK_MENU)) return TRUE;
    auto q = current_queue();
    Lock lock(user_lock());
    MSG ch = *lpMsg;
    ch.message = WM_CHAR;
    ch.wParam = static_cast<unsigned char>(c);
    q->posted.push_front(ch);
    return TRUE;
}

// WM_TIMER with a TIMERPROC in lParam calls that procedure instead of the window's, but only
// for a timer that exists with that procedure: lParam is never trusted as a code address.
LRESULT DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (is_timer_proc(*current_queue(), lpMsg->hwnd, lpMsg->wParam, proc))
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    auto w = get_window(lpMsg->hwnd);
    if (!w || !owned_by_current_thread(*w)) return 0;
    return call_proc(*w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
