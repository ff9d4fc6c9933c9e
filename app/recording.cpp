// Recording the playing station: a second connection to its URL whose raw bytes a worker
// thread appends to a file named after the time of day, with a running clock and the red skin.
//
// The worker's write and the main thread's open and close of the file are exclusive: the file
// is created before the worker starts, and no write can reach it once it is closed.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "app/text.h"
#include "platform/kernel32/kernel32.h"
#include "platform/wininet/wininet.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/background.h"
#include "runtime/image/image.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/date.h"
#include "runtime/system/file.h"
#include "runtime/system/thread.h"

namespace {

constexpr int32_t kRecordFile = 1;
constexpr int32_t kChunk = 1024;
constexpr int32_t kChunksPerPass = 100;
constexpr DWORD kIdleSleepMs = 20;  // a pass that read nothing: no connection, or a stall

std::mutex record_file_lock;

bool file_exists(const char* name) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

// Bounded wait for the thread in `worker_thread`: at most 21 x 50 ms.
void wait_for_worker() {
    for (int32_t waited = 0; thread_is_running(player.worker_thread) && waited <= 20; ++waited)
        Sleep(50);
}

void close_connection() {
    if (HINTERNET session = player.inet_session.exchange(nullptr)) InternetCloseHandle(session);
    if (HINTERNET url = player.url_handle.exchange(nullptr)) InternetCloseHandle(url);
}

// Signal, wait, close the connection (which ends a read blocked in the worker), and wait once
// more for a worker that was blocked: it then ends within one pass of failing reads. The second
// wait keeps an old worker from living on into the next recording's connection.
void stop_worker_thread() {
    player.stop_worker = 1;
    wait_for_worker();
    close_connection();
    wait_for_worker();
}

void open_connection() {
    HINTERNET session = InternetOpenA("", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    player.inet_session = session;
    player.url_handle =
        InternetOpenUrlA(session, player.station_url, "", 0, INTERNET_FLAG_PASSIVE, 0);
}

// Creates the recording file under a free name; 1 when it is open.
int32_t create_record_file() {
    int32_t at = str_position();
    str_assign(&player.record_file_name, free_record_name(date_now(), at));
    str_set_position(at);
    const char* name = player.record_file_name;
    if (str_len(name) == 0) return 0;
    if (!file_name_is_valid(file_part(name, str_position()))) return 0;
    std::lock_guard<std::mutex> lock(record_file_lock);
    if (!file_create(kRecordFile, name)) return 0;
    player.recording_active = 1;
    return 1;
}

void start_clock() {
    gad_hide(kGadClock, 0);
    player.rec_tenths = 0;
    player.rec_seconds = 0;
    record_clock_start();
}

void set_panel(bool recording) {
    player.panel_back_colour = recording ? kPanelRed : kPanelBlue;
    player.panel_text_colour = recording ? kPanelWhite : kPanelGrey;
    player.bar_clear_y = recording ? 0 : -100;
    int32_t gadget = recording ? kGadClock : kGadTitle;
    gad_set_color(gadget, 1, static_cast<int32_t>(player.panel_text_colour));
    gad_set_color(gadget, 2, static_cast<int32_t>(player.panel_back_colour));
    HANDLE skin = img_handle(recording ? kImgRecordSkin : kImgMainSkin);
    wnd_set_background_image(player.main_hwnd, static_cast<HBITMAP>(skin));  // redraws at once
}

}  // namespace

char* free_record_name(int32_t date, int32_t at) {
    char stem[64];
    std::snprintf(stem, sizeof stem, "%s", date_format("%hh_%ii_%ss", date, at));
    char name[80];
    std::snprintf(name, sizeof name, "%s.mp3", stem);
    for (int32_t suffix = 2; file_exists(name) && suffix < 100000; ++suffix)
        std::snprintf(name, sizeof name, "%s_%d.mp3", stem, static_cast<int>(suffix));
    return put_text(name, at);
}

void start_recording() {
    stop_worker_thread();
    open_connection();
    if (create_record_file()) start_clock();
    player.stop_worker = 0;
    player.worker_thread = thread_create(record_worker, nullptr);
    set_panel(true);
}

void stop_recording() {
    stop_worker_thread();
    {
        std::lock_guard<std::mutex> lock(record_file_lock);
        player.recording_active = 0;
    }
    Sleep(200);
    {
        std::lock_guard<std::mutex> lock(record_file_lock);
        if (file_is_open(kRecordFile)) file_close(kRecordFile);
    }
    gad_hide(kGadClock, 1);
    record_clock_stop();
    set_panel(false);
    gad_set_text(kGadTitle, player.station_title);
}

void record_switch() {
    player.record_toggle = !player.record_toggle;
    if (player.record_toggle)
        start_recording();
    else
        stop_recording();
}

DWORD record_worker(LPVOID) {
    for (;;) {
        int32_t total = read_url_chunks(player.record_buffer);
        if (player.stop_worker == 1) return 0;
        if (total == 0) Sleep(kIdleSleepMs);
    }
}

int32_t read_url_chunks(void* buffer) {
    int32_t total = 0;
    auto* chunk = static_cast<char*>(mem_alloc(1030));
    if (!chunk) return 0;
    for (int32_t i = 0; i < kChunksPerPass; ++i) {
        DWORD count = 0;
        if (HINTERNET url = player.url_handle) InternetReadFile(url, chunk, kChunk, &count);
        mem_copy(chunk, static_cast<char*>(buffer) + total, count);
        total += static_cast<int32_t>(count);
        std::lock_guard<std::mutex> lock(record_file_lock);
        if (player.recording_active == 1 && count > 0 && file_is_open(kRecordFile)) {
            file_write_data(kRecordFile, chunk, static_cast<int32_t>(count));
            file_flush(kRecordFile);
        }
    }
    mem_free(chunk);
    return total;
}
