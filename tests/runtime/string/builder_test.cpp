/*
 * Tests how the per-thread builder grows and moves. Capacity starts at 16, and once the end comes
 * within four bytes of it, it grows to the needed size plus 16384. Offsets taken with
 * str_builder_offset keep naming the same text after a move. StrExpr builds a text, keeps it
 * intact while more is pushed, and rewinds the builder when it leaves scope.
 */
#include <string>

#include "tests/runtime/string/string_fixture.h"

namespace {

using BuilderTest = StringTest;

TEST_F(BuilderTest, GrowsOnlyWhenTheEndComesWithinFourBytesOfCapacity) {
    struct Row {
        int32_t pushed;
        int32_t capacity;
    } rows[] = {{0, 16}, {11, 16}, {12, 12 + 16384}, {20000, 20000 + 16384}};
    for (const Row& row : rows) {
        str_init();
        str_push(std::string(row.pushed, 'x').c_str());
        EXPECT_EQ(str_builder().capacity, row.capacity) << row.pushed;
        EXPECT_EQ(str_position(), row.pushed);
    }
}

TEST_F(BuilderTest, GrowingKeepsTheEarlierText) {
    str_push("earlier ");
    std::string big(20000, 'b');
    str_push(big.c_str());
    EXPECT_EQ(str_builder().capacity, 8 + 20000 + 16384);
    EXPECT_EQ(builder_text(0), "earlier " + big);
    EXPECT_EQ(str_builder().buffer[str_position()], 0);
}

TEST_F(BuilderTest, OffsetsFollowTheBufferWhenItMoves) {
    str_push("abc");
    char* inside = str_builder().buffer + 1;
    intptr_t offset = str_builder_offset(inside);
    // Offsets are one-based: buffer + 1 gives 2, and 0 stands for any pointer outside the builder,
    // such as a literal or null.
    EXPECT_EQ(offset, 2);
    str_reserve(50000, str_position());
    EXPECT_EQ(std::string(str_builder_at(offset), 2), "bc");

    const char* literal = "abc";
    EXPECT_EQ(str_builder_offset(literal), 0);
    EXPECT_EQ(str_builder_offset(nullptr), 0);
}

TEST_F(BuilderTest, ExpressionPassedAsArgumentIsProtectedAndRewound) {
    str_push("outer");
    int32_t before = str_position();
    {
        StrExpr name;
        name << "C:\\"
             << "dir" << int32_t{42};
        const char* text = name.text();
        EXPECT_STREQ(text, "C:\\dir42");
        // Work done during the call goes past the NUL.
        str_push("zz");
        EXPECT_STREQ(text, "C:\\dir42");
    }
    EXPECT_EQ(str_position(), before);
    EXPECT_EQ(builder_text(0), "outer");
}

TEST_F(BuilderTest, EmptyExpressionArgumentIsAnEmptyText) {
    str_push("leftover");
    // Rewound to 0 with "leftover" still in the buffer, so text() must give "" and not read the
    // stale bytes.
    str_set_position(0);
    StrExpr empty;
    EXPECT_STREQ(empty.text(), "");
}

TEST_F(BuilderTest, StrExprStoresIntoAVariable) {
    char* variable = nullptr;
    {
        StrExpr e;
        // Both int64 values are appended as decimals with no separator.
        e << "n=" << int64_t{1} << 4294967296LL;
        e.store(&variable);
    }
    EXPECT_STREQ(variable, "n=14294967296");
    EXPECT_EQ(str_position(), 0);
    str_free(variable);
}

}  // namespace
