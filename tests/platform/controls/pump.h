// Control tests record the parent: a message dispatched from the queue to the parent counts as
// posted, while the notifications a control sends from its own handlers count as sent.
#pragma once

#include <algorithm>

#include "tests/platform/user32/recorder.h"

namespace user_test {

inline void pump_to(HWND recorded) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        dispatching() = m.hwnd == recorded;
        DispatchMessageA(&m);
        dispatching() = false;
    }
}

// Leaves out the focus notifications, which the tests do not follow.
inline void drop_focus_notifications() {
    auto& l = log();
    l.erase(std::remove_if(l.begin(), l.end(),
                           [](const Rec& r) {
                               return r.msg == WM_COMMAND && (HIWORD(r.wp) == 4 || HIWORD(r.wp) == 5);
                           }),
            l.end());
}

}  // namespace user_test
