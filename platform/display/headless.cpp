// The headless backend: windows are pixel buffers in memory, the pointer is wherever the last
// injected event put it, and input comes only from the injection calls of headless.h.
#include "platform/display/headless.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/display/png_writer.h"

namespace rt::display {
namespace {

// The size h_screen_size reports; nothing clips windows or injected positions to it.
constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;

// rect is in screen coordinates with right and bottom exclusive; pixels holds width times height
// values row by row, starting opaque black (0xFF000000).
struct Window {
    Rect rect{};
    bool visible = false;
    uint64_t shown_order = 0;  // larger = more recently shown = higher in the stack
    std::vector<uint32_t> pixels;
};

// mu guards every field. Ids start at 1, so 0 stays "no window", and are never reused, not even
// after h_shutdown.
struct State {
    std::mutex mu;
    std::map<WindowId, Window> windows;
    WindowId next_id = 1;
    uint64_t show_counter = 0;
    int32_t cursor_x = 0, cursor_y = 0;
    Cursor cursor = Cursor::kArrow;
    EventSink sink = nullptr;
    void* sink_context = nullptr;
};

State& state() {
    static State s;
    return s;
}

int32_t width_of(const Rect& r) {
    return r.right - r.left;
}
int32_t height_of(const Rect& r) {
    return r.bottom - r.top;
}

bool h_init() {
    return true;
}

// Only the windows go: next_id, the sink and the cursor survive a shutdown and a later init.
void h_shutdown() {
    std::lock_guard lock(state().mu);
    state().windows.clear();
}

void h_set_event_sink(EventSink sink, void* context) {
    std::lock_guard lock(state().mu);
    state().sink = sink;
    state().sink_context = context;
}

WindowId h_create_window(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::lock_guard lock(state().mu);
    WindowId id = state().next_id++;
    Window& w = state().windows[id];
    // Sizes below 1 become 1, e.g. 0x0 at (5, 5) gives rect {5, 5, 6, 6} holding one pixel.
    w.rect = {x, y, x + std::max(width, 1), y + std::max(height, 1)};
    // A uint32_t written from the surface's B, G, R, A bytes reads as 0xAARRGGBB on a
    // little-endian machine, which is what read_pixels promises.
    w.pixels.assign(static_cast<size_t>(width_of(w.rect)) * height_of(w.rect), 0xFF000000u);
    return id;
}

void h_destroy_window(WindowId window) {
    std::lock_guard lock(state().mu);
    state().windows.erase(window);
}

// Keeps the pixels that still fit, as a real window keeps its contents until repainted.
void resize_pixels(Window& w, int32_t width, int32_t height) {
    std::vector<uint32_t> next(static_cast<size_t>(width) * height, 0xFF000000u);
    // Only the top-left corner both sizes share is kept; e.g. 4x3 to 2x5 copies 3 rows of 2 pixels
    // and the rest is black.
    int32_t old_w = width_of(w.rect), rows = std::min(height, height_of(w.rect));
    int32_t cols = std::min(width, old_w);
    for (int32_t y = 0; y < rows; ++y)
        std::copy_n(&w.pixels[static_cast<size_t>(y) * old_w], cols,
                    &next[static_cast<size_t>(y) * width]);
    w.pixels.swap(next);
}

void h_set_window_rect(WindowId window, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::lock_guard lock(state().mu);
    auto it = state().windows.find(window);
    if (it == state().windows.end()) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Must run before rect is updated: resize_pixels reads the old width and height from it.
    resize_pixels(it->second, width, height);
    it->second.rect = {x, y, x + width, y + height};
}

void h_show_window(WindowId window, bool visible) {
    std::lock_guard lock(state().mu);
    auto it = state().windows.find(window);
    if (it == state().windows.end()) return;
    // Only a hidden-to-visible change raises shown_order; showing a window that is already visible
    // leaves its place in the stack.
    if (visible && !it->second.visible) it->second.shown_order = ++state().show_counter;
    it->second.visible = visible;
}

void copy_rect(Window& w, const SurfaceView& s, Rect r) {
    int32_t ww = width_of(w.rect);
    // Clips to the surface and the window at once: {-5, 0, 10, 3} with an 8-wide surface and a
    // 6-wide window becomes {0, 0, 6, 3}, 6 pixels per row. An empty vertical range simply runs no
    // row.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, s.width, ww});
    r.bottom = std::min({r.bottom, s.height, height_of(w.rect)});
    if (r.left >= r.right) return;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(&w.pixels[static_cast<size_t>(y) * ww + r.left],
                    s.pixels + static_cast<size_t>(y) * s.stride + r.left * 4,
                    static_cast<size_t>(r.right - r.left) * 4);
}

void h_present(WindowId window, const SurfaceView& surface, const Rect* rects, int32_t count) {
    std::lock_guard lock(state().mu);
    auto it = state().windows.find(window);
    // An unknown window or a null surface presents nothing, as does a count of 0 or less.
    if (it == state().windows.end() || !surface.pixels) return;
    for (int32_t i = 0; i < count; ++i) copy_rect(it->second, surface, rects[i]);
}

void h_cursor_pos(int32_t* x, int32_t* y) {
    std::lock_guard lock(state().mu);
    *x = state().cursor_x;
    *y = state().cursor_y;
}

void h_set_capture(WindowId) {}  // injected input is never lost, captured or not

void h_set_cursor(Cursor cursor) {
    std::lock_guard lock(state().mu);
    state().cursor = cursor;
}

void h_screen_size(int32_t* width, int32_t* height) {
    *width = kScreenWidth;
    *height = kScreenHeight;
}

// Delivers outside the lock: the sink may take its own locks and wake other threads.
void deliver(Event e) {
    EventSink sink;
    void* context;
    {
        std::lock_guard lock(state().mu);
        // Key and character events leave the pointer where it is, yet every event goes out with
        // the current pointer position, so inject_key carries the last mouse position.
        if (e.type != EventType::kKey && e.type != EventType::kChar) {
            state().cursor_x = e.x;
            state().cursor_y = e.y;
        }
        e.x = state().cursor_x;
        e.y = state().cursor_y;
        sink = state().sink;
        context = state().sink_context;
    }
    // The sink is read under the lock but called after it, so one replaced meanwhile may still
    // receive this event.
    if (sink) sink(context, e);
}

// The caller holds mu. Picks the visible window containing the point that was shown most recently;
// right and bottom edges are outside.
const Window* topmost_at(int32_t x, int32_t y) {
    const Window* best = nullptr;
    for (auto& [id, w] : state().windows) {
        bool inside = x >= w.rect.left && x < w.rect.right && y >= w.rect.top && y < w.rect.bottom;
        if (w.visible && inside && (!best || w.shown_order > best->shown_order)) best = &w;
    }
    return best;
}

}  // namespace

// The entries follow the order of Backend's fields, which the aggregate initialisation depends on.
const Backend& headless_backend() {
    static const Backend b{"headless",      h_init,           h_shutdown,        h_set_event_sink,
                           h_create_window, h_destroy_window, h_set_window_rect, h_show_window,
                           h_present,       h_cursor_pos,     h_set_capture,     h_set_cursor,
                           h_screen_size};
    return b;
}

namespace headless {

void inject_mouse_move(int32_t x, int32_t y) {
    // The headless backend does not report which window is under the pointer.
    deliver({.type = EventType::kMouseMove, .window = 0, .x = x, .y = y});
}

// A pointer that is already there does not move again (no extra move event).
void move_if_needed(int32_t x, int32_t y) {
    int32_t cx, cy;
    h_cursor_pos(&cx, &cy);
    if (cx != x || cy != y) inject_mouse_move(x, y);
}

void inject_button(int32_t x, int32_t y, MouseButton button, bool down) {
    move_if_needed(x, y);
    deliver({.type = EventType::kMouseButton, .x = x, .y = y, .button = button, .down = down});
}

void inject_wheel(int32_t x, int32_t y, int32_t notches) {
    move_if_needed(x, y);
    deliver({.type = EventType::kMouseWheel, .x = x, .y = y, .wheel = notches});
}

void inject_key(uint32_t vk, bool down) {
    deliver({.type = EventType::kKey, .down = down, .vk = vk});
}

void inject_char(uint8_t ch) {
    deliver({.type = EventType::kChar, .ch = ch});
}

// The pixels are filled before delivery, so a test can tell repainted pixels from lost ones; an
// unknown window delivers no event.
void inject_expose(WindowId window, uint32_t lost) {
    {
        std::lock_guard lock(state().mu);
        auto it = state().windows.find(window);
        if (it == state().windows.end()) return;
        std::fill(it->second.pixels.begin(), it->second.pixels.end(), lost);
    }
    deliver({.type = EventType::kExpose, .window = window});
}

WindowState window_state(WindowId window) {
    std::lock_guard lock(state().mu);
    auto it = state().windows.find(window);
    // An empty WindowState reads as exists false.
    if (it == state().windows.end()) return {};
    return {true, it->second.visible, it->second.rect};
}

std::vector<uint32_t> read_pixels(WindowId window) {
    std::lock_guard lock(state().mu);
    auto it = state().windows.find(window);
    return it == state().windows.end() ? std::vector<uint32_t>{} : it->second.pixels;
}

int64_t pixel_at_screen(int32_t x, int32_t y) {
    std::lock_guard lock(state().mu);
    const Window* w = topmost_at(x, y);
    if (!w) return -1;
    // Index is (y - top) * width + (x - left): a 200-wide window at (100, 50) and point (110, 52)
    // gives 2 * 200 + 10 = 410. The unsigned pixel widens to a non-negative int64_t, so -1 only
    // ever means no window.
    return w->pixels[static_cast<size_t>(y - w->rect.top) * width_of(w->rect) + x - w->rect.left];
}

// The pixels are copied under the lock and written after it, so file output holds up no other
// call.
bool dump_png(WindowId window, const std::string& path) {
    std::vector<uint32_t> pixels;
    Rect rect;
    {
        std::lock_guard lock(state().mu);
        auto it = state().windows.find(window);
        if (it == state().windows.end()) return false;
        pixels = it->second.pixels;
        rect = it->second.rect;
    }
    return write_png(path, pixels.data(), width_of(rect), height_of(rect));
}

std::vector<WindowId> windows() {
    std::lock_guard lock(state().mu);
    std::vector<std::pair<uint64_t, WindowId>> order;
    for (auto& [id, w] : state().windows) order.push_back({w.shown_order, id});
    // Sorting (shown_order, id) pairs puts never-shown windows (order 0) first, by id, then the
    // rest by when they were last shown.
    std::sort(order.begin(), order.end());
    std::vector<WindowId> out;
    for (auto& p : order) out.push_back(p.second);
    return out;
}

Cursor current_cursor() {
    std::lock_guard lock(state().mu);
    return state().cursor;
}

}  // namespace headless
}  // namespace rt::display
