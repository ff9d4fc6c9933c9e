// Start-up in its fixed order, the settings file "imf.pcs", and the exit sequence.
#include <cstddef>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "assets/assets.h"
#include "platform/gdi32/gdi32.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/image.h"
#include "runtime/runtime.h"
#include "runtime/string/descriptor.h"
#include "runtime/string/list.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/file.h"
#include "runtime/system/pref.h"
#include "runtime/system/thread.h"
#include "runtime/window/window.h"

namespace {

// read_url_chunks stores up to 100 chunks of 1024 bytes (102400 bytes) per pass into this buffer,
// so one pass always fits.
constexpr int32_t kRecordBufferSize = 400000;
// Period of the timer that player_start sets on the main window to call display_tick.
constexpr UINT kDisplayPeriodMs = 35;
// The longest a station start can take: the audio library's connect timeout and a little more.
constexpr int32_t kStationStartWaitMs = 7000;

// Offsets of the record's two string fields, ended by kDescriptorEnd, given to list_new together
// with the record size.
const intptr_t kStationDescriptor[] = {offsetof(station_record, url),
                                       offsetof(station_record, title), kDescriptorEnd};

const char kStartTicker[] =
    "...RADIO TOLK...  ...Onlain FM radio...  ...Каналов-0...0 kHz...  "
    "...Сборка для Linux...  ...radiotolk.local...";

// Builds the font's path below the Windows directory into `path`.
void font_path(StrExpr& path) {
    // The directory text goes in at the builder's current position, where `path` begins, so the
    // folder suffix is appended after it.
    file_windows_directory(str_position());
    path << "\\FONTS\\Glyphwire.TTF";
}

void install_display_font() {
    EmbeddedData font = asset_glyphwire_font();
    {
        StrExpr folder;  // the fonts folder of a real Windows directory always exists
        file_windows_directory(str_position());
        folder << "\\FONTS";
        // The result is ignored: an existing folder only makes the call fail, and a missing one is
        // created so the font file can be written into it.
        CreateDirectoryA(folder.text(), nullptr);
    }
    StrExpr path;
    font_path(path);
    // The font is registered only when the file could be created.
    if (write_memory_to_file(path.text(), font.begin, font.end)) {
        StrExpr again;
        font_path(again);
        AddFontResourceA(again.text());
    }
}

void make_station_list() {
    // Drops any earlier list; station_cursor is handed to the new list as its current-element
    // variable.
    list_free(player.station_list);
    player.station_list =
        list_new(sizeof(station_record), &player.station_cursor, kStationDescriptor, 0);
}

void set_start_values() {
    str_assign(&player.ticker_text, kStartTicker);
    player.volume_percent = 50;
    player.volume_level = 0.5f;
    player.ticker_x = 20.0f;
    player.recording_active = 0;
    player.panel_back_colour = kPanelBlue;
    player.panel_text_colour = kPanelGrey;
    player.bar_clear_y = -100;
    player.title_x = 13;
}

void set_layout_values() {
    player.bar_id_span = 265;
    player.bar_width = 1;
    player.bar_height = 13;
    player.bar_gap = 1;
}

void fill_list_window() {
    create_list_gadgets();
    str_assign(&player.station_group, "Всё подряд");
    // station_group must be set first, because read_station_list reads only that group of the
    // file.
    read_station_list();
    fill_station_box();
    read_settings();
    // The saved row number, which write_settings stores from the playlist box's state.
    player.track_index = static_cast<int32_t>(str_to_int(player.saved_position));
    fill_playlist();
}

void read_setting(const char* key, char** variable) {
    int32_t at = str_position();
    // The builder position is put back once the value is copied, so reading a key leaves the
    // builder as it was; "Нет" is what a missing key yields.
    str_assign(variable, pref_read_string(key, "Нет", at));
    str_set_position(at);
}

// Pumps the main thread's messages while a station start ends (it sets gadgets through them).
void wait_for_station_start() {
    // Steps of 10 ms, so at most 700 passes before giving up at kStationStartWaitMs.
    for (int32_t waited = 0;
         thread_is_running(player.worker_thread) && waited < kStationStartWaitMs; waited += 10) {
        wnd_poll_event();
        Sleep(10);
    }
}

}  // namespace

int32_t write_memory_to_file(const char* name, const void* start, const void* end) {
    // Slot 0 keeps this apart from the recording file in slot 1; only a failed create returns 0,
    // and the write itself is not checked.
    if (!file_create(0, name)) return 0;
    auto length = static_cast<const char*>(end) - static_cast<const char*>(start);
    file_write_data(0, start, static_cast<int32_t>(length));
    file_close(0);
    return 1;
}

void read_settings() {
    // Without the file both settings keep their current values.
    if (!pref_open("imf.pcs")) return;
    read_setting("Путь", &player.chosen_file_path);
    read_setting("Позиция", &player.saved_position);
    pref_close();
}

void write_settings() {
    pref_open("imf.pcs");
    // A null path is stored as an empty string.
    pref_write_string("Путь", player.chosen_file_path ? player.chosen_file_path : "");
    StrExpr row;
    row << static_cast<int32_t>(gad_get_state(kGadPlaylistBox));
    pref_write_string("Позиция", row.text());
    pref_close();
}

void player_start() {
    // Must come first: the block is rebuilt in place while no other thread can touch it.
    player_state_reset();
    runtime_start();
    // Done before create_fonts, so the display font is already registered when the fonts are made.
    install_display_font();
    make_station_list();
    player.record_buffer = mem_alloc(kRecordBufferSize);
    player.ticker_step = 1.0f;
    img_use_png_decoder();
    create_fonts();
    set_start_values();
    create_skin_images();
    set_layout_values();
    create_drawing_images();
    open_main_window();
    create_main_gadgets();
    if (open_list_window()) fill_list_window();
    player.list_hwnd = wnd_handle(kListWindow);
    // Both handles exist only after the windows are opened, and BASS_Init and SetTimer below need
    // main_hwnd.
    player.main_hwnd = wnd_handle(kMainWindow);
    wnd_set_callback(main_window_callback);
    BASS_Init(-1, 44100, 0, player.main_hwnd, nullptr);
    // Timer id 0 on the main window: display_tick runs every 35 ms through the main thread's
    // messages.
    SetTimer(player.main_hwnd, 0, kDisplayPeriodMs, display_tick);
    wnd_hide(kMainWindow, 0);
    wnd_hide(kListWindow, 1);
}

void exit_sequence() {
    // A recording is stopped properly, and a station start is let finish, before the runtime
    // that both use goes away.
    if (player.record_toggle) record_switch();
    wait_for_station_start();
    if (player.playlist_shown == 1) {
        player.playlist_shown = 0;
        slide_playlist_window();
    }
    // Written before runtime_end, because the saved row is read from the playlist gadget.
    write_settings();
    runtime_end();
}
