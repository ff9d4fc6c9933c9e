// Cost of one `display_tick` (ticker, 54 bars, volume, read-out, position bar) on the headless
// display with the player started, idle and with a local file playing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/audio.h"
#include "app/player.h"
#include "app/state.h"

namespace {

void start_player() {
    setenv("RADIOTOLK_DISPLAY", "headless", 1);
    setenv("RADIOTOLK_AUDIO", "null", 1);
    auto dir = std::filesystem::temp_directory_path() / "rt_bench_app";
    std::filesystem::create_directories(dir);
    setenv("RADIOTOLK_WINDIR", (dir / "windows").c_str(), 1);
    std::filesystem::current_path(dir);
    player_start();
}

void BM_DisplayTick(benchmark::State& state) {
    static bool started = false;
    if (!started) start_player();
    started = true;
    for (auto _ : state) display_tick(nullptr, 0, 0, 0);
}
BENCHMARK(BM_DisplayTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
