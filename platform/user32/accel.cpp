// Accelerator tables: a key press that matches an entry becomes WM_COMMAND (HIWORD 1) sent to
// the window, instead of the key message.
#include <vector>

#include "platform/user32/internal.h"

namespace {

struct AccelTable {
    std::vector<ACCEL> entries;
};

// One table for the process, created on first use.
rt::HandleTable<AccelTable>& tables() {
    static rt::HandleTable<AccelTable> t(rt::kAccelerator);
    return t;
}

// Each of Shift, Ctrl and Alt must be down exactly when the entry asks for it, so a Ctrl+S entry
// does not fire on Ctrl+Shift+S.
bool modifiers_match(BYTE fVirt) {
    return ((fVirt & FSHIFT) != 0) == user::key_down(VK_SHIFT) &&
           ((fVirt & FCONTROL) != 0) == user::key_down(VK_CONTROL) &&
           ((fVirt & FALT) != 0) == user::key_down(VK_MENU);
}

// Virtual-key entries match key-down messages, the system ones included. Other entries match the
// character code of a WM_CHAR.
bool matches(const ACCEL& a, const MSG& m) {
    if (a.fVirt & FVIRTKEY)
        return (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == a.key &&
               modifiers_match(a.fVirt);
    return m.message == WM_CHAR && m.wParam == a.key;
}

}  // namespace

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) return nullptr;
    auto t = std::make_shared<AccelTable>();
    // The entries are copied, so the caller's array is not kept.
    t->entries.assign(paccel, paccel + cAccel);
    return rt::to_handle<HACCEL>(tables().add(t));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    return tables().remove(rt::from_handle(hAccel)) != nullptr;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    auto t = tables().get(rt::from_handle(hAccTable));
    if (!t || !lpMsg || !IsWindow(hWnd)) return 0;
    for (const ACCEL& a : t->entries) {
        if (!matches(a, *lpMsg)) continue;
        // The first matching entry wins. The command is sent, so it has been handled before this
        // returns 1.
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
