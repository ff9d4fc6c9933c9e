// Present of the player's 250x73 main window after 58 small children repainted (one dirty
// rectangle each), the repaint of an image control as the player's level bars do it (a 3x13
// 24-bit bitmap drawn with DrawStateA between BeginPaint and EndPaint, 58 per round), and the
// CPU an idle window with a 35 ms timer uses while it waits.
// Run: RADIOTOLK_DISPLAY=headless build/bench/user32/user32_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"

namespace {

LRESULT CALLBACK paint_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    FillRect(dc, &ps.rcPaint, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    EndPaint(hwnd, &ps);
    return 0;
}

HWND make_player_window(std::vector<HWND>* gadgets) {
    setenv("RADIOTOLK_DISPLAY", "headless", 0);
    WNDCLASSEXA wc{sizeof(wc), 0,       paint_proc,
                   0,          0,       nullptr,
                   nullptr,    nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                   nullptr,    "Bench", nullptr};
    RegisterClassExA(&wc);
    HWND main = CreateWindowExA(0, "Bench", "", WS_POPUP | WS_VISIBLE, 100, 100, 250, 73, nullptr,
                                nullptr, nullptr, nullptr);
    for (int i = 0; i < 58; ++i)
        gadgets->push_back(CreateWindowExA(0, "Bench", "", WS_CHILD | WS_VISIBLE, 4 + i * 4, 40, 3,
                                           20, main, nullptr, nullptr, nullptr));
    return main;
}

void drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

void BM_Repaint58AndPresent(benchmark::State& state) {
    std::vector<HWND> gadgets;
    HWND main = make_player_window(&gadgets);
    drain();
    for (auto _ : state) {
        for (HWND g : gadgets) {
            InvalidateRect(g, nullptr, FALSE);
            UpdateWindow(g);
        }
        drain();  // finds nothing and presents the 58 dirty rectangles
    }
    DestroyWindow(main);
}
BENCHMARK(BM_Repaint58AndPresent)->Unit(benchmark::kMicrosecond);

// A 3x13 24-bit DIB section, as the player's level bars are.
HBITMAP g_bar = nullptr;

LRESULT CALLBACK image_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(g_bar), 0, 0, 0, 0, 0,
               DST_BITMAP | DSS_NORMAL);
    EndPaint(hwnd, &ps);
    return 0;
}

void BM_ImageControlRepaint58(benchmark::State& state) {
    std::vector<HWND> gadgets;
    HWND main = make_player_window(&gadgets);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -13, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    g_bar = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (HWND g : gadgets)
        SetWindowLongPtrA(g, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(image_proc));
    drain();
    for (auto _ : state) {
        for (HWND g : gadgets) {
            InvalidateRect(g, nullptr, FALSE);
            UpdateWindow(g);
        }
    }
    drain();
    DestroyWindow(main);
    DeleteObject(g_bar);
}
BENCHMARK(BM_ImageControlRepaint58)->Unit(benchmark::kMicrosecond);

int g_ticks = 0;
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}

double cpu_seconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The wait loop of the runtime: Peek, else MsgWaitForMultipleObjects, for 10 s of wall time.
void BM_IdleWithTimer35ms(benchmark::State& state) {
    std::vector<HWND> gadgets;
    HWND main = make_player_window(&gadgets);
    SetTimer(main, 0, 35, tick);
    for (auto _ : state) {
        g_ticks = 0;
        double cpu0 = cpu_seconds();
        DWORD start = GetTickCount();
        MSG m;
        while (GetTickCount() - start < 10000) {
            if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD))
                DispatchMessageA(&m);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        }
        state.counters["cpu_percent"] = (cpu_seconds() - cpu0) / 10.0 * 100.0;
        state.counters["ticks"] = g_ticks;
    }
    DestroyWindow(main);
}
BENCHMARK(BM_IdleWithTimer35ms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
