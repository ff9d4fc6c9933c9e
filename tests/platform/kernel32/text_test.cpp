/*
 * Checks small text and process helpers: MulDiv, Windows-1251 case conversion, byte lengths,
 * ExitProcess with buffered output, and thread and process ids.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/kernel32/kernel32.h"

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow) {
    // Each row is number, numerator, denominator, expected. 10*96/72 is 13.33 and gives 13; 1.5
    // gives 2 and -1.5 gives -2. A zero denominator gives -1, 0x7FFFFFFF*2/2 fits, and results
    // beyond the int range give -1, as does INT_MIN.
    struct Row {
        int number, numerator, denominator, expected;
    } rows[] = {
        {10, 96, 72, 13},
        {7, 96, 72, 9},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {3, -1, 2, -2},
        {3, 1, -2, -2},
        {-3, -1, -2, -2},
        {5, 1, 4, 1},
        {1, 1, 0, -1},
        {0, 5, 3, 0},
        {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
        {0x7FFFFFFF, 2, 1, -1},
        {-0x7FFFFFFF - 1, 1, 1, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MulDiv(r.number, r.numerator, r.denominator), r.expected)
            << r.number << "*" << r.numerator << "/" << r.denominator;
}

TEST(CharCase, ConvertsWindows1251InPlace) {
    std::string s = "ABC xyz РАДИО Ё Ў Ї";
    EXPECT_EQ(CharLowerA(s.data()), s.data());
    EXPECT_EQ(s, "abc xyz радио ё ў ї");
    CharUpperA(s.data());
    EXPECT_EQ(s, "ABC XYZ РАДИО Ё Ў Ї");
}

TEST(CharCase, SmallValueIsOneCharacterPassedByValue) {
    // A pointer value as small as a character code is taken as that one character and returned
    // converted by value.
    auto lower = reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(uintptr_t{'Q'})));
    EXPECT_EQ(lower, uintptr_t{'q'});
    auto upper = reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t{0xFF})));
    EXPECT_EQ(upper, uintptr_t{0xDF});  // я -> Я
}

TEST(Text, LstrlenCountsBytesAndTakesNull) {
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA(""), 0);
    // The expected 6 holds only when the literal is stored one byte per letter, as in
    // Windows-1251.
    EXPECT_EQ(lstrlenA("Привет"), 6);
}

TEST(Process, ExitProcessEndsWithTheCodeAndFlushesOutput) {
    std::string path = testing::TempDir() + "rt-exitprocess-" + std::to_string(getpid());
    // The child leaves "bye" unflushed; reading three bytes back shows that ExitProcess flushed
    // stdio before exiting with code 3.
    EXPECT_EXIT(
        {
            FILE* f = std::fopen(path.c_str(), "w");
            std::fputs("bye", f);  // still in the stdio buffer
            ExitProcess(3);
        },
        testing::ExitedWithCode(3), "");
    char buf[8] = {};
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 3u);
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_STREQ(buf, "bye");
}

TEST(Process, IdsAreStableAndDistinctPerThread) {
    DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

}  // namespace
