// The runtime's process-wide values and the object table that every object-owning library
// uses to map the program's object numbers to fixed-size records.
#pragma once

#include <cstdint>

#include "platform/common/wintypes.h"

// The module instance (GetModuleHandleA(NULL)) and the heap of every runtime record that is
// neither a string nor a memory block. Set by runtime_start.
extern HINSTANCE instance;
extern HANDLE program_heap;

// The program's global variable block, zero-filled first thing at start-up.
constexpr int32_t kGlobalBlockSize = 300;
extern uint8_t global_block[kGlobalBlockSize];

// The first three start-up steps: zero the global block, take the module instance and create
// the program heap (growable, serialised). Returns 0 when the heap cannot be created.
int32_t core_init();
// The last end step before the process exits: destroys the program heap (every record in it).
void core_end();

// Object numbers are 0 .. capacity-1 (a slot) or the address of an "any" record (number -1
// asks the library to choose), so they are pointer-sized.
using ObjNumber = intptr_t;
using ObjReleaseProc = void (*)(ObjNumber number);

struct ObjAnyNode;

// Every record begins with its primary handle (pointer-sized); 0 means "no object".
struct ObjectTable {
    int32_t slot_size;
    int32_t grow_step;
    int32_t capacity;
    ObjAnyNode* any_head;
    ObjReleaseProc release;
    int32_t iter_index;
    ObjAnyNode* iter_node;
    uint8_t* slots;
};

ObjectTable* obj_table_new(int32_t slot_size, int32_t grow_step, ObjReleaseProc release);
void* obj_claim(ObjectTable* table, ObjNumber number);
void* obj_lookup(ObjectTable* table, ObjNumber number);
void* obj_lookup_strict(ObjectTable* table, ObjNumber number);
void obj_release(ObjectTable* table, ObjNumber number);
void obj_iter_begin(ObjectTable* table);
void* obj_iter_next(ObjectTable* table, ObjNumber* number);
void obj_release_all(ObjectTable* table);

// The number under which a claimed record lives: the slot index, or the record's address for
// an "any" record (what a creating operation returns for number -1).
ObjNumber obj_number_of(ObjectTable* table, ObjNumber requested, void* record);
