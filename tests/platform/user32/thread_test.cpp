// Cross-thread SendMessage: delivered on the owner thread inside its message retrieval.
#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace user_test
