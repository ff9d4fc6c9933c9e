// The station list file "radio.pls": stations File1/Title1, File2/Title2, ... of the group
// `station_group`, read in order until the first number without a URL.
#include <cstddef>
#include <cstdio>

#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/descriptor.h"
#include "runtime/string/list.h"
#include "runtime/string/str.h"
#include "runtime/system/pref.h"

namespace {

// Reads key `name` + n of the current group into *variable ("" when missing).
void read_numbered_key(const char* name, int32_t n, char** variable) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", name, static_cast<int>(n));
    int32_t at = str_position();
    str_assign(variable, pref_read_string(key, "", at));
    str_set_position(at);
}

void add_station(const char* url, const char* title) {
    auto* record = static_cast<station_record*>(list_add(player.station_list));
    if (!record) return;
    str_assign(&record->url, url);
    str_assign(&record->title, title);
}

}  // namespace

void read_station_list() {
    list_clear(player.station_list);
    gad_clear_items(kGadStationBox);
    if (!pref_open("radio.pls")) return;  // no file: no stations, nothing created
    pref_group(player.station_group);
    for (int32_t n = 1;; ++n) {
        read_numbered_key("File", n, &player.station_url);
        read_numbered_key("Title", n, &player.station_title);
        if (str_len(player.station_url) == 0) break;
        add_station(player.station_url, player.station_title);
    }
    pref_close();
}

void fill_station_box() {
    list_reset(player.station_list);
    while (auto* record = static_cast<station_record*>(list_next(player.station_list)))
        gad_add_item(kGadStationBox, -1, record->title ? record->title : "");
}
