/*
 * Checks per-thread state and synchronisation: last-error values and TLS slots that differ by
 * thread, and a recursive critical section. It also covers thread exit codes and tiny stack
 * requests, auto- and manual-reset events, and waits on one or many handles, including bad ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel32/kernel32.h"

namespace {

TEST(LastError, IsPerThread) {
    SetLastError(1234);
    std::thread([] {
        // A new thread starts with a last error of 0, and the value it sets never reaches the
        // caller.
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(77);
    }).join();
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Tls, ValuesArePerThreadAndClearedByFree) {
    DWORD index = TlsAlloc();
    ASSERT_NE(index, TLS_OUT_OF_INDEXES);
    int mine = 0, theirs = 0;
    ASSERT_TRUE(TlsSetValue(index, &mine));
    std::thread([&] {
        // Another thread sees null at an index it has not set.
        EXPECT_EQ(TlsGetValue(index), nullptr);
        TlsSetValue(index, &theirs);
        EXPECT_EQ(TlsGetValue(index), &theirs);
    }).join();
    EXPECT_EQ(TlsGetValue(index), &mine);

    ASSERT_TRUE(TlsFree(index));
    EXPECT_EQ(TlsGetValue(index), nullptr);
    // After TlsFree a read returns null with ERROR_INVALID_PARAMETER, while a successful read sets
    // ERROR_SUCCESS, so a stored null and a failure can be told apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TlsFree(index));
    DWORD again = TlsAlloc();
    // Whether or not TlsAlloc hands back the freed index, the old &mine must not carry over.
    EXPECT_EQ(TlsGetValue(again), nullptr) << "a reused index starts empty";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    TlsFree(again);
    EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &mine));
}

// A thread's values live side by side whatever the order their indices are first set in (the
// first value at an index past the thread's slots makes room), and a freed index refuses
// values.
TEST(Tls, ValuesOfSeveralIndicesStayApartWhenSlotsGrow) {
    DWORD low = TlsAlloc(), mid = TlsAlloc(), high = TlsAlloc();
    ASSERT_NE(high, TLS_OUT_OF_INDEXES);
    int a = 0, b = 0, c = 0;
    std::thread([&] {
        EXPECT_TRUE(TlsSetValue(mid, &b));   // the thread's first: grows
        EXPECT_TRUE(TlsSetValue(low, &a));   // in place
        EXPECT_TRUE(TlsSetValue(high, &c));  // grows again
        EXPECT_EQ(TlsGetValue(low), &a);
        EXPECT_EQ(TlsGetValue(mid), &b);
        EXPECT_EQ(TlsGetValue(high), &c);
        EXPECT_TRUE(TlsSetValue(mid, nullptr));
        EXPECT_EQ(TlsGetValue(mid), nullptr);
        EXPECT_EQ(TlsGetValue(high), &c);
    }).join();
    EXPECT_TRUE(TlsFree(mid));
    SetLastError(0);
    EXPECT_FALSE(TlsSetValue(mid, &b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    TlsFree(low);
    TlsFree(high);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // Ownership is recursive: the owner enters a second time, and another thread fails until both
    // enters have been left.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    std::thread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); }).join();
    LeaveCriticalSection(&cs);
    std::thread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); }).join();
    LeaveCriticalSection(&cs);
    std::thread([&] {
        EXPECT_TRUE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs);
    }).join();

    // Two threads each add 10000 under the lock; any lost increment would leave the total below
    // 20000.
    long counter = 0;
    auto bump = [&] {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&cs);
            ++counter;
            LeaveCriticalSection(&cs);
        }
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&cs);
}

DWORD WINAPI wait_then_return(LPVOID param) {
    // The event handle arrives as the thread parameter, so the thread returns 42 only once the
    // test sets the event.
    WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
    return 42;
}

TEST(Thread, ExitCodeIsStillActiveUntilTheThreadEnds) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 4096, wait_then_return, go, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // The thread is still blocked on the event, so a 20 ms wait on it times out.
    EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));

    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A finished thread stays signalled, so a second zero-timeout wait succeeds too.
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(CloseHandle(go));
}

std::atomic<int> g_deep_result{0};

int recurse(int depth) {
    // Each frame holds 1024 volatile bytes, and pad[0] * 0 still reads them after the recursive
    // call. Depth 0 returns pad[0], which is 0, and each level adds 1, so recurse(200) yields 200.
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return depth == 0 ? pad[0] : recurse(depth - 1) + 1 + pad[0] * 0;
}

DWORD WINAPI use_deep_stack(LPVOID) {
    g_deep_result = recurse(200);  // ~200 KB: far beyond the 4096 bytes asked for
    return 0;
}

TEST(Thread, TinyStackRequestStillGetsAUsableStack) {
    // Asks for only 4096 bytes of stack; the 5-second wait fails rather than hangs if the thread
    // does not finish.
    HANDLE thread = CreateThread(nullptr, 4096, use_deep_stack, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(g_deep_result.load(), 200);
    CloseHandle(thread);
}

TEST(Thread, ClosingTheHandleOfARunningThreadDetachesIt) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, wait_then_return, go, 0, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    DWORD code;
    // Once closed, the handle is refused even though the thread is still waiting.
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetEvent(go);  // the thread finishes on its own
    // Gives the detached thread time to leave its wait before the event it waits on is closed.
    Sleep(20);
    CloseHandle(go);
}

TEST(Event, AutoResetWakesOneWaitManualResetStays) {
    HANDLE autoev = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    // The event is created signalled and is auto-reset, so the first wait consumes it and the
    // second times out. The manual-reset event below stays signalled until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(autoev, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(autoev, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(autoev);
    CloseHandle(manual);
}

TEST(Wait, MultipleObjectsAnyAllAndTimeout) {
    HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), static_cast<DWORD>(WAIT_TIMEOUT));

    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "a failed wait-all consumes nothing";

    SetEvent(b);
    // With b set again, wait-any returns WAIT_OBJECT_0 + 1, the index of b in the array.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);

    std::thread setter([&] {
        Sleep(10);
        SetEvent(a);
        SetEvent(b);
    });
    // The setter signals both events after 10 ms. The wait-all consumes both auto-reset events, so
    // the wait-any below times out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    setter.join();
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Wait, StaleAndForeignHandlesFail) {
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    HANDLE heap = HeapCreate(0, 0, 0);
    const HANDLE bad[] = {closed, nullptr, INVALID_HANDLE_VALUE, heap};
    for (HANDLE h : bad) {
        SetLastError(0);
        // The closed handle, null, INVALID_HANDLE_VALUE and a heap handle, which is not waitable,
        // all fail with ERROR_INVALID_HANDLE.
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_FALSE(SetEvent(h));
    }
    HeapDestroy(heap);
    // An empty handle array fails with ERROR_INVALID_PARAMETER instead.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
