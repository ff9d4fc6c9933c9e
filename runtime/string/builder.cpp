// The string builder: one per thread, so that string expressions evaluated on a worker or
// timer thread never meet the main thread's half-built text. Each builder's buffer lives in
// the shared string heap and is given back when its thread ends.
#include <cstring>

#include "runtime/string/str.h"
#include "runtime/string/string_heap.h"

namespace {

constexpr int32_t kInitialCapacity = 16;
constexpr int32_t kGrowth = 16384;
constexpr int32_t kSlack = 5;  // room past capacity for the NUL and short overruns

struct ThreadBuilder {
    StringBuilder builder{};
    ~ThreadBuilder() { string_heap_free(builder.buffer); }
};

thread_local ThreadBuilder current;

void make_fresh(StringBuilder& b) {
    char* buffer = string_heap_alloc(kInitialCapacity);
    if (!buffer) string_heap_exhausted();
    buffer[0] = 0;
    b = {buffer, kInitialCapacity, 0};
}

intptr_t block_size(const StringBuilder& b) {
    return b.capacity == kInitialCapacity ? kInitialCapacity : intptr_t{b.capacity} + kSlack;
}

void grow(StringBuilder& b, int32_t end) {
    int32_t capacity = end + kGrowth;
    char* buffer = string_heap_realloc(b.buffer, intptr_t{capacity} + kSlack);
    if (!buffer) string_heap_exhausted();
    b.buffer = buffer;
    b.capacity = capacity;
}

}  // namespace

void str_init() {
    StringBuilder& b = current.builder;
    string_heap_free(b.buffer);
    make_fresh(b);
}

StringBuilder& str_builder() {
    StringBuilder& b = current.builder;
    if (!b.buffer) make_fresh(b);
    return b;
}

int32_t str_position() {
    return str_builder().position;
}

void str_set_position(int32_t position) {
    str_builder().position = position;
}

char* str_reserve(int32_t n, int32_t at) {
    StringBuilder& b = str_builder();
    int32_t end = at + (n > 0 ? n : 0);
    if (end >= b.capacity - 4) grow(b, end);
    b.position = end;
    return b.buffer + at;
}

int32_t str_unreserve(int32_t n) {
    StringBuilder& b = str_builder();
    b.position -= n;
    return b.position;
}

// Any address inside the builder's block counts, not only the text before the position: a
// caller may hand over text that lies just past a restored position.
intptr_t str_builder_offset(const char* address) {
    const StringBuilder& b = str_builder();
    auto a = reinterpret_cast<uintptr_t>(address);
    auto begin = reinterpret_cast<uintptr_t>(b.buffer);
    if (!address || a < begin || a >= begin + block_size(b)) return 0;
    return static_cast<intptr_t>(a - begin) + 1;
}

char* str_builder_at(intptr_t offset_plus_one) {
    return str_builder().buffer + (offset_plus_one - 1);
}
