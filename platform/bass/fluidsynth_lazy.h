// libfluidsynth opened when the first MIDI file is opened. It brings in a long chain of
// libraries (glib, PulseAudio, JACK, libsndfile, readline, OpenMP): a radio that never plays
// MIDI should not pay for them in start-up time and memory.
#pragma once

#include <fluidsynth.h>

namespace bass {

struct FluidsynthApi {
    decltype(&::fluid_set_log_function) set_log_function;
    decltype(&::new_fluid_settings) new_settings;
    decltype(&::delete_fluid_settings) delete_settings;
    decltype(&::fluid_settings_setnum) settings_setnum;
    decltype(&::fluid_settings_setint) settings_setint;
    decltype(&::fluid_settings_setstr) settings_setstr;
    decltype(&::new_fluid_synth) new_synth;
    decltype(&::delete_fluid_synth) delete_synth;
    decltype(&::fluid_synth_sfload) synth_sfload;
    decltype(&::fluid_synth_write_float) synth_write_float;
    decltype(&::fluid_synth_all_sounds_off) synth_all_sounds_off;
    decltype(&::new_fluid_player) new_player;
    decltype(&::delete_fluid_player) delete_player;
    decltype(&::fluid_player_add_mem) player_add_mem;
    decltype(&::fluid_player_play) player_play;
    decltype(&::fluid_player_stop) player_stop;
    decltype(&::fluid_player_seek) player_seek;
    decltype(&::fluid_player_get_status) player_get_status;
};

// The library's calls, or null when it cannot be loaded (MIDI is then refused). Loaded on
// the first call, kept for the process.
const FluidsynthApi* fluidsynth_api();

// Opens `soname` and binds every call into api; false (and the library closed again) when
// it is missing or lacks one of them.
bool load_fluidsynth(const char* soname, FluidsynthApi& api);

}  // namespace bass
