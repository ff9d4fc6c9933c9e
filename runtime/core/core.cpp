// The process-wide values every runtime library starts from.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"

// instance and the zeroed block are set even when the heap fails; the return value is 1 only when
// the heap was created.
HINSTANCE instance = nullptr;
HANDLE program_heap = nullptr;
uint8_t global_block[kGlobalBlockSize];

int32_t core_init() {
    std::memset(global_block, 0, sizeof global_block);
    instance = GetModuleHandleA(nullptr);
    program_heap = HeapCreate(0, 4096, 0);
    return program_heap != nullptr;
}

void core_end() {
    if (program_heap) HeapDestroy(program_heap);
    // Cleared so that a second core_end does not destroy the same heap twice.
    program_heap = nullptr;
}
