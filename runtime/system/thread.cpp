// Threads numbered by the runtime. The list of started threads is guarded by one critical
// section; numbers only grow, so a number is never reused during a run.
#include <list>

#include "runtime/system/thread.h"

namespace {

struct ThreadEntry {
    HANDLE handle;
    int32_t number;
};

struct ThreadList {
    CRITICAL_SECTION lock;
    bool ready = false;
    std::list<ThreadEntry> entries;
    int32_t next_number = 1;
};

ThreadList threads;

// The handle table of the thread library: Win32 handles as numbered objects, closed when
// their slot is freed. The program itself does not use it.
ObjectTable* handle_table = nullptr;
CRITICAL_SECTION handle_lock;

class ListLock {
  public:
    ListLock() { EnterCriticalSection(&threads.lock); }
    ~ListLock() { LeaveCriticalSection(&threads.lock); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

bool has_ended(HANDLE handle) {
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

void prune_ended() {
    for (auto it = threads.entries.begin(); it != threads.entries.end();) {
        if (!has_ended(it->handle)) {
            ++it;
            continue;
        }
        CloseHandle(it->handle);
        it = threads.entries.erase(it);
    }
}

void release_handle(ObjNumber number) {
    auto* record = static_cast<HANDLE*>(obj_lookup_strict(handle_table, number));
    if (!record) return;
    CloseHandle(*record);
    obj_release(handle_table, number);
}

}  // namespace

void thread_init() {
    if (threads.ready) return;  // the lock lives for the whole run
    InitializeCriticalSection(&threads.lock);
    threads.ready = true;
}

// The table lives in the program heap, so each start of the runtime makes a new one.
void thread_init_objects() {
    static bool lock_ready = false;
    if (!lock_ready) InitializeCriticalSection(&handle_lock);
    lock_ready = true;
    handle_table = obj_table_new(sizeof(HANDLE), 4, release_handle);
}

int32_t thread_create(LPTHREAD_START_ROUTINE procedure, void* parameter) {
    if (!threads.ready || !procedure) return 0;
    HANDLE handle = CreateThread(nullptr, 4096, procedure, parameter, 0, nullptr);
    if (!handle) return 0;
    ListLock lock;
    prune_ended();
    threads.entries.push_back(ThreadEntry{handle, threads.next_number});
    return threads.next_number++;
}

// The whole test runs under the lock: a handle taken out of it could be closed by a prune on
// another thread before it is waited on.
int32_t thread_is_running(int32_t number) {
    if (!threads.ready) return 0;
    ListLock lock;
    for (const ThreadEntry& entry : threads.entries)
        if (entry.number == number) return WaitForSingleObject(entry.handle, 0) == WAIT_TIMEOUT;
    return 0;
}

void thread_end() {
    if (!threads.ready) return;
    ListLock lock;
    for (const ThreadEntry& entry : threads.entries) CloseHandle(entry.handle);
    threads.entries.clear();
}
