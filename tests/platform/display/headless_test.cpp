// The headless backend: presented pixels read back, injected input reaching the sink in screen
// coordinates, stacking, and the PNG dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/display/headless.h"

namespace {

using namespace rt::display;

// Filled by the event sink and cleared in SetUp, so each test sees only its own events.
std::vector<Event> g_events;
void record(void*, const Event& e) {
    g_events.push_back(e);
}

class Headless : public ::testing::Test {
  protected:
    // Initialises the backend and sets the sink before each test. TearDown shuts it down again.
    void SetUp() override {
        b.init();
        b.set_event_sink(record, nullptr);
        g_events.clear();
    }
    void TearDown() override { b.shutdown(); }
    const Backend& b = headless_backend();
};

TEST_F(Headless, PresentsOnlyTheDirtyRectanglesClippedToTheWindow) {
    WindowId w = b.create_window(10, 20, 4, 3);
    // The surface is 8 by 8 pixels with a stride of 32 bytes, larger than the 4 by 3 window.
    std::vector<uint32_t> surface(8 * 8, 0xFF112233u);  // larger than the window
    SurfaceView view{reinterpret_cast<const uint8_t*>(surface.data()), 8, 8, 8 * 4};
    // Rectangles are left, top, right, bottom. The first covers only pixel (1,1), and the second,
    // clipped to the window, covers column 3 of rows 0 to 2. That leaves (2,2) opaque black.
    Rect rects[] = {{1, 1, 2, 2}, {3, 0, 100, 100}};
    b.present(w, view, rects, 2);
    std::vector<uint32_t> px = headless::read_pixels(w);
    ASSERT_EQ(px.size(), 12u);
    EXPECT_EQ(px[0], 0xFF000000u);  // not presented
    EXPECT_EQ(px[1 * 4 + 1], 0xFF112233u);
    EXPECT_EQ(px[2 * 4 + 3], 0xFF112233u);  // the second rectangle, clipped
    EXPECT_EQ(px[2 * 4 + 2], 0xFF000000u);
}

TEST_F(Headless, ScreenPixelsComeFromTheTopmostVisibleWindow) {
    // Both windows cover screen (6,6), and the one created later lies above.
    WindowId low = b.create_window(0, 0, 10, 10), high = b.create_window(5, 5, 10, 10);
    uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    Rect all{0, 0, 10, 10};
    std::vector<uint32_t> r(100, red), bl(100, blue);
    b.present(low, {reinterpret_cast<const uint8_t*>(r.data()), 10, 10, 40}, &all, 1);
    b.present(high, {reinterpret_cast<const uint8_t*>(bl.data()), 10, 10, 40}, &all, 1);
    // A window that is not shown gives no pixels, so -1 means nothing is there.
    EXPECT_EQ(headless::pixel_at_screen(6, 6), -1);  // nothing shown yet
    b.show_window(low, true);
    b.show_window(high, true);
    EXPECT_EQ(headless::pixel_at_screen(6, 6), blue);
    b.show_window(high, false);
    // Hiding the upper window reveals the lower one's red.
    EXPECT_EQ(headless::pixel_at_screen(6, 6), red);
    b.destroy_window(low);
    EXPECT_FALSE(headless::window_state(low).exists);
}

TEST_F(Headless, InjectedInputReachesTheSinkWithThePointerPosition) {
    // A press at a new position first moves the pointer. The sink therefore sees a move and two
    // button events, then the key: 4 events.
    headless::inject_button(40, 50, MouseButton::kLeft, true);
    headless::inject_button(40, 50, MouseButton::kLeft, false);  // no second move
    headless::inject_key(0x41, true);
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0].type, EventType::kMouseMove);
    EXPECT_EQ(g_events[1].type, EventType::kMouseButton);
    EXPECT_TRUE(g_events[1].down);
    EXPECT_FALSE(g_events[2].down);
    EXPECT_EQ(g_events[3].vk, 0x41u);
    // x 40 and y 50 are where the press left the pointer.
    EXPECT_EQ(g_events[3].x, 40);  // keys report where the pointer is
    int32_t x, y;
    b.cursor_pos(&x, &y);
    EXPECT_EQ(y, 50);
}

TEST_F(Headless, DumpsAWindowAsPng) {
    WindowId w = b.create_window(0, 0, 3, 2);
    std::string path = ::testing::TempDir() + "headless_dump.png";
    ASSERT_TRUE(headless::dump_png(w, path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // Checks the second byte of the 8-byte PNG signature.
    EXPECT_EQ(sig[1], 'P');
    // An id that names no window is refused.
    EXPECT_FALSE(headless::dump_png(w + 100, path));
}

}  // namespace
