// String expressions: what evaluating one costs, and that it makes no heap calls once the
// builder has grown. Counters are heap calls per iteration on the string heap.
#include <benchmark/benchmark.h>

#include "runtime/core/core.h"
#include "runtime/string/str.h"

namespace {

void setup() {
    if (!program_heap) core_init();
    str_init();
}

// "Станция " + Str(n) + " - " + Right(Str(n * 7), 3) + ".mp3", written at the position.
void evaluate(int64_t n) {
    str_push("Станция ");
    str_from_int(n, str_position());
    str_push(" - ");
    int32_t at = str_position();
    str_right(str_from_int(n * 7, at), 3, at);
    str_push(".mp3");
}

void report_heap_calls(benchmark::State& state, const StrHeapStats& before) {
    StrHeapStats after = str_heap_stats();
    auto per_iteration = [&](int64_t calls) {
        return benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    };
    state.counters["allocs"] = per_iteration(after.allocations - before.allocations);
    state.counters["reallocs"] = per_iteration(after.reallocations - before.reallocations);
    state.counters["frees"] = per_iteration(after.frees - before.frees);
}

void BM_ExpressionEvaluated(benchmark::State& state) {
    setup();
    StrHeapStats before = str_heap_stats();
    int64_t n = 0;
    for (auto _ : state) {
        int32_t start = str_position();
        evaluate(++n);
        benchmark::DoNotOptimize(str_builder().buffer[start]);
        str_set_position(start);
    }
    report_heap_calls(state, before);
}
BENCHMARK(BM_ExpressionEvaluated);

// The same expression assigned to a variable: the only heap call is the variable's block
// being resized in place.
void BM_ExpressionStored(benchmark::State& state) {
    setup();
    char* variable = nullptr;
    str_assign(&variable, "");
    StrHeapStats before = str_heap_stats();
    int64_t n = 0;
    for (auto _ : state) {
        int32_t start = str_position();
        evaluate(++n);
        str_store(&variable, start);
        benchmark::DoNotOptimize(variable);
    }
    report_heap_calls(state, before);
    str_free(variable);
}
BENCHMARK(BM_ExpressionStored);

}  // namespace
