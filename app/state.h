// The player's global block: every value the player's procedures share, in one record that is
// built afresh (all zero) as the first act of start-up. Values that the station-start thread,
// the recording worker or the recording clock share with the main thread without a lock are
// atomics of the same width; everything else belongs to the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/bass/bass.h"
#include "platform/user32/user32.h"
#include "platform/wininet/wininet.h"
#include "runtime/string/list.h"

// One element of `station_list`: the two strings of a station, in file order.
struct station_record {
    char* url;
    char* title;
};

struct PlayerState {
    // ---- the stream (Part of the audio interface) ----
    std::atomic<HSTREAM> current_stream{0};
    int32_t stream_length = 0;
    int32_t volume_percent = 0;
    std::atomic<float> volume_level{0.0f};
    int32_t paused = 0;

    // ---- stations ----
    ListHeader* station_list = nullptr;
    ListNode* station_cursor = nullptr;  // the list's current-element variable
    char* station_url = nullptr;
    char* station_title = nullptr;
    char* station_group = nullptr;
    int32_t station_index = 0;
    std::atomic<int32_t> worker_thread{0};

    // ---- local files ----
    char* chosen_file_path = nullptr;
    char* chosen_file_name = nullptr;
    char* saved_position = nullptr;
    char* playlist_folder = nullptr;
    int32_t track_index = 0;
    int32_t playlist_count = 0;
    int32_t length_seconds = 0;
    const char* id3_tag = nullptr;
    int32_t playlist_shown = 0;

    // ---- recording ----
    int32_t record_toggle = 0;
    std::atomic<int32_t> recording_active{0};
    std::atomic<int32_t> stop_worker{0};
    std::atomic<HINTERNET> inet_session{nullptr};
    std::atomic<HINTERNET> url_handle{nullptr};
    void* record_buffer = nullptr;
    char* record_file_name = nullptr;
    std::atomic<int32_t> rec_tenths{0};
    std::atomic<int32_t> rec_seconds{0};

    // ---- display ----
    char* ticker_text = nullptr;
    std::atomic<float> ticker_x{0.0f};
    std::atomic<float> ticker_step{0.0f};
    uint32_t panel_back_colour = 0;
    uint32_t panel_text_colour = 0;
    int32_t bar_clear_y = 0;
    int32_t bar_id_span = 0;
    int32_t bar_width = 0;
    int32_t bar_height = 0;
    int32_t bar_gap = 0;
    int32_t title_x = 0;
    const char* stream_meta = nullptr;
    int32_t position_seconds = 0;

    // ---- windows and the last event ----
    HWND main_hwnd = nullptr;
    HWND list_hwnd = nullptr;
    int32_t event = 0;
    intptr_t event_window = 0;
    intptr_t event_gadget = 0;

    // ---- hover feedback of the six skin buttons ----
    int32_t hover_previous = 0;
    int32_t hover_pause = 0;
    int32_t hover_play = 0;
    int32_t hover_record = 0;
    int32_t hover_next = 0;
    int32_t hover_playlist = 0;
};

extern PlayerState player;

// Rebuilds the block with every field zero (start-up's first act; no thread may be running).
void player_state_reset();

// Colours of the title and clock panel and of the level bars (COLORREF).
constexpr uint32_t kPanelBlue = 0xC55D09;   // RGB(9,93,197)
constexpr uint32_t kPanelGrey = 0xC8C8C8;   // RGB(200,200,200)
constexpr uint32_t kPanelRed = 0x191AFF;    // RGB(255,26,25)
constexpr uint32_t kPanelWhite = 0xFFFFFF;  // RGB(255,255,255)
constexpr int32_t kKeep = -65535;           // keeps a coordinate or size in a move
