// Numbers to text and back.
#include <cstdlib>

#include "runtime/string/str.h"

namespace {

// Value of `c` as a digit of `base`, or -1.
int digit_value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    return v < base ? v : -1;
}

int base_of(const char*& p) {
    if (*p == '$') return ++p, 16;
    if (*p == '%') return ++p, 2;
    return 10;
}

// Writes the digits of `magnitude` at `out` and returns the number written.
int32_t write_digits(char* out, uint64_t magnitude) {
    char digits[20];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// Writes a signed number into a reservation of `reserved` bytes at `at`, then gives back what
// it did not use. The magnitude of the most negative value is taken as unsigned.
char* write_number(int64_t value, int32_t at, int32_t reserved) {
    char* out = str_reserve(reserved, at);
    int32_t n = 0;
    if (value < 0) out[n++] = '-';
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
    n += write_digits(out + n, magnitude);
    out[n] = 0;
    str_unreserve(reserved - n);
    return out;
}

}  // namespace

int64_t str_to_int(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int base = base_of(p);
    uint64_t value = 0;  // unsigned, so that overflow wraps
    for (int d; (d = digit_value(*p, base)) >= 0; ++p) value = value * base + d;
    return static_cast<int64_t>(negative ? 0 - value : value);
}

float str_to_float(const char* text) {
    return text ? static_cast<float>(std::atof(text)) : 0.0f;
}

char* str_from_int(int64_t value, int32_t at) {
    if (value == static_cast<int32_t>(value))
        return str_from_int32(at, static_cast<int32_t>(value));
    return write_number(value, at, 64);
}

char* str_from_int32(int32_t at, int32_t value) {
    return write_number(value, at, 32);
}
