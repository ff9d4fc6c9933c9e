// Memory blocks: zero-filled raw blocks in their own heap, and reading strings out of them
// into the builder.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/string/builder_source.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"

namespace {

// Created once by mem_init; mem_end does not destroy it.
HANDLE memory_heap = nullptr;

// Appends `count` bytes of the source at the builder position.
void append(const BuilderSource& source, int32_t count, int32_t at) {
    char* out = str_reserve(count, at);
    std::memmove(out, source.get(), count);
    out[count] = 0;
}

}  // namespace

void mem_init() {
    // Starts with 4096 committed bytes and no maximum size, so the heap grows as blocks need.
    if (!memory_heap) memory_heap = HeapCreate(0, 4096, 0);
}

void mem_end() {}

void* mem_alloc(intptr_t size) {
    // Before mem_init there is no heap, and every allocation yields 0.
    if (size <= 0 || !memory_heap) return nullptr;
    return HeapAlloc(memory_heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size));
}

void* mem_realloc(void* address, intptr_t size) {
    if (size <= 0) return nullptr;
    if (!address) return mem_alloc(size);
    // HEAP_ZERO_MEMORY zero-fills the bytes a growing block gains, so blocks stay zero-filled.
    return HeapReAlloc(memory_heap, HEAP_ZERO_MEMORY, address, static_cast<SIZE_T>(size));
}

int32_t mem_free(void* address) {
    if (!address || !memory_heap) return 0;
    return HeapFree(memory_heap, 0, address) ? 1 : 0;
}

void* mem_copy(const void* source, void* destination, intptr_t length) {
    if (length <= 0) return destination;
    std::memmove(destination, source, static_cast<size_t>(length));
    // Returns the end of the copy, so consecutive copies can chain; memmove allows overlapping
    // ranges.
    return static_cast<char*>(destination) + length;
}

void mem_peek_string(const char* address, int32_t at) {
    BuilderSource source(address);
    append(source, static_cast<int32_t>(std::strlen(source.get())), at);
}

void str_copy_max(const char* address, int32_t max, int32_t at) {
    BuilderSource source(address);
    // strnlen stops at max bytes or at the NUL; a max of 0 or less appends an empty string.
    int32_t count = max > 0 ? static_cast<int32_t>(strnlen(source.get(), max)) : 0;
    append(source, count, at);
}
