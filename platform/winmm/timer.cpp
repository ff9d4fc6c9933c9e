// timeSetEvent/timeKillEvent: every timer's callback runs on one timer thread. A periodic
// timer's next due time is its previous due time plus the period, so lateness of one callback
// does not accumulate. A timer that fell far behind (the machine was suspended) skips the missed
// periods instead of firing them in a burst.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/winmm/timer_limits.h"
#include "platform/winmm/winmm.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kSupportedFlags =
    TIME_PERIODIC | TIME_CALLBACK_FUNCTION | 0x0100;  // KILL_SYNCHRONOUS
constexpr int kMaxMissedPeriods = 16;

struct Timer {
    Clock::time_point due;
    Clock::duration period;
    bool periodic;
    LPTIMECALLBACK callback;
    DWORD_PTR user;
};

class TimerThread {
  public:
    UINT add(const Timer& timer);
    bool kill(UINT id);

  private:
    void run();
    std::map<UINT, Timer>::iterator earliest();
    void fire(std::unique_lock<std::mutex>& lock, UINT id);
    UINT next_id();

    std::mutex mu_;
    std::condition_variable changed_;
    std::map<UINT, Timer> timers_;
    UINT last_id_ = 0;
    UINT running_ = 0;  // the timer whose callback runs now, or 0
    bool started_ = false;
    std::thread::id thread_id_;
};

UINT TimerThread::next_id() {
    do ++last_id_;
    while (last_id_ == 0 || timers_.count(last_id_) || last_id_ == running_);
    return last_id_;
}

UINT TimerThread::add(const Timer& timer) {
    std::lock_guard lock(mu_);
    if (!started_) {
        // Never joined: the thread lives as long as the process, so no exit path can wait on a
        // callback that is blocked.
        std::thread(&TimerThread::run, this).detach();
        started_ = true;
    }
    UINT id = next_id();
    timers_.emplace(id, timer);
    changed_.notify_all();
    return id;
}

bool TimerThread::kill(UINT id) {
    std::unique_lock lock(mu_);
    // A one-shot timer whose callback is running has left the table already; killing it
    // still waits for that callback.
    if (id == 0) return false;
    if (!timers_.erase(id) && running_ != id) return false;
    changed_.notify_all();
    // Wait out a callback of this timer that is running now, unless we are that callback.
    if (std::this_thread::get_id() != thread_id_)
        changed_.wait(lock, [&] { return running_ != id; });
    return true;
}

std::map<UINT, Timer>::iterator TimerThread::earliest() {
    auto first = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due < first->second.due) first = it;
    return first;
}

void TimerThread::fire(std::unique_lock<std::mutex>& lock, UINT id) {
    Timer timer = timers_.at(id);
    if (timer.periodic) {
        Timer& t = timers_.at(id);
        t.due += t.period;
        auto now = Clock::now();
        if (now - t.due > kMaxMissedPeriods * t.period) t.due = now + t.period;
    } else {
        timers_.erase(id);
    }
    running_ = id;
    lock.unlock();
    timer.callback(id, 0, timer.user, 0, 0);
    lock.lock();
    running_ = 0;
    changed_.notify_all();
}

void TimerThread::run() {
    std::unique_lock lock(mu_);
    thread_id_ = std::this_thread::get_id();
    for (;;) {
        if (timers_.empty()) {
            changed_.wait(lock);
            continue;
        }
        auto next = earliest();
        Clock::time_point due = next->second.due;  // a copy: the timer may go while we wait
        if (due > Clock::now()) {
            changed_.wait_until(lock, due);
            continue;  // timers may have changed meanwhile
        }
        fire(lock, next->first);
    }
}

TimerThread& timer_thread() {
    static auto* t = new TimerThread;
    return *t;
}

}  // namespace

MMRESULT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                      UINT fuEvent) {
    if (!winmm::valid_period(uDelay) || !lpTimeProc || (fuEvent & ~kSupportedFlags)) return 0;
    auto period = std::chrono::milliseconds(uDelay);
    Timer timer{Clock::now() + period, period, (fuEvent & TIME_PERIODIC) != 0, lpTimeProc, dwUser};
    return timer_thread().add(timer);
}

MMRESULT timeKillEvent(UINT uTimerID) {
    return timer_thread().kill(uTimerID) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}
