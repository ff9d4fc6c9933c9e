/*
 * Checks the core object table: numbered slots in an array that grows on demand, and objects
 * claimed with number -1 whose number is the record's own address, kept in a chain. The table is
 * made with a release procedure, release_object, which records each number it destroys in released
 * and then calls obj_release, so tests can see when the table destroys an earlier object. Every
 * test gets a new table of 50 Record slots, after the suite has called core_init once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/core.h"

namespace {

// A record as the libraries keep them: the handle first (0 = no object), then data.
struct Record {
    intptr_t handle;
    int32_t data[6];
};

// Global because the release procedure is a plain function that has to reach the table.
ObjectTable* table = nullptr;
std::vector<ObjNumber> released;  // objects the release procedure found and destroyed

// Behaves like a library's release procedure: destroys the object if there is one.
void release_object(ObjNumber number) {
    // The table may call this for a number with no object; only numbers that had one are recorded.
    if (!obj_lookup(table, number)) return;
    released.push_back(number);
    obj_release(table, number);
}

Record* claim(ObjNumber number, intptr_t handle) {
    auto* record = static_cast<Record*>(obj_claim(table, number));
    record->handle = handle;
    return record;
}

ObjNumber claim_any(intptr_t handle) {
    // Number -1 makes a new record that has no slot number.
    Record* record = claim(-1, handle);
    // Maps the record back to its number; the tests show that number equals the record's address.
    return obj_number_of(table, -1, record);
}

class ObjectTableTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(core_init()); }
    void SetUp() override {
        // The third argument is the release procedure the table calls when a claim replaces an
        // object and from obj_release_all.
        table = obj_table_new(sizeof(Record), 50, release_object);
        released.clear();
    }
};

TEST_F(ObjectTableTest, ClaimingBeyondCapacityGrowsByGrowStepKeepingRecords) {
    EXPECT_EQ(table->capacity, 50);
    for (int i = 0; i < 50; ++i) claim(i, 1000 + i)->data[5] = i;
    claim(120, 7);
    // Number 120 lies past capacity 50, and the table grows to 170, which is 120 + 50.
    EXPECT_EQ(table->capacity, 170);
    for (int i = 0; i < 50; ++i) {
        auto* record = static_cast<Record*>(obj_lookup(table, i));
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->handle, 1000 + i);
        EXPECT_EQ(record->data[5], i);
    }
    // The new slots 50 to 169, apart from 120, hold no object.
    for (int i = 50; i < 170; ++i) {
        if (i != 120) {
            EXPECT_EQ(obj_lookup(table, i), nullptr) << i;
        }
    }
    EXPECT_TRUE(released.empty());
}

TEST_F(ObjectTableTest, ReclaimingANumberDestroysThePreviousObjectFirst) {
    claim(0, 11)->data[0] = 5;
    // Claiming number 0 again first runs the release procedure on its object, then hands back the
    // emptied slot.
    Record* second = static_cast<Record*>(obj_claim(table, 0));
    EXPECT_EQ(released, std::vector<ObjNumber>{0});
    EXPECT_EQ(second->handle, 0);
    EXPECT_EQ(second->data[0], 0);  // the release zero-filled the slot

    claim_any(12);
    EXPECT_EQ(released.size(), 1u) << "number -1 never runs the release procedure";
}

TEST_F(ObjectTableTest, AnyNumbersAreFoundUntilReleased) {
    ObjNumber a = claim_any(21);
    ObjNumber b = claim_any(22);
    EXPECT_NE(a, b);
    // The number of a -1 object is at least the capacity and equals the record's address, as the
    // two lookups below check.
    EXPECT_GE(a, table->capacity);
    EXPECT_EQ(obj_lookup(table, a), reinterpret_cast<void*>(a));
    EXPECT_EQ(obj_lookup_strict(table, b), reinterpret_cast<void*>(b));

    obj_release(table, a);
    // After release, the strict lookup no longer finds a, while b in the same chain is still
    // found.
    EXPECT_EQ(obj_lookup_strict(table, a), nullptr);
    EXPECT_EQ(obj_lookup_strict(table, b), reinterpret_cast<void*>(b));
    obj_iter_begin(table);
    ObjNumber number = 0;
    EXPECT_EQ(obj_iter_next(table, &number), reinterpret_cast<void*>(b));
    EXPECT_EQ(obj_iter_next(table, &number), nullptr);
}

TEST_F(ObjectTableTest, NumbersThatNameNoObjectFindNothing) {
    // Its address is a valid pointer to a Record, which is why only the strict lookup is checked
    // for it.
    Record outsider{99, {}};  // live memory that is not in the chain
    auto outsider_number = reinterpret_cast<ObjNumber>(&outsider);
    claim(3, 1);
    struct Row {
        ObjNumber number;
        bool strict_only;  // only the strict lookup can tell
    } rows[] = {{4, false},
                {49, false},
                {50, false},
                {500, false},
                {-2, false},
                {-1, false},
                {outsider_number, true}};
    // The numbers cover an empty slot, the last slot, one past the end, far past it, and
    // negatives.
    for (const Row& row : rows) {
        EXPECT_EQ(obj_lookup_strict(table, row.number), nullptr) << row.number;
        if (!row.strict_only) {
            EXPECT_EQ(obj_lookup(table, row.number), nullptr) << row.number;
        }
    }
    EXPECT_EQ(table->capacity, 50) << "lookups never grow the table";
}

TEST_F(ObjectTableTest, IterationGoesThroughNumbersThenAnyObjectsOldestFirst) {
    claim(7, 1);
    claim(2, 1);
    claim(5, 1);
    // Number 5 is released, so iteration must skip it.
    obj_release(table, 5);
    ObjNumber older = claim_any(1);
    ObjNumber newer = claim_any(1);

    std::vector<ObjNumber> seen;
    obj_iter_begin(table);
    ObjNumber number;
    while (obj_iter_next(table, &number)) seen.push_back(number);
    // Numbered slots come in ascending order, then -1 objects in the order they were claimed.
    std::vector<ObjNumber> expected{2, 7, older, newer};
    EXPECT_EQ(seen, expected);

    obj_release_all(table);
    // obj_release_all calls the release procedure in the same order iteration used.
    EXPECT_EQ(released, expected);
    EXPECT_EQ(table->any_head, nullptr);
    obj_iter_begin(table);
    EXPECT_EQ(obj_iter_next(table, &number), nullptr);
}

TEST(ObjectTable, ClaimOfAnUnrepresentableNumberFails) {
    ASSERT_TRUE(core_init());
    ObjectTable* t = obj_table_new(8, 16, nullptr);
    // INT32_MAX and a negative number other than -1 are refused, and neither grows the table.
    EXPECT_EQ(obj_claim(t, INT32_MAX), nullptr);
    EXPECT_EQ(obj_claim(t, -7), nullptr);
    EXPECT_EQ(t->capacity, 16);
}

}  // namespace
