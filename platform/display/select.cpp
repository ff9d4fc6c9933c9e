// Chooses the display backend once per process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/display.h"

namespace rt::display {
namespace {

bool display_available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

const Backend* choose() {
    const char* forced = std::getenv("RADIOTOLK_DISPLAY");
    if (forced && std::strcmp(forced, "headless") == 0) return &headless_backend();
    bool want_sdl = (forced && std::strcmp(forced, "sdl") == 0) || display_available();
    if (want_sdl && sdl_backend().init()) return &sdl_backend();
    // Windows nobody can see must not pass silently when a display was asked for.
    if (want_sdl)
        std::fprintf(stderr, "radiotolk: the display could not be opened (DISPLAY=%s); "
                             "running without visible windows\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    headless_backend().init();
    return &headless_backend();
}

}  // namespace

const Backend& backend() {
    static const Backend* chosen = choose();
    return *chosen;
}

}  // namespace rt::display
