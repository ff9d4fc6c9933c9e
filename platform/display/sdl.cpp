// The SDL2 backend. SDL's video functions must run on the thread that started its video, so
// the backend owns one video thread: it waits in SDL_WaitEvent (blocking, no polling), runs
// the calls that other threads hand it, and passes SDL's input to the event sink in screen
// coordinates. A call from another thread wakes it with an SDL user event and waits for the
// call to finish, so the backend's entries are synchronous and may be called from any thread.
#include <SDL.h>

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
    EventSink sink = nullptr;
    void* sink_context = nullptr;
    // Video-thread state.
    std::map<WindowId, SDL_Window*> windows;
    SDL_Cursor* cursors[2] = {nullptr, nullptr};
};

VideoThread& vt() {
    static VideoThread v;
    return v;
}

// Runs fn on the video thread and waits for it.
void run_on_video(std::function<void()> fn) {
    VideoThread& v = vt();
    uint64_t ticket;
    {
        std::lock_guard lock(v.mu);
        if (!v.running) return;
        v.calls.push_back(std::move(fn));
        ticket = ++v.queued;
    }
    SDL_Event wake{};
    wake.type = v.wake_event;
    SDL_PushEvent(&wake);
    std::unique_lock lock(v.mu);
    v.done_cv.wait(lock, [&] { return v.finished >= ticket || !v.running; });
}

void run_pending_calls() {
    VideoThread& v = vt();
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(v.mu);
            if (v.calls.empty()) return;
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

// A pointer event's position on the screen. The event's offset is relative to where its window
// was when the event happened, but SDL reports the window's present position: while a window is
// dragged, a move made after the event already counts, and adding the two overshoots by one
// step. So the global position is taken where SDL can tell it (X11), else the window's origin
// plus the offset.
Event pointer_event(EventType type, Uint32 sdl_window, int32_t x, int32_t y) {
    static const bool global = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "x11") == 0;
    }();
    Event e{.type = type, .window = id_of(sdl_window), .x = x, .y = y};
    if (global) {
        SDL_GetGlobalMouseState(&e.x, &e.y);
        return e;
    }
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
        case SDL_MOUSEMOTION:
            send(
                pointer_event(EventType::kMouseMove, ev.motion.windowID, ev.motion.x, ev.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Event e = pointer_event(EventType::kMouseButton, ev.button.windowID, ev.button.x,
                                    ev.button.y);
            e.button = button_of(ev.button.button);
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            send(e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            Event e = pointer_event(EventType::kMouseWheel, ev.wheel.windowID, 0, 0);
            SDL_GetGlobalMouseState(&e.x, &e.y);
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
    }
}

void video_main(std::promise<bool>* started) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) vt().wake_event = SDL_RegisterEvents(1);
    ok = ok && vt().wake_event != static_cast<Uint32>(-1);
    started->set_value(ok);
    if (!ok) return;
    SDL_StartTextInput();
    for (;;) {
        SDL_Event ev;
        if (SDL_WaitEvent(&ev) && ev.type != vt().wake_event) translate(ev);
        run_pending_calls();
        std::lock_guard lock(vt().mu);
        if (!vt().running) break;
    }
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
    {
        std::lock_guard lock(v.mu);
        if (!v.running) return;
        v.running = false;
        v.done_cv.notify_all();
    }
    SDL_Event wake{};
    wake.type = v.wake_event;
    SDL_PushEvent(&wake);
    v.thread.join();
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
    });
    return id;
}

void s_destroy_window(WindowId window) {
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

// Converts the rectangles from the surface's BGRA (SDL's ARGB8888 on little-endian machines)
// into whatever format the window surface has, then updates just those rectangles.
void present_on_video(WindowId window, const SurfaceView& s, const Rect* rects, int32_t count) {
    SDL_Window* w = window_of(window);
    SDL_Surface* dst = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!dst || !s.pixels) return;
    std::vector<SDL_Rect> updated;
    for (int32_t i = 0; i < count; ++i) {
        Rect r = rects[i];
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min({r.right, s.width, dst->w});
        r.bottom = std::min({r.bottom, s.height, dst->h});
        if (r.left >= r.right || r.top >= r.bottom) continue;
        auto* to = static_cast<uint8_t*>(dst->pixels) + r.top * dst->pitch +
                   r.left * dst->format->BytesPerPixel;
        SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_ARGB8888,
                          s.pixels + static_cast<size_t>(r.top) * s.stride + r.left * 4, s.stride,
                          dst->format->format, to, dst->pitch);
        updated.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    if (!updated.empty())
        SDL_UpdateWindowSurfaceRects(w, updated.data(), static_cast<int>(updated.size()));
}

void s_present(WindowId window, const SurfaceView& surface, const Rect* rects, int32_t count) {
    run_on_video([&] { present_on_video(window, surface, rects, count); });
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
