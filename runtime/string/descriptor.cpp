/*
 * Walks a structure descriptor over one element, freeing each string field it names and recursing
 * into groups of embedded structures, each with its own sub-descriptor.
 */
#include "runtime/string/descriptor.h"

#include "runtime/string/str.h"

void str_free_fields(void* element, const intptr_t* descriptor) {
    if (!element || !descriptor) return;
    auto* base = static_cast<uint8_t*>(element);
    // Each branch steps past its own entry: one word for a field, five for a group.
    for (const intptr_t* entry = descriptor; *entry != kDescriptorEnd;) {
        if (*entry >= 0) {
            auto* field = reinterpret_cast<char**>(base + *entry);
            str_free(*field);
            *field = nullptr;
            entry += 1;
        } else if (*entry == kDescriptorArray) {
            intptr_t count = entry[1], offset = entry[2], stride = entry[3];
            auto* sub = reinterpret_cast<const intptr_t*>(entry[4]);
            for (intptr_t i = 0; i < count; ++i) str_free_fields(base + offset + i * stride, sub);
            entry += 5;
        } else {
            return;  // not an entry a descriptor may hold: stop rather than guess
        }
    }
}
