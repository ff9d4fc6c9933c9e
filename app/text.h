// Small text helpers of the player on top of the string builder.
#pragma once

#include <cstdint>

// Writes `text` into the calling thread's builder at `at` and leaves the position after it;
// returns the builder copy.
char* put_text(const char* text, int32_t at);
