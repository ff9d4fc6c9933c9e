// Creation, showing, moving and destruction: the messages and their order.
#include "platform/gdi32/gdi32.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

class Lifecycle : public UserTest {};

// WM_SHOWWINDOW is watched but absent from the expected sequence, because the window is created
// without being shown. WM_NCCALCSIZE carries FALSE at creation. WM_SIZE reports the full 250x73
// and WM_MOVE the requested (10,20), so the window has no frame.
TEST_F(Lifecycle, CreatingAPopupSendsCreationMessagesInOrder) {
    watch(
        {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    HWND h = top(10, 20, 250, 73);
    ASSERT_TRUE(IsWindow(h));
    expect_sequence({{h, WM_GETMINMAXINFO},
                     {h, WM_NCCREATE},
                     {h, WM_NCCALCSIZE, Kind::kSent, FALSE},
                     {h, WM_CREATE},
                     {h, WM_SIZE, Kind::kSent, SIZE_RESTORED, MAKELPARAM(250, 73)},
                     {h, WM_MOVE, Kind::kSent, 0, MAKELPARAM(10, 20)}});
    EXPECT_FALSE(IsWindowVisible(h));
}

// WM_PARENTNOTIFY comes after the child's WM_CREATE and WM_MOVE. Its wParam packs WM_CREATE in the
// low word and the id 7 in the high word, and its lParam is the child's handle. The id passed in
// place of a menu is what GetDlgCtrlID returns.
TEST_F(Lifecycle, CreatingAChildNotifiesItsParent) {
    HWND parent = top(0, 0, 100, 100);
    watch({WM_NCCREATE, WM_CREATE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW});
    HWND c = child(parent, 7, 5, 6, 20, 10, "Rec", WS_CHILD);
    expect_sequence({{c, WM_NCCREATE},
                     {c, WM_CREATE},
                     {c, WM_MOVE, Kind::kSent, 0, MAKELPARAM(5, 6)},
                     {parent, WM_PARENTNOTIFY, Kind::kSent, MAKEWPARAM(WM_CREATE, 7),
                      reinterpret_cast<LPARAM>(c)}});
    EXPECT_EQ(GetDlgCtrlID(c), 7);
    EXPECT_EQ(GetParent(c), parent);
}

TEST_F(Lifecycle, ShowingActivatesAndPaints) {
    HWND h = top(0, 0, 50, 50);
    watch({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS,
           WM_PAINT, WM_ERASEBKGND});
    // ShowWindow returns the earlier visibility: FALSE while the window is still hidden, TRUE when
    // it is hidden again later.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    pump();
    // Activation and focus happen between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. The paint
    // is posted, so it arrives only through pump(), and its erase comes during the paint.
    expect_sequence({{h, WM_SHOWWINDOW, Kind::kSent, TRUE},
                     {h, WM_WINDOWPOSCHANGING},
                     {h, WM_ACTIVATE, Kind::kSent, WA_ACTIVE},
                     {h, WM_SETFOCUS},
                     {h, WM_WINDOWPOSCHANGED},
                     {h, WM_PAINT, Kind::kPosted},
                     {h, WM_ERASEBKGND}});
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(Lifecycle, SetWindowPosReportsMoveAndSizeThroughWindowPosChanged) {
    HWND parent = top(100, 100, 200, 200);
    HWND c = child(parent, 1, 0, 0, 10, 10);
    watch({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
    // Moving and resizing together gives a WM_NCCALCSIZE with TRUE, then WM_MOVE and WM_SIZE, both
    // reported after WM_WINDOWPOSCHANGED.
    ASSERT_TRUE(MoveWindow(c, 30, 40, 50, 60, TRUE));
    expect_sequence({{c, WM_WINDOWPOSCHANGING},
                     {c, WM_NCCALCSIZE, Kind::kSent, TRUE},
                     {c, WM_WINDOWPOSCHANGED},
                     {c, WM_MOVE, Kind::kSent, 0, MAKELPARAM(30, 40)},
                     {c, WM_SIZE, Kind::kSent, SIZE_RESTORED, MAKELPARAM(50, 60)}});
    RECT r;
    GetWindowRect(c, &r);
    // Screen coordinates: left = 100 + 30 = 130; bottom = 100 + 40 + 60 = 200.
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.bottom, 200);
    // Cleared so that the second sequence is checked on its own.
    log().clear();
    // A one-pixel move with SWP_NOSIZE gives no WM_NCCALCSIZE and no WM_SIZE, only the position
    // messages.
    SetWindowPos(c, nullptr, 31, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    expect_sequence({{c, WM_WINDOWPOSCHANGING},
                     {c, WM_WINDOWPOSCHANGED},
                     {c, WM_MOVE, Kind::kSent, 0, MAKELPARAM(31, 40)}});
}

TEST_F(Lifecycle, DestructionGoesParentFirstThenNcDestroyChildrenFirst) {
    HWND p = top(0, 0, 100, 100);
    HWND c = child(p, 1, 0, 0, 50, 50, "Rec", WS_CHILD);
    HWND g = child(c, 2, 0, 0, 10, 10, "Rec", WS_CHILD);
    watch({WM_DESTROY, WM_NCDESTROY});
    ASSERT_TRUE(DestroyWindow(p));
    // WM_DESTROY goes down the tree from the destroyed window; WM_NCDESTROY comes back up from the
    // deepest descendant.
    expect_sequence({{p, WM_DESTROY},
                     {c, WM_DESTROY},
                     {g, WM_DESTROY},
                     {g, WM_NCDESTROY},
                     {c, WM_NCDESTROY},
                     {p, WM_NCDESTROY}});
    for (HWND h : {p, c, g}) EXPECT_FALSE(IsWindow(h));
}

LRESULT CALLBACK self_destroying_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // On WM_USER it destroys its own window and still returns a value to the sender.
    if (msg == WM_USER) {
        DestroyWindow(hwnd);
        return 5;  // returning after the window is gone must be safe
    }
    return recording_proc(hwnd, msg, wp, lp);
}

TEST_F(Lifecycle, DestroyingAWindowInsideItsOwnHandlerIsSafe) {
    register_class("SelfDestroy", 0, self_destroying_proc);
    HWND h = top(0, 0, 10, 10, WS_POPUP, "SelfDestroy");
    watch({WM_DESTROY, WM_NCDESTROY});
    // The sender receives the handler's 5 even though the window is gone by then. Both destroy
    // messages arrive during the send.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 5);
    expect_sequence({{h, WM_DESTROY}, {h, WM_NCDESTROY}});
    EXPECT_FALSE(IsWindow(h));
    // A send to the dead handle is refused and answers 0.
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
}

TEST_F(Lifecycle, MessagesToADestroyedWindowAreDroppedOrRefused) {
    HWND h = top(0, 0, 10, 10);
    ASSERT_TRUE(PostMessageA(h, WM_USER + 1, 1, 2));
    // Destroying the window throws away its queued message, so pump() delivers nothing; posting to
    // the dead handle fails.
    DestroyWindow(h);
    EXPECT_FALSE(PostMessageA(h, WM_USER + 2, 0, 0));
    // The watch starts after the destruction, so it catches only something delivered by pump()
    // itself.
    watch({WM_USER + 1, WM_USER + 2});
    pump();
    EXPECT_TRUE(log().empty());
}

// A window rectangle is on the screen whatever frames the ancestors and the window itself
// have: its offset in the parent's client area from the parent's client origin.
TEST_F(Lifecycle, WindowRectanglesOfNestedFramedWindowsAreOnTheScreen) {
    // Parent has a caption; `framed` has both a client edge and a border. Each row gives a window
    // rectangle in its parent's client coordinates: 60x40 at (10,20), and 5x6 at (3,4) inside
    // framed's client area.
    HWND parent = top(100, 50, 200, 150, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    HWND framed = CreateWindowExA(WS_EX_CLIENTEDGE, "Rec", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                  10, 20, 60, 40, parent, nullptr, nullptr, nullptr);
    HWND inner = child(framed, 2, 3, 4, 5, 6);
    struct Row {
        HWND hwnd, parent;
        RECT in_parent;
    } rows[] = {{framed, parent, {10, 20, 70, 60}}, {inner, framed, {3, 4, 8, 10}}};
    for (const Row& row : rows) {
        POINT origin{0, 0};
        // The parent's client origin on the screen already includes the frames of the parent and
        // of its ancestors.
        ClientToScreen(row.parent, &origin);
        RECT r{};
        ASSERT_TRUE(GetWindowRect(row.hwnd, &r));
        EXPECT_EQ(r.left, origin.x + row.in_parent.left);
        EXPECT_EQ(r.top, origin.y + row.in_parent.top);
        EXPECT_EQ(r.right, origin.x + row.in_parent.right);
        EXPECT_EQ(r.bottom, origin.y + row.in_parent.bottom);
    }
    POINT client{0, 0};
    ClientToScreen(parent, &client);
    EXPECT_GT(client.y, 50) << "the caption lies above the parent's client area";
}

// Turns a raw number into a window handle so that made-up values can be passed to the API.
HWND handle_from(uint64_t value) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// Stale and foreign handles: never dereferenced, always refused. Beside a destroyed window's
// handle, values that differ from a live window's handle in one part only (the slot's
// generation, the kind of object, bits above 32) and another kind of handle altogether; the
// live window stays untouched by every call.
TEST_F(Lifecycle, StaleAndForgedHandlesAreRefused) {
    // h's handle is already stale before `live` is made.
    HWND h = top(0, 0, 10, 10);
    DestroyWindow(h);
    HWND live = top(0, 0, 10, 10);
    // The marker 99 is checked at the end to show that no call on a forged handle, including the
    // SetWindowLongPtrA that writes 1, reached `live`.
    SetWindowLongPtrA(live, GWLP_USERDATA, 99);
    uint64_t v = reinterpret_cast<uintptr_t>(live);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // Apart from the stale handle, the arbitrary value and null, each entry changes one bit field
    // of live's value. It flips bit 16, puts 6 in bits 28 to 31, sets bit 32, or puts 0xFFFE in
    // the low 16 bits. The two masks also clear every bit above 32. The last entry is a brush
    // handle.
    HWND forged[] = {h,
                     handle_from(0x12345678),
                     nullptr,
                     handle_from(v ^ (uint64_t{1} << 16)),
                     handle_from((v & 0x0FFFFFFF) | (uint64_t{6} << 28)),
                     handle_from(v | (uint64_t{1} << 32)),
                     handle_from((v & 0xFFFF0000) | 0xFFFE),
                     reinterpret_cast<HWND>(brush)};
    for (HWND bad : forged) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(bad));
        // The buffer starts as "x", so the check that follows shows that a refused GetWindowTextA
        // still leaves an empty string.
        char text[8] = "x";
        RECT r{};
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_EQ(GetWindowTextA(bad, text, 8), 0);
        EXPECT_EQ(text[0], '\0');
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_FALSE(GetClientRect(bad, &r));
        // Index 0 is the first extra byte of the window; the others are fixed fields. Each must
        // read 0 for a refused handle.
        for (int index : {GWL_STYLE, GWLP_ID, GWLP_USERDATA, GWLP_WNDPROC, 0})
            EXPECT_EQ(GetWindowLongPtrA(bad, index), 0) << index;
        EXPECT_EQ(SendMessageA(bad, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(GetDC(bad), nullptr);
        EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
        EXPECT_FALSE(UpdateWindow(bad));
        PAINTSTRUCT ps{};
        EXPECT_EQ(BeginPaint(bad, &ps), nullptr);
        EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 1, 1, 0));
        EXPECT_EQ(SetWindowLongPtrA(bad, GWLP_USERDATA, 1), 0);
        EXPECT_FALSE(SetPropA(bad, "p", reinterpret_cast<HANDLE>(1)));
        if (bad) {  // NULL makes a thread timer
            EXPECT_EQ(SetTimer(bad, 1, 10, nullptr), 0u);
        }
        EXPECT_FALSE(DestroyWindow(bad));
    }
    EXPECT_TRUE(IsWindow(live));
    EXPECT_EQ(GetWindowLongPtrA(live, GWLP_USERDATA), 99);
    // The brush serves only as a handle of another kind and is released here.
    DeleteObject(brush);
}

HINSTANCE instance_from(uintptr_t value) {
    return reinterpret_cast<HINSTANCE>(value);
}

// Every field GetWindowLongPtrA reads, through both widths, and the extra bytes of the class
// (out of range: 0).
TEST_F(Lifecycle, WindowLongsReadEachField) {
    // The class has 16 extra bytes. It is unregistered first so that registration succeeds even if
    // the name is already taken.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = recording_proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "Extra";
    UnregisterClassA("Extra", nullptr);
    ASSERT_TRUE(RegisterClassExA(&wc));
    HWND owner = top(0, 0, 50, 50);
    // For a popup, GWLP_HWNDPARENT reads back the owner, and the instance 0x4000 is read back as
    // given. The child gets id 42 through the menu argument.
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW, "Extra", "", WS_POPUP, 0, 0, 5, 5, owner,
                                 nullptr, instance_from(0x4000), nullptr);
    HWND c = CreateWindowExA(WS_EX_CLIENTEDGE, "Extra", "", WS_CHILD | WS_DISABLED, 1, 2, 8, 9,
                             owner, reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_TRUE(popup && c);
    // Fills the 16 extra bytes: eight at 0, then -2 at 8 and 5 at 12, giving the layout in the
    // rows' byte comment.
    SetWindowLongPtrA(c, GWLP_USERDATA, -7);
    SetWindowLongPtrA(c, 0, 0x1122334455667788);
    SetWindowLongA(c, 8, -2);
    SetWindowLongA(c, 12, 5);
    // Marks rows whose 32-bit reading is not checked.
    constexpr LONG_PTR kPointer = 0x7EADBEEF;  // no 32-bit reading of a pointer field
    struct Row {
        HWND hwnd;
        int index;
        LONG_PTR wide;    // GetWindowLongPtrA
        LONG_PTR narrow;  // GetWindowLongA
    } rows[] = {
        {c, GWLP_ID, 42, 42},
        {c, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_DISABLED),
         static_cast<LONG>(WS_CHILD | WS_DISABLED)},
        {c, GWL_EXSTYLE, WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE},
        {c, GWLP_USERDATA, -7, -7},
        {c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_proc), kPointer},
        {c, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner), kPointer},
        {c, GWLP_HINSTANCE, 0, kPointer},
        {popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner), kPointer},
        {popup, GWLP_HINSTANCE, 0x4000, kPointer},
        {popup, GWL_EXSTYLE, WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW},
        {popup, GWLP_ID, 0, 0},
        // Extra bytes, little-endian: 88 77 66 55 44 33 22 11 | FE FF FF FF | 05 00 00 00.
        {c, 0, 0x1122334455667788, 0x55667788},
        {c, 4, static_cast<LONG_PTR>(0xFFFFFFFE11223344), 0x11223344},
        {c, 8, 0x5FFFFFFFE, -2},
        {c, 12, 0, 5},  // 8 bytes from 12 run past the end
        {c, 16, 0, 0},
        {c, -100, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GetWindowLongPtrA(row.hwnd, row.index), row.wide);
        if (row.narrow != kPointer) {
            EXPECT_EQ(GetWindowLongA(row.hwnd, row.index), row.narrow);
        }
    }
    DestroyWindow(popup);
}

TEST_F(Lifecycle, LongsPropertiesAndText) {
    HWND h = top(0, 0, 10, 10);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(recording_proc));
    LONG_PTR old =
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self_destroying_proc));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(recording_proc));
    // CallWindowProcA calls the saved procedure directly, bypassing the procedure now installed.
    EXPECT_EQ(CallWindowProcA(reinterpret_cast<WNDPROC>(old), h, WM_GETTEXTLENGTH, 0, 0), 3);
    // Restores the recording procedure so that later messages are logged.
    SetWindowLongPtrA(h, GWLP_WNDPROC, old);
    SetPropA(h, "KT_WindowID", reinterpret_cast<HANDLE>(1));
    // Property names match regardless of case.
    EXPECT_EQ(GetPropA(h, "kt_windowid"), reinterpret_cast<HANDLE>(1));
    // RemovePropA returns the stored value, after which a lookup finds nothing.
    EXPECT_EQ(RemovePropA(h, "KT_WindowID"), reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(GetPropA(h, "KT_WindowID"), nullptr);
    watch({WM_SETTEXT});
    EXPECT_TRUE(SetWindowTextA(h, "Идёт загрузка!"));
    ASSERT_EQ(log().size(), 1u);
    char buf[6];
    // A six-byte buffer takes the first five characters and a terminator. GetWindowTextLengthA
    // still answers the full 14.
    EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Идёт ");
    EXPECT_EQ(GetWindowTextLengthA(h), 14);
}

TEST_F(Lifecycle, AdjustWindowRectExAddsTheFrameOfTheStyle) {
    struct Row {
        DWORD style, ex;
        RECT expected;
    } rows[] = {
        {WS_POPUP, 0, {0, 0, 250, 73}},
        {WS_CHILD, WS_EX_CLIENTEDGE, {-2, -2, 252, 75}},
        {WS_POPUP | WS_CAPTION, 0, {-3, -26, 253, 76}},
    };
    for (const Row& row : rows) {
        RECT r{0, 0, 250, 73};
        AdjustWindowRectEx(&r, row.style, FALSE, row.ex);
        EXPECT_TRUE(EqualRect(&r, &row.expected)) << row.style;
    }
}

}  // namespace
}  // namespace user_test
