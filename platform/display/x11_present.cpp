#include "platform/display/x11_present.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace rt::display::x11 {
namespace {

// A window-sized image in memory shared with the server, which puts read from. The server
// reads it when it carries a put out, so it is written again only once the last put from it
// (request number `pending`, 0 for none) is known to be done.
struct Slot {
    xcb_shm_seg_t segment = 0;
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    uint32_t pending = 0;
};

// Up to this many images per window, used in turn. Only the put that takes the last free one
// asks the server to report its completion, which (requests being carried out in order) frees
// them all: a window presented at every tick of a timer reads from the socket once every
// kSlots presents instead of at each.
constexpr size_t kSlots = 4;

struct Target {
    xcb_window_t xid;
    xcb_gcontext_t gc;
    uint8_t depth;
    std::vector<Slot> slots;
};

struct Connection {
    std::mutex mu;
    xcb_connection_t* xc = nullptr;
    std::map<WindowId, Target> windows;
    // Shared memory: usable when the server has the extension and could attach our first
    // segment (a server on another machine cannot).
    bool shm = false;
    uint8_t completion_type = 0;
    size_t max_request_bytes = 0;
    std::vector<uint8_t> rows;  // a rectangle's rows, packed, for a put through the socket
    int64_t shm_puts = 0;
};

Connection& conn() {
    static Connection c;
    return c;
}

// Carries out every request made so far and discards what the server answered meanwhile.
void sync(Connection& c) {
    free(xcb_get_input_focus_reply(c.xc, xcb_get_input_focus(c.xc), nullptr));
}

const xcb_visualtype_t* find_visual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// Whether the server takes 32-bit units for pixels of this depth.
bool has_32_bit_units(const xcb_setup_t* setup, uint8_t depth) {
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i)
        if (formats[i].depth == depth) return formats[i].bits_per_pixel == 32;
    return false;
}

// Whether the window's pixels are our BGRA bytes with the alpha byte ignored. (A DirectColor
// visual passes the values through its colour map, as it does for SDL's own framebuffer.)
bool takes_our_pixels(const xcb_setup_t* setup, uint8_t depth, const xcb_visualtype_t* v) {
    return std::endian::native == std::endian::little &&
           setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && depth == 24 && v &&
           (v->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
            v->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
           v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF &&
           has_32_bit_units(setup, depth);
}

void open_shm(Connection& c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c.xc, &xcb_shm_id);
    if (!ext || !ext->present) return;
    c.completion_type = static_cast<uint8_t>(ext->first_event + XCB_SHM_COMPLETION);
    c.shm = true;
}

void free_slot(Connection& c, Slot& s) {
    if (!s.pixels) return;
    // The server keeps its own mapping until it carries out the detach, after every put made
    // from the segment so far.
    xcb_shm_detach(c.xc, s.segment);
    shmdt(s.pixels);
    s = Slot{};
}

void free_slots(Connection& c, Target& t) {
    for (Slot& s : t.slots) free_slot(c, s);
    t.slots.clear();
}

// Gives the slot an image of at least width x height (a new one when the window grew); false
// when shared memory cannot be used.
bool ensure_image(Connection& c, Slot& s, int32_t width, int32_t height) {
    if (s.pixels && s.width >= width && s.height >= height) return true;
    if (!c.shm) return false;
    free_slot(c, s);
    int id = shmget(IPC_PRIVATE, static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
                    IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_shm_seg_t segment = xcb_generate_id(c.xc);
    xcb_generic_error_t* error = xcb_request_check(
        c.xc, xcb_shm_attach_checked(c.xc, segment, static_cast<uint32_t>(id), 0));
    // Gone from the system once both sides have detached (or exited).
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        free(error);
        shmdt(at);
        c.shm = false;  // the server cannot read our memory: every put goes through the socket
        return false;
    }
    s = Slot{segment, static_cast<uint8_t*>(at), width, height, 0};
    return true;
}

// Notes the completed puts among the server's answers; reads the socket once when `read`.
// (Everything else the server sends on this connection is an error about a window that went
// while a put was on its way to it: those pixels were not needed.)
void take_completions(Connection& c, bool read) {
    xcb_generic_event_t* event = read ? xcb_poll_for_event(c.xc) : xcb_poll_for_queued_event(c.xc);
    for (; event; event = xcb_poll_for_queued_event(c.xc)) {
        if ((event->response_type & 0x7F) == c.completion_type) {
            // Every put up to this one is done, on every window.
            for (auto& [id, t] : c.windows)
                for (Slot& s : t.slots)
                    if (s.pending && static_cast<int32_t>(s.pending - event->full_sequence) <= 0)
                        s.pending = 0;
        }
        free(event);
    }
}

// A slot the next put may write, with room for width x height: a free one, else a new one,
// else one freed by the completions the server has sent; null when none is free now.
Slot* free_slot_for(Connection& c, Target& t, int32_t width, int32_t height) {
    auto find = [&]() -> Slot* {
        for (Slot& s : t.slots)
            if (!s.pending) return &s;
        return nullptr;
    };
    Slot* slot = find();
    if (!slot && t.slots.size() < kSlots) {
        t.slots.reserve(kSlots);
        slot = &t.slots.emplace_back();
    }
    if (!slot) {
        take_completions(c, true);
        slot = find();
    }
    if (!slot || !ensure_image(c, *slot, width, height)) return nullptr;
    return slot;
}

bool clip(const Rect& r, const SurfaceView& s, Rect* out) {
    *out = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width),
            std::min(r.bottom, s.height)};
    return out->left < out->right && out->top < out->bottom;
}

// Copies the rectangles into a free slot's image and puts them from there; false (nothing put)
// when no slot is free now.
bool put_shared(Connection& c, Target& t, const SurfaceView& surface, const Rect* rects,
                int32_t count) {
    if (!c.shm) return false;
    Slot* slot = free_slot_for(c, t, surface.width, surface.height);
    if (!slot) return false;
    Slot& s = *slot;
    // Asks for the completion when no free slot is left for the next put.
    bool report = t.slots.size() == kSlots &&
                  std::none_of(t.slots.begin(), t.slots.end(),
                               [&](const Slot& o) { return &o != &s && !o.pending; });
    size_t stride = static_cast<size_t>(s.width) * 4;
    uint32_t sequence = 0;
    int32_t last = -1;
    Rect r;
    for (int32_t i = 0; i < count; ++i)
        if (clip(rects[i], surface, &r)) last = i;
    for (int32_t i = 0; i <= last; ++i) {
        if (!clip(rects[i], surface, &r)) continue;
        size_t row_bytes = static_cast<size_t>(r.right - r.left) * 4;
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(s.pixels + static_cast<size_t>(y) * stride + r.left * 4,
                        surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride + r.left * 4,
                        row_bytes);
        // Only the last put may report its completion: the server carries them out in order.
        auto w = static_cast<uint16_t>(r.right - r.left),
             h = static_cast<uint16_t>(r.bottom - r.top);
        auto x = static_cast<int16_t>(r.left), y = static_cast<int16_t>(r.top);
        sequence =
            xcb_shm_put_image(c.xc, t.xid, t.gc, static_cast<uint16_t>(s.width),
                              static_cast<uint16_t>(s.height), static_cast<uint16_t>(x),
                              static_cast<uint16_t>(y), w, h, x, y, t.depth,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, report && i == last ? 1 : 0, s.segment, 0)
                .sequence;
        ++c.shm_puts;
    }
    if (last >= 0) s.pending = sequence ? sequence : 1;  // 0 means free
    return true;
}

// Puts the rectangles through the socket, as many rows per request as the server takes.
void put_through_socket(Connection& c, const Target& t, const SurfaceView& surface,
                        const Rect* rects, int32_t count) {
    Rect r;
    for (int32_t i = 0; i < count; ++i) {
        if (!clip(rects[i], surface, &r)) continue;
        size_t row_bytes = static_cast<size_t>(r.right - r.left) * 4;
        size_t per_request = std::max<size_t>(1, (c.max_request_bytes - 64) / row_bytes);
        for (int32_t top = r.top; top < r.bottom;) {
            int32_t rows = static_cast<int32_t>(std::min<size_t>(per_request, r.bottom - top));
            c.rows.resize(row_bytes * rows);
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(
                    c.rows.data() + y * row_bytes,
                    surface.pixels + static_cast<ptrdiff_t>(top + y) * surface.stride + r.left * 4,
                    row_bytes);
            xcb_put_image(c.xc, XCB_IMAGE_FORMAT_Z_PIXMAP, t.xid, t.gc,
                          static_cast<uint16_t>(r.right - r.left), static_cast<uint16_t>(rows),
                          static_cast<int16_t>(r.left), static_cast<int16_t>(top), 0, t.depth,
                          static_cast<uint32_t>(c.rows.size()), c.rows.data());
            top += rows;
        }
    }
}

}  // namespace

bool open(const char* display_name) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (c.xc) return true;
    xcb_connection_t* xc = xcb_connect(display_name, nullptr);
    if (xcb_connection_has_error(xc)) {
        xcb_disconnect(xc);
        return false;
    }
    c.xc = xc;
    c.max_request_bytes = static_cast<size_t>(xcb_get_maximum_request_length(xc)) * 4;
    open_shm(c);
    return true;
}

void close() {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.xc) return;
    for (auto& [id, t] : c.windows) {
        free_slots(c, t);
        xcb_free_gc(c.xc, t.gc);
    }
    c.windows.clear();
    xcb_disconnect(c.xc);
    c.xc = nullptr;
    c.shm = false;
    c.rows = {};
}

bool add_window(WindowId id, unsigned long xid) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    if (!c.xc) return false;
    auto window = static_cast<xcb_window_t>(xid);
    xcb_get_window_attributes_reply_t* attr =
        xcb_get_window_attributes_reply(c.xc, xcb_get_window_attributes(c.xc, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c.xc, xcb_get_geometry(c.xc, window), nullptr);
    bool ours = attr && geometry &&
                takes_our_pixels(xcb_get_setup(c.xc), geometry->depth,
                                 find_visual(xcb_get_setup(c.xc), attr->visual));
    uint8_t depth = geometry ? geometry->depth : 0;
    free(attr);
    free(geometry);
    if (!ours) return false;
    xcb_gcontext_t gc = xcb_generate_id(c.xc);
    xcb_create_gc(c.xc, gc, window, 0, nullptr);
    c.windows[id] = Target{window, gc, depth, {}};
    return true;
}

void remove_window(WindowId id) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return;
    free_slots(c, it->second);
    xcb_free_gc(c.xc, it->second.gc);
    c.windows.erase(it);
    sync(c);
    take_completions(c, false);
}

bool present(WindowId id, const SurfaceView& surface, const Rect* rects, int32_t count) {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    auto it = c.windows.find(id);
    if (it == c.windows.end()) return false;
    Target& t = it->second;
    take_completions(c, false);
    if (!put_shared(c, t, surface, rects, count)) put_through_socket(c, t, surface, rects, count);
    xcb_flush(c.xc);
    return true;
}

int64_t shared_memory_puts() {
    Connection& c = conn();
    std::lock_guard lock(c.mu);
    return c.shm_puts;
}

}  // namespace rt::display::x11
