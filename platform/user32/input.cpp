// Turning routed display input into messages, on the thread that owns the window: hit-testing
// with WM_NCHITTEST (HTTRANSPARENT passes the point to the windows below), WM_SETCURSOR, client
// or non-client mouse messages, double clicks, activation on a click, keys to the focus window.
#include <cstdlib>

#include "platform/user32/internal.h"

namespace user {
namespace {

using rt::display::Event;
using rt::display::EventType;
using rt::display::MouseButton;

// Bit 0 is the toggle state that set_key_state flips; the table is indexed by the virtual key
// masked to 0xFF.
uint8_t g_keys[256];  // bit 0x80: down, as GetKeyState reports; guarded by user_lock

// Windows under pt within top, the deepest and topmost first, then the ones below them, then
// their parents: the order in which HTTRANSPARENT passes the point on.
void windows_under(HWND hwnd, POINT pt, std::vector<HWND>& out) {
    // Children are visited before their parent, so a child always precedes its ancestors; a hidden
    // or disabled window prunes its whole subtree. The rectangle is in parent-client coordinates,
    // so it is moved to the screen before the point is tested.
    auto w = get_window(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return;
    POINT origin = w->parent ? client_origin(w->parent) : POINT{0, 0};
    RECT r = w->rect;
    OffsetRect(&r, origin.x, origin.y);
    if (!PtInRect(&r, pt)) return;
    for (HWND child : w->children) windows_under(child, pt, out);
    out.push_back(hwnd);
}

struct Target {
    HWND hwnd = nullptr;
    int hit = HTNOWHERE;
};

// A capture window takes every point as HTCLIENT without WM_NCHITTEST. Otherwise the candidates
// are gathered under the lock and the messages are sent after releasing it. Each handle is checked
// again because an earlier handler may have destroyed it. An empty Target means nothing took the
// point.
Target hit_test(HWND top, POINT pt) {
    HWND cap = capture_window();
    if (cap) return {cap, HTCLIENT};
    std::vector<HWND> candidates;
    {
        Lock lock(user_lock());
        windows_under(top, pt, candidates);
    }
    for (HWND h : candidates) {
        if (!IsWindow(h)) continue;
        auto hit = static_cast<int>(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
        if (hit != HTTRANSPARENT) return {h, hit};
    }
    return {};
}

// Relies on each WM_xBUTTONUP being its WM_xBUTTONDOWN plus one; any button but left or right
// counts as the middle one.
UINT button_message(MouseButton b, bool down) {
    UINT base = b == MouseButton::kLeft    ? WM_LBUTTONDOWN
                : b == MouseButton::kRight ? WM_RBUTTONDOWN
                                           : WM_MBUTTONDOWN;
    return down ? base : base + 1;
}

int button_vk(MouseButton b) {
    return b == MouseButton::kLeft    ? VK_LBUTTON
           : b == MouseButton::kRight ? VK_RBUTTON
                                      : VK_MBUTTON;
}

// Second press of the same button on the same window, soon enough and close enough.
bool is_double_click(HWND hwnd, UINT down_msg, POINT pt, DWORD time) {
    // The time difference is unsigned, so a tick-count wrap still yields a small gap. Each offset
    // may be half the metric, e.g. within 2 pixels when SM_CXDOUBLECLK is 4. A match clears the
    // state, so a third press starts a new pair.
    ClickState& c = click_state();
    bool dbl = c.button_down == down_msg && c.hwnd == hwnd &&
               time - c.time <= GetDoubleClickTime() &&
               std::abs(pt.x - c.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(pt.y - c.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (dbl)
        c = ClickState{};
    else
        c = ClickState{time, pt, down_msg, hwnd};
    return dbl;
}

// Non-client double clicks need no CS_DBLCLKS; client ones do.
bool class_has_dblclks(HWND hwnd) {
    return GetClassLongPtrA(hwnd, GCL_STYLE) & CS_DBLCLKS;
}

void activate_on_click(HWND target) {
    HWND top = root_of(target);
    if (top && GetActiveWindow() != top) SetActiveWindow(top);
}

void push_input(ThreadQueue& q, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const RawInput& in) {
    Lock lock(user_lock());
    q.input.push_back(MSG{hwnd, msg, wp, lp, in.time, {in.event.x, in.event.y}});
}

UINT mouse_message(const Event& e, Target t, DWORD time) {
    // Example: a second left press on a caption becomes WM_LBUTTONDOWN + 2 (WM_LBUTTONDBLCLK),
    // then is shifted into the non-client range as WM_NCLBUTTONDBLCLK. The click state is updated
    // even when the class refuses double clicks.
    if (e.type == EventType::kMouseMove) return t.hit == HTCLIENT ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    if (e.type == EventType::kMouseWheel) return WM_MOUSEWHEEL;
    UINT msg = button_message(e.button, e.down);
    if (e.down) {
        bool dbl = is_double_click(t.hwnd, msg, {e.x, e.y}, time) &&
                   (t.hit != HTCLIENT || class_has_dblclks(t.hwnd));
        if (dbl) msg += 2;  // WM_xBUTTONDBLCLK follows WM_xBUTTONUP
    }
    if (t.hit != HTCLIENT) msg += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
    return msg;
}

void cook_mouse(ThreadQueue& q, const RawInput& in) {
    const Event& e = in.event;
    POINT pt{e.x, e.y};
    Target t = hit_test(in.top, pt);
    if (!t.hwnd) return;
    // The button state is set first, so the key state sent with this message already includes the
    // press or release.
    if (e.type == EventType::kMouseButton) set_key_state(button_vk(e.button), e.down);
    UINT msg = mouse_message(e, t, in.time);
    // The high word of lParam is the mouse message that caused WM_SETCURSOR.
    if (!capture_window())
        SendMessageA(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd),
                     MAKELPARAM(t.hit, e.type == EventType::kMouseMove ? WM_MOUSEMOVE : msg));
    if (e.type == EventType::kMouseButton && e.down && IsWindow(t.hwnd)) activate_on_click(t.hwnd);
    // WM_SETCURSOR or activation may have destroyed the target.
    if (!IsWindow(t.hwnd)) return;
    // Wheel messages keep screen coordinates and put the delta in the high word. Client messages
    // get client coordinates. Non-client ones carry the hit code in wParam with screen
    // coordinates.
    if (msg == WM_MOUSEWHEEL) {
        push_input(q, t.hwnd, msg, MAKEWPARAM(mouse_key_state(), e.wheel * WHEEL_DELTA),
                   MAKELPARAM(pt.x, pt.y), in);
    } else if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        ScreenToClient(t.hwnd, &pt);
        push_input(q, t.hwnd, msg, mouse_key_state(), MAKELPARAM(pt.x, pt.y), in);
    } else {
        push_input(q, t.hwnd, msg, static_cast<WPARAM>(t.hit), MAKELPARAM(pt.x, pt.y), in);
    }
}

void cook_key(ThreadQueue& q, const RawInput& in) {
    const Event& e = in.event;
    HWND target = GetFocus();
    // Keys go to the focus window, else to the active one, else they are dropped.
    if (!target) target = GetActiveWindow();
    if (!target) return;
    if (e.type == EventType::kChar) {
        push_input(q, target, WM_CHAR, e.ch, 1, in);
        return;
    }
    bool was_down = key_down(static_cast<int>(e.vk));
    set_key_state(static_cast<int>(e.vk), e.down);
    // Example: a first press gives 1, an auto-repeat 0x40000001, and a release 0xC0000001.
    LPARAM lp = 1 | (was_down ? 1 << 30 : 0) | (e.down ? 0 : (1u << 31) | (1 << 30));
    push_input(q, target, e.down ? WM_KEYDOWN : WM_KEYUP, e.vk, lp, in);
}

// Only the newest of several waiting pointer moves counts (mouse moves are merged).
bool pop_raw(ThreadQueue& q, RawInput* out) {
    Lock lock(user_lock());
    if (q.raw.empty()) return false;
    // Only a leading run of moves to the same top window collapses. In move, move, click, the
    // second move and then the click come out.
    while (q.raw.size() > 1 && q.raw[0].event.type == EventType::kMouseMove &&
           q.raw[1].event.type == EventType::kMouseMove && q.raw[0].top == q.raw[1].top)
        q.raw.pop_front();
    *out = q.raw.front();
    q.raw.pop_front();
    return true;
}

}  // namespace

ClickState& click_state() {
    thread_local ClickState state;
    return state;
}

void set_key_state(int vk, bool down) {
    Lock lock(user_lock());
    uint8_t& k = g_keys[vk & 0xFF];
    // Only an up-to-down transition flips it, so repeated downs do not toggle again.
    if (down && !(k & 0x80)) k ^= 1;  // the toggle bit flips on each press
    k = static_cast<uint8_t>((k & 1) | (down ? 0x80 : 0));
}

bool key_down(int vk) {
    Lock lock(user_lock());
    return g_keys[vk & 0xFF] & 0x80;
}

WPARAM mouse_key_state() {
    WPARAM mk = 0;
    if (key_down(VK_LBUTTON)) mk |= MK_LBUTTON;
    if (key_down(VK_RBUTTON)) mk |= MK_RBUTTON;
    if (key_down(VK_MBUTTON)) mk |= MK_MBUTTON;
    if (key_down(VK_SHIFT)) mk |= MK_SHIFT;
    if (key_down(VK_CONTROL)) mk |= MK_CONTROL;
    return mk;
}

// Routes display input until something lands in this queue; false only when route_one has nothing
// left. Input whose top window is gone is consumed with true.
bool cook_raw_input(ThreadQueue& q) {
    RawInput in;
    while (!pop_raw(q, &in))
        if (!route_one()) return false;
    if (!IsWindow(in.top)) return true;
    if (in.event.type == EventType::kKey || in.event.type == EventType::kChar)
        cook_key(q, in);
    else
        cook_mouse(q, in);
    return true;
}

void forget_window_input(HWND hwnd) {
    Lock lock(user_lock());
    // Clears only the calling thread's click state.
    if (click_state().hwnd == hwnd) click_state() = ClickState{};
}

}  // namespace user

using namespace user;

SHORT GetKeyState(int nVirtKey) {
    Lock lock(user_lock());
    uint8_t k = g_keys[nVirtKey & 0xFF];
    // High bit: down; low bit: toggle.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vKey) {
    // Reads the same table and keeps only the down bit.
    return static_cast<SHORT>(GetKeyState(vKey) & 0x8000);
}
