// The player's procedures, by concern: start-up and exit, the main loop and its commands, the
// station list, station playback and recording, local playback, the display and the hover
// feedback. All run on the main thread unless their comment says otherwise.
#pragma once

#include <cstdint>

#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"

// ---- start-up and exit (startup.cpp) ----
// Every step of start-up up to the main loop: runtime, font, images, windows, gadgets, station
// list, settings, playlist, audio, the 35 ms timer, windows shown.
void player_start();
// Writes end - start bytes to a new (or truncated) file; 1 on success, 0 when it cannot be
// created.
int32_t write_memory_to_file(const char* name, const void* start, const void* end);
void read_settings();
void write_settings();
// Stops a recording, slides the list window shut, writes the settings and ends the runtime.
// The caller ends the process.
void exit_sequence();

// ---- the main loop (loop.cpp) ----
// One turn: wait for an event, advance play-all, dispatch, hover feedback. 0 once the close
// link ran the exit sequence (the runtime is then ended).
int32_t main_loop_turn();
void request_station();
void open_local_file();
// The open sequence for a chosen path: the playlist of its folder, its row selected and played.
void open_chosen_file(const char* path);
void show_station_view();
void show_playlist_view();
void set_volume_from_mouse();
void seek_from_mouse();
void slide_playlist_window();
void play_all_advance();
// `volume_percent` from a click at x on the volume bar, the value shown and the level.
void apply_volume(int32_t percent);
// The byte position a click `offset` pixels into the 228-pixel position bar seeks to.
int64_t seek_position(int32_t offset, int32_t stream_length);

// ---- stations (stations.cpp) ----
void read_station_list();
// Appends every station's title to the station list box, in list order.
void fill_station_box();

// ---- station playback (stream.cpp); the thread procedure runs on its own thread ----
// The parameter is a private copy of the station's URL and title (see stream.cpp).
DWORD start_station_stream(LPVOID url);
// Starts the station-start thread for `station_url`; its number goes into `worker_thread`.
void launch_station_stream();

// ---- recording (recording.cpp) ----
void record_switch();
void start_recording();
void stop_recording();
DWORD record_worker(LPVOID parameter);
int32_t read_url_chunks(void* buffer);
// The first name of the form "%hh_%ii_%ss.mp3", then "..._2.mp3", "..._3.mp3", ... that names no
// existing file, written into the builder at `at`.
char* free_record_name(int32_t date, int32_t at);

// ---- local playback (playlist.cpp) ----
void fill_playlist();
void play_selected_file();

// ---- display (display.cpp) ----
void display_tick(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
// ---- the recording clock (record_clock.cpp); the tick runs on the multimedia timer's thread ----
void record_clock_tick(int32_t timer);
// Timer 1 every 100 ms with `record_clock_tick`.
void record_clock_start();
// Stops the clock so that no tick is left waiting on the main thread, then kills timer 1.
void record_clock_stop();
// Moves the ticker one step and restarts it right of the strip once a text of width `width`
// has left it on the left; the new x.
float ticker_advance(float x, float step, int32_t width);
// The height in pixels of the level bar for one FFT magnitude.
int32_t level_bar_value(float magnitude);
// "m:ss" with total minutes, as the time read-out shows the position.
char* position_text(int32_t seconds, int32_t at);
// "m:s", minute of the hour and second, neither padded, as the read-out shows the length.
char* length_text(int32_t seconds, int32_t at);
// "Запись: ii:ss:t".
char* clock_text(int32_t seconds, int32_t tenths, int32_t at);
// `station_title` + "....." + at most 40 characters of the metadata after its 13-byte prefix.
char* meta_ticker_text(const char* title, const char* meta, int32_t at);

// ---- hover feedback (hover.cpp) ----
int32_t hover_previous_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t hover_pause_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t hover_play_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t hover_record_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t hover_next_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t hover_playlist_button(int32_t event, intptr_t gadget, int32_t, int32_t);
int32_t cursor_over_gadget(HWND hwnd);
// The six in their order, with the arguments the loop passes.
void hover_all(int32_t event, intptr_t gadget);
