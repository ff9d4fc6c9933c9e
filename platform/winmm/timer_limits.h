// The periods the multimedia timer accepts, in milliseconds.
#pragma once

#include "platform/common/wintypes.h"

namespace winmm {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

inline bool valid_period(UINT period) {
    return period >= kPeriodMin && period <= kPeriodMax;
}

}  // namespace winmm
