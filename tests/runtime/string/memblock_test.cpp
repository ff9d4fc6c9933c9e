/*
 * Tests the string runtime's memory calls. mem_alloc and mem_realloc refuse sizes at or below zero
 * and return zero-filled memory, including the grown tail of a reallocated block. mem_copy returns
 * the end of what it wrote, and the peek and copy calls append C strings to the string builder.
 * mem_array_alloc builds arrays with a header, and freeing such an array walks a descriptor to
 * release the strings nested in its elements. The fixture's live string block count checks that
 * release.
 */
#include <cstddef>

#include "runtime/string/descriptor.h"
#include "tests/runtime/string/string_fixture.h"

namespace {

using MemoryTest = StringTest;

// True when none of the n bytes at p is set.
bool all_zero(const void* p, size_t n) {
    auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i]) return false;
    }
    return true;
}

// A realloc to size 0 or below returns null but leaves the old block alive, so the later mem_free
// still releases it and returns nonzero. Freeing null returns 0.
TEST_F(MemoryTest, SizesAtOrBelowZeroAllocateNothing) {
    EXPECT_EQ(mem_alloc(0), nullptr);
    EXPECT_EQ(mem_alloc(-5), nullptr);
    void* block = mem_alloc(8);
    EXPECT_EQ(mem_realloc(block, 0), nullptr);
    EXPECT_EQ(mem_realloc(block, -1), nullptr);
    EXPECT_NE(mem_free(block), 0) << "the old block was left alone";
    EXPECT_EQ(mem_free(nullptr), 0);
}

// Growing from 100 to 5000 bytes keeps the old bytes (0xAB at 99) and zero-fills the new 4900. A
// realloc from null acts like a fresh zeroed allocation.
TEST_F(MemoryTest, BlocksAreZeroFilledAlsoWhenTheyGrow) {
    auto* block = static_cast<uint8_t*>(mem_alloc(100));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(all_zero(block, 100));
    std::memset(block, 0xAB, 100);
    block = static_cast<uint8_t*>(mem_realloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[99], 0xAB);
    EXPECT_TRUE(all_zero(block + 100, 4900));
    EXPECT_NE(mem_free(block), 0);

    void* fresh = mem_realloc(nullptr, 16);
    EXPECT_TRUE(all_zero(fresh, 16));
    mem_free(fresh);
}

// The return value is destination plus count. A count of 0 copies nothing and returns the
// destination unchanged.
TEST_F(MemoryTest, CopyReturnsTheEndOfTheDestination) {
    char destination[8] = {};
    EXPECT_EQ(mem_copy("abcd", destination, 4), destination + 4);
    EXPECT_STREQ(destination, "abcd");
    EXPECT_EQ(mem_copy("zz", destination, 0), destination);
}

// Trace: peeking "abc" adds abc, a null block adds nothing, max 2 adds ab, max 10 stops at the NUL
// and adds abc without the x, and -1 adds nothing. The result is abcababc.
TEST_F(MemoryTest, PeekingStringsIntoTheBuilder) {
    char block[] = {'a', 'b', 'c', 0, 'x'};
    mem_peek_string(block, str_position());
    mem_peek_string(nullptr, str_position());
    str_copy_max(block, 2, str_position());
    str_copy_max(block, 10, str_position());  // stops at the NUL
    str_copy_max(block, -1, str_position());
    EXPECT_EQ(builder_text(0), "abcababc");
}

TEST_F(MemoryTest, ArrayHasIndicesZeroToN) {
    int32_t* numbers = nullptr;
    // Arguments are upper bound, element size, no descriptor, the variable to receive the array,
    // and a type code. The array holds indices 0 .. 1025, which is 1026 elements of 4 bytes.
    void* first = mem_array_alloc(1025, 4, nullptr, reinterpret_cast<void**>(&numbers), 21);
    ASSERT_EQ(first, numbers);
    EXPECT_TRUE(all_zero(numbers, 1026 * 4));
    numbers[1025] = 9;  // the last index is inside the block
    ArrayHeader* header = mem_array_header(numbers);
    EXPECT_EQ(header->allocated, 1);
    EXPECT_EQ(header->element_size, 4);
    EXPECT_EQ(header->upper_bound, 1025);
    EXPECT_EQ(header->type_code, 21);
    EXPECT_EQ(header->variable, reinterpret_cast<void**>(&numbers));
    mem_array_free(numbers);
    mem_array_free(nullptr);

    // A negative upper bound fails and stores null into the variable as well.
    EXPECT_EQ(mem_array_alloc(-2, 4, nullptr, reinterpret_cast<void**>(&numbers), 21), nullptr);
    EXPECT_EQ(numbers, nullptr);
    // An element count too large to allocate is refused with null rather than a short block.
    EXPECT_EQ(mem_array_alloc(INT32_MAX, 8, nullptr, nullptr, 9), nullptr);
}

struct Station {
    char* url;
    char* title;
};
// Element with its own string plus a fixed array of three Stations, to test nested descriptors.
struct Shelf {
    int32_t id;
    char* label;
    Station stations[3];
};

TEST_F(MemoryTest, FreeingAStructuredArrayFreesItsStrings) {
    static const intptr_t station[] = {offsetof(Station, url), offsetof(Station, title),
                                       kDescriptorEnd};
    // label's offset, then an array entry: kDescriptorArray, count 3, offset of stations, element
    // size, and the nested Station descriptor. kDescriptorEnd closes the list.
    const intptr_t shelf[] = {offsetof(Shelf, label),
                              kDescriptorArray,
                              3,
                              offsetof(Shelf, stations),
                              sizeof(Station),
                              reinterpret_cast<intptr_t>(station),
                              kDescriptorEnd};
    int64_t live = live_string_blocks();
    Shelf* shelves = nullptr;
    // Upper bound 2 gives shelves 0, 1 and 2. The title set in shelf 2, station 2 checks that
    // freeing reaches the last element and the last nested entry.
    mem_array_alloc(2, sizeof(Shelf), shelf, reinterpret_cast<void**>(&shelves), 7);
    str_assign(&shelves[0].label, "rock");
    str_assign(&shelves[2].stations[2].title, "Радио");
    str_assign(&shelves[1].stations[0].url, "http://a");
    EXPECT_EQ(live_string_blocks(), live + 3);
    mem_array_free(shelves);
    EXPECT_EQ(live_string_blocks(), live);
}

}  // namespace
