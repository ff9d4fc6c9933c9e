// Process and thread identity, the tick count, Sleep and ExitProcess.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/thread_id.h"

namespace {

std::atomic<DWORD> g_next_thread_id{4};
thread_local DWORD t_thread_id = 0;

}  // namespace

namespace k32 {

DWORD new_thread_id() {
    DWORD id;
    do id = g_next_thread_id.fetch_add(4, std::memory_order_relaxed);
    while (id == 0);
    return id;
}

void adopt_thread_id(DWORD id) {
    t_thread_id = id;
}

}  // namespace k32

DWORD GetCurrentThreadId() {
    if (!t_thread_id) t_thread_id = k32::new_thread_id();
    return t_thread_id;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

DWORD GetTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(ms.count());
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;) pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

// Like Win32, the process ends without running the destructors of static objects while other
// threads may still be using them; buffered output is written first.
void ExitProcess(UINT uExitCode) {
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(uExitCode));
}
