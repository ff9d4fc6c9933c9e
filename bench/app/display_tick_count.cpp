// Fixed-work driver for counting the instructions of `display_tick` under callgrind: starts the
// player on the headless display with null audio, runs a warm-up, then `measured_ticks` calls
// of `display_tick`. Only `measured_ticks` is meant to be collected (--toggle-collect).
// Usage: app_display_tick_count [ticks=2000] [warm-up=200]
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/player.h"

namespace {

void start_player() {
    setenv("RADIOTOLK_DISPLAY", "headless", 1);
    setenv("RADIOTOLK_AUDIO", "null", 1);
    auto dir = std::filesystem::temp_directory_path() / "rt_bench_app_count";
    std::filesystem::create_directories(dir);
    setenv("RADIOTOLK_WINDIR", (dir / "windows").c_str(), 1);
    std::filesystem::current_path(dir);
    player_start();
}

}  // namespace

extern "C" __attribute__((noinline)) void measured_ticks(int n) {
    for (int i = 0; i < n; ++i) display_tick(nullptr, 0, 0, 0);
}

int main(int argc, char** argv) {
    int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
    int warm = argc > 2 ? std::atoi(argv[2]) : 200;
    start_player();
    for (int i = 0; i < warm; ++i) display_tick(nullptr, 0, 0, 0);
    measured_ticks(ticks);
    std::printf("%d ticks\n", ticks);
    return 0;
}
