// Google Benchmark of one display tick's drawing (display_tick.h).
#include <benchmark/benchmark.h>

#include "bench/image/display_tick.h"

namespace {

void BM_DisplayTick(benchmark::State& state) {
    using namespace image_tick;
    start_up();
    float ticker_x = 20.0f;
    int32_t tick = 0;
    for (auto _ : state) display_tick(&ticker_x, tick++);
    end();
}
BENCHMARK(BM_DisplayTick)->Unit(benchmark::kMicrosecond);

}  // namespace
