/*
 * Walks the top-level windows once at construction, disabling the calling thread's visible,
 * enabled ones except the given window. It records them so the destructor re-enables exactly those
 * that still exist.
 */
#include "platform/comdlg32/chooser.h"
#include "platform/kernel32/kernel32.h"

namespace comdlg {
namespace {

struct Visit {
    HWND except;
    std::vector<HWND>* disabled;
};

BOOL CALLBACK disable_one(HWND hwnd, LPARAM lp) {
    auto* v = reinterpret_cast<Visit*>(lp);
    // A null except skips no window.
    if (hwnd == v->except || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return TRUE;
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    EnableWindow(hwnd, FALSE);
    v->disabled->push_back(hwnd);
    return TRUE;
}

}  // namespace

ModalScope::ModalScope(HWND except) : except_(except) {
    Visit v{except, &disabled_};
    EnumWindows(disable_one, reinterpret_cast<LPARAM>(&v));
}

ModalScope::~ModalScope() {
    for (HWND hwnd : disabled_)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
}

}  // namespace comdlg
