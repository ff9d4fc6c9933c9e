// Presenting straight to X11 windows from the caller's thread, on an XCB connection of our own.
//
// SDL's way (copy into its framebuffer, XShmPutImage, then XSync) costs the video thread a
// wake-up and a round trip to the server for every present. Here the caller's rows are copied
// during the call into a window-sized image in memory shared with the server, one ShmPutImage
// request per rectangle goes out and the connection is flushed: nothing waits for the server
// and no other thread is involved. An image is written again only once the server is known
// to have carried out the last put from it; each window has a few such images, used in turn,
// so that the server's reports are asked for and read only every few presents. While none is
// free (and where the server cannot share memory, on another machine say) the rows go through
// the socket in PutImage requests instead. The server handles one connection's requests in
// order, so presents are shown in call order.
//
// Only windows whose visual stores our pixels as they are (depth 24 in 32-bit units, red,
// green and blue where BGRA keeps them, least significant byte first) are taken; the others
// keep SDL's way. Thread-safe: one lock guards the connection.
#pragma once
#include <cstdint>

#include "platform/display/display.h"

namespace rt::display::x11 {

// Opens the connection (XCB) to the named X display once (later calls do nothing); false when
// it cannot be opened.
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
// How many rectangles have been put from shared memory since the start.
int64_t shared_memory_puts();

}  // namespace rt::display::x11
