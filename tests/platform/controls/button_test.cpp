// Check boxes: automatic and parent-driven toggling, BN_CLICKED, BM_CLICK, push buttons.
#include "platform/display/headless.h"
#include "tests/platform/controls/pump.h"

namespace user_test {
namespace {

using rt::display::MouseButton;
namespace headless = rt::display::headless;

using Button = UserTest;

// The button spans (10,10) to (90,30) in its parent and has control id 3. A click at screen
// (15,15) hits it when the parent sits at the origin, and its notifications carry 3 in the low
// word.
HWND make_button(HWND parent, DWORD type) {
    return CreateWindowExA(0, "BUTTON", "Запись", WS_CHILD | WS_VISIBLE | type, 10, 10, 80, 20,
                           parent, reinterpret_cast<HMENU>(3), nullptr, nullptr);
}

TEST_F(Button, ClicksToggleOnlyAutomaticBoxesAndAlwaysNotify) {
    struct Row {
        DWORD type;
        // These are the check states after the injected click and after the BM_CLICK that follows.
        // An automatic box toggles, a three-state box goes checked then indeterminate, and a plain
        // BS_CHECKBOX stays unchecked.
        LRESULT after_one, after_two;
    } rows[] = {{BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
                {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
                {BS_AUTO3STATE, BST_CHECKED, BST_INDETERMINATE}};
    HWND p = top(0, 0, 100, 40, WS_POPUP | WS_VISIBLE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        HWND b = make_button(p, row.type);
        // Pumps the messages queued by creation before watching, so the log holds only this
        // click's notifications.
        pump();
        watch({WM_COMMAND});
        headless::inject_button(15, 15, MouseButton::kLeft, true);
        headless::inject_button(15, 15, MouseButton::kLeft, false);
        // Marks what the queue dispatches to p as posted. BN_CLICKED comes from the button's own
        // handler, so it is recorded as sent.
        pump_to(p);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), row.after_one);
        EXPECT_EQ(GetFocus(), b);
        SendMessageA(b, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), row.after_two);
        LPARAM from = reinterpret_cast<LPARAM>(b);
        // One BN_CLICKED comes for the mouse click and one for BM_CLICK, for every style, whether
        // or not the state changed.
        expect_sequence({{p, WM_COMMAND, Kind::kSent, MAKEWPARAM(3, BN_CLICKED), from},
                         {p, WM_COMMAND, Kind::kSent, MAKEWPARAM(3, BN_CLICKED), from}});
        DestroyWindow(b);
    }
}

TEST_F(Button, PressReleasedOutsideIsNoClick) {
    HWND p = top(0, 0, 200, 40, WS_POPUP | WS_VISIBLE);
    HWND b = make_button(p, BS_AUTOCHECKBOX);
    pump();
    watch({WM_COMMAND});
    headless::inject_button(15, 15, MouseButton::kLeft, true);
    // The release lands at x 150, inside the 200-wide parent but outside the button, so the press
    // brings neither a toggle nor a WM_COMMAND.
    headless::inject_button(150, 15, MouseButton::kLeft, false);
    pump();
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    expect_sequence({});
}

TEST_F(Button, SetCheckWorksOnBoxesOnlyAndDisabledButtonsStayQuiet) {
    HWND p = top(0, 0, 100, 40, WS_POPUP | WS_VISIBLE);
    HWND box = make_button(p, BS_CHECKBOX);
    HWND push = make_button(p, BS_PUSHBUTTON);
    EXPECT_EQ(SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A two-state box reads BST_INDETERMINATE back as BST_CHECKED.
    SendMessageA(box, BM_SETCHECK, BST_INDETERMINATE, 0);  // two-state: taken as checked
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    // A push button accepts BM_SETCHECK with result 0 but keeps no check state.
    EXPECT_EQ(SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EnableWindow(box, FALSE);
    watch({WM_COMMAND});
    // A disabled button takes BM_CLICK without sending BN_CLICKED.
    SendMessageA(box, BM_CLICK, 0, 0);
    expect_sequence({});
}

}  // namespace
}  // namespace user_test
