// The display backend's window behind a top-level HWND (0 for a child or a stale handle), for
// tests that read back what a window shows.
#pragma once

#include "platform/display/display.h"
#include "platform/user32/user32.h"

rt::display::WindowId rt_display_window_of(HWND hwnd);
