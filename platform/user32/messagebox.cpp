// MessageBoxA: a window of our own (caption strip, icon, wrapped text, OK button) run in a
// modal loop. The calling thread's other enabled top-level windows are disabled meanwhile and
// enabled again before it returns; messages of all windows keep being dispatched.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/control_paint.h"
#include "platform/user32/control_state.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

// Spacing in pixels: kMargin surrounds the body, and kCaptionHeight is the drag strip across the
// top.
constexpr int kMargin = 16;
constexpr int kCaptionHeight = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kMinWidth = 280;
constexpr int kMaxTextWidth = 480;

// Lives on MessageBoxA's stack and reaches box_proc through the window's extra slot; finish sets
// done and result, and run_modal polls done.
struct BoxState {
    std::string text, caption;
    UINT style = 0;
    HWND ok = nullptr;
    bool done = false;
    int result = 0;
};

HFONT box_font() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool has_icon(const BoxState* s) {
    return (s->style & MB_ICONMASK) != 0;
}

RECT text_rect(HWND hwnd, const BoxState* s) {
    RECT c;
    GetClientRect(hwnd, &c);
    // With an icon, the text starts to the right of it. The top is 24 + 16 = 40, and the bottom
    // stops 26 + 2·16 = 58 above the client bottom, which leaves room for the button.
    int left = kMargin + (has_icon(s) ? look::kIconSize + 12 : 0);
    return {left, kCaptionHeight + kMargin, c.right - kMargin,
            c.bottom - kButtonHeight - 2 * kMargin};
}

void paint(HWND hwnd, const BoxState* s) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    look::fill(dc, c, GetSysColor(COLOR_WINDOW));
    // The caption strip is painted over the window fill, in the button-face colour.
    look::fill(dc, {0, 0, c.right, kCaptionHeight}, GetSysColor(COLOR_BTNFACE));
    look::frame(dc, c, RGB(122, 122, 122));
    HGDIOBJ old = SelectObject(dc, box_font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    look::wrapped_text(dc, {8, 5, c.right - 8, kCaptionHeight}, s->caption, SS_LEFT, true);
    if (has_icon(s)) look::message_icon(dc, kMargin, kCaptionHeight + kMargin, s->style);
    look::wrapped_text(dc, text_rect(hwnd, s), s->text, SS_LEFT, true);
    // Puts back the DC's previous font before EndPaint.
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void finish(BoxState* s, int result) {
    s->done = true;
    s->result = result;
}

LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = control_state<BoxState>(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            // The BoxState pointer given to CreateWindowExA is stored in extra slot 0 here.
            // Messages that arrive before this point see a null s, which is why the cases below
            // check it.
            SetWindowLongPtrA(
                hwnd, 0,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_PAINT:
            if (s) paint(hwnd, s);
            return 0;
        case WM_ERASEBKGND:
            // Claims the erase, because paint fills the whole client area itself.
            return 1;
        case WM_NCHITTEST: {
            POINT pt{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            ScreenToClient(hwnd, &pt);
            // Pointer coordinates are signed screen coordinates; the top 24 client pixels answer
            // HTCAPTION so the strip drags the box.
            return pt.y < kCaptionHeight ? HTCAPTION : HTCLIENT;
        }
        case WM_COMMAND:
            if (s && LOWORD(wp) == IDOK) finish(s, IDOK);
            return 0;
        case WM_CLOSE:
            // Closing only ends the loop with IDOK; MessageBoxA destroys the window afterwards.
            if (s) finish(s, IDOK);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

// ---- layout ----

SIZE measure(const BoxState& s) {
    // A memory DC lets the text be measured before any window exists.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, box_font());
    SIZE one{};
    GetTextExtentPoint32A(dc, s.text.data(), static_cast<int>(s.text.size()), &one);
    // The single-line width plus 4, capped at 480. For text 300 px wide, text_w = 304; without an
    // icon, w = max(280, 304 + 32) = 336, and a text height of 16 gives 24 + 16 + 26 + 48 = 114.
    int text_w = std::min(static_cast<int>(one.cx) + 4, kMaxTextWidth);
    int text_h = look::wrapped_text_height(dc, text_w, s.text);
    SelectObject(dc, old);
    DeleteDC(dc);
    int icon = has_icon(&s) ? look::kIconSize + 12 : 0;
    int w = std::max(kMinWidth, text_w + icon + 2 * kMargin);
    int body = std::max(text_h, has_icon(&s) ? look::kIconSize : 0);
    return {w, kCaptionHeight + body + kButtonHeight + 3 * kMargin};
}

POINT centre_on(HWND owner, SIZE size) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Centres on a visible owner, otherwise on the screen. A box 336 wide on a 1920-wide screen
    // gets x = (1920 − 336) / 2 = 792; the result goes negative when the box is larger than the
    // area.
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    return {area.left + (area.right - area.left - size.cx) / 2,
            area.top + (area.bottom - area.top - size.cy) / 2};
}

HWND create_box(HWND owner, BoxState* s) {
    SIZE size = measure(*s);
    POINT at = centre_on(owner, size);
    HWND box =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, "RtMessageBox", s->caption.c_str(),
                        WS_POPUP, at.x, at.y, size.cx, size.cy, owner, nullptr, nullptr, s);
    if (!box) return nullptr;
    // The button's id is IDOK, so its WM_COMMAND matches box_proc's check; it is centred, with its
    // bottom kMargin above the box's bottom edge.
    s->ok = CreateWindowExA(
        0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        (size.cx - kButtonWidth) / 2, size.cy - kMargin - kButtonHeight, kButtonWidth,
        kButtonHeight, box, reinterpret_cast<HMENU>(static_cast<intptr_t>(IDOK)), nullptr, nullptr);
    SendMessageA(s->ok, WM_SETFONT, reinterpret_cast<WPARAM>(box_font()), FALSE);
    return box;
}

// ---- modality ----

struct Disabled {
    // except is the box itself; windows lists only what this call disabled, so windows that were
    // already disabled stay that way.
    HWND except;
    std::vector<HWND> windows;
};

BOOL CALLBACK disable_one(HWND hwnd, LPARAM lp) {
    auto* d = reinterpret_cast<Disabled*>(lp);
    // Skips the box and every window owned by another thread.
    if (hwnd == d->except || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return TRUE;
    if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    EnableWindow(hwnd, FALSE);
    d->windows.push_back(hwnd);
    return TRUE;
}

void reenable(const Disabled& d) {
    // Windows destroyed during the loop are skipped.
    for (HWND hwnd : d.windows)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
}

bool is_dismiss_key(const MSG& m, HWND box) {
    if (m.message != WM_KEYDOWN || (m.hwnd != box && !IsChild(box, m.hwnd))) return false;
    // Enter and Escape both end the box with IDOK, and the key message is consumed rather than
    // dispatched.
    return m.wParam == VK_RETURN || m.wParam == VK_ESCAPE;
}

void run_modal(HWND box, BoxState* s) {
    MSG m;
    while (!s->done) {
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            // When WM_QUIT arrives (0), it is posted again so the caller's own loop also ends; an
            // error (−1) just ends the box.
            if (got == 0)
                PostQuitMessage(static_cast<int>(m.wParam));  // the caller's loop ends too
            if (!s->done) finish(s, IDOK);
            break;
        }
        if (is_dismiss_key(m, box)) {
            finish(s, IDOK);
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

void register_messagebox_class() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = box_proc;
    // One pointer of extra bytes holds the BoxState pointer that box_proc stores.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "RtMessageBox";
    RegisterBuiltinClassA(&wc);
}

}  // namespace user

using namespace user;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    // An owner that is not a window is dropped, and the box is centred on the screen.
    if (hWnd && !IsWindow(hWnd)) hWnd = nullptr;
    BoxState s;
    s.text = lpText ? lpText : "";
    s.caption = lpCaption ? lpCaption : "Error";
    // Of uType, only the icon bits are read.
    s.style = uType;
    HWND box = create_box(hWnd, &s);
    // When creation fails, 0 is returned before any window has been disabled.
    if (!box) return 0;
    Disabled d{box, {}};
    EnumWindows(disable_one, reinterpret_cast<LPARAM>(&d));
    ShowWindow(box, SW_SHOW);
    SetActiveWindow(box);
    SetFocus(s.ok);
    run_modal(box, &s);
    // Windows are enabled again before the box is destroyed and the owner reactivated; every path
    // through run_modal sets result to IDOK.
    reenable(d);
    DestroyWindow(box);
    if (hWnd && IsWindow(hWnd)) SetActiveWindow(hWnd);
    return s.result;
}
