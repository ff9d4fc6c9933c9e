// Input on the headless display: routing in client coordinates, double clicks, HTTRANSPARENT,
// capture changes and the caption move loop.
#include "platform/display/headless.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

using rt::display::MouseButton;
namespace headless = rt::display::headless;

class Input : public UserTest {
  protected:
    // Presses and releases the left button at one screen point with no move in between; both
    // events go through the headless display's input path, so they wait in the queue until pump()
    // delivers them.
    void click(int x, int y) {
        headless::inject_button(x, y, MouseButton::kLeft, true);
        headless::inject_button(x, y, MouseButton::kLeft, false);
    }
};

// Worked example: the frameless popup's client origin is at screen (300,200), and the child covers
// parent-client x 10..40 and y 20..50. Screen (315,225) is parent-client (15,25), which is inside
// the child, so the child gets (5,5). Screen (370,205) is parent-client (70,5), which is outside
// the child, so the parent gets it.
TEST_F(Input, ClicksArriveAtTheWindowUnderThePointerInClientCoordinates) {
    HWND p = top(300, 200, 100, 80, WS_POPUP | WS_VISIBLE);
    HWND c = child(p, 1, 10, 20, 30, 30);
    pump();
    watch({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE});
    click(300 + 15, 200 + 25);  // inside the child
    click(300 + 70, 200 + 5);   // beside it: the parent
    pump();
    // Each click shows up as a posted move, down and up. The press carries MK_LBUTTON; the release
    // carries 0 because no button is still held.
    expect_sequence({{c, WM_MOUSEMOVE, Kind::kPosted, 0, MAKELPARAM(5, 5)},
                     {c, WM_LBUTTONDOWN, Kind::kPosted, MK_LBUTTON, MAKELPARAM(5, 5)},
                     {c, WM_LBUTTONUP, Kind::kPosted, 0, MAKELPARAM(5, 5)},
                     {p, WM_MOUSEMOVE, Kind::kPosted, 0, MAKELPARAM(70, 5)},
                     {p, WM_LBUTTONDOWN, Kind::kPosted, MK_LBUTTON, MAKELPARAM(70, 5)},
                     {p, WM_LBUTTONUP, Kind::kPosted, 0, MAKELPARAM(70, 5)}});
    POINT pt;
    GetCursorPos(&pt);
    // The injected points also move the cursor that GetCursorPos reports; the last click was at x
    // 370.
    EXPECT_EQ(pt.x, 370);
}

// Each row gives a class and the message that the second of two quick preses one pixel apart must
// become: a double click for the class the test name ties to CS_DBLCLKS, a plain press otherwise.
TEST_F(Input, DoubleClicksOnlyForClassesWithCsDblclks) {
    struct Row {
        const char* cls;
        UINT second_press;
    } rows[] = {{"RecDbl", WM_LBUTTONDBLCLK}, {"Rec", WM_LBUTTONDOWN}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        HWND h = top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, row.cls);
        pump();
        watch({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
        click(10, 10);
        click(11, 10);
        pump();
        expect_sequence({{h, WM_LBUTTONDOWN, Kind::kPosted},
                         {h, WM_LBUTTONUP, Kind::kPosted},
                         {h, row.second_press, Kind::kPosted},
                         {h, WM_LBUTTONUP, Kind::kPosted}});
        // Destroyed so that the next row's window, at the same place, is not sharing the pointer
        // with this one.
        DestroyWindow(h);
    }
}

// Answering HTTRANSPARENT to every hit test makes the pointer search pass over windows of this
// class; everything else is recorded.
LRESULT CALLBACK transparent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return recording_proc(hwnd, msg, wp, lp);
}

// `below` covers parent-client (10,10)-(50,50) and the glass (10,10)-(30,30). (15,15) hits the
// glass, falls through to `below` and arrives as (5,5). (65,65) hits the second glass at
// (60,60)-(80,80), which has nothing under it but the parent, so the parent gets (65,65).
TEST_F(Input, HtTransparentPassesTheClickToTheWindowBelow) {
    register_class("Transparent", 0, transparent_proc);
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND below = child(p, 1, 10, 10, 40, 40);
    HWND glass = child(p, 2, 10, 10, 20, 20, "Transparent");
    // Raises the glass above `below` in z-order, so the hit test meets the transparent window
    // first and has to pass through it.
    SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND glass_on_parent = child(p, 3, 60, 60, 20, 20, "Transparent");
    pump();
    watch({WM_LBUTTONDOWN});
    click(15, 15);  // glass over `below`
    click(65, 65);  // glass over nothing but the parent
    pump();
    expect_sequence({{below, WM_LBUTTONDOWN, Kind::kPosted, MK_LBUTTON, MAKELPARAM(5, 5)},
                     {p, WM_LBUTTONDOWN, Kind::kPosted, MK_LBUTTON, MAKELPARAM(65, 65)}});
    (void)glass_on_parent;
}

// SetCapture returns the previous capture window. The loser is told by a sent WM_CAPTURECHANGED
// whose lParam is the new owner: b when b takes it, 0 when it is released.
TEST_F(Input, CaptureChangesAreAnnounced) {
    HWND a = top(0, 0, 10, 10);
    HWND b = top(20, 0, 10, 10);
    watch({WM_CAPTURECHANGED});
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    expect_sequence({{a, WM_CAPTURECHANGED, Kind::kSent, 0, reinterpret_cast<LPARAM>(b)},
                     {b, WM_CAPTURECHANGED, Kind::kSent, 0, 0}});
}

TEST_F(Input, CapturedMouseGoesToTheCaptureWindowWithNegativeCoordinates) {
    HWND a = top(100, 100, 10, 10, WS_POPUP | WS_VISIBLE);
    top(300, 300, 50, 50, WS_POPUP | WS_VISIBLE);
    pump();
    SetCapture(a);
    watch({WM_MOUSEMOVE});
    // (90,310) lies over neither window, yet the move goes to the capture window a. In a's client
    // coordinates it is (90-100, 310-100) = (-10,210); GET_X_LPARAM sign-extends the low word, so
    // it reads -10 and not 65526.
    headless::inject_mouse_move(90, 310);
    pump();
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(log()[0].lp), -10);
    EXPECT_EQ(GET_Y_LPARAM(log()[0].lp), 210);
    ReleaseCapture();
}

// Starts a caption move from a press in the client area: it turns off dispatching(), then sends
// WM_NCLBUTTONDOWN with HTCAPTION as if the caption had been pressed.
LRESULT CALLBACK drag_by_body_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        dispatching() = false;
        // The send returns only when the move loop has ended, so the WM_USER record pushed after
        // it follows WM_EXITSIZEMOVE in the log.
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        log().push_back({hwnd, WM_USER, Kind::kSent, 0, 0});  // marks the return of the loop
        return 0;
    }
    return recording_proc(hwnd, msg, wp, lp);
}

// The whole drag is queued before the press is handled, so the loop finds the moves and the
// release waiting and returns on the release.
TEST_F(Input, CaptionMoveLoopFollowsThePointerAndReturnsOnRelease) {
    register_class("Drag", 0, drag_by_body_proc);
    HWND h = top(100, 100, 50, 50, WS_POPUP | WS_VISIBLE, "Drag");
    pump();
    watch({WM_SYSCOMMAND, WM_CAPTURECHANGED, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_USER});
    // The press is 10,10 into the window at (100,100). The pointer ends at (150,140), which is
    // (40,30) from the press.
    headless::inject_button(110, 110, MouseButton::kLeft, true);
    headless::inject_mouse_move(130, 125);
    headless::inject_mouse_move(150, 140);
    headless::inject_button(150, 140, MouseButton::kLeft, false);
    pump();
    // The loop is entered through WM_SYSCOMMAND SC_MOVE|HTCAPTION. Releasing the button drops the
    // capture (lParam 0) before WM_EXITSIZEMOVE.
    expect_sequence({{h, WM_SYSCOMMAND, Kind::kSent, SC_MOVE | HTCAPTION},
                     {h, WM_ENTERSIZEMOVE},
                     {h, WM_CAPTURECHANGED, Kind::kSent, 0, 0},
                     {h, WM_EXITSIZEMOVE},
                     {h, WM_USER}});
    RECT r;
    GetWindowRect(h, &r);
    // The window moves by the pointer's total offset: (100+40, 100+30) = (140,130).
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 130);
}

}  // namespace
}  // namespace user_test
