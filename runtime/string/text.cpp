// Text operations. Each string-producing one writes its result at `at` and leaves the position
// at at + length; a source that lies in the builder is re-found after the reservation.
#include <cstring>
#include <string_view>

#include "platform/kernel32/kernel32.h"
#include "runtime/string/builder_source.h"
#include "runtime/string/str.h"

namespace {

int32_t length_of(const char* text) {
    return static_cast<int32_t>(std::strlen(text));
}

int32_t clamp_count(int32_t count, int32_t length) {
    return count < 0 ? 0 : (count > length ? length : count);
}

// Writes `count` bytes of the source starting at `from` as the result at `at`.
char* write_slice(const BuilderSource& source, int32_t from, int32_t count, int32_t at) {
    char* out = str_reserve(count, at);
    std::memmove(out, source.get() + from, count);
    out[count] = 0;
    return out;
}

}  // namespace

int32_t str_len(const char* text) {
    return text ? length_of(text) : 0;
}

char* str_left(const char* text, int32_t count, int32_t at) {
    BuilderSource source(text);
    count = clamp_count(count, length_of(source.get()));
    return write_slice(source, 0, count, at);
}

char* str_right(const char* text, int32_t count, int32_t at) {
    BuilderSource source(text);
    int32_t length = length_of(source.get());
    count = clamp_count(count, length);
    return write_slice(source, length - count, count, at);
}

char* str_lower(const char* text, int32_t at) {
    BuilderSource source(text);
    char* out = write_slice(source, 0, length_of(source.get()), at);
    CharLowerA(out);
    return out;
}

char* str_rset(const char* text, int32_t width, const char* fill, int32_t at) {
    if (width < 0) width = 0;
    BuilderSource source(text);
    int32_t n = clamp_count(width, length_of(source.get()));
    int32_t pad = width - n;
    char fill_char = (fill && fill[0]) ? fill[0] : ' ';  // an empty fill reads as none
    char* out = str_reserve(width, at);
    // The text first: it may overlap the place where the padding goes.
    std::memmove(out + pad, source.get(), n);
    std::memset(out, fill_char, pad);
    out[width] = 0;
    return out;
}

char* str_space(int32_t count, int32_t at) {
    if (count < 0) count = 0;
    char* out = str_reserve(count, at);
    std::memset(out, ' ', count);
    out[count] = 0;
    return out;
}

int32_t str_find(const char* text, const char* pattern, int32_t start) {
    if (!text || !pattern || !*text || !*pattern) return 0;
    std::string_view haystack(text);
    auto length = static_cast<int32_t>(haystack.size());
    if (start < 1) start = 1;
    if (start > length) return 0;
    size_t found = haystack.find(pattern, static_cast<size_t>(start - 1));
    return found == std::string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}
