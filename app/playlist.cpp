// The local playlist: the playable files of the folder of the last chosen file, one row each,
// and playing the selected row.
#include <cmath>
#include <cstring>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "runtime/gadget/gadget.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/file.h"

namespace {

// The directory-scan slot used by `file_dir_examine`, `file_dir_next` and `file_dir_entry_name`.
constexpr int32_t kScan = 0;

char lower_ascii(char c) {
    // Only ASCII letters are folded to lower case.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The last four characters, in lower case, are ".wav", ".mp3" or ".mid".
bool is_playable(const char* name) {
    // Names shorter than four characters are rejected. "Song.MP3" is accepted because its ending
    // folds to ".mp3".
    size_t length = std::strlen(name);
    if (length < 4) return false;
    char ending[5] = {};
    for (int i = 0; i < 4; ++i) ending[i] = lower_ascii(name[length - 4 + i]);
    return !std::strcmp(ending, ".wav") || !std::strcmp(ending, ".mp3") ||
           !std::strcmp(ending, ".mid");
}

void add_playable_rows() {
    while (file_dir_next(kScan)) {
        int32_t at = str_position();
        // The entry name is built in the builder at `at` and released once its row has been added.
        const char* name = file_dir_entry_name(kScan, at);
        bool dots = !std::strcmp(name, ".") || !std::strcmp(name, "..");
        if (!dots && is_playable(name)) {
            gad_add_item(kGadPlaylistBox, -1, name);
            player.playlist_count += 1;
        }
        str_set_position(at);
    }
}

int32_t whole_seconds(HSTREAM stream, int64_t bytes) {
    return static_cast<int32_t>(
        std::nearbyint(BASS_ChannelBytes2Seconds(stream, static_cast<QWORD>(bytes))));
}

// "n/total   row[  m:s минут]"; the ID3v1 title goes into `station_title`.
void set_track_line(HSTREAM stream, const char* row) {
    // The row number is counted from 1, and no selection (-1) gives 0.
    int32_t n = gad_get_state(kGadPlaylistBox) + 1;
    int32_t total = gad_count_items(kGadPlaylistBox);
    player.id3_tag = BASS_ChannelGetTags(stream, BASS_TAG_ID3);
    StrExpr line;
    line << n << "/" << total << "   " << row;
    if (player.id3_tag) {
        int32_t at = str_position();
        // An ID3v1 tag begins with "TAG" followed by a 30-byte title that need not be terminated,
        // so the copy skips 3 bytes and takes at most 30.
        str_copy_max(player.id3_tag + 3, 30, at);
        str_assign(&player.station_title, str_builder().buffer + at);
        str_set_position(at);
        line << "  ";
        length_text(player.length_seconds, str_position());
        line << " минут";
    }
    line.store(&player.ticker_text);
}

void show_file_look() {
    gad_hide(kGadPrevious, 0);
    gad_hide(kGadNext, 0);
    gad_hide(kGadRecord, 1);
    gad_resize(kGadTitle, kParkTitle, kKeep, kKeep, kKeep);
    gad_resize(kGadTime, 13, kKeep, kKeep, kKeep);
}

}  // namespace

void fill_playlist() {
    player.playlist_count = 0;
    int32_t at = str_position();
    str_assign(&player.playlist_folder, file_path_part(player.chosen_file_path, at));
    str_set_position(at);
    gad_clear_items(kGadPlaylistBox);
    // When the folder cannot be examined, the box stays empty and no selection is set.
    if (!file_dir_examine(kScan, player.playlist_folder, "*.*")) return;
    add_playable_rows();
    // One selection after the scan: the end state of selecting after every entry.
    gad_set_state(kGadPlaylistBox, player.track_index);
}

void play_selected_file() {
    // The previous stream is freed first; a 0 or stale handle makes this a no-op.
    BASS_StreamFree(player.current_stream);
    char* row = nullptr;
    str_assign(&row, gad_get_text(kGadPlaylistBox, str_position()));
    HSTREAM stream;
    {
        StrExpr path;
        // The path is rebuilt from the folder and the row text.
        path << player.playlist_folder << row;
        stream = BASS_StreamCreateFile(FALSE, path.text(), 0, 0, 0);
    }
    player.current_stream = stream;
    BASS_ChannelPlay(stream, FALSE);
    // The stored level is applied to each new stream.
    BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, player.volume_level);
    gad_set_state(kGadPlayAll, 1);
    player.stream_length = static_cast<int32_t>(BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    // The length is computed here because `set_track_line` shows it.
    player.length_seconds = whole_seconds(stream, player.stream_length);
    // When the file cannot be opened, the handle is 0 and `ticker_text` keeps its old text.
    if (stream) set_track_line(stream, row);
    str_free(row);
    show_file_look();
}
