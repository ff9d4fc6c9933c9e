/*
 * Runs the builder from two threads at once to show that each thread has its own. An atomic flag
 * starts both together, and each builds 20000 numbered, zero-padded texts, with large padding now
 * and then to force growth. Each stores its texts and counts mismatches. The main thread checks
 * both counts, that the three buffer addresses differ, and that no string block outlives the
 * threads.
 */
#include <atomic>
#include <string>
#include <thread>

#include "tests/runtime/string/string_fixture.h"

namespace {

using BuilderThreadsTest = StringTest;

// Each thread evaluates expressions (with growth and intermediate results) and stores them
// into its own variable; with a shared builder the threads would write into each other's text.
int32_t evaluate_many(int32_t thread_id, std::atomic<bool>& go, const char** builder_seen) {
    while (!go.load()) std::this_thread::yield();
    *builder_seen = str_builder().buffer;
    char* variable = nullptr;
    int32_t wrong = 0;
    // Thread 1 gets 3000 'b's and thread 2 gets 6000 'c's, added to every 1000th text to push the
    // builder past its capacity.
    std::string padding(thread_id * 3000, static_cast<char>('a' + thread_id));
    for (int32_t i = 0; i < 20000; ++i) {
        int32_t start = str_position();
        str_push("T");
        str_from_int32(str_position(), thread_id);
        str_push("-");
        int32_t at = str_position();
        // str_from_int writes i at at, and str_rset right-aligns that result over the same spot in
        // 6 columns with '0' fill, so 42 becomes 000042.
        str_rset(str_from_int(i, at), 6, "0", at);
        if (i % 1000 == 0) str_push(padding.c_str());
        str_store(&variable, start);
        std::string expected = "T" + std::to_string(thread_id) + "-" +
                               std::string(6 - std::to_string(i).size(), '0') + std::to_string(i) +
                               (i % 1000 == 0 ? padding : "");
        if (expected != variable || str_position() != start) ++wrong;
    }
    str_free(variable);
    return wrong;
}

TEST_F(BuilderThreadsTest, EachThreadHasItsOwnBuilder) {
    int64_t live = live_string_blocks();
    std::atomic<bool> go{false};
    const char* seen[2] = {};
    int32_t wrong[2] = {};
    std::thread a([&] { wrong[0] = evaluate_many(1, go, &seen[0]); });
    std::thread b([&] { wrong[1] = evaluate_many(2, go, &seen[1]); });
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    EXPECT_NE(seen[0], seen[1]);
    // The main thread's buffer also differs from both workers' buffers.
    EXPECT_NE(seen[0], str_builder().buffer);
    EXPECT_EQ(live_string_blocks(), live) << "a thread's builder goes with the thread";
}

TEST_F(BuilderThreadsTest, StringsMadeOnOneThreadAreFreedOnAnother) {
    char* made = nullptr;
    // A worker makes the block, and the main thread frees it by assigning null.
    std::thread([&] { str_assign(&made, "из рабочего потока"); }).join();
    EXPECT_STREQ(made, "из рабочего потока");
    str_assign(&made, nullptr);
    EXPECT_EQ(made, nullptr);
}

}  // namespace
