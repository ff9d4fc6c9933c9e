// Writing a string result into the calling thread's string builder.
#pragma once

#include <cstdint>
#include <string_view>

// Writes the bytes of text (which may lie inside the builder itself) at `at`, NUL-terminated,
// leaves the builder position at at + length and returns the result's address.
char* builder_put(std::string_view text, int32_t at);
