// Appending to the builder, and assigning texts to string variables. A variable's block holds
// its text, the NUL and 4 bytes of slack.
#include <cstring>

#include "runtime/string/builder_source.h"
#include "runtime/string/str.h"
#include "runtime/string/string_heap.h"

namespace {

constexpr intptr_t kSlack = 5;

// Makes *variable a block for `length` bytes of text, reusing its block when it has one.
char* size_variable(char** variable, intptr_t length) {
    char* block = *variable ? string_heap_realloc(*variable, length + kSlack)
                            : string_heap_alloc(length + kSlack);
    if (!block) string_heap_exhausted();
    *variable = block;
    return block;
}

}  // namespace

void str_push(const char* text) {
    int32_t at = str_position();
    BuilderSource source(text);
    auto length = static_cast<int32_t>(std::strlen(source.get()));
    char* out = str_reserve(length, at);
    std::memmove(out, source.get(), length);
    out[length] = 0;
}

int32_t str_store(char** variable, int32_t start) {
    StringBuilder& b = str_builder();
    int32_t length = b.position > start ? b.position - start : 0;
    char* block = size_variable(variable, length);
    std::memcpy(block, b.buffer + start, length);
    block[length] = 0;
    b.position = start;
    return start;
}

int32_t str_assign(char** variable, const char* text) {
    if (!text) {
        string_heap_free(*variable);
        *variable = nullptr;
        return 1;
    }
    intptr_t length = static_cast<intptr_t>(std::strlen(text));
    // The text may be (a tail of) the variable's own value: bring it to the front first, since
    // resizing the block keeps only its first bytes.
    char* own = *variable;
    bool inside_own = own && text >= own && text <= own + std::strlen(own);
    if (inside_own) std::memmove(own, text, length + 1);
    char* block = size_variable(variable, length);
    if (!inside_own) std::memcpy(block, text, length);
    block[length] = 0;
    return static_cast<int32_t>(length + 1);
}

void str_assign_new(char** variable, const char* text) {
    if (!text) return;
    auto length = static_cast<intptr_t>(std::strlen(text));
    char* block = string_heap_alloc(length + kSlack);
    if (!block) string_heap_exhausted();
    std::memcpy(block, text, length + 1);
    *variable = block;
}

void str_free(char* value) {
    string_heap_free(value);
}

int32_t str_equal(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}
