#include "runtime/system/builder_out.h"

#include <cstring>

#include "runtime/string/str.h"

char* builder_put(std::string_view text, int32_t at) {
    const auto length = static_cast<int32_t>(text.size());
    // Reserving may move the builder, so a source inside it is found again by its offset.
    const intptr_t source_offset = text.empty() ? 0 : str_builder_offset(text.data());
    char* out = str_reserve(length, at);
    const char* source = source_offset ? str_builder_at(source_offset) : text.data();
    if (length > 0) std::memmove(out, source, static_cast<size_t>(length));
    out[length] = '\0';
    return out;
}
