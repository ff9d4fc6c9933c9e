// WINMM subset: the multimedia timer. Callbacks run on the platform's timer thread.
#pragma once

#include "platform/common/wintypes.h"

using MMRESULT = UINT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define MMSYSERR_INVALPARAM 11

#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

using LPTIMECALLBACK = void (*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1,
                                DWORD_PTR dw2);

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc);
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);
DWORD timeGetTime();

// Periodic timers keep their period without drift (each due time is the previous due time
// plus the period). Returns the timer id, or 0 on failure (a period of 0 or outside
// [wPeriodMin, wPeriodMax]).
MMRESULT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                      UINT fuEvent);
// After it returns, the callback of that timer never runs again (it waits for a callback that
// is running on the timer thread, unless called from that callback itself).
MMRESULT timeKillEvent(UINT uTimerID);
