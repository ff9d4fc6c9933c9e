// The list box: notifications only for user input, the double-click order, keyboard and wheel,
// item operations and their error results, many rows.
#include <string>

#include "platform/display/headless.h"
#include "tests/platform/controls/pump.h"

namespace user_test {
namespace {

using rt::display::MouseButton;
namespace headless = rt::display::headless;

// Row height in pixels. The list is 5 rows tall, so 5 rows are visible at once.
constexpr int kRow = 16;

class ListBox : public UserTest {
  protected:
    // Builds a list box exactly 5 * kRow = 80 pixels tall, since LBS_NOINTEGRALHEIGHT keeps the
    // height as given. It has control id 9, row height kRow and items named "item 0", "item 1" and
    // so on. Its 120-pixel width includes the vertical scroll bar at the right edge.
    HWND make(HWND parent, int items, DWORD extra = LBS_NOTIFY) {
        HWND lb = CreateWindowExA(
            0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | extra, 0,
            0, 120, 5 * kRow, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
        SendMessageA(lb, LB_SETITEMHEIGHT, 0, kRow);
        for (int i = 0; i < items; ++i)
            SendMessageA(lb, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
        return lb;
    }
    // Packs the list box's id 9 with a notification code to form WM_COMMAND's wParam.
    static WPARAM code(WORD c) { return MAKEWPARAM(9, c); }
};

void click(int x, int y) {
    headless::inject_button(x, y, MouseButton::kLeft, true);
    headless::inject_button(x, y, MouseButton::kLeft, false);
}

TEST_F(ListBox, OnlyUserInputSendsSelChange) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE, "RecDbl");
    HWND lb = make(p, 10);
    watch({WM_COMMAND});
    // Setting the selection by message returns the index and sends no notification.
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    expect_sequence({});
    // y = 3 * 16 + 5 = 53 falls in row 3, so the click selects index 3 and LBN_SELCHANGE is sent.
    click(10, 3 * kRow + 5);
    pump_to(p);
    drop_focus_notifications();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    expect_sequence(
        {{p, WM_COMMAND, Kind::kSent, code(LBN_SELCHANGE), reinterpret_cast<LPARAM>(lb)}});
}

TEST_F(ListBox, DoubleClickReachesTheLoopBeforeLbnDblclk) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND lb = make(p, 10);
    pump();
    watch({WM_COMMAND});
    // Two clicks at y 21 in row 1, one pixel apart, are close enough for the second press to
    // become WM_LBUTTONDBLCLK.
    click(10, kRow + 5);
    click(11, kRow + 5);
    MSG m;
    // This loop logs WM_LBUTTONDBLCLK as it leaves the queue. The expected order therefore shows
    // the first click's LBN_SELCHANGE before it and LBN_DBLCLK after it.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.hwnd == lb && m.message == WM_LBUTTONDBLCLK)
            log().push_back({lb, m.message, Kind::kPosted, m.wParam, m.lParam});
        DispatchMessageA(&m);
    }
    drop_focus_notifications();
    expect_sequence({{p, WM_COMMAND, Kind::kSent, code(LBN_SELCHANGE)},
                     {lb, WM_LBUTTONDBLCLK, Kind::kPosted},
                     {p, WM_COMMAND, Kind::kSent, code(LBN_DBLCLK)}});
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBox, KeysMoveTheSelectionAndScrollItIntoView) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND lb = make(p, 20);
    SetFocus(lb);
    struct Row {
        uint32_t vk;
        LRESULT sel, top;
    } rows[] = {{VK_DOWN, 0, 0},   {VK_DOWN, 1, 0}, {VK_NEXT, 5, 1}, {VK_END, 19, 15},
                {VK_DOWN, 19, 15}, {VK_UP, 18, 15}, {VK_HOME, 0, 0}, {VK_PRIOR, 0, 0}};
    watch({WM_COMMAND});
    int changes = 0;
    LRESULT last = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vk);
        headless::inject_key(row.vk, true);
        headless::inject_key(row.vk, false);
        pump_to(p);
        drop_focus_notifications();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), row.sel);
        EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), row.top);
        // The selections 0, 1, 5, 19, 18 and 0 make 6 changes, so 6 LBN_SELCHANGE are expected.
        changes += row.sel != last;
        last = row.sel;
    }
    EXPECT_EQ(static_cast<int>(log().size()), changes);  // none when the selection stays put
}

TEST_F(ListBox, TypedCharactersSelectByPrefix) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND lb = make(p, 0);
    for (const char* s : {"Альфа", "Бета", "Бином", "Гамма"})
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(lb);
    // Injects each byte of the literal as a character. The selection lands on index 2, the item
    // that starts with both characters, and not on index 1, which shares only the first.
    for (char c : std::string("Би")) headless::inject_char(static_cast<uint8_t>(c));
    pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBox, WheelAndScrollBarScroll) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND lb = make(p, 30);
    pump();
    headless::inject_wheel(10, 10, -1);
    pump();
    // One wheel notch down with 30 items moves the top index from 0 to 3.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 3);
    // x 115 lies in the scroll bar at the right of the 120-wide list box, and y 77 lies near its
    // bottom.
    click(115, 5 * kRow - 3);  // the bar's down arrow
    pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 4);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);  // the bar selects nothing
}

TEST_F(ListBox, ItemOperationsAndTheirErrors) {
    HWND p = top(0, 0, 200, 100, WS_POPUP);
    // extra 0 drops LBS_NOTIFY, and the items are "item 0" to "item 2".
    HWND lb = make(p, 3, 0);
    auto send = [&](UINT msg, WPARAM wp, LPARAM lp = 0) { return SendMessageA(lb, msg, wp, lp); };
    auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    EXPECT_EQ(send(LB_GETCURSEL, 0), LB_ERR);
    // The items are now item 0, new, item 1 and item 2. Inserting at -1 appends at index 4, and
    // index 9, past the end, is refused.
    EXPECT_EQ(send(LB_INSERTSTRING, 1, text("new")), 1);
    EXPECT_EQ(send(LB_INSERTSTRING, static_cast<WPARAM>(-1), text("last")), 4);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, text("x")), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, 3), 3);
    // Deleting index 1 leaves item 0, item 1, item 2 and last, and the selected "item 2" shifts
    // from 3 to 2. LB_GETTEXT then reads it back with length 6.
    EXPECT_EQ(send(LB_DELETESTRING, 1), 4);  // the selection moves with its item
    EXPECT_EQ(send(LB_GETCURSEL, 0), 2);
    char buf[32];
    EXPECT_EQ(send(LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 6);
    EXPECT_STREQ(buf, "item 2");
    EXPECT_EQ(send(LB_GETTEXTLEN, 7), LB_ERR);
    EXPECT_EQ(send(LB_DELETESTRING, 7), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // and yet it clears
    EXPECT_EQ(send(LB_GETCURSEL, 0), LB_ERR);
    // A height of 256 is refused, and the row height stays kRow.
    EXPECT_EQ(send(LB_SETITEMHEIGHT, 0, 256), LB_ERR);
    EXPECT_EQ(send(LB_GETITEMHEIGHT, 0), kRow);
    // The exact search from -1 covers the whole list and ignores case, so it finds "last" at 3.
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("LAST")), 3);
    // y 18 lies in row 1, inside an item, so the high word is 0. y 66 lies in row 4, below the
    // last of the four items, so the nearest item, 3, comes back with high word 1.
    EXPECT_EQ(send(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, kRow + 2)), MAKELONG(1, 0));
    EXPECT_EQ(send(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 4 * kRow + 2)), MAKELONG(3, 1));
    EXPECT_EQ(send(LB_RESETCONTENT, 0), LB_OKAY);
    EXPECT_EQ(send(LB_GETCOUNT, 0), 0);
}

TEST_F(ListBox, ThousandsOfRows) {
    HWND p = top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    HWND lb = make(p, 5000, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 5000);
    SendMessageA(lb, LB_SETCURSEL, 4321, 0);
    // Selecting 4321 scrolls just far enough to show it as the last visible row, so the top
    // becomes 4321 - 4 = 4317.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 4317);
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 4999, 0), LB_OKAY);
    // The top index asked for is 4999, but it comes out as 5000 - 5 = 4995.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 4995);  // the last page stays full
    // Paints the parent while the list holds thousands of rows.
    UpdateWindow(p);
}

}  // namespace
}  // namespace user_test
