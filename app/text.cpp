/*
 * Copies text into the calling thread's string builder at a given position, treating a null text
 * as empty.
 */
#include "app/text.h"

#include <cstring>

#include "runtime/string/str.h"

char* put_text(const char* text, int32_t at) {
    auto length = static_cast<int32_t>(text ? std::strlen(text) : 0);
    char* out = str_reserve(length, at);
    if (length) std::memmove(out, text, static_cast<size_t>(length));
    out[length] = 0;
    return out;
}
