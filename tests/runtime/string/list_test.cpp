/*
 * Exercises the runtime's element list through a fixture that builds lists of Item records with
 * ids 0 .. n-1 and a cursor variable that the list keeps equal to its current node. The tests move
 * the cursor with list_reset, list_next and list_select, insert with list_add after the current
 * element, and remove with list_delete, checking order, count, index and last after each step.
 * They also inspect the node pool behind the list: block sizes, capacity, reuse of returned slots
 * with zero fill, and release of emptied blocks. A descriptor passed to list_new makes removal
 * free the strings held in elements, which the fixture's live string block count verifies.
 */
#include <cstddef>
#include <vector>

#include "runtime/string/descriptor.h"
#include "runtime/string/list.h"
#include "tests/runtime/string/string_fixture.h"

namespace {

// Element type for the tests: id records order and position, and data shows whether a reused slot
// comes back zero-filled.
struct Item {
    int32_t id;
    int32_t data;
};

class ListTest : public StringTest {
  protected:
    // Frees whatever list the test left behind. The test that never builds one leaves list null,
    // which list_free accepts as AbsentListIsIgnored shows.
    void TearDown() override { list_free(list); }

    // A list holding ids 0 .. n-1, in order.
    void make(int32_t n) {
        // The list gets the address of cursor so it can keep that variable equal to its current
        // node. No descriptor is passed because Item holds no strings.
        list = list_new(sizeof(Item), &cursor, nullptr, 7);
        // Each list_add inserts after the current element and makes the new one current, so this
        // loop appends ids in order and leaves the last one current.
        for (int32_t i = 0; i < n; ++i) static_cast<Item*>(list_add(list))->id = i;
    }
    // Walks first and next directly, so the cursor and index are left untouched between cursor
    // checks.
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (ListNode* node = list->first; node; node = node->next) {
            out.push_back(list_element_as<Item>(node)->id);
        }
        return out;
    }
    // The id of the current element, -1 when there is none; checks the cursor variable too.
    int32_t current_id() const {
        // Every read of the current element also checks that the list kept the cursor variable in
        // step with current.
        EXPECT_EQ(cursor, list->current);
        return list->current ? list_element_as<Item>(list->current)->id : -1;
    }
    // Turns the element pointers that list_next, list_select and list_add return into ids, with -1
    // for null.
    static int32_t id_of(void* element) { return element ? static_cast<Item*>(element)->id : -1; }

    ListHeader* list = nullptr;
    ListNode* cursor = nullptr;
};

// On an empty list, next gives null. After reset the cursor is null, meaning before the first.
// Next then yields 5, and a further next gives null while 5 stays current.
TEST_F(ListTest, NextWalksFromBeforeTheFirstAndStopsOnTheLast) {
    make(0);
    EXPECT_EQ(list_next(list), nullptr);
    EXPECT_EQ(cursor, nullptr);
    static_cast<Item*>(list_add(list))->id = 5;
    list_reset(list);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(id_of(list_next(list)), 5);
    EXPECT_EQ(list_next(list), nullptr);
    EXPECT_EQ(current_id(), 5) << "the last element stays current at the end";
}

// Each round first selects 1 so there is a valid current to lose. A bad index is stored as given,
// before_first becomes 1 and current is cleared, so the next list_next starts again at element 0.
TEST_F(ListTest, SelectOutOfRangeLeavesTheListBeforeTheFirst) {
    make(3);
    for (int32_t index : {3, -1, 100}) {
        list_select(list, 1);
        EXPECT_EQ(list_select(list, index), nullptr);
        EXPECT_EQ(list->index, index);
        EXPECT_EQ(list->before_first, 1);
        EXPECT_EQ(current_id(), -1);
        EXPECT_EQ(id_of(list_next(list)), 0);
    }
}

// Every starting point, from before the first (-1) through 8, is paired with every target, so
// list_select must reach any index from any position and set both index and current.
TEST_F(ListTest, SelectReachesEveryIndexFromEveryStartingPoint) {
    const int32_t n = 9;
    make(n);
    for (int32_t from = -1; from < n; ++from) {
        for (int32_t to = 0; to < n; ++to) {
            if (from < 0)
                list_reset(list);
            else
                list_select(list, from);
            EXPECT_EQ(id_of(list_select(list, to)), to) << from << " -> " << to;
            EXPECT_EQ(list->index, to);
            EXPECT_EQ(current_id(), to);
        }
    }
}

// Trace: make(2) gives 0 1. Selecting 0 and adding 7 inserts after it at index 1, giving 0 7 1.
// After reset, adding 8 goes to the head at index 0, giving 8 0 7 1. Last stays on 1.
TEST_F(ListTest, AddInsertsAfterTheCurrentOrAtTheHead) {
    make(2);  // 0 1, current 1
    list_select(list, 0);
    static_cast<Item*>(list_add(list))->id = 7;
    EXPECT_EQ(list->index, 1);
    list_reset(list);
    static_cast<Item*>(list_add(list))->id = 8;
    EXPECT_EQ(list->index, 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{8, 0, 7, 1}));
    EXPECT_EQ(current_id(), 8);
    EXPECT_EQ(list_element_as<Item>(list->last)->id, 1);
    EXPECT_EQ(list_count(list), 4);
}

// Each row builds count elements, selects one and deletes it. With keep_next 0 the previous
// element becomes current, or the list goes before the first when there is none. With keep_next 1
// the following element becomes current. For example, 0 1 2 with 1 deleted leaves current 0, and
// next gives 2.
TEST_F(ListTest, DeleteMovesTheCursorAsDocumented) {
    struct Row {
        int32_t count, select, keep_next;
        int32_t current_after;  // -1: before the first
        int32_t next_after;     // what list_next gives then, -1: nothing
        std::vector<int32_t> left;
    } rows[] = {
        {3, 1, 0, 0, 2, {0, 2}}, {2, 0, 0, -1, 1, {1}},    {2, 0, 1, 1, -1, {1}},
        {1, 0, 0, -1, -1, {}},   {3, 2, 0, 1, -1, {0, 1}}, {3, 0, 1, 1, 2, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " elements, delete " << row.select
                                        << " keep_next " << row.keep_next);
        // Frees the previous row's list before make replaces the pointer. On the first row list is
        // still null.
        list_free(list);
        make(row.count);
        list_select(list, row.select);
        list_delete(list, row.keep_next);
        EXPECT_EQ(ids(), row.left);
        EXPECT_EQ(list_count(list), static_cast<int32_t>(row.left.size()));
        EXPECT_EQ(current_id(), row.current_after);
        if (row.current_after >= 0) {
            // Ids start equal to positions. A current id below the deleted index is the previous
            // node at select-1; otherwise it is the follower of a deleted first node, now at
            // position 0.
            EXPECT_EQ(list->index, row.current_after < row.select ? row.select - 1 : 0);
        }
        // last must move when the tail is deleted, as in the row 0 1 2 with 2 deleted, where last
        // becomes 1.
        int32_t last_id = row.left.empty() ? -1 : row.left.back();
        EXPECT_EQ(list->last ? list_element_as<Item>(list->last)->id : -1, last_id);
        EXPECT_EQ(id_of(list_next(list)), row.next_after);
    }
}

// With the list before the first there is no current node, so list_delete leaves both elements in
// place.
TEST_F(ListTest, DeleteWithoutCurrentDoesNothing) {
    make(2);
    list_reset(list);
    list_delete(list, 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
}

// Blocks of the pool as (slots) in allocation order is not kept, so count them by size.
std::vector<int32_t> block_sizes(const ListPool* pool) {
    // Slot counts of the full blocks first, then those of the blocks that still have free slots.
    std::vector<int32_t> sizes;
    for (const ListPoolBlock* head : {pool->blocks_full, pool->blocks_free}) {
        for (const ListPoolBlock* b = head; b; b = b->next) sizes.push_back(b->slots);
    }
    return sizes;
}

// 100 elements fill 7 blocks of 16 slots, giving capacity 112. At 512 there are exactly 32 such
// blocks. The 513th add then gets a new block of 32 slots, giving capacity 544, and that block
// heads the free-block list.
TEST_F(ListTest, PoolBlocksGrowWithTheCapacity) {
    make(100);
    EXPECT_EQ(block_sizes(list->pool), std::vector<int32_t>(7, 16));
    EXPECT_EQ(list->pool->capacity, 112);

    for (int32_t i = 100; i < 512; ++i) list_add(list);
    EXPECT_EQ(list->pool->capacity, 512);
    EXPECT_EQ(block_sizes(list->pool), std::vector<int32_t>(32, 16));
    list_add(list);
    EXPECT_EQ(list->pool->capacity, 544);
    EXPECT_EQ(list->pool->blocks_free->slots, 32);
}

// The slot freed by deleting element 2 (data 99) is the first handed out again, and it comes back
// zero-filled. The loop then deletes whatever is current after each list_next until the count is
// zero. At that point the pool has released every block and capacity is 0.
TEST_F(ListTest, ReturnedSlotsAreReusedAndEmptyBlocksGiveBack) {
    make(5);
    // list_select returns the element; the node itself is taken from current so its slot address
    // can be compared later.
    ListNode* node = list_select(list, 2) ? list->current : nullptr;
    static_cast<Item*>(list_element(node))->data = 99;
    list_delete(list, 0);
    auto* again = static_cast<Item*>(list_add(list));
    EXPECT_EQ(again, list_element(node)) << "the returned slot comes back first";
    EXPECT_EQ(again->data, 0) << "and zero-filled";

    list_reset(list);
    while (list_count(list)) {
        list_next(list);
        list_delete(list, 1);
    }
    EXPECT_EQ(list->pool->capacity, 0);
    EXPECT_TRUE(block_sizes(list->pool).empty());
    EXPECT_EQ(id_of(list_add(list)), 0) << "the pool starts over";
}

// Element with two owned string fields, used to count string blocks freed on removal.
struct Station {
    char* url;
    char* title;
};
// Offsets of the string fields, closed by kDescriptorEnd. list_new uses it to free those strings
// when elements go away.
const intptr_t station_descriptor[] = {offsetof(Station, url), offsetof(Station, title),
                                       kDescriptorEnd};

// 40 elements each get a url, and the 20 odd ones also get a title, so 60 blocks are live.
// Deleting index 1 (odd) frees 2, leaving 58. list_clear frees the rest, empties the list and
// nulls the cursor. The list is still usable afterwards, and list_free releases the new element's
// title.
TEST_F(ListTest, RemovingElementsFreesTheirStrings) {
    int64_t live = live_string_blocks();
    list = list_new(sizeof(Station), &cursor, station_descriptor, 7);
    for (int i = 0; i < 40; ++i) {
        auto* s = static_cast<Station*>(list_add(list));
        str_assign(&s->url, "http://radio.example/stream");
        if (i % 2) str_assign(&s->title, "Станция");
    }
    EXPECT_EQ(live_string_blocks(), live + 60);
    list_select(list, 1);  // url and title
    list_delete(list, 0);
    EXPECT_EQ(live_string_blocks(), live + 58);
    list_clear(list);
    EXPECT_EQ(live_string_blocks(), live);
    EXPECT_EQ(list_count(list), 0);
    EXPECT_EQ(cursor, nullptr);

    static_cast<Station*>(list_add(list))->title = nullptr;
    // The element is reached through cursor because list_add made it current.
    str_assign(&static_cast<Station*>(list_element(cursor))->title, "x");
    list_free(list);
    // Cleared so TearDown does not free the list a second time.
    list = nullptr;
    EXPECT_EQ(live_string_blocks(), live);
}

// Every call accepts a null list and returns 0 or null instead of touching it.
TEST_F(ListTest, AbsentListIsIgnored) {
    EXPECT_EQ(list_free(nullptr), 0);
    EXPECT_EQ(list_count(nullptr), 0);
    EXPECT_EQ(list_next(nullptr), nullptr);
    EXPECT_EQ(list_add(nullptr), nullptr);
    list_delete(nullptr, 0);
}

}  // namespace
