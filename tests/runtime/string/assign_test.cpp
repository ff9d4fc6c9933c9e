/*
 * Tests the string variables that the per-thread builder fills. str_store copies the builder text
 * from a start offset into a variable and rewinds the builder to that offset. str_assign copies a
 * text and returns its length plus one, and str_assign_new copies regardless of what the variable
 * held. A null variable reads as empty for str_equal and str_len, and reassignment must leave the
 * count of live string blocks unchanged.
 */
#include <cstring>

#include "tests/runtime/string/string_fixture.h"

namespace {

using AssignTest = StringTest;

TEST_F(AssignTest, StoreCopiesTheExpressionAndRewinds) {
    char* variable = nullptr;
    str_push("keep");
    int32_t start = str_position();
    str_push("Радио ");
    str_from_int(7, str_position());
    // Returns start and rewinds to it, so the "keep" pushed before start stays in the builder.
    EXPECT_EQ(str_store(&variable, start), start);
    EXPECT_STREQ(variable, "Радио 7");
    EXPECT_EQ(str_position(), start);
    EXPECT_EQ(builder_text(0), "keep");
    str_free(variable);
}

TEST_F(AssignTest, EmptyStoreGivesAnEmptyTextButNullAssignGivesZero) {
    char* variable = nullptr;
    str_store(&variable, str_position());
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable, "");

    int64_t live = live_string_blocks();
    // Assigning null frees the block and leaves the variable null. It returns 1, the length of an
    // empty text plus its NUL.
    EXPECT_EQ(str_assign(&variable, nullptr), 1);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(live_string_blocks(), live - 1);
    EXPECT_EQ(str_equal(variable, ""), 1);
    EXPECT_EQ(str_len(variable), 0);
}

TEST_F(AssignTest, AssigningReusesTheVariablesBlock) {
    char* variable = nullptr;
    // The result is strlen + 1, so "first" gives 6.
    EXPECT_EQ(str_assign(&variable, "first"), 6);
    int64_t live = live_string_blocks();
    for (const char* text : {"a much longer second text", "", "third"}) {
        EXPECT_EQ(str_assign(&variable, text), static_cast<int32_t>(std::strlen(text)) + 1);
        EXPECT_STREQ(variable, text);
        str_push(text);
        // Each store rewinds to 0, so the next push begins at 0 again.
        str_store(&variable, 0);
        EXPECT_STREQ(variable, text);
    }
    EXPECT_EQ(live_string_blocks(), live) << "no block is made or lost by reassignment";
    str_free(variable);
}

TEST_F(AssignTest, AssigningAPartOfTheVariableItself) {
    char* variable = nullptr;
    str_assign(&variable, "0123456789abcdefghij");
    // The source lies inside the variable's own block; skipping 14 bytes leaves "efghij".
    str_assign(&variable, variable + 14);
    EXPECT_STREQ(variable, "efghij");
    str_assign(&variable, variable);
    EXPECT_STREQ(variable, "efghij");
    str_free(variable);
}

TEST_F(AssignTest, AssignNewIgnoresTheOldValue) {
    char* parameter = nullptr;
    str_assign_new(&parameter, nullptr);
    EXPECT_EQ(parameter, nullptr);
    char* caller = nullptr;
    str_assign(&caller, "argument");
    str_assign_new(&parameter, caller);
    EXPECT_NE(parameter, caller);
    EXPECT_STREQ(parameter, "argument");
    str_free(parameter);
    str_free(caller);
    str_free(nullptr);
}

TEST_F(AssignTest, EqualityReadsZeroAsEmpty) {
    struct Row {
        const char* a;
        const char* b;
        int32_t equal;
    } rows[] = {{nullptr, nullptr, 1}, {nullptr, "", 1}, {"", nullptr, 1}, {"a", nullptr, 0},
                {"ab", "ab", 1},       {"ab", "abc", 0}, {"Ёж", "ёж", 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(str_equal(row.a, row.b), row.equal)
            << (row.a ? row.a : "(0)") << " / " << (row.b ? row.b : "(0)");
    }
}

}  // namespace
