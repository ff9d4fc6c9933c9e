// Feedback of the six skin buttons: while the cursor is over one, the hand cursor and the red
// frame (gadget 31) over it; when it leaves, the frame is parked left of the window.
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"

namespace {

constexpr int32_t kMouseMove = 512;
constexpr int32_t kFrameParked = -100;

// Only mouse-move events do anything. `flag` records that this button placed the shared frame, so
// the frame is parked once when the cursor leaves and the other five buttons, whose flags are 0,
// cannot park it while the cursor is over this one.
int32_t hover(int32_t event, int32_t button, int32_t frame_x, int32_t& flag) {
    if (event != kMouseMove) return 0;
    if (cursor_over_gadget(gad_handle(button))) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        flag = 1;
        // `frame_x` is the same x that `skin_buttons` gives this button.
        gad_resize(kGadHoverFrame, frame_x, kKeep, kKeep, kKeep);
    } else if (flag == 1) {
        flag = 0;
        gad_resize(kGadHoverFrame, kFrameParked, kKeep, kKeep, kKeep);
    }
    return 0;
}

}  // namespace

// Both the rectangle and the cursor are in screen coordinates. PtInRect leaves out the right and
// bottom edges.
int32_t cursor_over_gadget(HWND hwnd) {
    RECT rect{};
    POINT cursor{};
    GetWindowRect(hwnd, &rect);
    GetCursorPos(&cursor);
    return PtInRect(&rect, cursor);
}

int32_t hover_previous_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadPrevious, 13, player.hover_previous);
}
int32_t hover_pause_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadPause, 32, player.hover_pause);
}
int32_t hover_play_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadPlay, 51, player.hover_play);
}
int32_t hover_record_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadRecord, 70, player.hover_record);
}
int32_t hover_next_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadNext, 89, player.hover_next);
}
int32_t hover_playlist_button(int32_t event, intptr_t, int32_t, int32_t) {
    return hover(event, kGadPlaylistButton, 108, player.hover_playlist);
}

// Every event runs all six checks. The gadget argument is passed through but is never read.
void hover_all(int32_t event, intptr_t gadget) {
    hover_previous_button(event, gadget, 0, 1);
    hover_pause_button(event, gadget, 0, 1);
    hover_play_button(event, gadget, 0, 1);
    hover_record_button(event, gadget, 0, 1);
    hover_next_button(event, gadget, 0, 1);
    hover_playlist_button(event, gadget, 0, 1);
}
