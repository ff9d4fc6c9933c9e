// Threads: detached POSIX threads whose kernel object records the exit code and becomes
// signaled when the thread ends. Closing the handle only drops the handle; the thread runs on
// and its object goes when both are done with it.
#include <pthread.h>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/kernel_object.h"
#include "platform/kernel32/thread_id.h"

namespace {

class Thread : public k32::KernelObject {
  public:
    bool signaled() const override { return finished_; }
    DWORD exit_code() const { return finished_ ? exit_code_ : STILL_ACTIVE; }
    void finish(DWORD code) {
        finished_ = true;
        exit_code_ = code;
    }

  private:
    bool finished_ = false;  // both guarded by the wait lock
    DWORD exit_code_ = STILL_ACTIVE;
};

struct Start {
    std::shared_ptr<Thread> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
    DWORD id;
};

void* run_thread(void* arg) {
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    k32::adopt_thread_id(start->id);
    DWORD code = start->routine(start->parameter);
    std::lock_guard lock(k32::wait_mutex());
    start->thread->finish(code);
    k32::notify_waiters();
    return nullptr;
}

// The runtime asks for tiny stacks (4096 bytes) that are fine for Win32, which reserves a
// megabyte regardless; here a stack is never smaller than the system's default.
void set_stack_size(pthread_attr_t& attr, SIZE_T requested) {
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    if (requested > size) pthread_attr_setstacksize(&attr, (requested + 0xFFFF) & ~size_t{0xFFFF});
}

bool start_thread(Start* start, SIZE_T stack_size) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    set_stack_size(attr, stack_size);
    pthread_t tid;
    int rc = pthread_create(&tid, &attr, run_thread, start);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
    // There is no ResumeThread here, so a suspended thread could never run.
    if (!lpStartAddress || (dwCreationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    HANDLE h = k32::add_kernel_object(thread);
    if (!h) return nullptr;
    DWORD id = k32::new_thread_id();
    auto* start = new Start{thread, lpStartAddress, lpParameter, id};
    if (!start_thread(start, dwStackSize)) {
        delete start;
        k32::kernel_objects().remove(rt::from_handle(h));
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = id;
    return h;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto thread = k32::kernel_object_of<Thread>(hThread);
    if (!thread) return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(k32::wait_mutex());
    *lpExitCode = thread->exit_code();
    return TRUE;
}
