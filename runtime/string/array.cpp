// Array blocks: a header and the elements in one zero-filled block of the program heap.
#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/string/descriptor.h"
#include "runtime/string/mem.h"

void* mem_array_alloc(int32_t n, int32_t element_size, const intptr_t* descriptor,
                      void** array_variable, int32_t type_code) {
    void* first = nullptr;
    // n is the upper bound, so the block holds n + 1 elements; widening to 64 bits keeps n =
    // INT32_MAX from wrapping.
    uint64_t elements = static_cast<uint64_t>(int64_t{n} + 1);
    // The element bytes must stay within INT32_MAX: n = 9 with element_size 4 gives 10 * 4 = 40
    // bytes behind the header; n = -1 or a zero element size makes no block.
    if (n >= 0 && element_size > 0 && elements <= INT32_MAX / static_cast<uint64_t>(element_size)) {
        auto* header = static_cast<ArrayHeader*>(HeapAlloc(
            program_heap, HEAP_ZERO_MEMORY, sizeof(ArrayHeader) + elements * element_size));
        if (header) {
            *header = {1, element_size, descriptor, array_variable, n, type_code};
            first = header + 1;
        }
    }
    // The variable is written when no block was made too, so it then reads 0.
    if (array_variable) *array_variable = first;
    return first;
}

ArrayHeader* mem_array_header(void* first_element) {
    return first_element ? static_cast<ArrayHeader*>(first_element) - 1 : nullptr;
}

void mem_array_free(void* first_element) {
    ArrayHeader* header = mem_array_header(first_element);
    if (!header) return;
    if (header->descriptor) {
        auto* element = static_cast<uint8_t*>(first_element);
        for (int32_t i = 0; i <= header->upper_bound; ++i) {
            str_free_fields(element + int64_t{i} * header->element_size, header->descriptor);
        }
    }
    HeapFree(program_heap, 0, header);
}
