// Dates as seconds since 1970-01-01 of the wall clock, broken down with UTC rules.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "runtime/string/str.h"
#include "runtime/system/date.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct DateFields {
    int32_t year, month, day, hour, minute, second;
};

bool is_leap(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Fields of a date; all 0 for a negative value, which cannot be broken down.
DateFields fields_of(int32_t date) {
    if (date < 0) return DateFields{};
    const int64_t z = date / kSecondsPerDay + 719468;
    const int64_t seconds = date % kSecondsPerDay;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    return DateFields{static_cast<int32_t>(year),
                      static_cast<int32_t>(month),
                      static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1),
                      static_cast<int32_t>(seconds / 3600),
                      static_cast<int32_t>(seconds / 60 % 60),
                      static_cast<int32_t>(seconds % 60)};
}

bool is_impossible(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                   int32_t second) {
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return true;
    if (month == 2 && (day >= 30 || (day == 29 && !is_leap(year)))) return true;
    return second > 59 || minute > 59 || hour > 23 || day < 1 || day > 31 || month < 1 ||
           month > 12 || year <= 0 || second < 0 || minute < 0 || hour < 0;
}

}  // namespace

int32_t date_make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second) {
    if (is_impossible(year, month, day, hour, minute, second)) return -1;
    const int64_t value =
        days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    if (value < 0 || value > INT32_MAX) return -1;  // outside the range a date can hold
    return static_cast<int32_t>(value);
}

int32_t date_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return date_make(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

int32_t date_year(int32_t date) {
    return fields_of(date).year;
}
int32_t date_month(int32_t date) {
    return fields_of(date).month;
}
int32_t date_day(int32_t date) {
    return fields_of(date).day;
}
int32_t date_hour(int32_t date) {
    return fields_of(date).hour;
}
int32_t date_minute(int32_t date) {
    return fields_of(date).minute;
}
int32_t date_second(int32_t date) {
    return fields_of(date).second;
}

namespace {

bool directive_is(const std::string& mask, size_t at, const char* letters) {
    const size_t n = std::strlen(letters);
    if (mask.size() - at < n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((mask[at + i] | 0x20) != letters[i]) return false;
    return true;
}

char* put_two_digits(char* out, int32_t value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// The year as four characters: a year below 10 gets one leading "0", 0 gives "0000".
void year_text(int32_t year, char text[5]) {
    if (year == 0) {
        std::memcpy(text, "0000", 5);
        return;
    }
    std::snprintf(text, 5, year < 10 ? "0%d" : "%d", year);
}

// Writes one directive at mask[i] (just after the '%'); returns the mask bytes it used, or 0
// when the letters are no directive.
size_t put_directive(const std::string& mask, size_t i, const DateFields& f, char*& out) {
    char year[5] = {};
    year_text(f.year, year);
    if (directive_is(mask, i, "yyyy")) {
        std::memcpy(out, year, 4);
        out += 4;
        return 4;
    }
    if (directive_is(mask, i, "yy")) {
        out[0] = year[2];
        out[1] = year[3];
        out += 2;
        return 2;
    }
    static constexpr struct {
        const char* letters;
        int32_t DateFields::*field;
    } kTwoDigit[] = {{"mm", &DateFields::month},
                     {"dd", &DateFields::day},
                     {"hh", &DateFields::hour},
                     {"ii", &DateFields::minute},
                     {"ss", &DateFields::second}};
    for (const auto& d : kTwoDigit) {
        if (!directive_is(mask, i, d.letters)) continue;
        out = put_two_digits(out, f.*d.field);
        return 2;
    }
    return 0;
}

}  // namespace

char* date_format(const char* mask_text, int32_t date, int32_t at) {
    // The mask may lie where the result goes, so it is copied first. No directive writes
    // more bytes than it takes from the mask, so the result never outgrows the mask.
    const std::string mask = mask_text ? mask_text : "";
    const DateFields f = fields_of(date);
    const auto room = static_cast<int32_t>(mask.size());
    char* const start = str_reserve(room, at);
    char* out = start;
    for (size_t i = 0; i < mask.size();) {
        const size_t used = mask[i] == '%' ? put_directive(mask, i + 1, f, out) : 0;
        if (used == 0) *out++ = mask[i];
        i += used + 1;
    }
    *out = '\0';
    str_unreserve(room - static_cast<int32_t>(out - start));
    return start;
}
