// Fixed-work driver for counting the instructions of the drawing in one display tick
// (display_tick.h) under callgrind: a warm-up, then `measured_ticks` of them. Only
// `measured_ticks` is meant to be collected (--toggle-collect).
// Usage: image_draw_tick_count [ticks=1000] [warm-up=100]
#include <cstdio>
#include <cstdlib>

#include "bench/image/display_tick.h"

namespace {

float ticker_x = 20.0f;
int32_t tick = 0;

}  // namespace

extern "C" __attribute__((noinline)) void measured_ticks(int n) {
    for (int i = 0; i < n; ++i) image_tick::display_tick(&ticker_x, tick++);
}

int main(int argc, char** argv) {
    int ticks = argc > 1 ? std::atoi(argv[1]) : 1000;
    int warm = argc > 2 ? std::atoi(argv[2]) : 100;
    image_tick::start_up();
    for (int i = 0; i < warm; ++i) image_tick::display_tick(&ticker_x, tick++);
    measured_ticks(ticks);
    image_tick::end();
    std::printf("%d ticks\n", ticks);
    return 0;
}
