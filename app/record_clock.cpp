// The recording clock: multimedia timer 1 writes "Запись: ii:ss:t" into gadget 26 every 100 ms.
//
// A tick sets the gadget's text through the main thread (a cross-thread send), and killing
// the timer waits for a tick in progress: so the stop first lets any tick finish while the
// main thread keeps answering sent messages, and marks the clock stopped under the same lock,
// after which a tick touches nothing.
#include <atomic>
#include <mutex>

#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/str.h"
#include "runtime/system/thread.h"

namespace {

constexpr int32_t kClockTimer = 1;

std::mutex tick_lock;
bool clock_running = false;  // guarded by tick_lock

}  // namespace

void record_clock_tick(int32_t) {
    std::lock_guard<std::mutex> lock(tick_lock);
    if (!clock_running) return;
    int32_t tenths = player.rec_tenths + 1;
    int32_t seconds = player.rec_seconds;
    if (tenths == 10) {
        tenths = 0;
        seconds += 1;
    }
    player.rec_tenths = tenths;
    player.rec_seconds = seconds;
    int32_t at = str_position();  // this thread's own builder
    gad_set_text(kGadClock, clock_text(seconds, tenths, at));
    str_set_position(at);
}

void record_clock_start() {
    {
        std::lock_guard<std::mutex> lock(tick_lock);
        clock_running = true;
    }
    timer_set(kClockTimer, 100, record_clock_tick);
}

void record_clock_stop() {
    while (!tick_lock.try_lock()) {
        MSG pending;
        PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE);  // answers the tick's send
        Sleep(1);
    }
    clock_running = false;
    tick_lock.unlock();
    timer_kill(kClockTimer);
}
