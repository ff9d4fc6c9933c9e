// The string heap. One heap serves every thread: each thread has its own builder, but string
// variables move freely between threads (a worker's result is stored into a global), so the
// heap is created serialised and all its calls go through the platform's locked path.
#include "runtime/string/string_heap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/kernel32/kernel32.h"
#include "runtime/string/str.h"

namespace {

HANDLE heap = nullptr;
std::once_flag heap_created;
std::atomic<int64_t> allocations{0};
std::atomic<int64_t> reallocations{0};
std::atomic<int64_t> frees{0};

HANDLE the_heap() {
    std::call_once(heap_created, [] { heap = HeapCreate(0, 4096, 0); });
    return heap;
}

void count(std::atomic<int64_t>& counter) {
    counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

char* string_heap_alloc(intptr_t size) {
    count(allocations);
    return static_cast<char*>(HeapAlloc(the_heap(), 0, static_cast<SIZE_T>(size)));
}

char* string_heap_realloc(char* block, intptr_t size) {
    count(reallocations);
    return static_cast<char*>(HeapReAlloc(the_heap(), 0, block, static_cast<SIZE_T>(size)));
}

void string_heap_free(char* block) {
    if (!block) return;
    count(frees);
    HeapFree(the_heap(), 0, block);
}

void string_heap_exhausted() {
    std::fputs("RadioTolk: the string heap is exhausted\n", stderr);
    std::abort();
}

StrHeapStats str_heap_stats() {
    return {allocations.load(std::memory_order_relaxed),
            reallocations.load(std::memory_order_relaxed), frees.load(std::memory_order_relaxed)};
}
