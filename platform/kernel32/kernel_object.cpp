// The kernel object table, the wait lock, CloseHandle and the wait functions.
#include "platform/kernel32/kernel_object.h"

#include <chrono>
#include <vector>

#include "platform/kernel32/kernel32.h"

namespace k32 {

rt::HandleTable<KernelObject>& kernel_objects() {
    // The table is allocated and never destroyed, so handles stay usable while other static
    // objects are destroyed at exit.
    static auto* table = new rt::HandleTable<KernelObject>(rt::kKernelObject);
    return *table;
}

HANDLE add_kernel_object(std::shared_ptr<KernelObject> object) {
    // An id of zero means the table did not take the object. The handle made from it is then the
    // null handle that CreateFileA checks for.
    uint32_t h = kernel_objects().add(std::move(object));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return rt::to_handle<HANDLE>(h);
}

void set_invalid_handle_error() {
    SetLastError(ERROR_INVALID_HANDLE);
}

// One lock and one condition variable serve every wait. notify_waiters wakes all waiters, and each
// rechecks its own objects.
std::mutex& wait_mutex() {
    static auto* mu = new std::mutex;
    return *mu;
}

std::condition_variable& wait_condition() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

void notify_waiters() {
    wait_condition().notify_all();
}

}  // namespace k32

namespace {

using Clock = std::chrono::steady_clock;
using Objects = std::vector<std::shared_ptr<k32::KernelObject>>;

// The index of the object that satisfies the wait, or -1. With wait_all, 0 once all are
// signaled at the same moment. Consumes what satisfied the wait.
int satisfied(const Objects& objects, bool wait_all) {
    // Nothing is consumed unless every object is signaled, so a wait for all never takes part of
    // the set.
    if (wait_all) {
        for (auto& o : objects)
            if (!o->signaled()) return -1;
        for (auto& o : objects) o->consume();
        return 0;
    }
    // When several objects are signaled the lowest index wins, and only that one is consumed.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->signaled()) continue;
        objects[i]->consume();
        return static_cast<int>(i);
    }
    return -1;
}

DWORD wait_for(const Objects& objects, bool wait_all, DWORD milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(k32::wait_mutex());
    for (;;) {
        int index = satisfied(objects, wait_all);
        if (index >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(index);
        // The loop rechecks after every wakeup, so a spurious or unrelated wakeup costs only a
        // check. After a timeout one last check still counts a signal that came just then.
        if (milliseconds == INFINITE)
            k32::wait_condition().wait(lock);
        else if (k32::wait_condition().wait_until(lock, deadline) == std::cv_status::timeout &&
                 satisfied(objects, wait_all) < 0)
            return WAIT_TIMEOUT;
    }
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds) {
    // A count of zero or above 64, or a null array, fails before any handle is looked up.
    if (nCount == 0 || nCount > 64 || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Objects objects;
    // Every handle is resolved before the wait starts. The vector's references keep the objects
    // alive even if they are closed during the wait.
    for (DWORD i = 0; i < nCount; ++i) {
        auto o = k32::kernel_objects().get(rt::from_handle(lpHandles[i]));
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(o));
    }
    return wait_for(objects, bWaitAll, dwMilliseconds);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    // With a single object, waiting for all and waiting for any agree, so a signal gives
    // WAIT_OBJECT_0.
    return WaitForMultipleObjects(1, &hHandle, TRUE, dwMilliseconds);
}

BOOL CloseHandle(HANDLE hObject) {
    if (!k32::kernel_objects().remove(rt::from_handle(hObject))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
