// The STATIC control: aligned, wrapped text in the colours its parent answers to
// WM_CTLCOLORSTATIC, or a bitmap (SS_BITMAP, STM_SETIMAGE) that sizes the control. Without
// SS_NOTIFY it is transparent to the mouse; with it, clicks become STN_CLICKED/STN_DBLCLK.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/control_paint.h"
#include "platform/user32/control_state.h"
#include "platform/user32/internal.h"

namespace user {
namespace {

// Per-control state, attached at WM_NCCREATE and removed at WM_NCDESTROY. The font comes from
// WM_SETFONT and is never deleted here. The image is either the caller's bitmap or the control's
// own copy.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    bool image_is_copy = false;  // an alpha bitmap copied by the control
};

// The style's type bits. They choose between bitmap painting and text painting, and the same value
// is passed to the text layout.
DWORD kind(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// The bitmap's pixels as 32-bit top-down rows; empty when it is not a 32-bit bitmap.
std::vector<uint32_t> pixels32(HBITMAP bmp, int* w, int* h) {
    BITMAP bm{};
    // Bitmaps that are not 32-bit return empty before *w and *h are written, so callers must not
    // rely on them in that case.
    if (!GetObjectA(bmp, sizeof(bm), &bm) || bm.bmBitsPixel != 32) return {};
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows, which is the same layout the copy in alpha_copy is
    // created with.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // The product is taken in size_t, so a large bitmap such as 4000x3000 (12,000,000 pixels) is
    // not multiplied in int.
    std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
    HDC dc = CreateCompatibleDC(nullptr);
    int rows =
        GetDIBits(dc, bmp, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial read counts as failure, so a short result never becomes a half-filled copy.
    if (rows != bm.bmHeight) return {};
    return px;
}

// A bitmap with any non-zero alpha is copied, so that the caller may change or delete its own.
HBITMAP alpha_copy(HBITMAP bmp) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = pixels32(bmp, &w, &h);
    bool alpha = false;
    // The top byte of each pixel is its alpha. A 32-bit bitmap whose alpha bytes are all zero is
    // not copied and is later drawn with BitBlt.
    for (uint32_t p : px) alpha = alpha || (p >> 24) != 0;
    if (!alpha) return nullptr;
    BITMAPINFO bi{};
    // The same 32-bit top-down layout as the pixels read, so one memcpy of w*h*4 bytes fills the
    // whole section.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the section cannot be made, null is returned and on_set_image keeps the caller's bitmap
    // instead.
    if (copy) std::memcpy(bits, px.data(), px.size() * 4);
    return copy;
}

SIZE bitmap_size(HANDLE image) {
    BITMAP bm{};
    // A null handle, or one GetObjectA cannot describe, gives {0, 0}.
    if (!image || !GetObjectA(image, sizeof(bm), &bm)) return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

void drop_copy(StaticState* s) {
    // Only a bitmap the control created is deleted; a caller's bitmap is never deleted here. The
    // flag is cleared so a second call deletes nothing.
    if (s->image_is_copy) DeleteObject(s->image);
    s->image_is_copy = false;
}

LRESULT on_set_image(HWND hwnd, StaticState* s, WPARAM type, LPARAM lp) {
    // Returns 0 and changes nothing for non-bitmap image types or controls without SS_BITMAP.
    if (type != IMAGE_BITMAP || kind(hwnd) != SS_BITMAP) return 0;
    HANDLE previous = s->image;
    auto bmp = reinterpret_cast<HBITMAP>(lp);
    HBITMAP copy = bmp ? alpha_copy(bmp) : nullptr;
    // A copy the control made is the caller's once handed back as the previous image.
    s->image_is_copy = copy != nullptr;
    s->image = copy ? copy : bmp;
    // The control takes the bitmap's size with its position kept: a 48x32 bitmap makes the window
    // 48x32. Clearing the image (null) leaves the size alone.
    SIZE size = bitmap_size(s->image);
    if (s->image)
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

void paint_bitmap(HDC dc, const StaticState* s) {
    if (!s->image) return;
    SIZE size = bitmap_size(s->image);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s->image);
    // Copies exist only for bitmaps with some non-zero alpha, so only those are blended per pixel
    // using source alpha. Others are copied opaquely at natural size from the top-left.
    if (s->image_is_copy) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, 0, 0, size.cx, size.cy, mem, 0, 0, size.cx, size.cy, bf);
    } else {
        BitBlt(dc, 0, 0, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    }
    // The old selection is restored before the memory DC is deleted, so the image is not left
    // selected in it.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void paint_text(HWND hwnd, HDC dc, const StaticState* s) {
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
    // With no brush from the parent the background is left as it is, since WM_ERASEBKGND erases
    // nothing.
    if (brush) FillRect(dc, &client, brush);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    // Applied after control_colours, so a disabled control uses the grey text colour even if the
    // parent chose another.
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // One extra byte for the terminator. The string is then cut to the count actually copied, so
    // it never holds stray zero bytes.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    auto style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    look::wrapped_text(dc, client, text, kind(hwnd), style & SS_NOPREFIX);
    if (old) SelectObject(dc, old);
}

LRESULT on_paint(HWND hwnd, StaticState* s, HDC given) {
    PAINTSTRUCT ps{};
    // WM_PRINTCLIENT and WM_PAINT with a DC in wParam draw into that DC. Only without one does
    // BeginPaint/EndPaint run and validate the update region.
    HDC dc = given ? given : BeginPaint(hwnd, &ps);
    if (kind(hwnd) == SS_BITMAP)
        paint_bitmap(dc, s);
    else
        paint_text(hwnd, dc, s);
    if (!given) EndPaint(hwnd, &ps);
    return 0;
}

bool notifies(HWND hwnd) {
    return GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_NOTIFY;
}

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* s = control_state<StaticState>(hwnd);
    // Messages that arrive before WM_NCCREATE has attached the state, or after it is detached, go
    // straight to the default procedure.
    if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
        case WM_NCCREATE:
            attach_state<StaticState>(hwnd);
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_NCDESTROY:
            drop_copy(s);
            detach_state<StaticState>(hwnd);
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_NCHITTEST:
            // HTTRANSPARENT lets the mouse fall through to the window beneath, so clicks never
            // reach this control without SS_NOTIFY.
            return notifies(hwnd) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (notifies(hwnd))
                notify_parent(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting fills the background with the parent's brush
        case WM_PAINT:
            return on_paint(hwnd, s, reinterpret_cast<HDC>(wp));
        case WM_PRINTCLIENT:
            return on_paint(hwnd, s, reinterpret_cast<HDC>(wp));
        case WM_SETFONT:
            s->font = reinterpret_cast<HFONT>(wp);
            // The redraw flag is the low word of lParam; with zero the new font shows only at the
            // next repaint.
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s->font);
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default procedure runs first, so the new text or enabled state is in place
            // before the repaint is requested.
            LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case STM_SETIMAGE:
            return on_set_image(hwnd, s, wp, lp);
        case STM_GETIMAGE:
            // Answers under the same conditions that STM_SETIMAGE accepts, and gives the control's
            // copy when one was made.
            return wp == IMAGE_BITMAP && kind(hwnd) == SS_BITMAP
                       ? reinterpret_cast<LRESULT>(s->image)
                       : 0;
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace

void register_static_class() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS is what makes a second click arrive as WM_LBUTTONDBLCLK, which becomes
    // STN_DBLCLK.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = static_proc;
    wc.cbWndExtra = kControlExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Static";
    RegisterBuiltinClassA(&wc);
}

}  // namespace user
