// Doubly linked lists of fixed-size elements with a cursor on a current element. Elements come
// from a pool of growing blocks in the program heap; string fields named by the list's
// structure descriptor (descriptor.h) are freed when an element goes.
//
// The program follows the cursor through a variable of its own, which every operation writes
// last with the current node's address (0 when there is none); the element begins right after
// the node's two links (list_element).
#pragma once

#include <cstdint>

struct ListNode {
    ListNode* next;
    ListNode* prev;
    // the element follows
};

struct ListPoolBlock;

struct ListPool {
    ListPoolBlock* blocks_full;  // no fresh and no returned slots
    ListPoolBlock* blocks_free;  // slots to hand out
    int32_t capacity;            // slots of all blocks
    int32_t slot_size;           // bytes per slot, the back link to the block included
    int32_t min_block;
    int32_t max_block;
};

struct ListHeader {
    ListNode* first;
    ListNode* last;
    ListNode* current;  // 0: before the first element
    ListNode** current_var;
    int32_t count;
    int32_t index;  // of the current element
    const intptr_t* descriptor;
    ListPool* pool;
    int32_t node_size;     // element size + the links
    int32_t before_first;  // 1 when there is no current element
    int32_t type_code;     // stored unchanged
};

inline void* list_element(ListNode* node) {
    return node ? node + 1 : nullptr;
}
template <class T>
T* list_element_as(ListNode* node) {
    return static_cast<T*>(list_element(node));
}

ListHeader* list_new(int32_t element_size, ListNode** current_var, const intptr_t* descriptor,
                     int32_t type_code);
int32_t list_free(ListHeader* list);
void list_clear(ListHeader* list);
void list_reset(ListHeader* list);
void* list_next(ListHeader* list);
void* list_select(ListHeader* list, int32_t index);
void* list_add(ListHeader* list);
void list_delete(ListHeader* list, int32_t keep_next);
int32_t list_count(ListHeader* list);

// ---- the node pool (used by the lists; exposed for inspection) ----
struct ListPoolBlock {
    ListPoolBlock* next;
    ListPoolBlock* prev;
    void* free_list;     // returned slots, chained through their first bytes
    int32_t slots;       // slots in the block
    int32_t used;        // slots handed out from the fresh area
    int32_t free_count;  // slots on free_list
};

ListPool* list_pool_new(int32_t payload_size);
// A slot of the pool's payload size (not zero-filled), or 0 when the heap refuses.
void* list_pool_take(ListPool* pool);
void list_pool_give(ListPool* pool, void* payload);
void list_pool_reset(ListPool* pool);
