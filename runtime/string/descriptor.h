// Structure descriptors tell where a structured element (a list element, an array element)
// holds string fields, so that removing the element can free them. Entries are pointer-sized
// because a nested group carries the address of its sub-descriptor:
//   offset >= 0                  a string field (char*) at that byte offset
//   kDescriptorArray, count, offset, stride, sub-descriptor address
//                                `count` embedded structures of `stride` bytes from `offset`
//   kDescriptorEnd               the end
// The station record {char* url; char* title;} is {offsetof url, offsetof title, kDescriptorEnd}.
#pragma once

#include <cstdint>

constexpr intptr_t kDescriptorEnd = -1;
constexpr intptr_t kDescriptorArray = -2;

// Frees (str_free) every non-zero string field of the element and sets it to 0.
void str_free_fields(void* element, const intptr_t* descriptor);
