// Object tables: numbered slots that grow on demand, plus a chain of "any" records whose
// number is their own address.
#include <climits>
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"

// Header placed just before each "any" record; the record's address, node + 1, is the object
// number, and node_of steps back from it.
struct ObjAnyNode {
    ObjAnyNode* next;  // towards older nodes
    ObjAnyNode* prev;  // towards newer nodes
    // the record follows
};

namespace {

// No heap record lives in the lowest 64 KiB of the address space, so a number there that is
// not a slot index cannot be an "any" record: such numbers are refused instead of read.
constexpr ObjNumber kLowestAddress = 0x10000;

uint8_t* record_of(ObjAnyNode* node) {
    return reinterpret_cast<uint8_t*>(node + 1);
}
ObjAnyNode* node_of(ObjNumber number) {
    return reinterpret_cast<ObjAnyNode*>(number) - 1;
}
bool is_slot(const ObjectTable* table, ObjNumber number) {
    return number >= 0 && number < table->capacity;
}
// A number at or above 0x10000 that is not a slot index is taken as an "any" record's address
// without walking the chain.
bool may_be_any(const ObjectTable* table, ObjNumber number) {
    return number >= kLowestAddress && !is_slot(table, number);
}
// A record holds an object when its first pointer-sized field, the primary handle, is nonzero.
bool holds_object(const void* record) {
    return *static_cast<const intptr_t*>(record) != 0;
}
uint8_t* slot_at(ObjectTable* table, ObjNumber number) {
    return table->slots + number * table->slot_size;
}

// New nodes go at the head, so next leads to older nodes; the zeroed record holds no object until
// the caller stores its handle.
void* claim_any(ObjectTable* table) {
    auto* node = static_cast<ObjAnyNode*>(
        HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(ObjAnyNode) + table->slot_size));
    if (!node) return nullptr;
    node->next = table->any_head;
    if (table->any_head) table->any_head->prev = node;
    table->any_head = node;
    return record_of(node);
}

// Grows the slot array so that `number` is a slot. Returns false when the size cannot be
// represented or the heap refuses.
bool grow_to_hold(ObjectTable* table, ObjNumber number) {
    // Example: grow_step 16 and number 20 give capacity 36; a number above INT32_MAX minus
    // grow_step would overflow the int32 capacity.
    if (number > INT32_MAX - table->grow_step) return false;
    auto capacity = static_cast<int32_t>(number + table->grow_step);
    // HEAP_ZERO_MEMORY zeroes the added slots so they hold no object; on failure the old array and
    // capacity are kept.
    void* slots = HeapReAlloc(program_heap, HEAP_ZERO_MEMORY, table->slots,
                              static_cast<SIZE_T>(capacity) * table->slot_size);
    if (!slots) return false;
    table->slots = static_cast<uint8_t*>(slots);
    table->capacity = capacity;
    return true;
}

void unlink_any(ObjectTable* table, ObjAnyNode* node) {
    // The pending iterator node moves to the newer neighbour, the next one it would visit, so
    // releasing during iteration keeps obj_iter_next on valid nodes.
    if (table->iter_node == node) table->iter_node = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        table->any_head = node->next;
    if (node->next) node->next->prev = node->prev;
    HeapFree(program_heap, 0, node);
}

}  // namespace

ObjectTable* obj_table_new(int32_t slot_size, int32_t grow_step, ObjReleaseProc release) {
    auto* table =
        static_cast<ObjectTable*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(ObjectTable)));
    if (!table) return nullptr;
    table->slot_size = slot_size;
    table->grow_step = grow_step;
    table->release = release;
    table->slots = static_cast<uint8_t*>(
        HeapAlloc(program_heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(grow_step) * slot_size));
    // When the slot array cannot be allocated, capacity stays 0 and every slot number goes through
    // grow_to_hold.
    if (table->slots) table->capacity = grow_step;
    return table;
}

void* obj_claim(ObjectTable* table, ObjNumber number) {
    if (number == -1) return claim_any(table);
    // Negative numbers other than -1 are refused.
    if (number < 0) return nullptr;
    if (number >= table->capacity && !grow_to_hold(table, number)) return nullptr;
    // The release procedure runs on every slot claim, even an empty one, so an object already
    // under this number is destroyed before reuse.
    if (table->release) table->release(number);
    return slot_at(table, number);
}

void* obj_lookup(ObjectTable* table, ObjNumber number) {
    void* record;
    if (is_slot(table, number))
        record = slot_at(table, number);
    else if (may_be_any(table, number))
        record = reinterpret_cast<void*>(number);
    else
        return nullptr;
    return holds_object(record) ? record : nullptr;
}

void* obj_lookup_strict(ObjectTable* table, ObjNumber number) {
    // Unlike obj_lookup, an address is accepted only when it is the record of a node in this
    // table's chain.
    if (is_slot(table, number)) return obj_lookup(table, number);
    for (ObjAnyNode* node = table->any_head; node; node = node->next) {
        uint8_t* record = record_of(node);
        if (reinterpret_cast<ObjNumber>(record) == number) {
            return holds_object(record) ? record : nullptr;
        }
    }
    return nullptr;
}

void obj_release(ObjectTable* table, ObjNumber number) {
    if (is_slot(table, number)) {
        std::memset(slot_at(table, number), 0, table->slot_size);
    } else if (may_be_any(table, number)) {
        // The number is taken as an address exactly as in obj_lookup, and its node is unlinked and
        // freed.
        unlink_any(table, node_of(number));
    }
}

void obj_iter_begin(ObjectTable* table) {
    table->iter_index = 0;
    // Slots are visited in index order, then "any" records from oldest to newest, so the walk
    // starts at the chain's tail.
    ObjAnyNode* oldest = table->any_head;
    while (oldest && oldest->next) oldest = oldest->next;
    table->iter_node = oldest;
}

void* obj_iter_next(ObjectTable* table, ObjNumber* number) {
    while (table->iter_index < table->capacity) {
        // The index advances before returning so that the next call resumes after this slot.
        int32_t index = table->iter_index++;
        uint8_t* record = slot_at(table, index);
        if (holds_object(record)) {
            *number = index;
            return record;
        }
    }
    while (ObjAnyNode* node = table->iter_node) {
        // Advancing before returning means releasing the returned record cannot strand the
        // iterator.
        table->iter_node = node->prev;
        uint8_t* record = record_of(node);
        if (holds_object(record)) {
            *number = reinterpret_cast<ObjNumber>(record);
            return record;
        }
    }
    return nullptr;
}

void obj_release_all(ObjectTable* table) {
    // Without a release procedure nothing is released and no record is freed here.
    if (!table->release) return;
    obj_iter_begin(table);
    ObjNumber number;
    while (obj_iter_next(table, &number)) table->release(number);
}

ObjNumber obj_number_of(ObjectTable* table, ObjNumber requested, void* record) {
    // Example: requested 5 gives 5; requested -1 gives the record's address, which obj_lookup
    // accepts back.
    return requested == -1 ? reinterpret_cast<ObjNumber>(record) : requested;
}
