// The display backends behind user32: borderless surface windows at screen positions, the
// presentation of their 32-bit BGRA memory surfaces, and the raw mouse and keyboard input, in
// screen coordinates. Two backends implement the table below: SDL2 (real windows) and headless
// (surfaces in memory, input injected by tests).
//
// Threads: every entry may be called from any thread. A backend delivers its input by calling
// the event sink (set_event_sink) from its own thread or from the injecting thread; the sink
// must only queue the event and wake whoever waits for it, never call back into the backend.
#pragma once

#include <cstdint>

namespace rt::display {

using WindowId = uint32_t;  // 0 = no window

enum class EventType : uint8_t {
    kMouseMove,
    kMouseButton,  // button, down
    kMouseWheel,   // wheel: +1 per notch away from the user
    kKey,          // vk (Win32 virtual-key code), down
    kChar,         // ch: one Windows-1251 character typed (keys that produce no text have none)
    kExpose,       // the window system lost some of the window's pixels: present it all again
};

enum class MouseButton : uint8_t { kLeft, kRight, kMiddle };

struct Event {
    EventType type = EventType::kMouseMove;
    WindowId window = 0;   // the backend window the event came from, 0 when unknown
    int32_t x = 0, y = 0;  // pointer position in screen coordinates (every type)
    MouseButton button = MouseButton::kLeft;
    bool down = false;
    int32_t wheel = 0;
    uint32_t vk = 0;
    uint8_t ch = 0;
};

enum class Cursor : uint8_t { kArrow, kHand };

// A read-only view of a top-down 32-bit BGRA surface (byte order B, G, R, A in memory).
struct SurfaceView {
    const uint8_t* pixels;
    int32_t width, height;
    int32_t stride;  // bytes per row
};

struct Rect {
    int32_t left, top, right, bottom;
};

using EventSink = void (*)(void* context, const Event& event);

struct Backend {
    const char* name;
    // Prepares the backend; false when it cannot run here (no display, SDL init failed).
    bool (*init)();
    // Destroys every window and releases the backend; init may be called again afterwards.
    void (*shutdown)();
    // Installs the receiver of all input; null context and sink stop delivery.
    void (*set_event_sink)(EventSink sink, void* context);
    // A hidden borderless top-level window with its client area at (x, y) on the screen and
    // the given size (at least 1x1). Returns 0 on failure.
    WindowId (*create_window)(int32_t x, int32_t y, int32_t width, int32_t height);
    // Destroys a window; unknown ids are ignored.
    void (*destroy_window)(WindowId window);
    // Moves and resizes; the surface's pixels are undefined until the next present.
    void (*set_window_rect)(WindowId window, int32_t x, int32_t y, int32_t width, int32_t height);
    void (*show_window)(WindowId window, bool visible);
    // Copies the given rectangles (surface coordinates, clipped to both the surface and the
    // window) of the surface to the window's visible pixels. count 0 presents nothing. The
    // pixels are read during the call; a backend may show them a little after it returns, but
    // always before whatever is asked of it later.
    void (*present)(WindowId window, const SurfaceView& surface, const Rect* rects, int32_t count);
    // The pointer's position in screen coordinates.
    void (*cursor_pos)(int32_t* x, int32_t* y);
    // While a window holds the capture, the pointer's events keep reaching the sink when the
    // pointer leaves it (0 releases).
    void (*set_capture)(WindowId window);
    void (*set_cursor)(Cursor cursor);
    // The size of the screen the windows live on.
    void (*screen_size)(int32_t* width, int32_t* height);
};

// The backend of this process, chosen once: RADIOTOLK_DISPLAY=sdl or headless forces one;
// otherwise SDL2 when DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts, else headless.
// The returned backend is initialised.
const Backend& backend();

const Backend& sdl_backend();
const Backend& headless_backend();

}  // namespace rt::display
