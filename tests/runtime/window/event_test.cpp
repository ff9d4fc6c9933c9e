// Events: queued window events, gadget and timer events, raw messages reaching the loop, the
// program's callback, and waiting without spinning.
#include "tests/runtime/window/window_fixture.h"

namespace window_test {
namespace {

constexpr uint32_t kShownPopup = WS_POPUP;

// Two quick clicks inside window 2 (opened at 200,200, 60 wide): the second press comes as a
// double-click, so the loop sees down, up, double-click, up, each naming window 2 with event type
// -1.
TEST_F(WindowTest, ClicksAndDoubleClicksReachTheLoopAsRawMessages) {
    wnd_open(2, 200, 200, 60, 60, "c", kShownPopup);
    drain();
    click(210, 210);
    click(211, 210);
    std::vector<int32_t> codes;
    std::vector<intptr_t> windows;
    // Other messages are read off and skipped; only the three mouse button messages are kept.
    for (int32_t code; (code = wnd_poll_event()) != 0;) {
        if (code != WM_LBUTTONDOWN && code != WM_LBUTTONUP && code != WM_LBUTTONDBLCLK) continue;
        codes.push_back(code);
        windows.push_back(wnd_event_window());
        EXPECT_EQ(wnd_event_type(), -1);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{513, 514, 515, 514}));
    EXPECT_EQ(windows, (std::vector<intptr_t>{2, 2, 2, 2}));
}

// WM_CLOSE becomes EVENT_CLOSE_WINDOW, and the window is not destroyed.
TEST_F(WindowTest, CloseIsAnEventAndTheWindowStays) {
    wnd_open(1, 0, 0, 20, 20, "x", kShownPopup);
    drain();
    PostMessageA(wnd_handle(1), WM_CLOSE, 0, 0);
    EXPECT_EQ(wnd_poll_event(), EVENT_CLOSE_WINDOW);
    EXPECT_EQ(wnd_event_window(), 1);
    EXPECT_TRUE(IsWindow(wnd_handle(1)));
}

// Moves are 0, 0, 1, 0: the two moves of window 0 in a row merge into one event, while the move of
// window 1 between them keeps the last move of 0 separate, giving 0, 1, 0; wnd_x shows the final
// position, 12.
TEST_F(WindowTest, ConsecutiveMovesOfOneWindowMerge) {
    wnd_open(0, 0, 0, 20, 20, "a", kShownPopup);
    wnd_open(1, 50, 0, 20, 20, "b", kShownPopup);
    drain();
    // kWndKeep leaves the width and height as they are, so only the position changes.
    wnd_resize(0, 5, 5, kWndKeep, kWndKeep);
    wnd_resize(0, 9, 9, kWndKeep, kWndKeep);
    wnd_resize(1, 70, 5, kWndKeep, kWndKeep);
    wnd_resize(0, 12, 12, kWndKeep, kWndKeep);
    std::vector<intptr_t> moved;
    for (int32_t code; (code = wnd_poll_event()) != 0;) {
        if (code == EVENT_MOVE_WINDOW) moved.push_back(wnd_event_window());
    }
    EXPECT_EQ(moved, (std::vector<intptr_t>{0, 1, 0}));
    EXPECT_EQ(wnd_x(0), 12);
}

// The platform's ShowWindow keeps minimised and maximised windows at their size, so the
// WM_SIZE kinds are sent as Windows sends them on those changes.
TEST_F(WindowTest, SizeStatesGiveTheirEvents) {
    wnd_open(0, 0, 0, 40, 40, "s", WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    HWND hwnd = wnd_handle(0);
    drain();
    struct Row {
        WPARAM kind;
        std::vector<int32_t> events;
    } rows[] = {
        {SIZE_RESTORED, {EVENT_SIZE_WINDOW}},
        {SIZE_MINIMIZED, {EVENT_MINIMIZE_WINDOW}},
        {SIZE_RESTORED, {EVENT_RESTORE_WINDOW, EVENT_SIZE_WINDOW}},
        {SIZE_MAXIMIZED, {EVENT_MAXIMIZE_WINDOW, EVENT_SIZE_WINDOW}},
        {SIZE_RESTORED, {EVENT_RESTORE_WINDOW, EVENT_SIZE_WINDOW}},
    };
    // Leaving the minimised or maximised state adds a restore event before the size event, and a
    // restore from the normal state gives only the size event; only() keeps just the listed codes
    // from what drain returns.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        SendMessageA(hwnd, WM_SIZE, row.kind, MAKELPARAM(40, 40));
        EXPECT_EQ(only(drain(), {5, 13107, 13108, 13109}), row.events);
    }
}

// The gadget message carries the gadget in wparam and the type in lparam; a raw message that
// follows is returned as its own code, sets the type to -1 and leaves the gadget as it was.
TEST_F(WindowTest, GadgetEventsNameTheGadgetAndRawEventsKeepIt) {
    wnd_open(0, 0, 0, 40, 40, "g", kShownPopup);
    drain();
    PostMessageA(wnd_handle(0), WM_KT_GADGET_EVENT, 21, 2);
    PostMessageA(wnd_handle(0), WM_USER + 5, 0, 0);
    EXPECT_EQ(wnd_poll_event(), EVENT_GADGET);
    EXPECT_EQ(wnd_event_gadget(), 21);
    EXPECT_EQ(wnd_event_type(), 2);
    EXPECT_EQ(wnd_event_window(), 0);
    EXPECT_EQ(wnd_poll_event(), static_cast<int32_t>(WM_USER + 5));
    EXPECT_EQ(wnd_event_gadget(), 21) << "a raw event leaves the gadget as it was";
    EXPECT_EQ(wnd_event_type(), -1);
}

// WM_COMMAND gives the gadget from the low word of wparam: from a child with id 42 it is a gadget
// event with the high word as its type; from the child with id -10000 it is a menu event; with no
// sender it is a menu event of type -1, whatever the high word.
TEST_F(WindowTest, CommandsFromControlsAndMenus) {
    wnd_open(0, 0, 0, 40, 40, "cmd", kShownPopup);
    HWND parent = wnd_handle(0);
    HWND control = CreateWindowExA(0, "WindowClass_0", "", WS_CHILD, 0, 0, 5, 5, parent,
                                   reinterpret_cast<HMENU>(42), instance, nullptr);
    HWND menu_like = CreateWindowExA(0, "WindowClass_0", "", WS_CHILD, 0, 0, 5, 5, parent,
                                     reinterpret_cast<HMENU>(-10000), instance, nullptr);
    drain();
    struct Row {
        WPARAM wparam;
        HWND from;
        int32_t code;
        intptr_t gadget;
        int32_t type;
    } rows[] = {
        {MAKEWPARAM(42, 5), control, EVENT_GADGET, 42, 5},
        {MAKEWPARAM(77, 0), menu_like, EVENT_MENU, 77, 0},
        {MAKEWPARAM(9, 0), nullptr, EVENT_MENU, 9, -1},
        {MAKEWPARAM(12, 1), nullptr, EVENT_MENU, 12, -1},
    };
    for (const Row& row : rows) {
        PostMessageA(parent, WM_COMMAND, row.wparam, reinterpret_cast<LPARAM>(row.from));
        EXPECT_EQ(wnd_poll_event(), row.code);
        EXPECT_EQ(wnd_event_gadget(), row.gadget);
        EXPECT_EQ(wnd_event_type(), row.type);
    }
}

int callback_calls = 0;
// Returns 0 to keep WM_CLOSE from the runtime and kWndContinue to let any other message through.
LRESULT swallow_close(HWND, UINT msg, WPARAM, LPARAM) {
    ++callback_calls;
    return msg == WM_CLOSE ? 0 : kWndContinue;
}

// The callback runs for both posted messages; the kept WM_CLOSE still reaches the loop as a raw
// message but makes no close event, while the gadget message is handled as usual.
TEST_F(WindowTest, CallbackSeesMessagesFirstAndCanKeepThemFromTheRuntime) {
    wnd_open(0, 0, 0, 40, 40, "cb", kShownPopup);
    drain();
    wnd_set_callback(swallow_close);
    callback_calls = 0;
    PostMessageA(wnd_handle(0), WM_CLOSE, 0, 0);
    PostMessageA(wnd_handle(0), WM_KT_GADGET_EVENT, 3, 0);
    EXPECT_EQ(wnd_poll_event(), static_cast<int32_t>(WM_CLOSE)) << "no close event";
    EXPECT_EQ(wnd_poll_event(), EVENT_GADGET);
    EXPECT_EQ(callback_calls, 2);
}

// Closes window 0 from inside the handling of its own button press.
LRESULT close_on_click(HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_LBUTTONDOWN) wnd_close(0);
    return kWndContinue;
}

// The press that closed the window still reaches the loop; the window is destroyed, wnd_handle(0)
// gives nullptr, and number 0 can be opened again.
TEST_F(WindowTest, ClosingAWindowInsideItsOwnCallback) {
    wnd_open(0, 300, 300, 40, 40, "d", kShownPopup);
    HWND hwnd = wnd_handle(0);
    drain();
    wnd_set_callback(close_on_click);
    click(310, 310);
    std::vector<int32_t> codes = drain();
    EXPECT_EQ(only(codes, {513}), std::vector<int32_t>{513});
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(wnd_handle(0), nullptr);
    EXPECT_EQ(wnd_open(0, 300, 300, 40, 40, "again", kShownPopup) != 0, true);
}

int ticks = 0;
void count_tick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

// A timer with no procedure comes out as EVENT_TIMER with the timer's id as its gadget; with a
// procedure the tick comes out as a raw WM_TIMER, and the procedure has run once by then.
TEST_F(WindowTest, TimersWithAndWithoutProcedure) {
    wnd_open(0, 0, 0, 40, 40, "t", kShownPopup);
    HWND hwnd = wnd_handle(0);
    drain();
    SetTimer(hwnd, 7, 10, nullptr);
    while (wnd_wait_event() != EVENT_TIMER) {
    }
    EXPECT_EQ(wnd_event_gadget(), 7);
    KillTimer(hwnd, 7);
    ticks = 0;
    SetTimer(hwnd, 8, 10, count_tick);
    while (wnd_wait_event() != WM_TIMER) {
    }
    EXPECT_EQ(ticks, 1) << "a timer procedure's tick reaches the loop as raw 275";
    KillTimer(hwnd, 8);
}

// An idle program with a 35 ms timer: each wait returns for a tick, not in a busy loop.
TEST_F(WindowTest, IdleWaitDoesNotSpin) {
    wnd_open(0, 0, 0, 40, 40, "idle", kShownPopup);
    HWND hwnd = wnd_handle(0);
    drain();
    ticks = 0;
    SetTimer(hwnd, 1, 35, count_tick);
    int waits = 0;
    // Counts the returns of wnd_wait_event until eight ticks have happened.
    while (ticks < 8) {
        wnd_wait_event();
        ++waits;
    }
    KillTimer(hwnd, 1);
    // For 8 ticks this allows at most 20 waits, about two per tick plus a few other messages; a
    // busy loop would return far more often.
    EXPECT_LE(waits, 2 * ticks + 4);
}

// With nothing queued, polling returns 0 at once and a 30 ms wait returns 0 when the time runs
// out.
TEST_F(WindowTest, PollAndTimedWaitReturnZeroWhenNothingIsPending) {
    wnd_open(0, 0, 0, 40, 40, "p", kShownPopup);
    drain();
    EXPECT_EQ(wnd_poll_event(), 0);
    EXPECT_EQ(wnd_wait_event_timeout(30), 0);
}

}  // namespace
}  // namespace window_test
