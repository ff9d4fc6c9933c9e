// The BUTTON control: push buttons and check boxes (two- and three-state, automatic or left to
// the parent). A click is a press and a release inside the control; it toggles an automatic box
// and sends BN_CLICKED. Space does the same from the keyboard.
#include <string>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/control_paint.h"
#include "platform/user32/control_state.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

// Per-window state, attached at WM_NCCREATE and detached at WM_NCDESTROY. pushed is the pressed
// look as drawn, and check is the box state.
struct ButtonState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
};

// The type is read from the style on every use, so a style change takes effect at once.
DWORD type_of(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool is_check_box(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

void repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Repaints only on a real change, so mouse moves that stay inside the control cause no redraw.
void set_pushed(HWND hwnd, ButtonState* s, bool pushed) {
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    repaint(hwnd);
}

// Push buttons ignore this. A two-state box turns indeterminate into checked, and any value above
// indeterminate becomes checked: 5 sent to a BS_3STATE box stores BST_CHECKED.
LRESULT on_set_check(HWND hwnd, ButtonState* s, WPARAM check) {
    DWORD type = type_of(hwnd);
    if (!is_check_box(type)) return 0;
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        check = BST_CHECKED;
    if (check > BST_INDETERMINATE) check = BST_CHECKED;
    if (s->check != check) {
        s->check = static_cast<UINT>(check);
        repaint(hwnd);
    }
    return 0;
}

void advance_automatic(HWND hwnd, ButtonState* s) {
    DWORD type = type_of(hwnd);
    if (type == BS_AUTOCHECKBOX)
        on_set_check(hwnd, s, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    // Cycles unchecked, checked, indeterminate, then back: (2 + 1) % 3 is 0.
    if (type == BS_AUTO3STATE) on_set_check(hwnd, s, (s->check + 1) % 3);
}

// An automatic box advances even when the control is disabled, but only an enabled control tells
// its parent.
void clicked(HWND hwnd, ButtonState* s) {
    advance_automatic(hwnd, s);
    if (IsWindowEnabled(hwnd)) notify_parent(hwnd, BN_CLICKED);
}

LRESULT on_button_down(HWND hwnd, ButtonState* s) {
    SetFocus(hwnd);
    // Capture sends the release here even when it happens outside, so dragging off and letting go
    // ends the press without a click.
    SetCapture(hwnd);
    set_pushed(hwnd, s, true);
    return 0;
}

LRESULT on_button_up(HWND hwnd, ButtonState* s, LPARAM lp) {
    // Read before it is cleared: only a release that ends a press still shown as pushed, and that
    // lands inside, counts as a click.
    bool was_pushed = s->pushed;
    set_pushed(hwnd, s, false);
    if (GetCapture() == hwnd) ReleaseCapture();
    RECT client;
    GetClientRect(hwnd, &client);
    // Coordinates are signed 16-bit values, so a release left of or above the control is negative
    // and falls outside.
    POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    if (was_pushed && PtInRect(&client, pt)) clicked(hwnd, s);
    return 0;
}

LRESULT on_mouse_move(HWND hwnd, ButtonState* s, LPARAM lp) {
    // Only while captured: the pressed look follows whether the pointer is inside.
    if (GetCapture() != hwnd) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    set_pushed(hwnd, s, PtInRect(&client, pt));
    return 0;
}

std::string text_of(HWND hwnd) {
    // Room for the terminator; the string is then cut to the length GetWindowTextA reports.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT on_paint(HWND hwnd, ButtonState* s, HDC given) {
    PAINTSTRUCT ps{};
    // WM_PRINTCLIENT passes its DC in wp. Without one, BeginPaint and EndPaint bracket the
    // drawing.
    HDC dc = given ? given : BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    // A font is selected only when one was set, and the old one is put back afterwards.
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    DWORD type = type_of(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    if (is_check_box(type)) {
        // Check boxes take the parent's static colours, as on the system they stand in for.
        HBRUSH brush = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
        if (brush) FillRect(dc, &client, brush);
        look::check_box(dc, client, text_of(hwnd), s->check, s->pushed, enabled, s->focused);
    } else {
        control_colours(hwnd, dc, WM_CTLCOLORBTN);
        // The default look is chosen from the BS_DEFPUSHBUTTON type alone.
        look::push_button(dc, client, text_of(hwnd), s->pushed, type == BS_DEFPUSHBUTTON, enabled);
    }
    if (old) SelectObject(dc, old);
    if (!given) EndPaint(hwnd, &ps);
    return 0;
}

LRESULT on_key(HWND hwnd, ButtonState* s, UINT msg, WPARAM vk) {
    if (vk != VK_SPACE) return 0;
    // Space shows the button as pressed. Its release clicks only if the button is still pushed, so
    // losing focus in between cancels the click.
    if (msg == WM_KEYDOWN) set_pushed(hwnd, s, true);
    if (msg == WM_KEYUP && s->pushed) {
        set_pushed(hwnd, s, false);
        clicked(hwnd, s);
    }
    return 0;
}

LRESULT on_focus(HWND hwnd, ButtonState* s, bool focused) {
    s->focused = focused;
    // Losing focus cancels a press in progress.
    if (!focused) set_pushed(hwnd, s, false);
    repaint(hwnd);
    return 0;
}

// Replays a press and a release at (0,0), which is inside any non-empty client area, so the click
// takes the same path as a mouse click.
LRESULT on_click_message(HWND hwnd) {
    if (!IsWindowEnabled(hwnd)) return 0;
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
    return 0;
}

LRESULT dispatch(HWND hwnd, ButtonState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return on_button_down(hwnd, s);
        case WM_LBUTTONUP:
            return on_button_up(hwnd, s, lp);
        case WM_MOUSEMOVE:
            return on_mouse_move(hwnd, s, lp);
        case WM_CAPTURECHANGED:
            // When capture goes to another window the pressed look is cleared, so a later release
            // does not click.
            set_pushed(hwnd, s, false);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return on_key(hwnd, s, msg, wp);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return on_focus(hwnd, s, msg == WM_SETFOCUS);
        case WM_GETDLGCODE:
            return DLGC_BUTTON;
        case BM_SETCHECK:
            return on_set_check(hwnd, s, wp);
        case BM_GETCHECK:
            // Push buttons report 0.
            return is_check_box(type_of(hwnd)) ? s->check : 0;
        case BM_GETSTATE:
            // The check state combined with the pushed and focus bits.
            return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            set_pushed(hwnd, s, wp != 0);
            return 0;
        case BM_CLICK:
            return on_click_message(hwnd);
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = control_state<ButtonState>(hwnd);
    // Before WM_NCCREATE and after WM_NCDESTROY there is no state, so messages go straight to the
    // default procedure.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
        case WM_NCCREATE:
            attach_state<ButtonState>(hwnd);
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_NCDESTROY:
            detach_state<ButtonState>(hwnd);
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_ERASEBKGND:
            // The background is left to WM_PAINT.
            return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT:
            return on_paint(hwnd, s, reinterpret_cast<HDC>(wp));
        case WM_SETFONT:
            s->font = reinterpret_cast<HFONT>(wp);
            // LOWORD(lp) is the redraw flag of WM_SETFONT.
            if (LOWORD(lp)) repaint(hwnd);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s->font);
        case WM_SETTEXT:
        case WM_ENABLE: {
            // Default handling stores the new text or enabled state first, so the repaint shows
            // it.
            LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
            repaint(hwnd);
            return r;
        }
        default:
            return dispatch(hwnd, s, msg, wp, lp);
    }
}

}  // namespace

void register_button_class() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK. That message is treated as a
    // press, so a fast second click still clicks.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = button_proc;
    wc.cbWndExtra = kControlExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Button";
    RegisterBuiltinClassA(&wc);
}

}  // namespace user
