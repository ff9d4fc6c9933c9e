// Dates: signed 32-bit seconds since 1970-01-01 00:00:00 of the wall clock, no time zone.
// Fields are taken with UTC rules, so a plain count of seconds formats as a duration.
#pragma once

#include <cstdint>

int32_t date_now();
// -1 for an impossible combination (and for moments outside 1970 .. 2038-01-19 03:14:07).
int32_t date_make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second);
// Each field is 0 for a value that cannot be broken down (a negative one).
int32_t date_year(int32_t date);
int32_t date_month(int32_t date);
int32_t date_day(int32_t date);
int32_t date_hour(int32_t date);
int32_t date_minute(int32_t date);
int32_t date_second(int32_t date);
// Mask directives %yyyy %yy %mm %dd %hh %ii %ss (any case); anything else is copied.
char* date_format(const char* mask, int32_t date, int32_t at);
