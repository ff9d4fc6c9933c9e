/*
 * Checks the builder's string functions by tables of inputs against expected results: integer
 * parsing in decimal, $ hex and % binary, float parsing, decimal output, right-aligning, slices,
 * spaces, lower-casing and one-based search. Each function writes at a given builder offset and
 * returns a pointer there. The operand tests place the operand inside the builder, under the
 * output or just before it, and require the same text as from a separate variable.
 */
#include <functional>
#include <string>

#include "tests/runtime/string/string_fixture.h"

namespace {

using FunctionsTest = StringTest;

TEST_F(FunctionsTest, ToIntReadsTheLeadingNumberInEachBase) {
    // Leading blanks are skipped, and a sign may precede $ (hex) or % (binary). "  -$1F" gives -31
    // and "%102" stops at the 2, giving binary 10 = 2. A blank after the sign, as in "- 5", gives
    // 0.
    struct Row {
        const char* text;
        int64_t value;
    } rows[] = {
        {nullptr, 0},
        {"", 0},
        {"  -$1F", -31},
        {"%101x", 5},
        {"12abc", 12},
        {"abc", 0},
        {"+7", 7},
        {"\t 42", 42},
        {"$ff", 255},
        {"$G", 0},
        {"%102", 2},
        {"- 5", 0},
        {"-9223372036854775808", INT64_MIN},
        {"18446744073709551617", 1},  // wraps modulo 2^64
    };
    for (const Row& row : rows) {
        EXPECT_EQ(str_to_int(row.text), row.value) << (row.text ? row.text : "(0)");
    }
}

TEST_F(FunctionsTest, ToFloat) {
    EXPECT_FLOAT_EQ(str_to_float("2.5e1x"), 25.0f);
    EXPECT_FLOAT_EQ(str_to_float(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(str_to_float("-0.125"), -0.125f);
}

TEST_F(FunctionsTest, FromIntWritesDecimalAndAdvancesByItsLength) {
    struct Row {
        int64_t value;
        const char* text;
    } rows[] = {{0, "0"},
                {-2147483648LL, "-2147483648"},
                {2147483647, "2147483647"},
                {4294967296LL, "4294967296"},
                {-4294967296LL, "-4294967296"},
                {INT64_MIN, "-9223372036854775808"},
                {INT64_MAX, "9223372036854775807"}};
    for (const Row& row : rows) {
        str_push("#");
        int32_t at = str_position();
        char* result = str_from_int(row.value, at);
        // The result points at the builder at 'at', and the position ends right after the last
        // digit, so "-2147483648" advances it by 11.
        EXPECT_EQ(result, str_builder().buffer + at);
        EXPECT_STREQ(result, row.text);
        EXPECT_EQ(str_position(), at + static_cast<int32_t>(strlen(row.text)));
    }
    // str_from_int32 takes the position first and the value second, the reverse of str_from_int.
    EXPECT_STREQ(str_from_int32(str_position(), INT32_MIN), "-2147483648");
}

TEST_F(FunctionsTest, SlicesPaddingAndSpaces) {
    using Make = std::function<char*(int32_t at)>;
    // rset right-aligns into the width, padding on the left with the fill or with spaces when the
    // fill is null or empty. It keeps the first characters of a longer text, so "abcdef" in 3
    // gives "abc", and a negative width gives nothing.
    struct Row {
        const char* name;
        Make make;
        const char* text;
    } rows[] = {
        {"rset pad", [](int32_t at) { return str_rset("ab", 5, "0", at); }, "000ab"},
        {"rset cut", [](int32_t at) { return str_rset("abcdef", 3, nullptr, at); }, "abc"},
        {"rset blank", [](int32_t at) { return str_rset("x", 3, nullptr, at); }, "  x"},
        {"rset empty fill", [](int32_t at) { return str_rset("x", 2, "", at); }, " x"},
        {"rset negative", [](int32_t at) { return str_rset("x", -3, "0", at); }, ""},
        {"right long", [](int32_t at) { return str_right("abc", 10, at); }, "abc"},
        {"right 2", [](int32_t at) { return str_right("abc", 2, at); }, "bc"},
        {"right null", [](int32_t at) { return str_right(nullptr, 2, at); }, ""},
        {"left negative", [](int32_t at) { return str_left("abc", -1, at); }, ""},
        {"left 2", [](int32_t at) { return str_left("abc", 2, at); }, "ab"},
        {"space", [](int32_t at) { return str_space(3, at); }, "   "},
        {"space negative", [](int32_t at) { return str_space(-3, at); }, ""},
        {"lower", [](int32_t at) { return str_lower("ПРИВЕТ, Ёжик! ABC Її", at); },
         "привет, ёжик! abc її"},
        {"lower null", [](int32_t at) { return str_lower(nullptr, at); }, ""},
    };
    for (const Row& row : rows) {
        // Each row's output follows a '<', so the returned pointer and the builder text at that
        // offset are both checked.
        str_push("<");
        int32_t at = str_position();
        EXPECT_STREQ(row.make(at), row.text) << row.name;
        EXPECT_EQ(builder_text(at), row.text) << row.name;
    }
}

TEST_F(FunctionsTest, FindGivesTheOneBasedPositionAtOrAfterStart) {
    // start is one-based. Values below 1 search from the beginning, and a start past the last
    // match gives 0, as does an empty or null pattern. The Cyrillic rows give the same position
    // and length that ASCII text with the same number of letters would.
    struct Row {
        const char* text;
        const char* pattern;
        int32_t start;
        int32_t found;
    } rows[] = {
        {"abcabc", "bc", 3, 5},  {"abc", "cd", 1, 0},   {"abcabc", "bc", 0, 2},
        {"abcabc", "bc", -9, 2}, {"abcabc", "c", 6, 6}, {"abcabc", "c", 7, 0},
        {"abc", "abcd", 1, 0},   {nullptr, "a", 1, 0},  {"abc", "", 1, 0},
        {"abc", nullptr, 1, 0},  {"ааб", "аб", 1, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(str_find(row.text, row.pattern, row.start), row.found)
            << (row.text ? row.text : "(0)") << " " << (row.pattern ? row.pattern : "(0)") << " "
            << row.start;
    }
    EXPECT_EQ(str_len(nullptr), 0);
    EXPECT_EQ(str_len("Ёж"), 2);
}

// A string function given an intermediate result that lies in the builder (and is written over
// by the function's own output, or moved when the builder grows) must give the same text as
// when it is given a variable.
TEST_F(FunctionsTest, OperandsInsideTheBuilderGiveTheSameTextAsVariables) {
    using Apply = std::function<void(const char* source, int32_t at)>;
    // Each row runs one function with its output at 'at'; "push" rewinds to at and pushes the text
    // as a plain copy.
    struct Row {
        const char* name;
        Apply apply;
    } rows[] = {
        {"left", [](const char* s, int32_t at) { str_left(s, 4, at); }},
        {"right", [](const char* s, int32_t at) { str_right(s, 4, at); }},
        {"lower", [](const char* s, int32_t at) { str_lower(s, at); }},
        {"rset pad", [](const char* s, int32_t at) { str_rset(s, 40, "*", at); }},
        {"rset cut", [](const char* s, int32_t at) { str_rset(s, 3, "*", at); }},
        {"peek", [](const char* s, int32_t at) { mem_peek_string(s, at); }},
        {"copy max", [](const char* s, int32_t at) { str_copy_max(s, 5, at); }},
        {"push",
         [](const char* s, int32_t at) {
             str_set_position(at);
             str_push(s);
         }},
    };
    const char* source = "ABCDEFGHIJ";  // ten bytes: any output of 12 or more grows the builder
    char* variable = nullptr;
    str_assign(&variable, source);
    for (const Row& row : rows) {
        str_init();
        // Reference result: the operand is a separate variable and the output goes at 0.
        row.apply(variable, 0);
        std::string from_variable = builder_text(0);

        for (int32_t gap : {0, 1}) {  // output over the operand, and output right after it
            str_init();
            str_push(source);
            // The operand points into the builder. The output either overwrites it (at 0) or
            // follows it (at 10, right after the ten pushed bytes).
            const char* operand = str_builder().buffer;
            int32_t at = gap ? str_position() : 0;
            row.apply(operand, at);
            EXPECT_EQ(builder_text(at), from_variable) << row.name << " gap " << gap;
        }
    }
    str_free(variable);
}

TEST_F(FunctionsTest, RightOfANumberInTheSameExpression) {
    char* variable = nullptr;
    for (int64_t value : {int64_t{7}, int64_t{123456}, int64_t{-98765432101}}) {
        int32_t start = str_position();
        str_push("t=");
        int32_t at = str_position();
        // str_right takes the last three characters of the number just written at the same spot,
        // so -98765432101 gives "101".
        str_right(str_from_int(value, at), 3, at);
        str_store(&variable, start);
        std::string direct = variable;

        // The same text built from a variable holding the number, for comparison.
        str_assign(&variable, std::to_string(value).c_str());
        str_push("t=");
        str_right(variable, 3, str_position());
        str_store(&variable, start);
        EXPECT_EQ(direct, variable) << value;
    }
    str_free(variable);
}

}  // namespace
