// Cross-thread SendMessage: delivered on the owner thread inside its message retrieval.
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

std::atomic<DWORD> g_handled_on{0};

LRESULT CALLBACK thread_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) {
        g_handled_on = GetCurrentThreadId();
        return static_cast<LRESULT>(wp * 2);
    }
    if (msg == WM_USER + 1) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class Threads : public UserTest {};

TEST_F(Threads, SendMessageFromAnotherThreadRunsOnTheOwnerThread) {
    register_class("Threaded", 0, thread_proc);
    HWND h = top(0, 0, 10, 10, WS_POPUP, "Threaded");
    std::atomic<LRESULT> result{0};
    char text[32] = {};
    std::thread worker([&] {
        result = SendMessageA(h, WM_USER, 21, 0);
        SetWindowTextA(h, "Загрузка адреса");
        GetWindowTextA(h, text, sizeof text);
        PostMessageA(h, WM_USER + 1, 0, 0);
    });
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(g_handled_on.load(), GetCurrentThreadId());
    EXPECT_STREQ(text, "Загрузка адреса");
}

TEST_F(Threads, OtherThreadsMayMoveAndQueryButNotDestroyOrUseStaleHandles) {
    HWND h = top(0, 0, 10, 10);
    std::atomic<bool> destroyed_elsewhere{true}, moved{false};
    std::thread worker([&] {
        destroyed_elsewhere = DestroyWindow(h);
        moved = SetWindowPos(h, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PostThreadMessageA(0, 0, 0, 0);
    });
    MSG m;
    while (!moved) {
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    worker.join();
    EXPECT_FALSE(destroyed_elsewhere);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 5);
    DestroyWindow(h);
    std::thread stale([&] { EXPECT_EQ(SendMessageA(h, WM_USER, 1, 0), 0); });
    stale.join();
}

// A thread that looked a window up before keeps no stale view of it: once the owner destroyed
// it, every call refuses the handle, and a window made afterwards (it may take the same slot
// of the handle table) is found with its own data.
TEST_F(Threads, LookupsOnAnotherThreadSeeADestructionAtOnce) {
    HWND first = top(0, 0, 10, 10);
    SetWindowLongPtrA(first, GWLP_USERDATA, 77);
    HWND second = nullptr;
    std::promise<void> looked, replaced;
    std::thread worker([&] {
        EXPECT_TRUE(IsWindow(first));
        EXPECT_EQ(GetWindowLongPtrA(first, GWLP_USERDATA), 77);
        looked.set_value();
        replaced.get_future().wait();
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(GetWindowLongPtrA(first, GWLP_USERDATA), 0);
        EXPECT_EQ(SendMessageA(first, WM_USER, 1, 0), 0);
        EXPECT_FALSE(PostMessageA(first, WM_USER, 1, 0));
        EXPECT_TRUE(IsWindow(second));
        EXPECT_EQ(GetWindowLongPtrA(second, GWLP_USERDATA), 78);
    });
    looked.get_future().wait();
    DestroyWindow(first);
    second = top(0, 0, 10, 10);
    SetWindowLongPtrA(second, GWLP_USERDATA, 78);
    EXPECT_NE(second, first);
    replaced.set_value();
    worker.join();
}

std::atomic<DWORD> g_owner_thread{0};
std::atomic<int> g_paints{0};
std::atomic<bool> g_painted_elsewhere{false}, g_paint_was_sent{false};

LRESULT CALLBACK painting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
    if (GetCurrentThreadId() != g_owner_thread) g_painted_elsewhere = true;
    if (InSendMessage()) g_paint_was_sent = true;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    ++g_paints;
    return 0;
}

// UpdateWindow on another thread's window sends the WM_PAINT: it runs on the owner thread,
// inside its message retrieval, and UpdateWindow returns once it has run. The owner waits for
// the sent message before it retrieves anything, so the paint cannot come from its own queue.
TEST_F(Threads, UpdateWindowFromAnotherThreadPaintsOnTheOwnerThread) {
    register_class("Painting", 0, painting_proc);
    HWND h = top(0, 0, 20, 20, WS_POPUP | WS_VISIBLE, "Painting");
    pump();
    g_owner_thread = GetCurrentThreadId();
    g_paints = 0;
    g_painted_elsewhere = false;
    g_paint_was_sent = false;
    std::atomic<bool> done{false};
    std::atomic<BOOL> updated{FALSE};
    std::atomic<int> paints_on_return{-1};
    std::thread worker([&] {
        InvalidateRect(h, nullptr, FALSE);
        updated = UpdateWindow(h);
        paints_on_return = g_paints.load();
        done = true;
    });
    while (!done && !(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // runs what was sent
    worker.join();
    EXPECT_TRUE(updated);
    EXPECT_EQ(paints_on_return, 1);
    EXPECT_TRUE(g_paint_was_sent);
    EXPECT_FALSE(g_painted_elsewhere);
    RECT left;
    EXPECT_FALSE(GetUpdateRect(h, &left, FALSE));
}

std::atomic<int> g_sent{0}, g_posted{0};

LRESULT CALLBACK counting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) return ++g_sent;
    if (msg == WM_USER + 2) return ++g_posted;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Workers send and post to the main thread's window and make and destroy windows of their own,
// while the main thread pumps and makes and destroys children: every message arrives once and
// the shared window state stays consistent (run under ThreadSanitizer too).
TEST_F(Threads, SendsPostsAndWindowChurnOnSeveralThreadsAtOnce) {
    register_class("Counting", 0, counting_proc);
    register_class("Plain", 0, DefWindowProcA);  // the recording class's log is not shared
    HWND target = top(0, 0, 50, 50, WS_POPUP, "Counting");
    SetWindowLongPtrA(target, GWLP_USERDATA, 5);
    g_sent = 0;
    g_posted = 0;
    constexpr int kWorkers = 3, kRounds = 100;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                HWND own = CreateWindowExA(0, "Plain", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                           nullptr, nullptr);
                EXPECT_TRUE(IsWindow(own));
                EXPECT_GT(SendMessageA(target, WM_USER, 0, 0), 0);
                EXPECT_TRUE(PostMessageA(target, WM_USER + 2, 0, 0));
                EXPECT_EQ(GetWindowLongPtrA(target, GWLP_USERDATA), 5);
                POINT p{1, 1};
                EXPECT_TRUE(ClientToScreen(target, &p));
                EXPECT_TRUE(DestroyWindow(own));
                EXPECT_FALSE(IsWindow(own));
            }
            ++finished;
        });
    }
    MSG m;
    for (int i = 0; finished < kWorkers || g_posted < kWorkers * kRounds; ++i) {
        HWND kid = child(target, i, i % 40, 0, 5, 5, "Plain");
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        DestroyWindow(kid);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(g_sent.load(), kWorkers * kRounds);
    EXPECT_EQ(g_posted.load(), kWorkers * kRounds);
}

LRESULT CALLBACK doubling_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) return static_cast<LRESULT>(wp * 2);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The calls made on every message (SendMessageA to a window of the thread, GetWindowLongPtrA,
// GetUpdateRect) take the window lock briefly, while other threads take it the ordinary way
// and wait for it: each thread sends to its own window, reads its longs and update region, and
// changes them, many times at once, and every answer is right (run under ThreadSanitizer too).
TEST_F(Threads, BriefAndOrdinaryHoldersOfTheWindowLockOnSeveralThreads) {
    register_class("Doubling", 0, doubling_proc);
    constexpr int kThreads = 4, kRounds = 3000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            HWND own = CreateWindowExA(0, "Doubling", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                                       nullptr, nullptr, nullptr, nullptr);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            for (int i = 0; i < kRounds; ++i) {
                if (SendMessageA(own, WM_USER, static_cast<WPARAM>(i), 0) != 2 * i) ++failures;
                SetWindowLongPtrA(own, GWLP_USERDATA, t * kRounds + i);  // the ordinary way
                if (GetWindowLongPtrA(own, GWLP_USERDATA) != t * kRounds + i) ++failures;
                RECT part{0, 0, 1 + i % 10, 1 + i % 7}, r;
                InvalidateRect(own, &part, FALSE);
                if (!GetUpdateRect(own, &r, FALSE) || r.right != 1 + i % 10) ++failures;
                ValidateRect(own, nullptr);
                if (GetUpdateRect(own, nullptr, FALSE)) ++failures;
            }
            DestroyWindow(own);
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

std::atomic<DWORD> g_partner{0};  // the worker that waits for the owner's answers
std::atomic<int> g_answers{0};

void answer_partner() {
    ++g_answers;
    PostThreadMessageA(g_partner, WM_APP, 0, 0);
}

LRESULT CALLBACK answering_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_USER:  // posted
            answer_partner();
            return 0;
        case WM_USER + 1:
            PostQuitMessage(0);
            return 0;
        case WM_USER + 2:  // sent: the answer is the result
            return 7;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            answer_partner();
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

// Two threads that only ever wait without a time limit (GetMessageA, SendMessageA) hand work
// back and forth many times: a post, an invalidation and a sent message from the worker each
// wake the owner, and the owner's answer wakes the worker. A wake-up lost in a race between
// giving a queue something and its thread going to sleep hangs this test.
TEST_F(Threads, WaitsWithoutALimitAreEndedByEveryKindOfInput) {
    register_class("Answering", 0, answering_proc);
    HWND h = top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE, "Answering");
    HWND kid = child(h, 1, 5, 5, 10, 10, "Answering");
    pump();
    g_answers = 0;
    constexpr int kRounds = 300;
    std::atomic<int> sent_ok{0};
    std::thread worker([&] {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue for the answers
        g_partner = GetCurrentThreadId();
        for (int i = 0; i < kRounds; ++i) {
            switch (i % 3) {
                case 0:
                    PostMessageA(h, WM_USER, 0, 0);
                    break;
                case 1:
                    InvalidateRect(kid, nullptr, FALSE);
                    break;
                default:
                    if (SendMessageA(h, WM_USER + 2, 0, 0) == 7) ++sent_ok;
                    continue;  // the result was the answer
            }
            GetMessageA(&m, nullptr, 0, 0);
            EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
        }
        PostMessageA(h, WM_USER + 1, 0, 0);
    });
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    worker.join();
    EXPECT_EQ(g_answers.load(), kRounds / 3 * 2);
    EXPECT_EQ(sent_ok.load(), kRounds / 3);
}

// MsgWaitForMultipleObjects with a handle, when another thread gives the queue something or
// signals the handle: the queue counts as the handle after the last one, a handle signalled
// together with it comes first, and the queue's turn is kept for the next wait.
TEST_F(Threads, WaitingOnHandlesAndTheQueueSeesTheOtherThread) {
    HWND h = top(0, 0, 10, 10);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    constexpr DWORD kQueue = WAIT_OBJECT_0 + 1, kLimit = 10000;
    struct Row {
        const char* what;
        void (*other)(HWND, HANDLE);
        bool concurrent;  // while the owner waits (else before it)
        std::vector<DWORD> results;
    } rows[] = {
        {"posted before", [](HWND w, HANDLE) { PostMessageA(w, WM_USER, 0, 0); }, false, {kQueue}},
        {"posted meanwhile",
         [](HWND w, HANDLE) { PostMessageA(w, WM_USER, 0, 0); },
         true,
         {kQueue}},
        {"handle set meanwhile", [](HWND, HANDLE e) { SetEvent(e); }, true, {WAIT_OBJECT_0}},
        {"both before",
         [](HWND w, HANDLE e) {
             PostMessageA(w, WM_USER, 0, 0);
             SetEvent(e);
         },
         false,
         {WAIT_OBJECT_0, kQueue}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pump();
        std::thread other;
        if (row.concurrent)
            other = std::thread(row.other, h, event);
        else
            std::thread(row.other, h, event).join();
        for (DWORD expected : row.results)
            EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, kLimit, QS_ALLINPUT), expected);
        if (other.joinable()) other.join();
        MSG m;
        EXPECT_EQ(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE), row.results.back() == kQueue);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT),
                  static_cast<DWORD>(WAIT_TIMEOUT));
    }
    CloseHandle(event);
}

}  // namespace
}  // namespace user_test
