// Wall-clock time as SYSTEMTIME, local and UTC.
#include <ctime>

#include "platform/kernel32/kernel32.h"

namespace {

// The seconds are split into calendar fields by the given function (local or UTC), and the
// milliseconds come from the nanoseconds, so every field comes from one clock reading.
void to_system_time(const timespec& now, struct tm* (*breakdown)(const time_t*, struct tm*),
                    LPSYSTEMTIME out) {
    struct tm tm {};
    breakdown(&now.tv_sec, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // no leap seconds
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

// CLOCK_REALTIME is wall-clock time, which can jump when the system clock is set.
timespec now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

}  // namespace

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) to_system_time(now(), localtime_r, lpSystemTime);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime) to_system_time(now(), gmtime_r, lpSystemTime);
}
