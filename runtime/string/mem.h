// Memory blocks (zero-filled, in their own heap) and array blocks (a header in the program
// heap followed by the elements).
#pragma once

#include <cstdint>

void mem_init();
void mem_end();
void* mem_alloc(intptr_t size);
void* mem_realloc(void* address, intptr_t size);
int32_t mem_free(void* address);
void* mem_copy(const void* source, void* destination, intptr_t length);
void mem_peek_string(const char* address, int32_t at);
void str_copy_max(const char* address, int32_t max, int32_t at);

// The header in front of an array's elements (pointer-sized where it holds an address).
struct ArrayHeader {
    int32_t allocated;  // always 1
    int32_t element_size;
    const intptr_t* descriptor;  // string fields of structured elements (descriptor.h), or 0
    void** variable;             // the array variable that owns the block
    int32_t upper_bound;         // indices 0 .. upper_bound
    int32_t type_code;           // stored unchanged
};

// Allocates n + 1 zero-filled elements behind a header, stores the first element's address
// in *array_variable and returns it (0 when n < 0, the size overflows or the heap refuses).
void* mem_array_alloc(int32_t n, int32_t element_size, const intptr_t* descriptor,
                      void** array_variable, int32_t type_code);
ArrayHeader* mem_array_header(void* first_element);
// Frees the strings of structured elements (by the descriptor), then the block; 0 is ignored.
void mem_array_free(void* first_element);
