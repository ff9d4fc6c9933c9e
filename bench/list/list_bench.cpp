// Lists: adding is constant time per element (blocks grow with the list, so heap calls are
// few); select walks from the nearest of first, last and the current element.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/string/descriptor.h"
#include "runtime/string/list.h"
#include "runtime/string/str.h"

namespace {

struct Station {
    char* url;
    char* title;
};
const intptr_t station_descriptor[] = {offsetof(Station, url), offsetof(Station, title),
                                       kDescriptorEnd};
ListNode* cursor = nullptr;

ListHeader* new_station_list() {
    if (!program_heap) core_init();
    return list_new(sizeof(Station), &cursor, station_descriptor, 7);
}

int64_t pool_blocks(const ListPool* pool) {
    int64_t n = 0;
    for (const ListPoolBlock* head : {pool->blocks_full, pool->blocks_free}) {
        for (const ListPoolBlock* b = head; b; b = b->next) ++n;
    }
    return n;
}

void BM_ListAdd(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    int64_t blocks = 0;
    for (auto _ : state) {
        ListHeader* list = new_station_list();
        for (int32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(list_add(list));
        state.PauseTiming();
        blocks = pool_blocks(list->pool);
        list_free(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["heap_blocks"] = static_cast<double>(blocks);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ListAdd)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// Random indices: the walk is bounded by the distance to the nearest known point.
void BM_ListSelectRandom(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    ListHeader* list = new_station_list();
    for (int32_t i = 0; i < n; ++i) list_add(list);
    std::mt19937 random(42);
    std::vector<int32_t> indices(4096);
    for (int32_t& index : indices) index = static_cast<int32_t>(random() % n);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list_select(list, indices[next++ & 4095]));
    }
    state.SetComplexityN(n);
    list_free(list);
}
BENCHMARK(BM_ListSelectRandom)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Rows next to the current one (a list box scrolled a row at a time): constant time.
void BM_ListSelectNeighbour(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    ListHeader* list = new_station_list();
    for (int32_t i = 0; i < n; ++i) list_add(list);
    int32_t index = n / 2;
    int32_t step = 1;
    for (auto _ : state) {
        if (index + step < 0 || index + step >= n) step = -step;
        index += step;
        benchmark::DoNotOptimize(list_select(list, index));
    }
    state.SetComplexityN(n);
    list_free(list);
}
BENCHMARK(BM_ListSelectNeighbour)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace
