// Kernel objects: what CloseHandle and the wait functions take (threads, events, files). They
// share one handle table, and every change of a waitable object's state happens under one wait
// lock and wakes the waiters, which keeps WaitForMultipleObjects simple and exact.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/common/handle_table.h"
#include "platform/common/wintypes.h"

namespace k32 {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // Both are called with the wait lock held. consume() ends a satisfied wait (an auto-reset
    // event resets itself).
    virtual bool signaled() const { return true; }
    virtual void consume() {}
};

rt::HandleTable<KernelObject>& kernel_objects();

// Registers an object and returns its handle, or NULL with ERROR_NOT_ENOUGH_MEMORY.
HANDLE add_kernel_object(std::shared_ptr<KernelObject> object);

void set_invalid_handle_error();

// The object of a handle when it is of type T; otherwise null with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> kernel_object_of(HANDLE h) {
    auto object = std::dynamic_pointer_cast<T>(kernel_objects().get(rt::from_handle(h)));
    if (!object) set_invalid_handle_error();
    return object;
}

std::mutex& wait_mutex();
// Called with the wait lock held after an object became signaled.
void notify_waiters();
std::condition_variable& wait_condition();

}  // namespace k32
