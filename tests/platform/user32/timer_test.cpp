// Timers: replacement, killing, TIMERPROC dispatch, and forged WM_TIMER messages.
#include "platform/kernel32/kernel32.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

class Timers : public UserTest {
  protected:
    // Waits for the next WM_TIMER of the thread (the queue wait, not a measurement).
    bool next_timer(MSG* m, DWORD limit_ms = 1000) {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < limit_ms) {
            if (PeekMessageA(m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return false;
    }
};

std::vector<std::pair<HWND, UINT_PTR>> g_proc_calls;
void CALLBACK first_proc(HWND h, UINT, UINT_PTR id, DWORD) {
    g_proc_calls.push_back({h, id});
}
void CALLBACK second_proc(HWND h, UINT, UINT_PTR id, DWORD) {
    g_proc_calls.push_back({h, id + 1000});
}

TEST_F(Timers, TimerProcReplacesTheWindowProcedureAndReplacementKeepsOneTimer) {
    HWND h = top(0, 0, 10, 10);
    g_proc_calls.clear();
    EXPECT_EQ(SetTimer(h, 0, 35, first_proc), 1u);
    EXPECT_NE(SetTimer(h, 0, 10, second_proc), 0u);  // same id: replaced
    watch({WM_TIMER});
    MSG m;
    ASSERT_TRUE(next_timer(&m));
    EXPECT_EQ(m.hwnd, h);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(second_proc));
    DispatchMessageA(&m);
    EXPECT_TRUE(log().empty());  // the window procedure never saw it
    ASSERT_EQ(g_proc_calls.size(), 1u);
    EXPECT_EQ(g_proc_calls[0], std::make_pair(h, UINT_PTR{1000}));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // no backlog
}

TEST_F(Timers, KilledTimersAndDestroyedWindowsStopTicking) {
    HWND h = top(0, 0, 10, 10);
    HWND gone = top(0, 0, 10, 10);
    SetTimer(h, 7, 10, nullptr);
    SetTimer(gone, 8, 10, nullptr);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    DestroyWindow(gone);
    MSG m;
    EXPECT_FALSE(next_timer(&m, 60));
}

TEST_F(Timers, ThreadTimersGetTheirOwnIds) {
    UINT_PTR a = SetTimer(nullptr, 0, 10, first_proc);
    UINT_PTR b = SetTimer(nullptr, 0, 10, first_proc);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(nullptr, a, 20, first_proc), a);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
}

bool g_forged_called = false;
void CALLBACK forged_proc(HWND, UINT, UINT_PTR, DWORD) {
    g_forged_called = true;
}

// A WM_TIMER posted by hand carries an address in lParam; it is called only for a real timer.
TEST_F(Timers, ForgedTimerMessagesDoNotCallTheirLParam) {
    HWND h = top(0, 0, 10, 10);
    PostMessageA(h, WM_TIMER, 5, reinterpret_cast<LPARAM>(forged_proc));
    g_forged_called = false;
    pump();
    EXPECT_FALSE(g_forged_called);
}

TEST_F(Timers, WaitReturnsForATimerAndForPostedMessagesButTimesOutOtherwise) {
    HWND h = top(0, 0, 10, 10);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT),
              static_cast<DWORD>(WAIT_TIMEOUT));
    PostMessageA(h, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
    pump();
    SetTimer(h, 1, 10, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_TRUE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(h, 1);
}

// What a thread gives its own queue (a posted message, an invalidated window, a quit) ends its
// next wait at once, as new input does; a signalled handle still comes before the queue, and
// the queue's turn is not lost to it.
TEST_F(Timers, WaitsEndAtOnceForWhatTheThreadGaveItsOwnQueue) {
    HWND h = top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    struct Row {
        const char* what;
        void (*give)(HWND);
    } rows[] = {
        {"posted to its window", [](HWND w) { PostMessageA(w, WM_USER, 0, 0); }},
        {"posted to the thread",
         [](HWND) { PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0); }},
        {"invalidated its window", [](HWND w) { InvalidateRect(w, nullptr, FALSE); }},
        {"internal paint", [](HWND w) { RedrawWindow(w, nullptr, nullptr, RDW_INTERNALPAINT); }},
    };
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pump();
        row.give(h);
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
        pump();
        row.give(h);
        SetEvent(event);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 500, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
        MSG m;
        EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageA(&m);
        pump();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT),
                  static_cast<DWORD>(WAIT_TIMEOUT));
    }
    CloseHandle(event);
}

}  // namespace
}  // namespace user_test
