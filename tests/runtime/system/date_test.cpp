// Dates: validation, fields with UTC rules, and the format mask.
#include "platform/kernel32/kernel32.h"
#include "tests/runtime/system/system_fixture.h"

namespace {

// date_make gives seconds since 1970-01-01 00:00:00. For example, 1970-01-02 00:00:01 is 86400 + 1
// = 86401. Invalid fields, and moments before 1970 or after 2038-01-19 03:14:07 (2147483647), give
// -1. Leap days follow the century rule: 2000 and 2024 have 29 February, while 2023 and 2100 do
// not.
TEST(Dates, MakeRows) {
    const struct {
        int32_t y, mo, d, h, mi, s;
        int32_t expected;
    } rows[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 1, 0, 0, 3600},
        {1970, 1, 2, 0, 0, 1, 86401},
        {2024, 2, 29, 0, 0, 0, 1709164800},
        {2026, 3, 15, 14, 5, 9, 1773583509},
        {2038, 1, 19, 3, 14, 7, 2147483647},
        {2023, 2, 29, 0, 0, 0, -1},
        {2100, 2, 29, 0, 0, 0, -1},
        {2000, 2, 29, 0, 0, 0, 951782400},
        {2024, 2, 30, 0, 0, 0, -1},
        {2024, 4, 31, 0, 0, 0, -1},
        {2024, 11, 31, 0, 0, 0, -1},
        {2024, 1, 1, 0, 0, 60, -1},
        {2024, 1, 1, 0, 60, 0, -1},
        {2024, 1, 1, 24, 0, 0, -1},
        {2024, 1, 0, 0, 0, 0, -1},
        {2024, 1, 32, 0, 0, 0, -1},
        {2024, 0, 1, 0, 0, 0, -1},
        {2024, 13, 1, 0, 0, 0, -1},
        {0, 1, 1, 0, 0, 0, -1},
        {2024, 1, 1, -1, 0, 0, -1},
        {1969, 12, 31, 23, 59, 59, -1},
        {2038, 1, 19, 3, 14, 8, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(date_make(r.y, r.mo, r.d, r.h, r.mi, r.s), r.expected)
            << r.y << "-" << r.mo << "-" << r.d << " " << r.h << ":" << r.mi << ":" << r.s;
}

// Each field getter splits a date value. For example, 3725 is 1 h 2 min 5 s on 1970-01-01. The
// invalid value -1 gives 0 for every field.
TEST(Dates, FieldRows) {
    const struct {
        int32_t date;
        int32_t y, mo, d, h, mi, s;
    } rows[] = {
        {0, 1970, 1, 1, 0, 0, 0},
        {125, 1970, 1, 1, 0, 2, 5},
        {3725, 1970, 1, 1, 1, 2, 5},
        {1709164800, 2024, 2, 29, 0, 0, 0},
        {1773583509, 2026, 3, 15, 14, 5, 9},
        {2147483647, 2038, 1, 19, 3, 14, 7},
        {-1, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(date_year(r.date), r.y) << r.date;
        EXPECT_EQ(date_month(r.date), r.mo) << r.date;
        EXPECT_EQ(date_day(r.date), r.d) << r.date;
        EXPECT_EQ(date_hour(r.date), r.h) << r.date;
        EXPECT_EQ(date_minute(r.date), r.mi) << r.date;
        EXPECT_EQ(date_second(r.date), r.s) << r.date;
    }
}

using DateFormat = SystemTest;

// Tokens work in lower or upper case. %ii:%ss shows minutes within the hour, so 3600 gives 00:00,
// and %YY is the two-digit year. Unknown tokens (%x, a lone %y) and a trailing % are copied as
// text. In %%hh the first % is copied and %hh follows. A date of -1 prints zeros, and a null mask
// gives an empty result.
TEST_F(DateFormat, MaskRows) {
    const int32_t at_14_05_09 = date_make(2026, 3, 15, 14, 5, 9);
    const struct {
        const char* mask;
        int32_t date;
        const char* expected;
    } rows[] = {
        {"%hh_%ii_%ss.mp3", at_14_05_09, "14_05_09.mp3"},
        {"%ii:%ss", 75, "01:15"},
        {"%ii:%ss", 3600, "00:00"},
        {"%ii:%ss", 3725, "02:05"},
        {"%yyyy-%mm-%dd", 0, "1970-01-01"},
        {"%YY", at_14_05_09, "26"},
        {"%YYYY%MM%DD%HH%II%SS", at_14_05_09, "20260315140509"},
        {"100%", 0, "100%"},
        {"%x", 0, "%x"},
        {"%y", 0, "%y"},
        {"%%hh", 3600, "%01"},
        {"%yyyy %mm %dd %hh", -1, "0000 00 00 00"},
        {"", 0, ""},
        {nullptr, 0, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(result_of([&](int32_t at) { return date_format(row.mask, row.date, at); }),
                  row.expected)
            << (row.mask ? row.mask : "(null)");
}

// A 10000-character mask with no tokens is copied unchanged.
TEST_F(DateFormat, LongMaskAndMaskInTheBuilder) {
    const std::string long_mask(10000, 'a');
    EXPECT_EQ(result_of([&](int32_t at) { return date_format(long_mask.c_str(), 0, at); }),
              long_mask);
    // The mask may be the text just before `at`, or start right at it.
    const int32_t start = str_position();
    str_push("%hh:%ii");
    const char* mask = str_builder().buffer + start;
    // Here at equals the mask's own start, so the output is written where the mask is being read.
    // 3725 must still give 01:02.
    const std::string text = date_format(mask, 3725, start);
    EXPECT_EQ(text, "01:02");
    // Restores the builder position so the pushed mask is dropped.
    str_set_position(start);
}

// date_now must match the local date from GetLocalTime, not the UTC date.
TEST(Dates, NowIsTheLocalWallClock) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const int32_t now = date_now();
    ASSERT_GT(now, 0);
    EXPECT_EQ(date_year(now), local.wYear);
    EXPECT_EQ(date_month(now), local.wMonth);
    EXPECT_EQ(date_day(now), local.wDay);
}

}  // namespace
