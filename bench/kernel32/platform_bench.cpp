// Costs of the kernel calls the runtime makes most often, and the multimedia timer's accuracy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/winmm/winmm.h"

namespace {

using Clock = std::chrono::steady_clock;

// One block is allocated and freed per iteration on a private heap made with HEAP_NO_SERIALIZE, so
// the heap holds at most one block at a time and no call takes the heap lock; the arguments are
// block sizes of 16, 256 and 4096 bytes.
void BM_HeapAllocFree(benchmark::State& state) {
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 4096, 0);
    auto size = static_cast<SIZE_T>(state.range(0));
    for (auto _ : state) {
        void* p = HeapAlloc(heap, HEAP_NO_SERIALIZE, size);
        benchmark::DoNotOptimize(p);
        HeapFree(heap, HEAP_NO_SERIALIZE, p);
    }
    HeapDestroy(heap);
}
BENCHMARK(BM_HeapAllocFree)->Arg(16)->Arg(256)->Arg(4096);

// Growing one block step by step, as the string builder and slot arrays do.
void BM_HeapReAllocGrow(benchmark::State& state) {
    HANDLE heap = HeapCreate(0, 4096, 0);
    for (auto _ : state) {
        void* p = HeapAlloc(heap, HEAP_ZERO_MEMORY, 16);
        // Sizes double from 32 to 65536, which is 12 reallocations per iteration after the 16-byte
        // allocation; HEAP_ZERO_MEMORY makes every reallocation zero the bytes it adds.
        for (SIZE_T size = 32; size <= 64 * 1024; size *= 2)
            p = HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, size);
        HeapFree(heap, 0, p);
    }
    HeapDestroy(heap);
}
BENCHMARK(BM_HeapReAllocGrow);

void BM_WaitOnSignaledEvent(benchmark::State& state) {
    // A manual-reset event created signaled stays signaled, so every zero-timeout wait returns at
    // once and only the call's cost is measured.
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(WaitForSingleObject(event, 0));
    CloseHandle(event);
}
BENCHMARK(BM_WaitOnSignaledEvent);

// `at` is sized before the timer starts, so the callback never allocates. `count` is atomic
// because the timer thread writes it and the benchmark thread polls it.
struct Ticks {
    std::vector<Clock::time_point> at;
    std::atomic<size_t> count{0};
};

// Each callback stores its time in the next free slot and then publishes the new count; once all
// 200 slots are full, later callbacks before timeKillEvent store nothing.
void CALLBACK record_tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* t = reinterpret_cast<Ticks*>(user);
    size_t i = t->count.load();
    if (i < t->at.size()) {
        t->at[i] = Clock::now();
        t->count = i + 1;
    }
}

// A periodic timer of state.range(0) ms for 200 periods: how late each callback is against
// start + n * period (mean and worst) and where the last one lands (drift).
void BM_TimerPeriodAccuracy(benchmark::State& state) {
    const auto period = std::chrono::milliseconds(state.range(0));
    constexpr size_t kTicks = 200;
    double mean_late = 0, worst_late = 0, drift = 0;
    for (auto _ : state) {
        Ticks ticks;
        ticks.at.resize(kTicks);
        auto start = Clock::now();
        UINT id = timeSetEvent(static_cast<UINT>(state.range(0)), 0, record_tick,
                               reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC);
        while (ticks.count < kTicks) std::this_thread::sleep_for(period);
        timeKillEvent(id);
        double sum = 0;
        worst_late = 0;
        // Callback i is due i + 1 periods after start; with 10 ms, i = 4 is due at 50 ms, so
        // landing at 52.3 ms is 2.3 ms late. Early callbacks are negative: the mean keeps the sign
        // and the worst case uses the absolute value.
        for (size_t i = 0; i < kTicks; ++i) {
            double late = std::chrono::duration<double, std::milli>(
                              ticks.at[i] - (start + period * static_cast<int>(i + 1)))
                              .count();
            sum += late;
            worst_late = std::max(worst_late, std::abs(late));
        }
        mean_late = sum / kTicks;
        drift = std::chrono::duration<double, std::milli>(
                    ticks.at[kTicks - 1] - (start + period * static_cast<int>(kTicks)))
                    .count();
    }
    state.counters["mean_late_ms"] = mean_late;
    state.counters["worst_late_ms"] = worst_late;
    state.counters["drift_ms"] = drift;
}
// One iteration is enough: 200 periods last 0.2 s at 1 ms and 2 s at 10 ms.
BENCHMARK(BM_TimerPeriodAccuracy)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
