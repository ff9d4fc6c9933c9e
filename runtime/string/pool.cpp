// The node pool: slots handed out from blocks that grow with the pool (a sixteenth of its
// capacity, between min_block and max_block slots), returned slots reused first, and a block
// given back to the heap once all its slots have come back. Each slot starts with a link to
// its block.
#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/string/list.h"

namespace {

// Bounds on the slots in a new block; an empty pool's first block asks for kMinBlock slots.
constexpr int32_t kMinBlock = 16;
constexpr int32_t kMaxBlock = 65536;
// Each slot begins with a pointer back to its block, so a returned payload finds its block without
// searching.
constexpr int32_t kLink = sizeof(ListPoolBlock*);

uint8_t* block_data(ListPoolBlock* block) {
    return reinterpret_cast<uint8_t*>(block + 1);
}
ListPoolBlock*& block_link(uint8_t* slot) {
    return *reinterpret_cast<ListPoolBlock**>(slot);
}
void*& free_link(void* slot) {
    return *static_cast<void**>(slot);
}
// Full means no returned slots and the fresh area used up; a full block sits on blocks_full.
bool is_full(const ListPoolBlock* b) {
    return b->free_count == 0 && b->used == b->slots;
}

void push_front(ListPoolBlock*& head, ListPoolBlock* block) {
    block->prev = nullptr;
    block->next = head;
    if (head) head->prev = block;
    head = block;
}

void unlink(ListPoolBlock*& head, ListPoolBlock* block) {
    if (block->prev)
        block->prev->next = block->next;
    else
        head = block->next;
    if (block->next) block->next->prev = block->prev;
}

int32_t next_block_slots(const ListPool* pool) {
    // A sixteenth of the capacity, rounded down to a multiple of 16 and clamped: capacity 1000
    // gives 62, then 48; capacity 16 gives 0, then 16.
    int32_t n = (pool->capacity / 16) & ~15;
    return n < pool->min_block ? pool->min_block : (n > pool->max_block ? pool->max_block : n);
}

ListPoolBlock* alloc_block(const ListPool* pool, int32_t slots) {
    SIZE_T size = sizeof(ListPoolBlock) + static_cast<SIZE_T>(slots) * pool->slot_size;
    return static_cast<ListPoolBlock*>(HeapAlloc(program_heap, 0, size));
}

// A new block (or a one-slot block when the heap refuses the larger one) with its first slot
// already handed out.
uint8_t* take_from_new_block(ListPool* pool) {
    int32_t slots = next_block_slots(pool);
    ListPoolBlock* block = alloc_block(pool, slots);
    // A one-slot block is full as soon as its slot is handed out, hence blocks_full below.
    if (!block) block = alloc_block(pool, slots = 1);
    if (!block) return nullptr;
    *block = {nullptr, nullptr, nullptr, slots, 1, 0};
    pool->capacity += slots;
    push_front(slots > 1 ? pool->blocks_free : pool->blocks_full, block);
    block_link(block_data(block)) = block;
    return block_data(block);
}

// Reached only when blocks_free is non-empty; returned slots are reused before the fresh area.
uint8_t* take_from_free_block(ListPool* pool) {
    ListPoolBlock* block = pool->blocks_free;
    uint8_t* slot;
    if (block->free_count > 0) {
        slot = static_cast<uint8_t*>(block->free_list);
        // The chain runs through the payload bytes, leaving each slot's block link in place.
        block->free_list = free_link(slot + kLink);
        block->free_count -= 1;
    } else {
        slot = block_data(block) + static_cast<SIZE_T>(block->used) * pool->slot_size;
        block->used += 1;
    }
    if (is_full(block)) {
        unlink(pool->blocks_free, block);
        push_front(pool->blocks_full, block);
    }
    block_link(slot) = block;
    return slot;
}

void free_chain(ListPoolBlock* block) {
    while (block) {
        ListPoolBlock* next = block->next;
        HeapFree(program_heap, 0, block);
        block = next;
    }
}

}  // namespace

ListPool* list_pool_new(int32_t payload_size) {
    auto* pool =
        static_cast<ListPool*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(ListPool)));
    if (!pool) return nullptr;
    // Payload size rounded up to pointer size, plus the link: with 8-byte pointers a 36-byte
    // payload takes a 48-byte slot.
    int32_t aligned = (payload_size + kLink - 1) / kLink * kLink;
    pool->slot_size = aligned + kLink;
    pool->min_block = kMinBlock;
    pool->max_block = kMaxBlock;
    return pool;
}

void* list_pool_take(ListPool* pool) {
    uint8_t* slot = pool->blocks_free ? take_from_free_block(pool) : take_from_new_block(pool);
    if (!slot) return nullptr;
    // Callers see only the payload, past the block link.
    return slot + kLink;
}

void list_pool_give(ListPool* pool, void* payload) {
    uint8_t* slot = static_cast<uint8_t*>(payload) - kLink;
    ListPoolBlock* block = block_link(slot);
    bool was_full = is_full(block);
    free_link(payload) = block->free_list;
    block->free_list = slot;
    block->free_count += 1;
    // Once every handed-out slot has come back the block is freed, from whichever list it was on
    // before this return.
    if (block->free_count == block->used) {
        unlink(was_full ? pool->blocks_full : pool->blocks_free, block);
        pool->capacity -= block->slots;
        HeapFree(program_heap, 0, block);
    } else if (was_full) {
        unlink(pool->blocks_full, block);
        push_front(pool->blocks_free, block);
    }
}

// Frees every block without visiting slots; the pool record stays usable with zero capacity.
void list_pool_reset(ListPool* pool) {
    free_chain(pool->blocks_full);
    free_chain(pool->blocks_free);
    pool->blocks_full = pool->blocks_free = nullptr;
    pool->capacity = 0;
}
