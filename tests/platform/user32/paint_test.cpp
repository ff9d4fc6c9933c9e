// Painting: parent before child, erase inside BeginPaint, and the pixels that reach the screen.
#include <algorithm>
#include <vector>

#include "platform/display/headless.h"
#include "platform/gdi32/gdi32.h"
#include "platform/user32/display_window.h"
#include "tests/platform/user32/recorder.h"

namespace user_test {
namespace {

class Paint : public UserTest {};

TEST_F(Paint, ParentPaintsBeforeChildAndErasesInsideBeginPaint) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND c = child(p, 1, 10, 10, 20, 20);
    pump();
    watch({WM_PAINT, WM_ERASEBKGND});
    InvalidateRect(p, nullptr, TRUE);
    pump();
    expect_sequence({{p, WM_PAINT, Kind::kPosted},
                     {p, WM_ERASEBKGND},
                     {c, WM_PAINT, Kind::kPosted},
                     {c, WM_ERASEBKGND}});
    log().clear();
    InvalidateRect(c, nullptr, FALSE);  // a child alone never invalidates its parent
    pump();
    expect_sequence({{c, WM_PAINT, Kind::kPosted}});
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndOnlyWhenInvalid) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    pump();
    watch({WM_PAINT});
    UpdateWindow(p);
    EXPECT_TRUE(log().empty());
    InvalidateRect(p, nullptr, FALSE);
    UpdateWindow(p);
    expect_sequence({{p, WM_PAINT, Kind::kSent}});
    RedrawWindow(p, nullptr, nullptr, RDW_INTERNALPAINT);
    pump();
    pump();
    EXPECT_EQ(log().size(), 2u);  // the internal paint comes once
}

// GetUpdateRect answers the bounds of the update region (none once painted, none for a hidden
// window, FALSE for a destroyed one) and sends WM_ERASEBKGND only when asked to and an erase is
// pending.
TEST_F(Paint, GetUpdateRectTellsTheBoundsAndErasesOnlyWhenAsked) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND c = child(p, 1, 10, 10, 40, 30);
    pump();
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
    EXPECT_TRUE(IsRectEmpty(&r));
    RECT a{2, 3, 5, 6}, b{20, 10, 30, 25};
    InvalidateRect(c, &a, FALSE);
    EXPECT_TRUE(GetUpdateRect(c, nullptr, FALSE));
    InvalidateRect(c, &b, FALSE);
    EXPECT_TRUE(GetUpdateRect(c, &r, FALSE));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 25);
    watch({WM_ERASEBKGND, WM_PAINT});
    EXPECT_TRUE(GetUpdateRect(c, &r, TRUE));
    EXPECT_TRUE(log().empty()) << "no erase pending";
    InvalidateRect(c, &a, TRUE);
    EXPECT_TRUE(GetUpdateRect(c, &r, FALSE));
    EXPECT_TRUE(log().empty()) << "not asked to erase";
    EXPECT_TRUE(GetUpdateRect(c, &r, TRUE));
    expect_sequence({{c, WM_ERASEBKGND}});
    log().clear();
    UpdateWindow(c);
    // The class has no brush: the default erase answers 0, so the erase is still pending for
    // BeginPaint.
    expect_sequence({{c, WM_PAINT}, {c, WM_ERASEBKGND}});
    EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
    ShowWindow(c, SW_HIDE);
    InvalidateRect(c, nullptr, FALSE);
    EXPECT_FALSE(GetUpdateRect(c, &r, FALSE)) << "a hidden window gathers no update region";
    DestroyWindow(c);
    EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
}

// UpdateWindow paints the window and then its descendants that need it, parents first, and
// a leaf without a region is left alone.
TEST_F(Paint, UpdateWindowPaintsDescendantsAfterTheWindow) {
    HWND p = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND c = child(p, 1, 10, 10, 50, 50);
    HWND g = child(c, 2, 5, 5, 10, 10);
    HWND leaf = child(p, 3, 70, 70, 10, 10);
    pump();
    watch({WM_PAINT});
    InvalidateRect(p, nullptr, FALSE);
    UpdateWindow(p);
    expect_sequence({{p, WM_PAINT}, {c, WM_PAINT}, {g, WM_PAINT}, {leaf, WM_PAINT}});
    log().clear();
    InvalidateRect(g, nullptr, FALSE);
    UpdateWindow(p);
    expect_sequence({{g, WM_PAINT}});
    log().clear();
    UpdateWindow(leaf);
    EXPECT_TRUE(log().empty());
    pump();
    EXPECT_TRUE(log().empty()) << "nothing left to paint";
}

TEST_F(Paint, TheClassBrushReachesTheScreen) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    register_class("Red", 0, recording_proc, red);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    register_class("Blue", 0, recording_proc, blue);
    HWND p = top(500, 400, 40, 30, WS_POPUP | WS_VISIBLE, "Red");
    child(p, 1, 10, 10, 5, 5, "Blue");
    pump();
    EXPECT_EQ(rt::display::headless::pixel_at_screen(500, 400) & 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(rt::display::headless::pixel_at_screen(512, 412) & 0xFFFFFF, 0x0000FF);
    auto pixels = rt::display::headless::read_pixels(rt_display_window_of(p));
    ASSERT_EQ(pixels.size(), 40u * 30u);
    EXPECT_EQ(pixels[29 * 40 + 39] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(red);
    DeleteObject(blue);
}

// The window system lost the window's pixels (uncovered on a desktop that keeps no copy): what
// the window last drew is shown again without a repaint by the program.
TEST_F(Paint, LostPixelsArePresentedAgainWithoutARepaint) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    register_class("RedAgain", 0, recording_proc, red);
    HWND p = top(300, 200, 40, 30, WS_POPUP | WS_VISIBLE, "RedAgain");
    pump();
    rt::display::WindowId id = rt_display_window_of(p);
    watch({WM_PAINT, WM_ERASEBKGND});
    rt::display::headless::inject_expose(id, 0xFF00FF00u);
    EXPECT_EQ(rt::display::headless::pixel_at_screen(320, 215) & 0xFFFFFF, 0x00FF00);
    pump();
    auto pixels = rt::display::headless::read_pixels(id);
    ASSERT_EQ(pixels.size(), 40u * 30u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u), 40 * 30);
    EXPECT_TRUE(log().empty()) << "the program was asked to paint";
    DeleteObject(red);
}

// Paints the whole client area in the colour kept in its GWLP_USERDATA, so that the screen
// shows which window painted where; records each paint's clip box.
RECT g_last_clip;
LRESULT CALLBACK colour_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return recording_proc(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    GetClipBox(dc, &g_last_clip);
    RECT all;
    GetClientRect(hwnd, &all);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

void set_colour(HWND hwnd, COLORREF colour) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    InvalidateRect(hwnd, nullptr, FALSE);
}

uint32_t screen_rgb(int x, int y) {
    return static_cast<uint32_t>(rt::display::headless::pixel_at_screen(x, y)) & 0xFFFFFF;
}
// The screen shows COLORREF c as 0xRRGGBB.
uint32_t shown(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class PaintGeometry : public UserTest {
  protected:
    static constexpr COLORREF kTop = RGB(200, 0, 0), kMid = RGB(0, 0, 200), kInner = RGB(0, 200, 0);
    void SetUp() override {
        UserTest::SetUp();
        register_class("Colour", 0, colour_proc);
        p = top(200, 100, 100, 80, WS_POPUP | WS_VISIBLE, "Colour");
        c = child(p, 1, 10, 10, 50, 40, "Colour");
        g = child(c, 2, 5, 5, 20, 20, "Colour");
        set_colour(p, kTop);
        set_colour(c, kMid);
        set_colour(g, kInner);
        pump();
    }
    POINT screen_origin(HWND h) {
        POINT o{0, 0};
        ClientToScreen(h, &o);
        return o;
    }
    HWND p = nullptr, c = nullptr, g = nullptr;
};

// Origins and clips are worked out once and kept until something moves: every kind of move
// below must reach what a grandchild reports and where it paints.
TEST_F(PaintGeometry, MovesAndResizesReachTheOriginsAndTheClipsOfDescendants) {
    ASSERT_EQ(screen_rgb(216, 116), shown(kInner));
    ASSERT_EQ(screen_origin(g).x, 215);
    struct Row {
        const char* what;
        int moved;         // 0 top, 1 child, 2 grandchild
        RECT to;           // x, y, width, height
        POINT g_origin;    // the grandchild's client origin on the screen afterwards
        POINT inner, mid;  // screen points that must show the inner and the middle colour
    } rows[] = {
        {"child moves", 1, {30, 20, 50, 40}, {235, 125}, {236, 126}, {231, 121}},
        {"top moves", 0, {300, 150, 100, 80}, {335, 175}, {336, 176}, {331, 171}},
        {"grandchild moves", 2, {10, 0, 20, 20}, {340, 170}, {341, 171}, {335, 171}},
        // The middle window shrinks to 14x8: the grandchild is cut at the middle's edge.
        {"child shrinks", 1, {30, 20, 14, 8}, {340, 170}, {343, 170}, {333, 171}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        screen_origin(g);  // looked up before the move
        HWND which[] = {p, c, g};
        MoveWindow(which[row.moved], row.to.left, row.to.top, row.to.right, row.to.bottom, TRUE);
        pump();
        POINT o = screen_origin(g);
        EXPECT_EQ(o.x, row.g_origin.x);
        EXPECT_EQ(o.y, row.g_origin.y);
        EXPECT_EQ(screen_rgb(row.inner.x, row.inner.y), shown(kInner));
        EXPECT_EQ(screen_rgb(row.mid.x, row.mid.y), shown(kMid));
    }
    // After the last row the grandchild's lower part lies outside the shrunken middle window:
    // the top window shows there although the grandchild paints its whole client area.
    EXPECT_EQ(screen_rgb(343, 180), shown(kTop));
}

// BeginPaint's DC is clipped to the update region's bounds: a handler that fills its whole
// client area changes only the invalid part on the screen.
TEST_F(PaintGeometry, PaintingIsClippedToTheInvalidPart) {
    RECT part{70, 5, 90, 15};
    SetWindowLongPtrA(p, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(250, 250, 0)));
    InvalidateRect(p, &part, FALSE);
    UpdateWindow(p);
    pump();
    EXPECT_EQ(g_last_clip.left, 70);
    EXPECT_EQ(g_last_clip.top, 5);
    EXPECT_EQ(g_last_clip.right, 90);
    EXPECT_EQ(g_last_clip.bottom, 15);
    EXPECT_EQ(screen_rgb(275, 110), shown(RGB(250, 250, 0)));
    for (POINT outside : {POINT{265, 110}, POINT{275, 120}, POINT{295, 110}, POINT{275, 103}})
        EXPECT_EQ(screen_rgb(outside.x, outside.y), shown(kTop)) << outside.x << "," << outside.y;
}

// A parent paints the bounds of its invalid parts, children included, before they paint: a
// child under what the parent painted shows its own colour in the end, however it came to be
// painted before, and what a shrinking child gives up shows the parent.
TEST_F(Paint, AChildThatItsParentPaintedOverIsPaintedAgain) {
    register_class("Colour", 0, colour_proc);
    constexpr COLORREF kParent = RGB(10, 120, 10), kChild = RGB(220, 30, 200);
    constexpr int kX = 600, kY = 500, kW = 100, kH = 80;
    struct Row {
        const char* what;
        void (*act)(HWND parent, HWND child);
        RECT child_after;  // parent-client coordinates
    } rows[] = {
        {"shrunk, then pumped",
         [](HWND, HWND c) { SetWindowPos(c, nullptr, 0, 0, 12, 8, SWP_NOZORDER | SWP_NOMOVE); },
         {20, 20, 32, 28}},
        // An image gadget given a smaller bitmap: resized, then painted at once, while its
        // parent's repaint of the uncovered part still waits.
        {"shrunk and painted at once",
         [](HWND, HWND c) {
             SetWindowPos(c, nullptr, 0, 0, 12, 8, SWP_NOZORDER | SWP_NOMOVE);
             InvalidateRect(c, nullptr, FALSE);
             UpdateWindow(c);
         },
         {20, 20, 32, 28}},
        {"moved away and painted at once",
         [](HWND, HWND c) {
             SetWindowPos(c, nullptr, 60, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
             UpdateWindow(c);
         },
         {60, 40, 90, 70}},
        // Neither invalid part touches the child; their bounds cover it.
        {"invalid on either side of it",
         [](HWND p, HWND) {
             RECT a{0, 0, 10, 10}, b{80, 60, 100, 80};
             InvalidateRect(p, &a, FALSE);
             InvalidateRect(p, &b, FALSE);
         },
         {20, 20, 50, 50}},
        {"invalid on either side of it, painted at once",
         [](HWND p, HWND) {
             RECT a{0, 0, 10, 10}, b{80, 60, 100, 80};
             InvalidateRect(p, &a, TRUE);
             InvalidateRect(p, &b, TRUE);
             UpdateWindow(p);
         },
         {20, 20, 50, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HWND p = top(kX, kY, kW, kH, WS_POPUP | WS_VISIBLE, "Colour");
        HWND c = child(p, 1, 20, 20, 30, 30, "Colour");
        set_colour(p, kParent);
        set_colour(c, kChild);
        pump();
        row.act(p, c);
        pump();
        auto pixels = rt::display::headless::read_pixels(rt_display_window_of(p));
        ASSERT_EQ(pixels.size(), size_t{kW} * kH);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                POINT pt{x, y};
                bool in_child = PtInRect(&row.child_after, pt);
                uint32_t want = shown(in_child ? kChild : kParent);
                if ((pixels[y * kW + x] & 0xFFFFFF) != want && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << (in_child ? " (child)" : " (parent)");
            }
        }
        EXPECT_EQ(wrong, 0);
        DestroyWindow(p);
        pump();
    }
}

// A window that invalidates another one while it paints (set by a row of the order table).
HWND g_paint_invalidates_from = nullptr, g_paint_invalidates = nullptr;
LRESULT CALLBACK order_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT && hwnd == g_paint_invalidates_from && g_paint_invalidates) {
        InvalidateRect(g_paint_invalidates, nullptr, FALSE);
        g_paint_invalidates = nullptr;  // once
    }
    return recording_proc(hwnd, msg, wp, lp);
}

// A tree whose pre-order is T, A, A1, A2, B, B1, C: what needs painting is painted in that
// order, whatever order it was invalidated in, and nothing is forgotten when windows are
// hidden and shown again without a repaint of their own, when a retrieval is filtered, or when
// a paint invalidates a window that comes before it.
class PaintOrder : public UserTest {
  public:  // the table's rows act on the fixture
    enum { T, A, A1, A2, B, B1, C, kCount };
    void SetUp() override {
        UserTest::SetUp();
        register_class("Order", 0, order_proc);
        w[T] = top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, "Order");
        w[A] = child(w[T], 1, 0, 0, 40, 40, "Order");
        w[A1] = child(w[A], 11, 0, 0, 10, 10, "Order");
        w[A2] = child(w[A], 12, 10, 0, 10, 10, "Order");
        w[B] = child(w[T], 2, 50, 0, 40, 40, "Order");
        w[B1] = child(w[B], 21, 0, 0, 10, 10, "Order");
        w[C] = child(w[T], 3, 0, 50, 40, 40, "Order");
        pump();
        watch({WM_PAINT});
    }
    void TearDown() override {
        g_paint_invalidates_from = g_paint_invalidates = nullptr;
        UserTest::TearDown();
    }
    void invalidate(std::initializer_list<int> which) {
        for (int i : which) InvalidateRect(w[i], nullptr, FALSE);
    }
    // Shows or hides through the style alone, or through SetWindowPos without a redraw:
    // neither repaints anything by itself.
    void set_visible(int i, bool visible) {
        LONG style = GetWindowLongA(w[i], GWL_STYLE);
        SetWindowLongA(w[i], GWL_STYLE, visible ? style | WS_VISIBLE : style & ~WS_VISIBLE);
    }
    void set_pos_visible(int i, bool visible) {
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
        SetWindowPos(w[i], nullptr, 0, 0, 0, 0,
                     flags | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    std::vector<HWND> painted() {
        std::vector<HWND> out;
        for (const Rec& r : log()) out.push_back(r.hwnd);
        log().clear();
        return out;
    }
    HWND w[kCount] = {};
};

TEST_F(PaintOrder, ParentsBeforeChildrenSiblingsInZOrderAndNothingForgotten) {
    struct Row {
        const char* what;
        void (*act)(PaintOrder&);  // ends with the windows that must be painted next pending
        std::vector<int> order;
    } rows[] = {
        {"invalidated backwards (A with its children)",
         [](PaintOrder& t) {
             t.invalidate({C, B1, A2, A});
         },
         {A, A1, A2, B1, C}},
        {"internal paint of a grandchild and its aunt",
         [](PaintOrder& t) {
             RedrawWindow(t.w[B], nullptr, nullptr, RDW_INTERNALPAINT);
             RedrawWindow(t.w[A2], nullptr, nullptr, RDW_INTERNALPAINT);
         },
         {A2, B}},
        {"a paint that invalidates an earlier window",
         [](PaintOrder& t) {
             g_paint_invalidates_from = t.w[B1];
             g_paint_invalidates = t.w[A1];
             t.invalidate({C, B1});
         },
         {B1, A1, C}},
        {"hidden while invalid, shown again by its style",
         [](PaintOrder& t) {
             t.invalidate({A1, C});
             t.set_visible(A1, false);
             pump();
             EXPECT_EQ(t.painted(), std::vector<HWND>{t.w[C]});
             t.set_visible(A1, true);
         },
         {A1}},
        {"under a parent hidden while it was invalid",
         [](PaintOrder& t) {
             t.invalidate({B1});
             t.set_visible(B, false);
             pump();
             EXPECT_TRUE(t.painted().empty());
             t.set_visible(B, true);
         },
         {B1}},
        {"internal paint under a parent hidden by SetWindowPos, shown by its style",
         [](PaintOrder& t) {
             t.set_pos_visible(B, false);
             RedrawWindow(t.w[B1], nullptr, nullptr, RDW_INTERNALPAINT);
             pump();
             EXPECT_TRUE(t.painted().empty());
             t.set_visible(B, true);
         },
         {B1}},
        {"internal paint under a parent hidden by its style, shown by SetWindowPos",
         [](PaintOrder& t) {
             t.set_visible(B, false);
             RedrawWindow(t.w[B1], nullptr, nullptr, RDW_INTERNALPAINT);
             pump();
             EXPECT_TRUE(t.painted().empty());
             t.set_pos_visible(B, true);
         },
         {B1}},
        {"the whole tree hidden while invalid",
         [](PaintOrder& t) {
             t.invalidate({A2, C});
             t.set_visible(T, false);
             pump();
             EXPECT_TRUE(t.painted().empty());
             t.set_visible(T, true);
         },
         {A2, C}},
        {"validated in part, in whole, or its internal paint taken back",
         [](PaintOrder& t) {
             t.invalidate({A1, A2, C});
             RECT part{0, 0, 5, 5};
             ValidateRect(t.w[C], &part);
             ValidateRect(t.w[A2], nullptr);
             RedrawWindow(t.w[B], nullptr, nullptr, RDW_INTERNALPAINT);
             RedrawWindow(t.w[B], nullptr, nullptr, RDW_NOINTERNALPAINT);
         },
         {A1, C}},
        {"one destroyed while invalid, another invalidated after it",
         [](PaintOrder& t) {
             HWND doomed = CreateWindowExA(0, "Order", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                           t.w[C], nullptr, nullptr, nullptr);
             t.invalidate({B1});
             InvalidateRect(doomed, nullptr, FALSE);
             DestroyWindow(doomed);
             pump();
             EXPECT_EQ(t.painted(), (std::vector<HWND>{t.w[B1], t.w[C]}));  // C: where it was
             t.invalidate({A2});
         },
         {A2}},
        {"a filtered retrieval takes a later window and leaves the earlier one",
         [](PaintOrder& t) {
             t.invalidate({A1, B1});
             MSG m;
             EXPECT_FALSE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
             ASSERT_TRUE(PeekMessageA(&m, t.w[B], WM_PAINT, WM_PAINT, PM_REMOVE));
             EXPECT_EQ(m.hwnd, t.w[B1]);
             DispatchMessageA(&m);
             EXPECT_EQ(t.painted(), std::vector<HWND>{t.w[B1]});
         },
         {A1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act(*this);
        pump();
        std::vector<HWND> expected;
        for (int i : row.order) expected.push_back(w[i]);
        EXPECT_EQ(painted(), expected);
        pump();
        EXPECT_TRUE(painted().empty()) << "painted twice";
    }
}

// Many small windows repainted in one go (the player's 54 level bars, 35 ms apart) and one far
// away: everything each of them painted reaches the screen.
TEST_F(Paint, ManySmallRepaintsAllReachTheScreen) {
    register_class("Colour", 0, colour_proc);
    HWND p = top(100, 300, 400, 200, WS_POPUP | WS_VISIBLE, "Colour");
    std::vector<HWND> bars;
    auto colour = [](int i) { return RGB(i * 4, 255 - i * 4, (i * 37) & 0xFF); };
    for (int i = 0; i < 54; ++i) bars.push_back(child(p, i + 1, 4 + i * 4, 20, 3, 17, "Colour"));
    HWND far = child(p, 100, 380, 180, 10, 10, "Colour");
    pump();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 54; ++i) {
            set_colour(bars[i], colour(53 - i + round));
            UpdateWindow(bars[i]);
        }
        set_colour(far, RGB(9, 8, 7 + round));
        UpdateWindow(far);
        pump();
        for (int i = 0; i < 54; ++i)
            EXPECT_EQ(screen_rgb(105 + i * 4, 330), shown(colour(53 - i + round))) << i;
        EXPECT_EQ(screen_rgb(485, 485), shown(RGB(9, 8, 7 + round)));
    }
}

}  // namespace
}  // namespace user_test
