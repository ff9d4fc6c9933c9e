// The start-up the string library relies on, once per test program, and a fresh builder for
// every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/core/core.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"

class StringTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!program_heap) {
            ASSERT_TRUE(core_init());
        }
        mem_init();
    }
    void SetUp() override { str_init(); }

    // Live blocks of the string heap (every thread's builder included).
    static int64_t live_string_blocks() {
        StrHeapStats s = str_heap_stats();
        return s.allocations - s.frees;
    }
    // The builder text from `start` to the position.
    static std::string builder_text(int32_t start) {
        const StringBuilder& b = str_builder();
        return std::string(b.buffer + start, b.position - start);
    }
};
