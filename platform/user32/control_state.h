// What the built-in controls share: their state object, kept behind a pointer in the first
// extra bytes of the window, and the WM_COMMAND notification to the parent.
#pragma once

#include "platform/user32/user32.h"

namespace user {

constexpr int kControlExtraBytes = sizeof(void*);

template <class State>
State* control_state(HWND hwnd) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, 0));
}

// Made at WM_NCCREATE, freed at WM_NCDESTROY.
template <class State>
State* attach_state(HWND hwnd) {
    auto* s = new State();
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(s));
    return s;
}

template <class State>
void detach_state(HWND hwnd) {
    delete control_state<State>(hwnd);
    SetWindowLongPtrA(hwnd, 0, 0);
}

inline void notify_parent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code);
    SendMessageA(parent, WM_COMMAND, wp, reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the control's colours (WM_CTLCOLOR*); the parent's default procedure
// answers with the system colours. A control without a parent gets its own default answer.
inline HBRUSH control_colours(HWND hwnd, HDC dc, UINT msg) {
    HWND parent = GetParent(hwnd);
    LRESULT r = parent ? SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(hwnd))
                       : DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(hwnd));
    return reinterpret_cast<HBRUSH>(r);
}

inline HWND hwnd_of(LPARAM lp) {
    return reinterpret_cast<HWND>(lp);
}

}  // namespace user
