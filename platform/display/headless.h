// The headless backend's test interface: input injected at screen coordinates, and the
// presented pixels of any window read back.
#pragma once

#include <string>
#include <vector>

#include "platform/display/display.h"

namespace rt::display::headless {

// Injected input reaches the event sink on the calling thread, like real input would reach it
// from the backend's thread. Buttons and the wheel first move the pointer to (x, y) (one move
// event, unless it is there already).
void inject_mouse_move(int32_t x, int32_t y);
void inject_button(int32_t x, int32_t y, MouseButton button, bool down);
void inject_wheel(int32_t x, int32_t y, int32_t notches);
void inject_key(uint32_t vk, bool down);
void inject_char(uint8_t ch);
// The window system lost the window's pixels (they all read as `lost` now) and asks for them.
void inject_expose(WindowId window, uint32_t lost);

struct WindowState {
    bool exists = false;
    bool visible = false;
    Rect rect{};  // screen coordinates
};
WindowState window_state(WindowId window);

// The presented pixels as 0xAARRGGBB values, row by row from the top; empty for no window.
std::vector<uint32_t> read_pixels(WindowId window);
// One presented pixel in screen coordinates of the topmost visible window there, or -1 when no
// window covers the point (windows stack in the order they were last shown).
int64_t pixel_at_screen(int32_t x, int32_t y);
// Writes the presented pixels as an RGBA PNG; false when the window or the file fails.
bool dump_png(WindowId window, const std::string& path);
// Every live window, in stacking order from the bottom.
std::vector<WindowId> windows();
// The most recent cursor shape asked for.
Cursor current_cursor();

}  // namespace rt::display::headless
