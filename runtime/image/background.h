// Window background images: a window's client area tiled with a bitmap on WM_ERASEBKGND.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"

// Slot index + 1, or 0 when either handle is null or the bitmap cannot be queried. The bitmap
// is not owned: it must outlive the window's use of it.
intptr_t wnd_set_background_image(HWND window, HBITMAP bitmap);
// Program end: deletes owned background bitmaps and the shared memory DC.
void wnd_background_end();
