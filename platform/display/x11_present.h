// Presenting straight to X11 windows from the caller's thread, on a connection of our own.
//
// SDL's way (copy into its framebuffer, XShmPutImage, then XSync) costs the video thread a
// wake-up and a round trip to the server for every present. Here the caller's rows go into one
// PutImage request per rectangle and the connection is flushed: the pixels are read during the
// call, nothing waits for the server, and no other thread is involved. The server handles one
// connection's requests in order, so presents are shown in call order.
//
// Only windows whose visual stores our pixels as they are (depth 24 in 32-bit units, red,
// green and blue where BGRA keeps them, least significant byte first) are taken; the others
// keep SDL's way. Thread-safe: one lock guards the connection.
#pragma once
#include <cstdint>

#include "platform/display/display.h"

namespace rt::display::x11 {

// Opens the connection to the named X display once (later calls do nothing); false when it
// cannot be opened. Call it where no other thread uses Xlib's connection set-up at the time.
bool open(const char* display_name);
// Forgets every window and closes the connection.
void close();

// Presents window `id` directly from now on, when its visual allows it (X window `xid`).
bool add_window(WindowId id, unsigned long xid);
// Stops presenting the window and waits until the server has carried out every put made so
// far, so that it may then be destroyed on another connection without an error on this one.
void remove_window(WindowId id);
// Puts the rectangles (surface coordinates; clipped to the surface here and to the window by
// the server) on the window's screen pixels. False when the window is not presented directly.
bool present(WindowId id, const SurfaceView& surface, const Rect* rects, int32_t count);

}  // namespace rt::display::x11
