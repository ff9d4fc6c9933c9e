// Window background images: a registered window is subclassed, and its WM_ERASEBKGND tiles
// the bitmap over the client area from the top left.
#include "runtime/image/background.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"
#include "runtime/core/core.h"

namespace {

// One window's background; owned nonzero makes the slot delete the bitmap, and width and height
// are the tile size.
struct BackgroundSlot {
    HWND window;
    WNDPROC previous;
    HBITMAP bitmap;
    int32_t owned;
    int32_t width, height;
};

// The array grows by one slot per new window until wnd_background_end frees it; it may move when
// grown, so slots are looked up by window each time.
BackgroundSlot* slots = nullptr;
int32_t slot_count = 0;
// One memory DC created on first paint and shared by every window.
HDC shared_dc = nullptr;

BackgroundSlot* find_slot(HWND window) {
    for (int32_t i = 0; i < slot_count; ++i)
        if (slots[i].window == window) return &slots[i];
    return nullptr;
}

BackgroundSlot* append_slot(HWND window) {
    SIZE_T bytes = sizeof(BackgroundSlot) * static_cast<SIZE_T>(slot_count + 1);
    // A failed allocation leaves the old array in place; HEAP_ZERO_MEMORY gives the new slot null
    // fields.
    void* grown = slots ? HeapReAlloc(program_heap, HEAP_ZERO_MEMORY, slots, bytes)
                        : HeapAlloc(program_heap, HEAP_ZERO_MEMORY, bytes);
    if (!grown) return nullptr;
    slots = static_cast<BackgroundSlot*>(grown);
    BackgroundSlot* slot = &slots[slot_count++];
    slot->window = window;
    return slot;
}

LRESULT paint_tiles(HWND window, HDC dc, const BackgroundSlot& slot) {
    if (!shared_dc) shared_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(shared_dc, slot.bitmap);
    RECT client{};
    GetClientRect(window, &client);
    // Tiles start at the top left and repeat until they pass the client edge: 100 pixels wide with
    // a 40-pixel bitmap gives tiles at x 0, 40 and 80, the last clipped.
    for (int32_t x = 0; x < client.right; x += slot.width)
        for (int32_t y = 0; y < client.bottom; y += slot.height)
            BitBlt(dc, x, y, slot.width, slot.height, shared_dc, 0, 0, SRCCOPY);
    SelectObject(shared_dc, old);
    // A nonzero answer tells the system the background is erased.
    return 1;
}

LRESULT CALLBACK background_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    BackgroundSlot* slot = find_slot(window);
    if (slot && msg == WM_ERASEBKGND) return paint_tiles(window, reinterpret_cast<HDC>(wp), *slot);
    if (slot && slot->previous) return CallWindowProcA(slot->previous, window, msg, wp, lp);
    // Windows without a slot, or whose previous procedure was not recorded, get the default
    // procedure.
    return DefWindowProcA(window, msg, wp, lp);
}

void subclass(BackgroundSlot* slot) {
    LONG_PTR ours = reinterpret_cast<LONG_PTR>(background_proc);
    LONG_PTR previous = SetWindowLongPtrA(slot->window, GWLP_WNDPROC, ours);
    // If background_proc was already installed, previous stays null rather than pointing back at
    // itself.
    if (previous != ours) slot->previous = reinterpret_cast<WNDPROC>(previous);
}

}  // namespace

intptr_t wnd_set_background_image(HWND window, HBITMAP bitmap) {
    BITMAP bm{};
    if (!window || !bitmap || !program_heap) return 0;
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 0;
    BackgroundSlot* slot = find_slot(window);
    bool fresh = !slot;
    if (fresh && !(slot = append_slot(window))) return 0;
    // A bitmap the slot owned is deleted when replaced by another; the new one is not owned.
    if (slot->owned && slot->bitmap != bitmap) DeleteObject(slot->bitmap);
    slot->bitmap = bitmap;
    slot->owned = 0;
    slot->width = bm.bmWidth;
    slot->height = bm.bmHeight;
    if (fresh) subclass(slot);
    // The class background brush, shared by every window of the class, is cleared and the old one
    // deleted.
    auto old_brush = reinterpret_cast<HGDIOBJ>(SetClassLongPtrA(window, GCLP_HBRBACKGROUND, 0));
    if (old_brush) DeleteObject(old_brush);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    // The first window registered gets 1.
    return (slot - slots) + 1;
}

// Windows still alive get their own procedure back: the slots that route to it end here.
void wnd_background_end() {
    LONG_PTR ours = reinterpret_cast<LONG_PTR>(background_proc);
    for (int32_t i = 0; i < slot_count; ++i) {
        BackgroundSlot& s = slots[i];
        // Restores only where background_proc is still installed, leaving any later subclass
        // intact.
        if (IsWindow(s.window) && GetWindowLongPtrA(s.window, GWLP_WNDPROC) == ours && s.previous)
            SetWindowLongPtrA(s.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.previous));
        if (s.owned) DeleteObject(s.bitmap);
    }
    if (slots && program_heap) HeapFree(program_heap, 0, slots);
    slots = nullptr;
    slot_count = 0;
    if (shared_dc) DeleteDC(shared_dc);
    shared_dc = nullptr;
}
