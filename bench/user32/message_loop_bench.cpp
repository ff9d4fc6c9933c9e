// The message loop's own costs, on windows shaped like the player's (a 250x73 main window with
// 58 children and a list window with 40): a retrieval that finds nothing, 15 children painted
// through the queue (WM_PAINT retrieved one at a time), and a message handed back and forth
// between two threads that wait without a limit (the wake-up of a sleeping queue).
// Run: RADIOTOLK_DISPLAY=headless build/bench/user32/user32_bench --benchmark_filter=Loop
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"

namespace {

LRESULT CALLBACK loop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

struct PlayerWindows {
    HWND main = nullptr, list = nullptr;
    std::vector<HWND> gadgets;
};

HWND make_top(int y, int height, int children, std::vector<HWND>* out) {
    HWND top = CreateWindowExA(0, "LoopBench", "", WS_POPUP | WS_VISIBLE, 100, y, 250, height,
                               nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < children; ++i) {
        HWND g = CreateWindowExA(0, "LoopBench", "", WS_CHILD | WS_VISIBLE, 4 + i * 4, 10, 3, 20,
                                 top, nullptr, nullptr, nullptr);
        if (out) out->push_back(g);
    }
    return top;
}

void drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

PlayerWindows make_player_windows() {
    setenv("RADIOTOLK_DISPLAY", "headless", 0);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = loop_proc;
    wc.lpszClassName = "LoopBench";
    RegisterClassExA(&wc);
    PlayerWindows p;
    p.list = make_top(200, 330, 40, nullptr);
    p.main = make_top(100, 73, 58, &p.gadgets);
    drain();
    return p;
}

void destroy(PlayerWindows& p) {
    DestroyWindow(p.main);
    DestroyWindow(p.list);
    drain();
}

void BM_LoopPeekFindsNothing(benchmark::State& state) {
    PlayerWindows p = make_player_windows();
    MSG m;
    for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    destroy(p);
}
BENCHMARK(BM_LoopPeekFindsNothing);

void BM_LoopPaint15Of58ThroughTheQueue(benchmark::State& state) {
    PlayerWindows p = make_player_windows();
    for (auto _ : state) {
        for (size_t i = 0; i < p.gadgets.size(); i += 4) InvalidateRect(p.gadgets[i], nullptr, FALSE);
        drain();
    }
    destroy(p);
}
BENCHMARK(BM_LoopPaint15Of58ThroughTheQueue)->Unit(benchmark::kMicrosecond);

// One round: the worker posts to the main thread's window, which answers with a thread message;
// both sides sleep in GetMessageA in between.
LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER) {
        PostThreadMessageA(static_cast<DWORD>(wp), WM_APP, 0, 0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void BM_LoopCrossThreadRoundTrip(benchmark::State& state) {
    setenv("RADIOTOLK_DISPLAY", "headless", 0);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = echo_proc;
    wc.lpszClassName = "LoopEcho";
    RegisterClassExA(&wc);
    HWND echo = CreateWindowExA(0, "LoopEcho", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    drain();
    for (auto _ : state) {
        state.PauseTiming();
        std::thread worker([&] {
            MSG m;
            PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
            for (int i = 0; i < 1000; ++i) {
                PostMessageA(echo, WM_USER, GetCurrentThreadId(), 0);
                GetMessageA(&m, nullptr, 0, 0);
            }
            PostMessageA(echo, WM_QUIT, 0, 0);
        });
        state.ResumeTiming();
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    DestroyWindow(echo);
}
BENCHMARK(BM_LoopCrossThreadRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
