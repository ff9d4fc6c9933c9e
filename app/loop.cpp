// The main loop: one event at a time, the play-all advance, every command of the player, and
// the hover feedback after every event.
#include <cstring>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/requests.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/list.h"
#include "runtime/string/str.h"
#include "runtime/system/file.h"
#include "runtime/system/thread.h"
#include "runtime/window/window.h"

namespace {

constexpr int32_t kButtonDown = 513;
constexpr int32_t kDoubleClick = 515;

void drag_window(intptr_t window) {
    // Sending a caption press makes Windows run its own window-move loop, as if the title bar had
    // been grabbed.
    if (window == kMainWindow || window == kListWindow)
        SendMessageA(wnd_handle(window), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// A raw press drags its window only when it landed on the window's own body. A press on a
// link also arrives raw (the link reports its click at the release), and the drag's move loop
// would swallow that release; and the window of the last event may be the other window.
void drag_from_press(intptr_t window) {
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND hwnd = window == kMainWindow || window == kListWindow ? wnd_handle(window) : nullptr;
    if (hwnd && WindowFromPoint(cursor) == hwnd) drag_window(window);
}

void move_x(int32_t gadget, int32_t x) {
    gad_resize(gadget, x, kKeep, kKeep, kKeep);
}

void select_and_play(int32_t row) {
    // The row has to be selected first, because `play_selected_file` takes the file name from the
    // current selection.
    gad_set_state(kGadPlaylistBox, row);
    play_selected_file();
}

void previous_track() {
    player.track_index = gad_get_state(kGadPlaylistBox) - 1;
    // At row 0 the index becomes -1 and nothing plays. It stays -1 until something sets it again.
    if (player.track_index >= 0) select_and_play(player.track_index);
}

void next_track() {
    player.track_index = gad_get_state(kGadPlaylistBox) + 1;
    // Past the last row nothing plays. `playlist_count` is the number of rows that `fill_playlist`
    // added.
    if (player.track_index < player.playlist_count) select_and_play(player.track_index);
}

void toggle_pause() {
    player.paused = !player.paused;
    // The record button is hidden while paused and shown again on resume.
    gad_hide(kGadRecord, player.paused);
    if (player.paused)
        BASS_ChannelPause(player.current_stream);
    else
        BASS_ChannelPlay(player.current_stream, FALSE);
}

void toggle_playlist() {
    player.playlist_shown = !player.playlist_shown;
    slide_playlist_window();
}

// The row of the playlist whose text is `name`, -1 when none is: every row is searched.
int32_t find_playlist_row(const char* name) {
    int32_t rows = gad_count_items(kGadPlaylistBox);
    for (int32_t row = 0; row < rows; ++row) {
        // The builder position is restored for each row, so the search does not grow the builder
        // however many rows there are.
        int32_t at = str_position();
        bool same = str_equal(gad_get_item_text(kGadPlaylistBox, row, at), name);
        str_set_position(at);
        if (same) return row;
    }
    return -1;
}

// 0 when the close link ended the program.
int32_t on_gadget(intptr_t gadget) {
    switch (gadget) {
        case kGadTicker:
        case kGadTitle:
            drag_window(kMainWindow);
            break;
        case kGadOpenFile:
            if (wnd_event_type() == 0) open_local_file();
            break;
        case kGadStationsLink:
            show_station_view();
            break;
        case kGadStationHeader:
            show_playlist_view();
            break;
        case kGadPrevious:
            previous_track();
            break;
        case kGadNext:
            next_track();
            break;
        case kGadPlay:
            play_selected_file();
            break;
        case kGadRecord:
            record_switch();
            break;
        case kGadPlaylistButton:
            toggle_playlist();
            break;
        case kGadPause:
            toggle_pause();
            break;
        case kGadClose:
            exit_sequence();
            // This returns before `hover_all`, because the exit sequence has already ended the
            // runtime.
            return 0;
        case kGadVolume:
            set_volume_from_mouse();
            break;
        case kGadPosition:
            seek_from_mouse();
            break;
        default:
            break;
    }
    return 1;
}

void on_double_click(intptr_t gadget) {
    if (gadget == kGadPlaylistBox) {
        gad_set_text(kGadTitle, "MP3 Player");
        play_selected_file();
    } else if (gadget == kGadStationBox) {
        request_station();
    }
}

void slide_step(int32_t height) {
    wnd_resize(kListWindow, kKeep, kKeep, kKeep, height);
    // A slide takes 56 steps of 6 pixels between 0 and 330, so it lasts at least 56 * 8 ms, about
    // 0.45 s.
    for (int i = 0; i < 10; ++i) wnd_poll_event();  // let both windows repaint
    Sleep(8);
}

}  // namespace

int32_t main_loop_turn() {
    // The event, its window and its gadget are kept in `player` for the procedures called during
    // this turn.
    player.event = wnd_wait_event();
    player.event_window = wnd_event_window();
    player.event_gadget = wnd_event_gadget();
    // The play-all check runs on every turn before dispatch, whatever kind of event arrived.
    play_all_advance();
    if (player.event == kButtonDown) drag_from_press(player.event_window);
    if (player.event == kDoubleClick) {
        on_double_click(player.event_gadget);
    } else if (player.event == EVENT_GADGET) {
        if (!on_gadget(wnd_event_gadget())) return 0;
    }
    hover_all(player.event, player.event_gadget);
    return 1;
}

void play_all_advance() {
    // A paused stream counts as active, so pausing never triggers the advance. A stopped stream or
    // handle 0 does.
    if (!gad_get_state(kGadPlayAll) || BASS_ChannelIsActive(player.current_stream)) return;
    player.track_index = gad_get_state(kGadPlaylistBox) + 1;
    if (player.track_index < player.playlist_count) select_and_play(player.track_index);
}

void request_station() {
    player.station_index = gad_get_state(kGadStationBox);
    // -1 means no row is selected.
    if (player.station_index == -1) return;
    auto* record =
        static_cast<station_record*>(list_select(player.station_list, player.station_index));
    str_assign(&player.station_url, record ? record->url : "");
    str_assign(&player.station_title, record ? record->title : "");
    // Only one station-start thread runs at a time. The new URL and title are stored before this
    // check.
    if (thread_is_running(player.worker_thread)) {
        show_busy_message();
    } else {
        // The ticker stands still before the thread can set it moving again.
        player.ticker_x = 40.0f;
        player.ticker_step = 0.0f;
        str_assign(&player.ticker_text, "Загрузка адреса");
        launch_station_stream();
    }
    move_x(kGadTitle, 13);
}

void open_local_file() {
    int32_t at = str_position();
    char* chosen = nullptr;
    str_assign(&chosen, ask_file_to_open(at));
    // The chosen path is copied out of the builder before the position is restored, because the
    // restore frees that space for reuse.
    str_set_position(at);
    // A cancelled requester gives "": the playlist and the stream are left as they were.
    if (str_len(chosen) != 0) open_chosen_file(chosen);
    str_free(chosen);
}

void open_chosen_file(const char* path) {
    str_assign(&player.chosen_file_path, path);
    // `fill_playlist` takes the folder from `chosen_file_path`, so the path has to be stored
    // first.
    fill_playlist();
    int32_t at = str_position();
    str_assign(&player.chosen_file_name, file_part(player.chosen_file_path, at));
    str_set_position(at);
    // The file name is looked up among the row texts. When it is not found, -1 is passed as the
    // state.
    gad_set_state(kGadPlaylistBox, find_playlist_row(player.chosen_file_name));
    BASS_StreamFree(player.current_stream);
    player.current_stream = BASS_StreamCreateFile(FALSE, player.chosen_file_path, 0, 0, 0);
    play_selected_file();
}

void show_station_view() {
    // The two views swap by moving gadgets between their visible x and parked x values of 800,
    // 1300 or 3000.
    move_x(kGadStationHeader, 8);
    move_x(kGadStationPanel, 8);
    move_x(kGadStationsLink, 1300);
    move_x(kGadOpenFile, 3000);
    move_x(kGadPlaylistPanel, 800);
    gad_set_text(kGadTitle, player.station_title);
}

void show_playlist_view() {
    move_x(kGadStationHeader, 800);
    move_x(kGadStationPanel, 800);
    move_x(kGadStationsLink, 130);
    move_x(kGadOpenFile, 30);
    move_x(kGadPlaylistPanel, 8);
    gad_set_text(kGadTitle, "MP3 Player");
}

void apply_volume(int32_t percent) {
    player.volume_percent = percent;
    // A click 45 pixels into the bar gives 45 % and a level of 0.45. The value is not clamped.
    player.volume_level = static_cast<float>(percent / 100.0);
    BASS_ChannelSetAttribute(player.current_stream, BASS_ATTRIB_VOL, player.volume_level);
    StrExpr text;
    text << percent;
    gad_set_text(kGadVolumeValue, text.text());
}

void set_volume_from_mouse() {
    int32_t x = wnd_mouse_x(kMainWindow);
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    apply_volume(x - gad_x(kGadVolume));
}

int64_t seek_position(int32_t offset, int32_t stream_length) {
    // A 32-bit product, as the position has always been computed; wraps rather than traps.
    auto product = static_cast<uint32_t>(offset) * static_cast<uint32_t>(stream_length / 228);
    return static_cast<int32_t>(product);
}

void seek_from_mouse() {
    int32_t offset = wnd_mouse_x(kMainWindow) - gad_x(kGadPosition);
    BASS_ChannelSetPosition(player.current_stream,
                            static_cast<QWORD>(seek_position(offset, player.stream_length)),
                            BASS_POS_BYTE);
}

void slide_playlist_window() {
    // Showing makes the window visible before it grows; hiding shrinks it to 0 first. Because 330
    // is a multiple of 6, both loops reach exactly 330 and 0.
    if (player.playlist_shown == 1) {
        wnd_hide(kListWindow, 0);
        for (int32_t h = 0; h <= kListFullHeight; h += 6) slide_step(h);
    } else {
        for (int32_t h = kListFullHeight; h >= 0; h -= 6) slide_step(h);
        wnd_hide(kListWindow, 1);
    }
}
