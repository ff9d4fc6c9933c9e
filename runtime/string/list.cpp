// Lists with a cursor. Every operation writes the program's cursor variable last.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/string/descriptor.h"
#include "runtime/string/list.h"

namespace {

// Offset of the element within a node: the next and prev links come first.
constexpr int32_t kLinks = sizeof(ListNode);

// Writes the current node's address, not the element's, so the program's variable reads 0 before
// the first element.
void publish(ListHeader* list) {
    if (list->current_var) *list->current_var = list->current;
}

void* move_to(ListHeader* list, ListNode* node, int32_t index) {
    list->current = node;
    list->index = index;
    list->before_first = 0;
    publish(list);
    return list_element(node);
}

void* move_before_first(ListHeader* list) {
    list->current = nullptr;
    list->before_first = 1;
    publish(list);
    return nullptr;
}

ListNode* forward(ListNode* node, int32_t steps) {
    while (steps-- > 0) node = node->next;
    return node;
}

ListNode* back(ListNode* node, int32_t steps) {
    while (steps-- > 0) node = node->prev;
    return node;
}

// Node n, reached from whichever of first, last and the current node is nearest.
ListNode* walk_to(const ListHeader* list, int32_t n) {
    int32_t count = list->count;
    if (!list->current) {
        return n < count / 2 ? forward(list->first, n) : back(list->last, count - n - 1);
    }
    int32_t k = list->index;
    // With count 10 and the cursor at 3, node 7 is 4 steps on from the cursor but 2 back from
    // last, so it walks back from last; node 1 is 2 back from the cursor but 1 on from first, so
    // it walks forward from first.
    if (n > k) {
        return n - k < count - n ? forward(list->current, n - k) : back(list->last, count - n - 1);
    }
    return k - n < n ? back(list->current, k - n) : forward(list->first, n);
}

void free_node(ListHeader* list, ListNode* node) {
    str_free_fields(list_element(node), list->descriptor);
    list_pool_give(list->pool, node);
}

// Links node after `before`, or at the front when `before` is 0, and moves first or last when the
// node becomes an end.
void link_after(ListHeader* list, ListNode* node, ListNode* before) {
    node->prev = before;
    node->next = before ? before->next : list->first;
    if (node->prev)
        node->prev->next = node;
    else
        list->first = node;
    if (node->next)
        node->next->prev = node;
    else
        list->last = node;
}

}  // namespace

ListHeader* list_new(int32_t element_size, ListNode** current_var, const intptr_t* descriptor,
                     int32_t type_code) {
    auto* list =
        static_cast<ListHeader*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(ListHeader)));
    if (!list) return nullptr;
    list->node_size = kLinks + (element_size > 0 ? element_size : 0);
    list->pool = list_pool_new(list->node_size);
    if (!list->pool) {
        HeapFree(program_heap, 0, list);
        return nullptr;
    }
    list->current_var = current_var;
    list->descriptor = descriptor;
    list->type_code = type_code;
    list->before_first = 1;
    publish(list);
    return list;
}

int32_t list_free(ListHeader* list) {
    if (!list) return 0;
    // list_clear already gives every pool block back to the heap, so only the pool record itself
    // remains to free.
    list_clear(list);
    HeapFree(program_heap, 0, list->pool);
    HeapFree(program_heap, 0, list);
    return 1;
}

void list_clear(ListHeader* list) {
    if (!list) return;
    if (list->descriptor) {
        for (ListNode* node = list->first; node; node = node->next) {
            str_free_fields(list_element(node), list->descriptor);
        }
    }
    // Resetting the pool frees all blocks at once instead of giving each node back.
    list_pool_reset(list->pool);
    list->first = list->last = nullptr;
    list->count = 0;
    list->index = 0;
    move_before_first(list);
}

void list_reset(ListHeader* list) {
    if (list) move_before_first(list);
}

void* list_next(ListHeader* list) {
    if (!list) return nullptr;
    if (list->before_first) {
        // Leaving the before-first state starts at index 0; an empty list stays before the first
        // element.
        return list->first ? move_to(list, list->first, 0) : nullptr;
    }
    ListNode* next = list->current->next;
    return next ? move_to(list, next, list->index + 1) : nullptr;
}

void* list_select(ListHeader* list, int32_t index) {
    if (!list) return nullptr;
    if (index < 0 || index >= list->count) {
        // An out-of-range index is still stored in index, though the cursor goes before the first
        // element.
        list->index = index;
        return move_before_first(list);
    }
    ListNode* node = walk_to(list, index);  // reads the old index and cursor
    return move_to(list, node, index);
}

void* list_add(ListHeader* list) {
    if (!list) return nullptr;
    auto* node = static_cast<ListNode*>(list_pool_take(list->pool));
    if (!node) return nullptr;
    std::memset(node, 0, list->node_size);
    list->count += 1;
    // The new node goes after the current element, or at the front when there is none, and becomes
    // current.
    link_after(list, node, list->current);
    return move_to(list, node, list->current ? list->index + 1 : 0);
}

void list_delete(ListHeader* list, int32_t keep_next) {
    if (!list || !list->current) return;
    ListNode* node = list->current;
    list->count -= 1;
    if (node->prev)
        node->prev->next = node->next;
    else
        list->first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        list->last = node->prev;

    // The cursor falls back to the previous element; after the first element is deleted it moves
    // to the new first only when bit 0 of keep_next is set.
    if (node->prev) {
        move_to(list, node->prev, list->index - 1);
    } else if (node->next && (keep_next & 1)) {
        move_to(list, node->next, 0);
    } else {
        list->index = 0;
        move_before_first(list);
    }
    // The node is unlinked and the cursor published before the node goes back to the pool, which
    // may free its whole block.
    free_node(list, node);
}

int32_t list_count(ListHeader* list) {
    return list ? list->count : 0;
}
