#include "platform/display/x11_present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>

namespace rt::display::x11 {
namespace {

// A window-sized copy of the pixels in memory shared with the server, which a put reads from.
// The server reads it when it carries the put out, so it is written only once the last put
// from it has completed (`busy` false).
struct Staging {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool busy = false;
};

struct Target {
    ::Window xid;
    GC gc;
    int depth;
    Visual* visual;
    Staging staging;
};

struct Connection {
    std::mutex mu;
    Display* dpy = nullptr;
    std::map<WindowId, Target> windows;
    std::atomic<Display*> errors_ignored{nullptr};  // dpy, for the error handler
    XErrorHandler previous_handler = nullptr;
    // Shared memory: usable when the server has the extension and could attach our first
    // segment (a server on another machine cannot).
    bool shm = false;
    int shm_opcode = 0;
    int completion_type = 0;
    std::atomic<bool> attach_failed{false};
    int64_t shm_puts = 0;
};

constexpr int kShmAttach = 1;  // the extension's minor opcode for ShmAttach

Connection& conn() {
    static Connection c;
    return c;
}

// A put can still be on its way when its window goes (closed by the window system, say): the
// error that comes back on our connection means only that those pixels were not needed. A
// refused attach of shared memory is noted. Errors on other connections go to the handler
// that was there before.
int on_x_error(Display* dpy, XErrorEvent* error) {
    Connection& c = conn();
    if (dpy == c.errors_ignored.load()) {
        if (c.shm_opcode && error->request_code == c.shm_opcode && error->minor_code == kShmAttach)
            c.attach_failed = true;
        return 0;
    }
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
           attr.depth == 24 && v && (v->c_class == TrueColor || v->c_class == DirectColor) &&
           v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF &&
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

void open_shm(Connection& c) {
    int event = 0, error = 0;
    if (!XShmQueryExtension(c.dpy) ||
        !XQueryExtension(c.dpy, "MIT-SHM", &c.shm_opcode, &event, &error))
        return;
    c.completion_type = XShmGetEventBase(c.dpy) + ShmCompletion;
    c.shm = true;
}

void free_staging(Connection& c, Staging& s) {
    if (!s.image) return;
    // The server keeps its own mapping until it carries out the detach, after every put made
    // from the segment so far.
    XShmDetach(c.dpy, &s.segment);
    s.image->data = nullptr;  // the segment, not Xlib's to free
    XDestroyImage(s.image);
    shmdt(s.segment.shmaddr);
    s = Staging{};
}

// Gives the target a staging image of at least width x height (a new one when the window grew);
// false when shared memory cannot be used.
bool ensure_staging(Connection& c, Target& t, int width, int height) {
    Staging& s = t.staging;
    if (s.image && s.image->width >= width && s.image->height >= height) return true;
    if (!c.shm) return false;
    free_staging(c, s);
    XImage* image =
        XShmCreateImage(c.dpy, t.visual, static_cast<unsigned>(t.depth), ZPixmap, nullptr,
                        &s.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return false;
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* at =
        s.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(s.segment.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        if (s.segment.shmid >= 0) shmctl(s.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        s = Staging{};
        return false;
    }
    s.segment.shmaddr = image->data = static_cast<char*>(at);
    s.segment.readOnly = False;
    c.attach_failed = false;
    XShmAttach(c.dpy, &s.segment);
    XSync(c.dpy, False);
    // Gone from the system once both sides have detached (or exited).
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    s.image = image;
    if (c.attach_failed) {
        c.shm = false;  // the server cannot read our memory: every put goes through the socket
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(at);
        s = Staging{};
        return false;
    }
    return true;
}

// Notes every completed put that the server has reported, without waiting.
void take_completions(Connection& c) {
    while (XEventsQueued(c.dpy, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(c.dpy, &event);
        if (event.type != c.completion_type) continue;
        auto& done = reinterpret_cast<XShmCompletionEvent&>(event);
        for (auto& [id, t] : c.windows)
            if (t.staging.image && t.staging.segment.shmseg == done.shmseg) t.staging.busy = false;
    }
}

bool clip(const Rect& r, const SurfaceView& s, Rect* out) {
    *out = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width),
            std::min(r.bottom, s.height)};
    return out->left < out->right && out->top < out->bottom;
}

// Copies the rectangles into the staging image and puts them from there; false (nothing put)
// when the staging image cannot be used now.
bool put_shared(Connection& c, Target& t, const SurfaceView& surface, const Rect* rects,
                int32_t count) {
    if (!c.shm) return false;
    if (t.staging.busy) take_completions(c);
    if (!ensure_staging(c, t, surface.width, surface.height) || t.staging.busy) return false;
    XImage* image = t.staging.image;
    int32_t last = -1;
    Rect r;
    for (int32_t i = 0; i < count; ++i)
        if (clip(rects[i], surface, &r)) last = i;
    for (int32_t i = 0; i <= last; ++i) {
        if (!clip(rects[i], surface, &r)) continue;
        size_t row_bytes = static_cast<size_t>(r.right - r.left) * 4;
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(
                image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line + r.left * 4,
                surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride + r.left * 4,
                row_bytes);
        // Only the last put reports its completion: the server carries them out in order.
        XShmPutImage(c.dpy, t.xid, t.gc, image, r.left, r.top, r.left, r.top,
                     static_cast<unsigned>(r.right - r.left),
                     static_cast<unsigned>(r.bottom - r.top), i == last ? True : False);
        ++c.shm_puts;
    }
    if (last >= 0) t.staging.busy = true;
    return true;
}

void put_through_socket(Connection& c, const Target& t, const SurfaceView& surface,
                        const Rect* rects, int32_t count) {
    XImage image = image_of(t, surface);
    if (!XInitImage(&image)) return;
    Rect r;
    for (int32_t i = 0; i < count; ++i)
        if (clip(rects[i], surface, &r))
            XPutImage(c.dpy, t.xid, t.gc, &image, r.left, r.top, r.left, r.top,
                      static_cast<unsigned>(r.right - r.left),
                      static_cast<unsigned>(r.bottom - r.top));
}

}  // namespace

bool open(const char* display_name) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (c.dpy) return true;
    c.dpy = XOpenDisplay(display_name);
    c.errors_ignored = c.dpy;
    if (c.dpy && !c.previous_handler) c.previous_handler = XSetErrorHandler(on_x_error);
    if (c.dpy) open_shm(c);
    return c.dpy != nullptr;
}

void close() {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.dpy) return;
    for (auto& [id, t] : c.windows) {
        free_staging(c, t.staging);
        XFreeGC(c.dpy, t.gc);
    }
    c.windows.clear();
    XCloseDisplay(c.dpy);
    c.dpy = nullptr;
    c.errors_ignored = nullptr;
    c.shm = false;
    c.shm_opcode = 0;
}

bool add_window(WindowId id, unsigned long xid) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.dpy) return false;
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(c.dpy, xid, &attr) || !takes_our_pixels(c.dpy, attr)) return false;
    GC gc = XCreateGC(c.dpy, xid, 0, nullptr);
    if (!gc) return false;
    c.windows[id] = Target{xid, gc, attr.depth, attr.visual, {}};
    return true;
}

void remove_window(WindowId id) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return;
    free_staging(c, it->second.staging);
    XFreeGC(c.dpy, it->second.gc);
    c.windows.erase(it);
    XSync(c.dpy, False);
}

bool present(WindowId id, const SurfaceView& surface, const Rect* rects, int32_t count) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return false;
    Target& t = it->second;
    if (!put_shared(c, t, surface, rects, count)) put_through_socket(c, t, surface, rects, count);
    XFlush(c.dpy);
    return true;
}

int64_t shared_memory_puts() {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    return c.shm_puts;
}

}  // namespace rt::display::x11
