/*
 * Checks the heap calls: zero-filling on allocation and growth, exact sizes after resizing,
 * refusal of foreign blocks and bad handles, a fixed maximum, in-place-only resizing and use from
 * several threads. Each test makes its own heap and ends with HeapDestroy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/kernel32/kernel32.h"

namespace {

// True when every byte in the half-open range [from, to) is zero; an empty range passes.
bool all_zero(const void* p, size_t from, size_t to) {
    auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = from; i < to; ++i)
        if (bytes[i]) return false;
    return true;
}

TEST(Heap, ZeroMemoryZeroesNewBlocksAndTheGrownTail) {
    HANDLE heap = HeapCreate(0, 4096, 0);
    ASSERT_NE(heap, nullptr);
    // Dirty a block and free it, so the allocator is likely to hand the same memory back.
    void* dirty = HeapAlloc(heap, 0, 256);
    std::memset(dirty, 0xAB, 256);
    ASSERT_TRUE(HeapFree(heap, 0, dirty));

    auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 256));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_zero(p, 0, 256));
    std::memset(p, 0x5A, 256);

    // Growing from 256 to 100000 bytes keeps the 0x5A prefix and zeroes bytes 256 to 99999, and
    // HeapSize then reports 100000 exactly.
    p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 100000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x5A);
    EXPECT_EQ(p[255], 0x5A);
    EXPECT_TRUE(all_zero(p, 256, 100000));
    EXPECT_EQ(HeapSize(heap, 0, p), 100000u);

    p = static_cast<unsigned char*>(HeapReAlloc(heap, 0, p, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0x5A);
    EXPECT_EQ(HeapSize(heap, 0, p), 10u);
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST(Heap, BlocksOfAnotherHeapAreRefused) {
    HANDLE a = HeapCreate(0, 0, 0);
    HANDLE b = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    void* p = HeapAlloc(a, 0, 16);
    // Heap b must refuse a's block: the free fails with ERROR_INVALID_PARAMETER, resizing returns
    // null and sizing returns SIZE_T(-1). The block is left for a to free exactly once.
    EXPECT_FALSE(HeapFree(b, 0, p));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(HeapReAlloc(b, 0, p, 32), nullptr);
    EXPECT_EQ(HeapSize(b, 0, p), static_cast<SIZE_T>(-1));
    EXPECT_TRUE(HeapFree(a, 0, p));
    EXPECT_FALSE(HeapFree(a, 0, p)) << "double free must be refused";
    HeapDestroy(a);
    HeapDestroy(b);
}

TEST(Heap, StaleAndForeignHeapHandlesAreRefused) {
    HANDLE heap = HeapCreate(0, 0, 0);
    for (int i = 0; i < 100; ++i) HeapAlloc(heap, 0, 64);  // freed by HeapDestroy (ASan checks)
    ASSERT_TRUE(HeapDestroy(heap));
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE bad[] = {heap, nullptr, INVALID_HANDLE_VALUE, event,
                          reinterpret_cast<HANDLE>(0x12345678)};
    for (HANDLE h : bad) {
        // Cleared first, so the ERROR_INVALID_HANDLE checked below must come from the failing call
        // itself.
        SetLastError(0);
        EXPECT_EQ(HeapAlloc(h, 0, 8), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(HeapDestroy(h));
        EXPECT_FALSE(HeapFree(h, 0, reinterpret_cast<void*>(0x1000)));
    }
    CloseHandle(event);
}

TEST(Heap, FixedMaximumLimitsTheTotal) {
    HANDLE heap = HeapCreate(0, 0, 1000);
    void* a = HeapAlloc(heap, 0, 600);
    ASSERT_NE(a, nullptr);
    // Under the 1000-byte maximum, a second 600-byte block would make a total of 1200, and 1001
    // bytes is too big on its own; after the free, exactly 1000 bytes fit.
    EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_EQ(HeapReAlloc(heap, 0, a, 1001), nullptr);
    EXPECT_TRUE(HeapFree(heap, 0, a));
    EXPECT_NE(HeapAlloc(heap, 0, 1000), nullptr);
    HeapDestroy(heap);
}

TEST(Heap, InPlaceOnlyReallocationNeverMoves) {
    HANDLE heap = HeapCreate(0, 0, 0);
    void* p = HeapAlloc(heap, 0, 100);
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 50), p);
    // Growth to 1 MiB cannot stay in place, so it returns null and the block keeps its 50 bytes.
    EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 20), nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), 50u);
    HeapDestroy(heap);
}

TEST(Heap, NoSerializeHeapIsSafeFromManyThreads) {
    // HEAP_NO_SERIALIZE is passed at creation and on every call, yet four threads must not corrupt
    // the heap.
    HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([heap] {
            for (int i = 0; i < 2000; ++i) {
                void* p = HeapAlloc(heap, HEAP_NO_SERIALIZE | HEAP_ZERO_MEMORY, 32);
                p = HeapReAlloc(heap, HEAP_NO_SERIALIZE, p, 64);
                HeapFree(heap, HEAP_NO_SERIALIZE, p);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(HeapDestroy(heap));
}

}  // namespace
