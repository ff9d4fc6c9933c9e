// FILETIME: 100-nanosecond intervals since 1 January 1601 (UTC).
#pragma once

#include <ctime>

#include "platform/common/wintypes.h"

namespace k32 {

inline FILETIME to_filetime(const timespec& t) {
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    // Seconds are moved from 1970 to 1601 and scaled to 100-ns ticks. tv_sec 0 becomes
    // 116444736000000000 ticks, split into low and high 32-bit halves.
    uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
                     static_cast<uint64_t>(t.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace k32
