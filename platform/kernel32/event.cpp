// Events, manual- and auto-reset.
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/kernel_object.h"

namespace {

class Event : public k32::KernelObject {
  public:
    Event(bool manual_reset, bool initial) : manual_reset_(manual_reset), set_(initial) {}
    bool signaled() const override { return set_; }
    void consume() override {
        if (!manual_reset_) set_ = false;
    }
    void set(bool state) { set_ = state; }

  private:
    const bool manual_reset_;
    bool set_;  // guarded by the wait lock
};

BOOL set_state(HANDLE h, bool state) {
    auto event = k32::kernel_object_of<Event>(h);
    if (!event) return FALSE;
    std::lock_guard lock(k32::wait_mutex());
    event->set(state);
    if (state) k32::notify_waiters();
    return TRUE;
}

}  // namespace

// Names are not shared between processes here; a named event is a fresh unnamed one.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName) {
    return k32::add_kernel_object(std::make_shared<Event>(bManualReset, bInitialState));
}

BOOL SetEvent(HANDLE hEvent) {
    return set_state(hEvent, true);
}

BOOL ResetEvent(HANDLE hEvent) {
    return set_state(hEvent, false);
}
