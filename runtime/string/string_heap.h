// The string heap, shared by the builders of every thread and by all string variables. Only
// the string library includes this; everyone else goes through str.h.
#pragma once

#include <cstdint>

char* string_heap_alloc(intptr_t size);
char* string_heap_realloc(char* block, intptr_t size);
void string_heap_free(char* block);
// Called when the heap refuses a block that the string code cannot do without.
[[noreturn]] void string_heap_exhausted();
