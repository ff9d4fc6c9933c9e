// Collecting the dirty rectangles of a present, fed with what the player's main window (250x73)
// painted in real ticks during playback of a loud stream: the ticker, up to 54 level bars one
// pixel wide two pixels apart (left to right, some skipped when their level did not change),
// the position and volume bars. Counters: rectangles and pixels presented per tick.
// Run: build/bench/user32/user32_bench --benchmark_filter=Dirty
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/user32/update_region.h"

namespace {

constexpr RECT kTicker{12, 13, 238, 27}, kPosition{11, 51, 239, 52}, kVolume{135, 57, 225, 65};

RECT bar(int i) {
    return {128 + 2 * i, 29, 129 + 2 * i, 42};
}

// Bars 0..53, with those in `skipped` (ascending) left out.
void add_bars(std::vector<RECT>* tick, std::vector<int> skipped) {
    size_t s = 0;
    for (int i = 0; i < 54; ++i) {
        if (s < skipped.size() && skipped[s] == i) {
            ++s;
            continue;
        }
        tick->push_back(bar(i));
    }
}

std::vector<std::vector<RECT>> player_ticks() {
    std::vector<std::vector<RECT>> ticks(4);
    ticks[0].push_back(kTicker);  // every bar, then the position and volume bars
    add_bars(&ticks[0], {});
    ticks[0].push_back(kVolume);
    ticks[0].push_back(kPosition);
    ticks[1].push_back(kTicker);  // the bars whose level changed
    add_bars(&ticks[1], {26, 27, 30, 35, 40, 43, 44, 46, 47});
    add_bars(&ticks[2], {7,  8,  9,  11, 12, 13, 16, 17, 19, 20, 21, 22, 23,
                         24, 25, 26, 28, 29, 30, 31, 33, 34, 35, 36, 38, 39,
                         40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52});  // quiet: a few bars,
                                                                            // far apart at the end
    ticks[3].push_back(kTicker);  // the ticker alone (a pause)
    return ticks;
}

void BM_DirtyRectsOfPlayerTicks(benchmark::State& state) {
    auto ticks = player_ticks();
    std::vector<RECT> region;
    int64_t rects = 0, pixels = 0, adds = 0;
    for (auto _ : state) {
        for (const auto& tick : ticks) {
            region.clear();
            for (const RECT& r : tick) user::region_add_merging(region, r, user::kPresentSlack);
            user::region_settle(region, user::kPresentSlack);
            benchmark::DoNotOptimize(region.data());
        }
    }
    for (const auto& tick : ticks) {
        region.clear();
        for (const RECT& r : tick) user::region_add_merging(region, r, user::kPresentSlack);
        user::region_settle(region, user::kPresentSlack);
        adds += static_cast<int64_t>(tick.size());
        rects += static_cast<int64_t>(region.size());
        for (const RECT& r : region) pixels += int64_t{r.right - r.left} * (r.bottom - r.top);
    }
    double n = static_cast<double>(ticks.size());
    state.counters["adds_per_tick"] = static_cast<double>(adds) / n;
    state.counters["rects_per_tick"] = static_cast<double>(rects) / n;
    state.counters["pixels_per_tick"] = static_cast<double>(pixels) / n;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ticks.size()));
}
BENCHMARK(BM_DirtyRectsOfPlayerTicks);

}  // namespace
