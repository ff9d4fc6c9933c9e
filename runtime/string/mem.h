// Memory blocks (zero-filled, in their own heap) and array blocks (a 24-byte-style header in
// the program heap followed by the elements).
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

void* mem_array_alloc(int32_t n, int32_t element_size, const int32_t* descriptor,
                      void** array_variable, int32_t type_code);
void mem_array_free(void* first_element);
