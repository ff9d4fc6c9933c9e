/*
 * Checks that rt::HandleTable hands out 32-bit handles for shared objects and refuses any value it
 * did not hand out or has since taken back. The slot index sits in the low 16 bits, and a reused
 * slot yields a new value, so a stale copy of an old handle stays dead. Tables of different kinds
 * refuse each other's handles. get and remove return shared pointers, so an object that has been
 * looked up stays alive even while another thread removes it. visit returns a callback's result
 * for a live object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/common/handle_table.h"

namespace {

TEST(HandleTable, StaleHandlesAreRefusedAfterTheSlotIsReused) {
    rt::HandleTable<int> table(rt::kKernelObject);
    uint32_t a = table.add(std::make_shared<int>(1));
    ASSERT_NE(a, 0u);
    EXPECT_EQ(*table.get(a), 1);
    EXPECT_EQ(*table.remove(a), 1);
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_EQ(table.remove(a), nullptr);

    uint32_t b = table.add(std::make_shared<int>(2));  // same slot, next generation
    EXPECT_NE(b, a);
    // Freeing a and adding again reuses a's slot, so the low 16 bits match and only the upper bits
    // tell the two handles apart.
    EXPECT_EQ((b & 0xFFFF), (a & 0xFFFF));
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_EQ(*table.get(b), 2);
}

TEST(HandleTable, HandlesOfOtherKindsAndMalformedValuesAreRefused) {
    rt::HandleTable<int> files(rt::kKernelObject), finds(rt::kFindHandle);
    uint32_t f = files.add(std::make_shared<int>(1));
    uint32_t g = finds.add(std::make_shared<int>(2));
    EXPECT_NE(f, g);
    EXPECT_EQ(files.get(g), nullptr);
    EXPECT_EQ(finds.get(f), nullptr);
    // The refused values are zero, all ones in 32 and in 64 bits, and f with bit 32 set, which
    // makes a value wider than 32 bits. Also refused are the next index after f, and f with bit 16
    // flipped, the lowest bit above the index.
    const uint64_t bad[] = {0,     0xFFFFFFFFu,    0xFFFFFFFFFFFFFFFFull, (uint64_t{1} << 32) | f,
                            f + 1, f ^ 0x00010000u};
    for (uint64_t h : bad) EXPECT_EQ(files.get(h), nullptr) << std::hex << h;
}

TEST(HandleTable, NeverHandsOutZeroOrMinusOneAndTracksLiveHandles) {
    // Kind 15 fills the top of the handle, so this checks that even there no handle comes out as
    // 0xFFFFFFFF while 1000 distinct values are in use at once.
    rt::HandleTable<int> table(15);  // the largest kind: 0xF... handles
    std::set<uint32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        uint32_t h = table.add(std::make_shared<int>(i));
        EXPECT_NE(h, 0u);
        EXPECT_NE(h, 0xFFFFFFFFu);
        EXPECT_TRUE(seen.insert(h).second);
    }
    EXPECT_EQ(table.size(), 1000u);
    EXPECT_EQ(table.handles().size(), 1000u);
    auto all = table.remove_all();
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_EQ(table.size(), 0u);
    for (uint32_t h : seen) EXPECT_EQ(table.get(h), nullptr);
}

TEST(HandleTable, AnObjectLooksUpStaysAliveWhileAnotherThreadRemovesIt) {
    rt::HandleTable<std::atomic<int>> table(rt::kAudioStream);
    std::atomic<bool> stop{false};
    std::thread remover([&] {
        while (!stop) {
            uint32_t h = table.add(std::make_shared<std::atomic<int>>(7));
            table.remove(h);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // handles() is a snapshot, so a handle in it may already be removed, and then get returns
        // null. A non-null result holds its own reference, so the value read is still 7.
        for (uint32_t h : table.handles())
            if (auto obj = table.get(h)) {
                EXPECT_EQ(obj->load(), 7);
            }
    }
    stop = true;
    remover.join();
}

// An index past the slots made so far is refused, as is every index once it is made and freed.
TEST(HandleTable, IndicesPastTheSlotsMadeAreRefused) {
    rt::HandleTable<int> table(rt::kKernelObject);
    uint32_t first = table.add(std::make_shared<int>(1));
    ASSERT_NE(first, 0u);
    // Indices 1 to 39 under first's upper bits name slots not yet made, so each lookup must fail.
    for (uint32_t index = 1; index < 40; ++index)
        EXPECT_EQ(table.get((first & 0xFFFF0000u) | index), nullptr) << index;
    std::vector<uint32_t> more;
    for (int i = 0; i < 39; ++i) more.push_back(table.add(std::make_shared<int>(i)));
    for (int i = 0; i < 39; ++i) EXPECT_EQ(*table.get(more[i]), i);
    // After 39 more adds, all 40 live handles resolve, yet index 40 under first's upper bits is
    // still refused.
    EXPECT_EQ(table.get((first & 0xFFFF0000u) | 40), nullptr);
}

// Threads adding, looking up and removing at once (the lock is contended, so waiters spin
// and yield): every thread finds its own objects and no other.
TEST(HandleTable, ContendedThreadsEachFindTheirOwnObjects) {
    rt::HandleTable<int> table(rt::kGdiObject);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint32_t> mine;
            for (int i = 0; i < 20000; ++i) {
                mine.push_back(table.add(std::make_shared<int>(t)));
                // Each thread keeps at most eight live handles and removes the oldest, which must
                // be its own object.
                if (mine.size() > 8) {
                    auto obj = table.remove(mine.front());
                    if (!obj || *obj != t) wrong.fetch_add(1);
                    mine.erase(mine.begin());
                }
                // -1 never equals any t, so a lookup that misses counts as wrong, just as one that
                // finds another thread's object does.
                int seen = table.visit(mine.back(), -1, [](const int& v) { return v; });
                if (seen != t) wrong.fetch_add(1);
            }
            for (uint32_t h : mine)
                if (!table.remove(h)) wrong.fetch_add(1);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every handle was removed by the thread that added it, so the table ends empty.
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
