// MessageBoxA: modal, dismissed by injected input, the thread's other windows disabled meanwhile.
#include "platform/display/headless.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

using rt::display::MouseButton;
namespace headless = rt::display::headless;

// Timer callbacks take no user context, so the windows they inspect and what they saw live in this
// global, which each test resets first.
struct Seen {
    HWND a, b, c;
    BOOL a_enabled = TRUE, b_enabled = TRUE, c_enabled = TRUE;
    bool fired = false;
} g_seen;

// Walks every top-level window and returns the IDOK child of the last window of class
// RtMessageBox, or null when there is none.
HWND find_ok() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND top, LPARAM lp) -> BOOL {
            char cls[32];
            GetClassNameA(top, cls, sizeof(cls));
            if (std::string(cls) == "RtMessageBox")
                *reinterpret_cast<HWND*>(lp) = GetDlgItem(top, IDOK);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs from inside the message box's modal loop, and killing the timer first makes it fire only
// once. It records whether the test's windows are enabled while the box is up, then presses Enter.
void CALLBACK look_then_press(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_seen.fired = true;
    g_seen.a_enabled = IsWindowEnabled(g_seen.a);
    g_seen.b_enabled = IsWindowEnabled(g_seen.b);
    g_seen.c_enabled = IsWindowEnabled(g_seen.c);
    headless::inject_key(VK_RETURN, true);
    headless::inject_key(VK_RETURN, false);
}

void CALLBACK click_ok(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    RECT r{};
    // Presses and releases 5 pixels inside the OK button's top-left corner, in screen coordinates.
    GetWindowRect(find_ok(), &r);
    headless::inject_button(r.left + 5, r.top + 5, MouseButton::kLeft, true);
    headless::inject_button(r.left + 5, r.top + 5, MouseButton::kLeft, false);
}

using MessageBox = UserTest;

TEST_F(MessageBox, EnterDismissesItAndTheOtherWindowsAreEnabledAgain) {
    g_seen = {};
    g_seen.a = top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
    g_seen.b = top(60, 0, 50, 50, WS_POPUP | WS_VISIBLE);
    g_seen.c = top(120, 0, 50, 50, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    // A thread timer with no window fires 20 ms in, dispatched by MessageBoxA's own loop. This
    // lets the callback act before MessageBoxA returns.
    SetTimer(nullptr, 0, 20, look_then_press);
    EXPECT_EQ(MessageBoxA(g_seen.a, "Идёт загрузка!", "", MB_ICONEXCLAMATION), IDOK);
    ASSERT_TRUE(g_seen.fired);
    EXPECT_FALSE(g_seen.a_enabled);
    // While the box was up, both of the thread's enabled windows were disabled.
    EXPECT_FALSE(g_seen.b_enabled);
    EXPECT_TRUE(IsWindowEnabled(g_seen.a));
    EXPECT_TRUE(IsWindowEnabled(g_seen.b));
    EXPECT_FALSE(IsWindowEnabled(g_seen.c));  // it was disabled before and stays so
    EXPECT_EQ(find_ok(), nullptr);            // the box is gone
}

TEST_F(MessageBox, ClickOnOkDismissesIt) {
    SetTimer(nullptr, 0, 20, click_ok);
    EXPECT_EQ(MessageBoxA(nullptr, "Текст", "Заголовок", MB_OK), IDOK);
}

}  // namespace
}  // namespace user_test
