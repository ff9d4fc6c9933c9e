// Starting a station: the audio library connects and pre-buffers on the station-start thread,
// so the main loop never waits for a network.
#include <cstring>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/mem.h"
#include "runtime/system/thread.h"

namespace {

// The thread gets its own copy of the URL and the title, one after the other in one memory
// block: the main thread may assign `station_url` and `station_title` again (a refused second
// request does) while this thread still reads them.
void* copy_station_texts(const char* url, const char* title) {
    size_t url_size = std::strlen(url ? url : "") + 1;
    size_t title_size = std::strlen(title ? title : "") + 1;
    auto* block = static_cast<char*>(mem_alloc(static_cast<intptr_t>(url_size + title_size)));
    if (!block) return nullptr;
    std::memcpy(block, url ? url : "", url_size);
    std::memcpy(block + url_size, title ? title : "", title_size);
    return block;
}

void show_station_look() {
    gad_hide(kGadRecord, 0);
    gad_hide(kGadPrevious, 1);
    gad_hide(kGadNext, 1);
    gad_resize(kGadTime, kParkTime, kKeep, kKeep, kKeep);
}

}  // namespace

DWORD start_station_stream(LPVOID url) {
    const char* station = static_cast<const char*>(url);
    const char* title = station + std::strlen(station) + 1;
    gad_set_state(kGadPlayAll, 0);
    gad_set_text(kGadTitle, title);
    BASS_StreamFree(player.current_stream);
    HSTREAM stream = BASS_StreamCreateURL(station, 0, 0, nullptr, nullptr);
    player.current_stream = stream;
    BASS_ChannelPlay(stream, FALSE);
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, player.volume_level);
    player.ticker_step = 1.0f;
    player.ticker_x = 20.0f;
    show_station_look();
    mem_free(url);
    return 0;
}

void launch_station_stream() {
    void* texts = copy_station_texts(player.station_url, player.station_title);
    if (!texts) return;
    int32_t thread = thread_create(start_station_stream, texts);
    if (!thread) mem_free(texts);
    player.worker_thread = thread;
}
