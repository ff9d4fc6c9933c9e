// The SDL2 backend. SDL's video functions must run on the thread that started its video, so
// the backend owns one video thread: it sleeps until input or a call arrives (blocking, no
// polling), runs the calls that other threads hand it, and passes SDL's input to the event
// sink in screen coordinates. A caller waits for its call to finish, so the backend's entries
// are synchronous and may be called from any thread.
//
// Waking the video thread: on X11 it sleeps in poll() on the X connection and an eventfd that
// callers write to. (SDL's own wake-up, an SDL event pushed from the calling thread, is a
// message sent through the X server and back for every call.) Elsewhere it waits in
// SDL_WaitEvent and callers push an SDL user event.
//
// Presents are the one call nobody waits for. On X11 the caller puts its pixels on the window
// itself, through a connection of our own (x11_present.h): no wake-up of the video thread and
// no round trip per present. Elsewhere, and for windows whose visual is not ours, the pixels
// are copied at the call and shown by the video thread in call order, so a program presenting
// every frame does not stop for the window system's round trip either way.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/common/cp1251.h"
#include "platform/display/display.h"
#include "platform/display/sdl_keys.h"
#include "platform/display/x11_present.h"

namespace rt::display {
namespace {

struct VideoThread {
    std::mutex mu;
    std::condition_variable done_cv;
    std::deque<std::function<void()>> calls;
    uint64_t queued = 0, finished = 0;
    std::thread thread;
    bool running = false;
    Uint32 wake_event = 0;
    int wake_fd = -1;  // the eventfd callers write to (X11), set before any call can come
    int x_fd = -1;     // the X connection, known once a window exists (video thread)
    EventSink sink = nullptr;
    void* sink_context = nullptr;
    // Video-thread state.
    std::map<WindowId, SDL_Window*> windows;
    SDL_Cursor* cursors[2] = {nullptr, nullptr};
    SDL_Point x11_pointer{0, 0};  // where the last X pointer event was, on the screen
};

VideoThread& vt() {
    static VideoThread v;
    return v;
}

void wake_video() {
    VideoThread& v = vt();
    if (v.wake_fd >= 0) {
        uint64_t one = 1;
        ssize_t written = write(v.wake_fd, &one, sizeof one);
        (void)written;  // a full counter wakes the thread as well
        return;
    }
    SDL_Event wake{};
    wake.type = v.wake_event;
    SDL_PushEvent(&wake);
}

// Queues fn for the video thread; its ticket, or 0 when the thread is not running.
uint64_t queue_on_video(std::function<void()> fn) {
    VideoThread& v = vt();
    uint64_t ticket;
    {
        std::lock_guard lock(v.mu);
        if (!v.running) return 0;
        v.calls.push_back(std::move(fn));
        ticket = ++v.queued;
    }
    wake_video();
    return ticket;
}

// Runs fn on the video thread and waits for it.
void run_on_video(std::function<void()> fn) {
    VideoThread& v = vt();
    uint64_t ticket = queue_on_video(std::move(fn));
    if (!ticket) return;
    std::unique_lock lock(v.mu);
    v.done_cv.wait(lock, [&] { return v.finished >= ticket || !v.running; });
}

// Runs the calls waiting for the video thread; false when there were none.
bool run_pending_calls() {
    VideoThread& v = vt();
    for (bool ran = false;; ran = true) {
        std::function<void()> fn;
        {
            std::lock_guard lock(v.mu);
            if (v.calls.empty()) return ran;
            fn = std::move(v.calls.front());
            v.calls.pop_front();
        }
        fn();
        std::lock_guard lock(v.mu);
        ++v.finished;
        v.done_cv.notify_all();
    }
}

void send(const Event& e) {
    EventSink sink;
    void* context;
    {
        std::lock_guard lock(vt().mu);
        sink = vt().sink;
        context = vt().sink_context;
    }
    if (sink) sink(context, e);
}

WindowId id_of(Uint32 sdl_window_id) {
    for (auto& [id, w] : vt().windows)
        if (SDL_GetWindowID(w) == sdl_window_id) return id;
    return 0;
}

// Whether SDL's video runs on X11: then the pointer's motion and buttons are taken from the X
// events themselves (see translate_x11), and SDL's own pointer events are ignored.
bool on_x11() {
    static const bool x11 = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "x11") == 0;
    }();
    return x11;
}

// A pointer event's position on the screen: the event's offset from its window's origin plus
// that origin. (Only off X11; there the X event carries the screen position.)
Event pointer_event(EventType type, Uint32 sdl_window, int32_t x, int32_t y) {
    Event e{.type = type, .window = id_of(sdl_window), .x = x, .y = y};
    if (SDL_Window* w = SDL_GetWindowFromID(sdl_window)) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(w, &wx, &wy);
        e.x += wx;
        e.y += wy;
    } else {
        SDL_GetGlobalMouseState(&e.x, &e.y);
    }
    return e;
}

// On X11 SDL's pointer events cannot give the screen position while a window moves under the
// pointer, which is just what dragging a window by its body does:
// - their offsets are relative to the window's origin when X made the event, but SDL only knows
//   the origin as it is now, after moves made since;
// - SDL drops a motion whose offset from the window equals the previous one, so a pointer that
//   moves by as much as the window just moved is not reported at all;
// - SDL's global pointer position is cached until XInput reports raw motion, which it does not
//   while the pointer is grabbed (the capture), so it stays where the press was.
// The X events carry the position on the root window, so that is what is passed on.
WindowId id_of_x11(::Window xwindow) {
    for (auto& [id, w] : vt().windows) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.window == xwindow)
            return id;
    }
    return 0;
}

void translate_x11(const XEvent& x) {
    if (x.type == MotionNotify) {
        vt().x11_pointer = {x.xmotion.x_root, x.xmotion.y_root};
        send({.type = EventType::kMouseMove,
              .window = id_of_x11(x.xmotion.window),
              .x = x.xmotion.x_root,
              .y = x.xmotion.y_root});
        return;
    }
    if (x.type != ButtonPress && x.type != ButtonRelease) return;
    vt().x11_pointer = {x.xbutton.x_root, x.xbutton.y_root};
    // Buttons 4 to 7 are the wheel, which SDL reports as such; 8 and up are not passed on.
    unsigned b = x.xbutton.button;
    if (b < Button1 || b > Button3) return;
    send({.type = EventType::kMouseButton,
          .window = id_of_x11(x.xbutton.window),
          .x = x.xbutton.x_root,
          .y = x.xbutton.y_root,
          .button = b == Button1   ? MouseButton::kLeft
                    : b == Button3 ? MouseButton::kRight
                                   : MouseButton::kMiddle,
          .down = x.type == ButtonPress});
}

// With no button held the X server reports motion over SDL's windows only through XInput 2
// (SDL asks for its motion events), never as core MotionNotify, so SDL's own motion event is
// what tells of the pointer moving over a window (hover). Windows do not move under a pointer
// that holds no button, so offset plus window origin is where it is. Where core events do
// come as well, the second report of one position is dropped.
void translate_x11_hover(const SDL_MouseMotionEvent& m) {
    if (m.state != 0) return;  // a button is held: MotionNotify reports those
    Event e = pointer_event(EventType::kMouseMove, m.windowID, m.x, m.y);
    if (e.x == vt().x11_pointer.x && e.y == vt().x11_pointer.y) return;
    vt().x11_pointer = {e.x, e.y};
    send(e);
}

MouseButton button_of(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return MouseButton::kRight;
    if (b == SDL_BUTTON_MIDDLE) return MouseButton::kMiddle;
    return MouseButton::kLeft;
}

void translate_text(const SDL_TextInputEvent& t) {
    // Keys with ASCII text also come as key events, which TranslateMessage turns into
    // characters; only the rest (Cyrillic letters, ...) is passed on here.
    for (char c : cp1251::from_utf8(t.text))
        if (static_cast<unsigned char>(c) >= 0x80)
            send({.type = EventType::kChar, .ch = static_cast<uint8_t>(c)});
}

void translate(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_SYSWMEVENT:
            if (ev.syswm.msg && ev.syswm.msg->subsystem == SDL_SYSWM_X11)
                translate_x11(ev.syswm.msg->msg.x11.event);
            break;
        case SDL_MOUSEMOTION:
            if (on_x11()) {
                translate_x11_hover(ev.motion);
                break;
            }
            send(
                pointer_event(EventType::kMouseMove, ev.motion.windowID, ev.motion.x, ev.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (on_x11()) break;
            Event e = pointer_event(EventType::kMouseButton, ev.button.windowID, ev.button.x,
                                    ev.button.y);
            e.button = button_of(ev.button.button);
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            send(e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            Event e = pointer_event(EventType::kMouseWheel, ev.wheel.windowID, 0, 0);
            // On X11 the wheel's button press came just before, with the pointer's position.
            if (on_x11()) {
                e.x = vt().x11_pointer.x;
                e.y = vt().x11_pointer.y;
            } else {
                SDL_GetGlobalMouseState(&e.x, &e.y);
            }
            e.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            if (e.wheel != 0) send(e);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (uint32_t vk = vk_from_sdl(ev.key.keysym.sym))
                send({.type = EventType::kKey, .down = ev.type == SDL_KEYDOWN, .vk = vk});
            break;
        case SDL_TEXTINPUT:
            translate_text(ev.text);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                send({.type = EventType::kExpose, .window = id_of(ev.window.windowID)});
            break;
    }
}

bool still_running() {
    std::lock_guard lock(vt().mu);
    return vt().running;
}

void serve_with_sdl_wait() {
    while (still_running()) {
        SDL_Event ev;
        if (SDL_WaitEvent(&ev) && ev.type != vt().wake_event) translate(ev);
        run_pending_calls();
    }
}

// The X connection every window shares; -1 until there is a window to ask.
int x_connection() {
    VideoThread& v = vt();
    if (v.x_fd >= 0 || v.windows.empty()) return v.x_fd;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(v.windows.begin()->second, &info) && info.subsystem == SDL_SYSWM_X11)
        v.x_fd = ConnectionNumber(info.info.x11.display);
    return v.x_fd;
}

// Sleeps until the X connection has data or a caller writes the eventfd; whether the X
// connection has data (or an error to report).
bool sleep_on_fds() {
    VideoThread& v = vt();
    pollfd fds[2] = {{v.wake_fd, POLLIN, 0}, {x_connection(), POLLIN, 0}};
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) <= 0) return true;
    if (fds[0].revents & POLLIN) {
        uint64_t count;
        ssize_t got = read(v.wake_fd, &count, sizeof count);
        (void)got;
    }
    return fds[1].revents != 0;
}

void take_sdl_events() {
    SDL_PumpEvents();  // once: SDL_PollEvent would pump again for every event taken
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        if (ev.type != vt().wake_event) translate(ev);
}

// SDL's events are taken when the X connection has data and after every turn that ran calls;
// the thread sleeps only after taking them with no call left. Pumping reads everything Xlib
// holds, so no event waits unseen in Xlib's own queue (where poll() could not see it) while
// the thread sleeps, even when a call made Xlib read from the server (a present waits for the
// server's answer). A wake-up by a caller alone needs no pumping before the calls run.
void serve_with_poll() {
    bool x_data = true;
    while (still_running()) {
        if (x_data) take_sdl_events();
        x_data = run_pending_calls() || sleep_on_fds();
    }
}

void video_main(std::promise<bool>* started) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL would grab the pointer for the focused window whenever a button is held, so a
    // release over another of our windows came back on the focused one, where no control lies
    // under the point (a click on a link was lost). The window layer takes the capture itself.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Our surfaces are drawn in software: present them through the window system's own
    // framebuffer (XShm/XPutImage on X11), never through an OpenGL texture. Mesa's software
    // OpenGL could deadlock while a window shrank to nothing (the list window's slide).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) vt().wake_event = SDL_RegisterEvents(1);
    ok = ok && vt().wake_event != static_cast<Uint32>(-1);
    if (ok && on_x11()) vt().wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    started->set_value(ok);
    if (!ok) return;
    SDL_StartTextInput();
    if (on_x11()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (vt().wake_fd >= 0)
        serve_with_poll();
    else
        serve_with_sdl_wait();
    for (auto& [id, w] : vt().windows) SDL_DestroyWindow(w);
    vt().windows.clear();
    for (SDL_Cursor*& c : vt().cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool s_init() {
    VideoThread& v = vt();
    {
        std::lock_guard lock(v.mu);
        if (v.running) return true;
        v.running = true;
    }
    // The video thread must be joined before static objects go away at exit.
    static bool at_exit_registered = (std::atexit([] { sdl_backend().shutdown(); }), true);
    (void)at_exit_registered;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    v.thread = std::thread(video_main, &started);
    if (result.get()) return true;
    {
        std::lock_guard lock(v.mu);
        v.running = false;
    }
    v.thread.join();
    return false;
}

void s_shutdown() {
    VideoThread& v = vt();
    x11::close();  // before the windows go, so that no put is left on its way to them
    {
        std::lock_guard lock(v.mu);
        if (!v.running) return;
        v.running = false;
        v.done_cv.notify_all();
    }
    wake_video();
    v.thread.join();
    if (v.wake_fd >= 0) close(v.wake_fd);
    v.wake_fd = -1;
    v.x_fd = -1;
}

void s_set_event_sink(EventSink sink, void* context) {
    std::lock_guard lock(vt().mu);
    vt().sink = sink;
    vt().sink_context = context;
}

SDL_Window* window_of(WindowId id) {
    auto it = vt().windows.find(id);
    return it == vt().windows.end() ? nullptr : it->second;
}

// On X11, presents to the window go straight to the server when its visual allows (video
// thread).
void present_directly(WindowId id, SDL_Window* w) {
    if (!on_x11()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The server must know the window before our connection asks about it: requests of two
    // connections are not carried out in any set order.
    XSync(info.info.x11.display, False);
    if (x11::open(XDisplayString(info.info.x11.display))) x11::add_window(id, info.info.x11.window);
}

WindowId s_create_window(int32_t x, int32_t y, int32_t width, int32_t height) {
    static WindowId next_id = 1;
    WindowId id = 0;
    run_on_video([&] {
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        SDL_Window* w =
            SDL_CreateWindow("RadioTolk", x, y, std::max(width, 1), std::max(height, 1), flags);
        if (!w) return;
        id = next_id++;
        vt().windows[id] = w;
        present_directly(id, w);
    });
    return id;
}

void s_destroy_window(WindowId window) {
    x11::remove_window(window);
    run_on_video([&] {
        if (SDL_Window* w = window_of(window)) SDL_DestroyWindow(w);
        vt().windows.erase(window);
    });
}

void s_set_window_rect(WindowId window, int32_t x, int32_t y, int32_t width, int32_t height) {
    run_on_video([&] {
        SDL_Window* w = window_of(window);
        if (!w) return;
        SDL_SetWindowPosition(w, x, y);
        SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
    });
}

void s_show_window(WindowId window, bool visible) {
    run_on_video([&] {
        SDL_Window* w = window_of(window);
        if (w && visible) SDL_ShowWindow(w);
        if (w && !visible) SDL_HideWindow(w);
    });
}

// Pixels taken from a surface at a present: the rectangles (surface coordinates, inside the
// surface) and their rows, one rectangle after another.
struct Snapshot {
    std::vector<Rect> rects;
    std::vector<uint8_t> pixels;
};

Snapshot take_snapshot(const SurfaceView& s, const Rect* rects, int32_t count) {
    Snapshot shot;
    size_t bytes = 0;
    for (int32_t i = 0; i < count; ++i) {
        Rect r{std::max(rects[i].left, 0), std::max(rects[i].top, 0),
               std::min(rects[i].right, s.width), std::min(rects[i].bottom, s.height)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        shot.rects.push_back(r);
        bytes += static_cast<size_t>(r.right - r.left) * (r.bottom - r.top) * 4;
    }
    shot.pixels.resize(bytes);
    uint8_t* to = shot.pixels.data();
    for (const Rect& r : shot.rects) {
        size_t row_bytes = static_cast<size_t>(r.right - r.left) * 4;
        for (int32_t y = r.top; y < r.bottom; ++y, to += row_bytes)
            std::memcpy(to, s.pixels + static_cast<size_t>(y) * s.stride + r.left * 4, row_bytes);
    }
    return shot;
}

// Whether the window surface keeps pixels as 32-bit values with red, green and blue where
// ours are (ARGB8888, or RGB888 whose top byte is unused): then rows are copied as they are.
bool same_layout(const SDL_Surface* dst) {
    Uint32 f = dst->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

// Copies `width` x `height` pixels with rows `stride` bytes apart into the window surface at
// (x, y), converting them when the surface's format differs from ours.
void copy_pixels(const uint8_t* from, int32_t stride, int32_t width, int32_t height,
                 SDL_Surface* dst, int32_t x, int32_t y) {
    auto* to = static_cast<uint8_t*>(dst->pixels) + y * dst->pitch + x * dst->format->BytesPerPixel;
    if (!same_layout(dst)) {
        // Our BGRA bytes are SDL's ARGB8888 on little-endian machines.
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, from, stride,
                          dst->format->format, to, dst->pitch);
        return;
    }
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(to + static_cast<size_t>(row) * dst->pitch,
                    from + static_cast<size_t>(row) * stride, static_cast<size_t>(width) * 4);
}

// Copies the snapshot's rectangles into the window surface (clipped to it), then updates just
// those rectangles on the screen.
void present_on_video(WindowId window, const Snapshot& shot) {
    SDL_Window* w = window_of(window);
    SDL_Surface* dst = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!dst) return;
    std::vector<SDL_Rect> updated;
    const uint8_t* from = shot.pixels.data();
    for (const Rect& r : shot.rects) {
        int32_t stride = (r.right - r.left) * 4;
        int32_t right = std::min(r.right, dst->w), bottom = std::min(r.bottom, dst->h);
        if (r.left < right && r.top < bottom) {
            copy_pixels(from, stride, right - r.left, bottom - r.top, dst, r.left, r.top);
            updated.push_back({r.left, r.top, right - r.left, bottom - r.top});
        }
        from += static_cast<size_t>(stride) * (r.bottom - r.top);
    }
    if (!updated.empty())
        SDL_UpdateWindowSurfaceRects(w, updated.data(), static_cast<int>(updated.size()));
}

void s_present(WindowId window, const SurfaceView& surface, const Rect* rects, int32_t count) {
    if (!surface.pixels || count <= 0) return;
    if (x11::present(window, surface, rects, count)) return;
    auto shot = std::make_shared<Snapshot>(take_snapshot(surface, rects, count));
    if (shot->rects.empty()) return;
    queue_on_video([window, shot] { present_on_video(window, *shot); });
}

void s_cursor_pos(int32_t* x, int32_t* y) {
    int gx = 0, gy = 0;
    run_on_video([&] { SDL_GetGlobalMouseState(&gx, &gy); });
    *x = gx;
    *y = gy;
}

void s_set_capture(WindowId window) {
    run_on_video([&] { SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE); });
}

void s_set_cursor(Cursor cursor) {
    run_on_video([&] {
        int i = cursor == Cursor::kHand ? 1 : 0;
        SDL_Cursor*& c = vt().cursors[i];
        if (!c) c = SDL_CreateSystemCursor(i ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
        if (c) SDL_SetCursor(c);
    });
}

void s_screen_size(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode{};
    bool ok = false;
    run_on_video([&] { ok = SDL_GetDesktopDisplayMode(0, &mode) == 0; });
    *width = ok ? mode.w : 1024;
    *height = ok ? mode.h : 768;
}

}  // namespace

const Backend& sdl_backend() {
    static const Backend b{"sdl",           s_init,           s_shutdown,        s_set_event_sink,
                           s_create_window, s_destroy_window, s_set_window_rect, s_show_window,
                           s_present,       s_cursor_pos,     s_set_capture,     s_set_cursor,
                           s_screen_size};
    return b;
}

}  // namespace rt::display
