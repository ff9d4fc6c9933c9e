// The multimedia clock and its resolution settings.
#include <chrono>
#include <mutex>

#include "platform/winmm/timer_limits.h"
#include "platform/winmm/winmm.h"

namespace {

std::mutex g_mu;
int g_period_requests = 0;  // guarded by g_mu; timeBeginPeriod calls not yet ended

}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) {
    if (!ptc || cbtc < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    ptc->wPeriodMin = winmm::kPeriodMin;
    ptc->wPeriodMax = winmm::kPeriodMax;
    return TIMERR_NOERROR;
}

// The timer thread always sleeps until the exact due time, so a finer resolution changes
// nothing; the calls are validated and balanced as documented.
MMRESULT timeBeginPeriod(UINT uPeriod) {
    if (!winmm::valid_period(uPeriod)) return TIMERR_NOCANDO;
    std::lock_guard lock(g_mu);
    ++g_period_requests;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT uPeriod) {
    if (!winmm::valid_period(uPeriod)) return TIMERR_NOCANDO;
    std::lock_guard lock(g_mu);
    if (g_period_requests == 0) return TIMERR_NOCANDO;
    --g_period_requests;
    return TIMERR_NOERROR;
}

DWORD timeGetTime() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(ms.count());
}
