/*
 * Writes timestamped audio trace lines to stderr when RADIOTOLK_AUDIO_TRACE is set to anything but
 * empty or "0"; the variable is read once.
 */
#include "platform/bass/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bass {

bool trace_enabled() {
    static const bool on = [] {
        const char* v = std::getenv("RADIOTOLK_AUDIO_TRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void trace_mark(const char* what) {
    if (!trace_enabled()) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Seconds since the epoch, with microsecond digits.
    std::fprintf(stderr, "audio-trace %.6f %s\n", std::chrono::duration<double>(now).count(), what);
}

}  // namespace bass
