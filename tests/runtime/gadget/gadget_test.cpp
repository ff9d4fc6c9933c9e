// The gadget object model: creation by number, the current gadget list, colours from the
// shared brush cache, events, and refused numbers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/headless.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/str.h"
#include "runtime/window/window.h"

namespace {

namespace headless = rt::display::headless;

class GadgetTest : public ::testing::Test {
  protected:
    // Set once before any test, so every window the runtime opens uses the headless display;
    // argument 1 replaces a value already set.
    static void SetUpTestSuite() { setenv("RADIOTOLK_DISPLAY", "headless", 1); }
    void SetUp() override {
        core_init();
        str_init();
        wnd_init();
        gad_init();
        // Window 0 at screen 100,100, 250 by 120, is the current gadget list; the pixel test
        // relies on this position.
        wnd_open(0, 100, 100, 250, 120, "g", WS_POPUP);
    }
    void TearDown() override {
        gad_end();
        wnd_end();
        // Pending events are drained so the next test starts with an empty queue.
        while (wnd_poll_event() != 0) {
        }
        core_end();
    }
};

TEST_F(GadgetTest, RecreatingANumberDestroysThePreviousGadget) {
    HWND first = reinterpret_cast<HWND>(gad_container(12, 0, 0, 10, 10));
    gad_close_list();
    HWND second = reinterpret_cast<HWND>(gad_container(12, 5, 5, 10, 10));
    gad_close_list();
    // Recreating number 12 destroyed the first window.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(gad_handle(12), second);
    // The gadget number is kept both as the control ID and in the KT_ID property.
    EXPECT_EQ(GetWindowLongPtrA(second, GWLP_ID), 12);
    EXPECT_EQ(GetPropA(second, "KT_ID"), reinterpret_cast<HANDLE>(12));
    EXPECT_EQ(GetParent(second), wnd_handle(0));
}

TEST_F(GadgetTest, NumbersBeyondTheTableGrowItAndSkippedNumbersStayEmpty) {
    // Numbers 303, 308, up to 568 (303 + 53 × 5) grow the table; every number in between stays
    // empty.
    for (int n = 303; n <= 568; n += 5) {
        ASSERT_NE(gad_container(n, 0, 0, 4, 4), 0);
        gad_close_list();
    }
    EXPECT_NE(gad_handle(568), nullptr);
    EXPECT_EQ(gad_handle(304), nullptr);
    EXPECT_EQ(gad_handle(0), nullptr);
}

TEST_F(GadgetTest, StaleAndMissingNumbersAreRefused) {
    gad_container(3, 0, 0, 4, 4);
    gad_close_list();
    // A window destroyed behind the runtime's back leaves number 3 stale.
    DestroyWindow(gad_handle(3));
    // For a stale number, one never made and one past the table, every getter gives its neutral
    // value and the setters do nothing.
    for (ObjNumber n : {3, 4, 999}) {
        EXPECT_EQ(gad_handle(n), nullptr);
        EXPECT_EQ(gad_get_state(n), 0);
        EXPECT_EQ(gad_get_color(n, 2), -1);
        EXPECT_EQ(gad_count_items(n), 0);
        EXPECT_EQ(gad_x(n), 0);
        EXPECT_STREQ(gad_get_text(n, str_position()), "");
        gad_set_text(n, "x");
        gad_resize(n, 1, 1, 1, 1);
        gad_hide(n, 1);
    }
}

TEST_F(GadgetTest, GadgetsGoIntoTheCurrentListOfWindowsAndContainers) {
    HWND w0 = wnd_handle(0);
    HWND box = reinterpret_cast<HWND>(gad_container(1, 10, 10, 100, 50));
    HWND inner = reinterpret_cast<HWND>(gad_container(2, 1, 1, 10, 10));
    EXPECT_EQ(GetParent(inner), box);
    gad_close_list();  // leaves container 2
    gad_close_list();  // leaves container 1
    // The list is window 0 again after the two containers are left.
    gad_close_list();  // depth 0: nothing
    EXPECT_EQ(GetParent(reinterpret_cast<HWND>(gad_container(3, 0, 0, 5, 5))), w0);
    gad_close_list();
    wnd_open(1, 0, 0, 50, 50, "w1", WS_POPUP);
    // The newly opened window 1 is the current list.
    EXPECT_EQ(GetParent(reinterpret_cast<HWND>(gad_container(4, 0, 0, 5, 5))), wnd_handle(1));
    wnd_close(1);
    EXPECT_EQ(gad_handle(4), nullptr) << "gadgets die with their window";
    // Closing window 1 does not make window 0 current again; creation fails with 0.
    EXPECT_EQ(gad_container(5, 0, 0, 5, 5), 0) << "no current list after its window closed";
}

TEST_F(GadgetTest, HideAndShowByMovingOutOfTheWindow) {
    gad_container(7, 20, 30, 40, 10);
    gad_close_list();
    // -65535 keeps that value; x 3000 lies outside the 250-wide window, so the gadget is out of
    // view.
    gad_resize(7, 3000, -65535, -65535, -65535);
    EXPECT_EQ(gad_x(7), 3000);
    EXPECT_EQ(gad_y(7), 30);
    // Moves it back to x 20, keeps its width of 40, and sets its height to 12.
    gad_resize(7, 20, -65535, -65535, 12);
    RECT r;
    GetClientRect(gad_handle(7), &r);
    EXPECT_EQ(gad_x(7), 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 12);
}

TEST_F(GadgetTest, EqualColoursShareOneBrushUntilTheLastLetsGo) {
    gad_container(1, 0, 0, 20, 20);
    gad_close_list();
    gad_container(2, 30, 0, 20, 20);
    gad_close_list();
    // Asking for the same colour twice gives the same brush.
    HBRUSH a = gad_brush_get(0x123456);
    HBRUSH b = gad_brush_get(0x123456);
    EXPECT_EQ(a, b);
    EXPECT_NE(gad_brush_get(0x654321), a);
    gad_brush_release(a);
    gad_brush_release(b);
    gad_set_color(1, 2, 0x0000FF);
    gad_set_color(2, 2, 0x0000FF);
    EXPECT_EQ(gad_get_color(1, 2), 0x0000FF);
    // The gadget's brush is kept at offset 0 of its window's extra data.
    HBRUSH shared = reinterpret_cast<HBRUSH>(GetWindowLongPtrA(gad_handle(1), 0));
    EXPECT_EQ(shared, reinterpret_cast<HBRUSH>(GetWindowLongPtrA(gad_handle(2), 0)));
    // -1 takes gadget 1's colour away, and with it its use of the shared brush.
    gad_set_color(1, 2, -1);
    LOGBRUSH lb{};
    // GetObjectA returning nonzero means the brush still exists.
    EXPECT_NE(GetObjectA(shared, sizeof lb, &lb), 0) << "still used by gadget 2";
    DestroyWindow(gad_handle(2));
    // Destroying gadget 2's window gave up the last use, so the brush was deleted.
    EXPECT_EQ(GetObjectA(shared, sizeof lb, &lb), 0) << "deleted with its last user";
}

TEST_F(GadgetTest, ContainerColourIsVisibleInPixels) {
    ShowWindow(wnd_handle(0), SW_SHOWNORMAL);
    gad_container(1, 10, 10, 30, 20);
    gad_close_list();
    gad_set_color(1, 2, 0x0000FF);  // red
    UpdateWindow(wnd_handle(0));
    UpdateWindow(gad_handle(1));
    while (wnd_poll_event() != 0) {
    }
    // Window 0 at 100,100 plus container offset 10,10 puts screen point 120,120 inside the
    // container; the colour is passed as 0x0000FF but the pixel reads 0xFF0000, compared after
    // masking the top byte.
    EXPECT_EQ(headless::pixel_at_screen(100 + 20, 100 + 20) & 0xFFFFFF, 0xFF0000);
}

TEST_F(GadgetTest, PostedGadgetEventsNameTheGadgetInsideContainers) {
    gad_container(5, 0, 0, 50, 50);
    gad_container(6, 0, 0, 10, 10);
    // Container 5's list was never closed, so gadget 6 sits inside container 5.
    gad_post_event(gad_handle(6), 14002);
    int32_t code;
    // Other events are skipped until a gadget event comes or the queue is empty.
    while ((code = wnd_poll_event()) != 0 && code != EVENT_GADGET) {
    }
    EXPECT_EQ(code, EVENT_GADGET);
    EXPECT_EQ(wnd_event_gadget(), 6);
    EXPECT_EQ(wnd_event_type(), 14002);
    // The event names window 0, which holds container 5.
    EXPECT_EQ(wnd_event_window(), 0);
}

}  // namespace
