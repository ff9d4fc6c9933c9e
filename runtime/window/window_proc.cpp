// The window procedure shared by every program window: the program's callback sees each
// message first, then window messages become queued events and control notifications become
// gadget events; everything else goes to the default procedure.
#include "platform/gdi32/gdi32.h"
#include "runtime/window/window_internal.h"

namespace {

// The same values as the Tab accelerators that window_open.cpp builds.
constexpr WORD kCmdNextControl = 64001;
constexpr WORD kCmdPreviousControl = 64002;
// A control with this id reports EVENT_MENU, with the command id as the gadget.
constexpr intptr_t kMenuControlId = -10000;

// One message together with the number and record wnd_record_of found: -1 and null when no window
// up the parent chain is a program window.
struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
    intptr_t number;
    WindowRecord* record;
};

// Returns kNotHandled when there is no control or no gadget hook, so the message reaches
// DefWindowProcA.
LRESULT offer_to_gadget(HWND control, const Msg& m) {
    if (!control || !wnd_hooks || !wnd_hooks->offer) return kNotHandled;
    return wnd_hooks->offer(control, m.hwnd, m.msg, m.wparam, m.lparam);
}

// Messages for windows outside the program queue nothing.
void queue_if_program(const Msg& m, int32_t code) {
    if (m.number != -1) wnd_queue_event(code, m.number);
}

// Only the program window itself queues events; a descendant's WM_SIZE returns 1. size_state marks
// a minimised or maximised state. So maximising and then restoring queues MAXIMIZE and SIZE, then
// RESTORE and SIZE. Minimising queues no SIZE event.
LRESULT on_size(const Msg& m) {
    if (!m.record || m.record->hwnd != m.hwnd) return m.record ? 1 : kNotHandled;
    switch (m.wparam) {
        case SIZE_RESTORED:
            if (m.record->size_state) {
                m.record->size_state = 0;
                wnd_queue_event(EVENT_RESTORE_WINDOW, m.number);
            }
            wnd_queue_event(EVENT_SIZE_WINDOW, m.number);
            break;
        case SIZE_MINIMIZED:
            m.record->size_state = 1;
            wnd_queue_event(EVENT_MINIMIZE_WINDOW, m.number);
            break;
        case SIZE_MAXIMIZED:
            m.record->size_state = 1;
            wnd_queue_event(EVENT_MAXIMIZE_WINDOW, m.number);
            wnd_queue_event(EVENT_SIZE_WINDOW, m.number);
            break;
        default:
            wnd_queue_event(EVENT_SIZE_WINDOW, m.number);
    }
    return 0;
}

// Tries three ways in turn. A background brush fills the client area, even for a descendant. A
// paint callback runs only for the program window itself. Otherwise the default procedure runs. A
// repaint is queued in every case, for window -1 when there is no record.
LRESULT on_erase(const Msg& m) {
    LRESULT result = 0;
    if (m.record && m.record->back_brush) {
        RECT r;
        GetClientRect(m.hwnd, &r);
        FillRect(reinterpret_cast<HDC>(m.wparam), &r, m.record->back_brush);
        result = 1;
    } else if (m.record && m.record->hwnd == m.hwnd && m.record->paint_callback) {
        result = m.record->paint_callback(reinterpret_cast<HDC>(m.wparam), m.hwnd);
    } else {
        result = DefWindowProcA(m.hwnd, m.msg, m.wparam, m.lparam);
    }
    wnd_queue_event(EVENT_REPAINT, m.record ? m.number : -1);
    return result;
}

// WM_SYSCOLORCHANGE reaches only top-level windows, so each child gets it passed on. Returning
// kNotHandled also lets the default procedure run.
BOOL forward_syscolor(HWND child, LPARAM) {
    SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Zero limits leave the Windows defaults. A tool window with no minimum width may shrink to 1
// pixel.
LRESULT on_minmax(const Msg& m) {
    if (!m.record) return kNotHandled;
    auto* info = reinterpret_cast<MINMAXINFO*>(m.lparam);
    const WindowRecord& r = *m.record;
    if (r.min_width) {
        info->ptMinTrackSize.x = r.min_width;
    } else if (GetWindowLongPtrA(m.hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
        info->ptMinTrackSize.x = 1;
    }
    if (r.min_height) info->ptMinTrackSize.y = r.min_height;
    if (r.max_width) info->ptMaxTrackSize.x = r.max_width;
    if (r.max_height) info->ptMaxTrackSize.y = r.max_height;
    return 0;
}

// A control's notification goes to its gadget kind first. If the kind does not take it, it becomes
// EVENT_GADGET, with the notification code as the type. An lParam of 0 means a menu or an
// accelerator. The high word is 1 for an accelerator, so a menu item with id 64001 still reports
// EVENT_MENU. Codes land in p_code, which dispatch_message returns.
LRESULT on_command(const Msg& m) {
    HWND control = reinterpret_cast<HWND>(m.lparam);
    if (control && offer_to_gadget(control, m) != kNotHandled) return 0;
    EventState& e = *wnd_events;
    WORD id = LOWORD(m.wparam), code = HIWORD(m.wparam);
    if (control) {
        intptr_t control_id = GetWindowLongPtrA(control, GWLP_ID);
        bool menu_like = control_id == kMenuControlId;
        e.p_code = menu_like ? EVENT_MENU : EVENT_GADGET;
        e.p_type = code;
        e.p_gadget = menu_like ? id : control_id;
    } else if (code != 0 && (id == kCmdNextControl || id == kCmdPreviousControl)) {
        wnd_move_focus(id == kCmdNextControl);
    } else {
        e.p_gadget = id;
        e.p_code = EVENT_MENU;
    }
    return 0;
}

// Maps mouse messages from the tray callback to types 0 to 3. -2 marks every other message.
int32_t tray_type(LPARAM lparam) {
    switch (lparam) {
        case WM_LBUTTONDBLCLK:
            return 2;
        case WM_RBUTTONDBLCLK:
            return 3;
        case WM_LBUTTONDOWN:
            return 0;
        case WM_RBUTTONDOWN:
            return 1;
        default:
            return -2;
    }
}

// WM_KT_TRAY is handled only when it comes back as WM_KT_TRAY_REPOST. A drop's message number is
// its event code (13105 and 13106 equal the drop events). The drop buffer then belongs to the
// event state until the next wait frees it.
LRESULT on_private(const Msg& m) {
    EventState& e = *wnd_events;
    switch (m.msg) {
        case WM_KT_GADGET_EVENT:
            e.p_code = EVENT_GADGET;
            e.p_gadget = static_cast<intptr_t>(m.wparam);
            e.p_type = static_cast<int32_t>(m.lparam);
            return 0;
        case WM_KT_TRAY:
            PostMessageA(m.hwnd, WM_KT_TRAY_REPOST, m.wparam, m.lparam);
            return 0;
        case WM_KT_TRAY_REPOST: {
            int32_t type = tray_type(m.lparam);
            // A tray message of another kind leaves p_code 0, so dispatch_message returns the raw
            // 12502 as the event.
            e.p_code = type == -2 ? 0 : EVENT_SYSTRAY;
            e.p_gadget = static_cast<intptr_t>(m.wparam);
            if (type != -2) e.p_type = type;
            return 0;
        }
        default:  // the two drops
            e.p_code = static_cast<int32_t>(m.msg);
            e.drop_data = reinterpret_cast<void*>(m.lparam);
            if (m.msg == WM_KT_DROP_GADGET) e.p_gadget = static_cast<intptr_t>(m.wparam);
            return 0;
    }
}

// kNotHandled sends the message on to DefWindowProcA; any other value is returned as it is.
LRESULT dispatch(const Msg& m) {
    switch (m.msg) {
        case WM_MOVE:
        case WM_CLOSE:
            queue_if_program(m, m.msg == WM_MOVE ? EVENT_MOVE_WINDOW : EVENT_CLOSE_WINDOW);
            return 0;
        case WM_SIZE:
            return on_size(m);
        case WM_ACTIVATE:
            // A low word of 0 is deactivation and queues nothing. Returning 1 skips the default
            // handling of activation, which sets the focus.
            if (LOWORD(m.wparam) != 0) queue_if_program(m, EVENT_ACTIVATE_WINDOW);
            return 1;
        case WM_ERASEBKGND:
            return on_erase(m);
        case WM_SYSCOLORCHANGE:
            EnumChildWindows(m.hwnd, forward_syscolor, 0);
            return kNotHandled;
        case WM_GETMINMAXINFO:
            return on_minmax(m);
        case WM_NOTIFY: {
            HWND from = *reinterpret_cast<HWND*>(m.lparam);  // NMHDR.hwndFrom
            return offer_to_gadget(from, m);
        }
        case WM_COMMAND:
            return on_command(m);
        case WM_TIMER:
            // Only program windows turn WM_TIMER into an event, with the timer id as the gadget.
            if (!m.record) return kNotHandled;
            wnd_events->p_code = EVENT_TIMER;
            wnd_events->p_gadget = static_cast<intptr_t>(m.wparam);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_KT_FORWARD:
            // These messages carry the control's handle in lParam.
            return offer_to_gadget(reinterpret_cast<HWND>(m.lparam), m);
        case WM_KT_GADGET_EVENT:
        case WM_KT_TRAY:
        case WM_KT_TRAY_REPOST:
        case WM_KT_DROP_WINDOW:
        case WM_KT_DROP_GADGET:
            return on_private(m);
        default:
            return kNotHandled;
    }
}

}  // namespace

// A window's own callback takes precedence over the global one. Any result other than kWndContinue
// ends the handling there.
LRESULT wnd_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (!wnd_events) return DefWindowProcA(hwnd, msg, wparam, lparam);
    Msg m{hwnd, msg, wparam, lparam, -1, nullptr};
    m.record = wnd_record_of(hwnd, &m.number);
    WndCallback callback =
        m.record && m.record->callback ? m.record->callback : wnd_events->callback;
    if (callback) {
        LRESULT result = callback(hwnd, msg, wparam, lparam);
        if (result != kWndContinue) return result;
        m.record = wnd_record_of(hwnd, &m.number);  // the callback may have closed the window
    }
    // The number of the window this message belongs to, -1 for none, becomes the pending window.
    // The wait reports it with any event the dispatch records.
    wnd_events->p_window = m.number;
    LRESULT result = dispatch(m);
    return result == kNotHandled ? DefWindowProcA(hwnd, msg, wparam, lparam) : result;
}

// Sets the callback used by windows that have none of their own.
void wnd_set_callback(WndCallback callback) {
    if (wnd_events) wnd_events->callback = callback;
}
