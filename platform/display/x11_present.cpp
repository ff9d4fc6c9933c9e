#include "platform/display/x11_present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <map>
#include <mutex>

namespace rt::display::x11 {
namespace {

struct Target {
    ::Window xid;
    GC gc;
    int depth;
    Visual* visual;
};

struct Connection {
    std::mutex mu;
    Display* dpy = nullptr;
    std::map<WindowId, Target> windows;
    std::atomic<Display*> errors_ignored{nullptr};  // dpy, for the error handler
    XErrorHandler previous_handler = nullptr;
};

Connection& conn() {
    static Connection c;
    return c;
}

// A put can still be on its way when its window goes (closed by the window system, say): the
// error that comes back on our connection means only that those pixels were not needed. Errors
// on other connections go to the handler that was there before.
int on_x_error(Display* dpy, XErrorEvent* error) {
    Connection& c = conn();
    if (dpy == c.errors_ignored.load()) return 0;
    return c.previous_handler ? c.previous_handler(dpy, error) : 0;
}

// Whether the server takes 32-bit units for pixels of this depth.
bool has_32_bit_units(Display* dpy, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return found;
}

// Whether the window's pixels are our BGRA bytes with the alpha byte ignored. (A DirectColor
// visual passes the values through its colour map, as it does for SDL's own framebuffer.)
bool takes_our_pixels(Display* dpy, const XWindowAttributes& attr) {
    const Visual* v = attr.visual;
    return std::endian::native == std::endian::little && ImageByteOrder(dpy) == LSBFirst &&
           attr.depth == 24 && v && (v->c_class == TrueColor || v->c_class == DirectColor) && v->red_mask == 0xFF0000 &&
           v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF &&
           has_32_bit_units(dpy, attr.depth);
}

XImage image_of(const Target& t, const SurfaceView& s) {
    XImage image{};
    image.width = s.width;
    image.height = s.height;
    image.format = ZPixmap;
    // Xlib only reads from an image that is put.
    image.data = reinterpret_cast<char*>(const_cast<uint8_t*>(s.pixels));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = t.depth;
    image.bytes_per_line = s.stride;
    image.bits_per_pixel = 32;
    image.red_mask = t.visual->red_mask;
    image.green_mask = t.visual->green_mask;
    image.blue_mask = t.visual->blue_mask;
    return image;
}

}  // namespace

bool open(const char* display_name) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (c.dpy) return true;
    c.dpy = XOpenDisplay(display_name);
    c.errors_ignored = c.dpy;
    if (c.dpy && !c.previous_handler) c.previous_handler = XSetErrorHandler(on_x_error);
    return c.dpy != nullptr;
}

void close() {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.dpy) return;
    for (auto& [id, t] : c.windows) XFreeGC(c.dpy, t.gc);
    c.windows.clear();
    XCloseDisplay(c.dpy);
    c.dpy = nullptr;
    c.errors_ignored = nullptr;
}

bool add_window(WindowId id, unsigned long xid) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.dpy) return false;
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(c.dpy, xid, &attr) || !takes_our_pixels(c.dpy, attr)) return false;
    GC gc = XCreateGC(c.dpy, xid, 0, nullptr);
    if (!gc) return false;
    c.windows[id] = Target{xid, gc, attr.depth, attr.visual};
    return true;
}

void remove_window(WindowId id) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return;
    XFreeGC(c.dpy, it->second.gc);
    c.windows.erase(it);
    XSync(c.dpy, False);
}

bool present(WindowId id, const SurfaceView& surface, const Rect* rects, int32_t count) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return false;
    const Target& t = it->second;
    XImage image = image_of(t, surface);
    if (!XInitImage(&image)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
        int32_t right = std::min(rects[i].right, surface.width);
        int32_t bottom = std::min(rects[i].bottom, surface.height);
        if (left >= right || top >= bottom) continue;
        XPutImage(c.dpy, t.xid, t.gc, &image, left, top, left, top,
                  static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    }
    XFlush(c.dpy);
    return true;
}

}  // namespace rt::display::x11
