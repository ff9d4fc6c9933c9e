/*
 * Opens libfluidsynth at run time and binds the calls of FluidsynthApi by name, so MIDI costs
 * nothing until a MIDI file is opened. fluidsynth_api does this once per process and caches both
 * the table and whether loading worked; load_fluidsynth binds any soname into a caller's table.
 */
#include "platform/bass/fluidsynth_lazy.h"

#include "platform/bass/lazy_bind.h"

namespace bass {
namespace {

// The ABI of FluidSynth 2.x, the headers we are built with.
constexpr const char* kSoname = "libfluidsynth.so.3";

// Stops at the first missing symbol, so load_library sees false, clears api and closes the
// library; a partly bound table is never handed out.
bool bind_all(void* lib, FluidsynthApi& api) {
    return bind_call(lib, api.set_log_function, "fluid_set_log_function") &&
           bind_call(lib, api.new_settings, "new_fluid_settings") &&
           bind_call(lib, api.delete_settings, "delete_fluid_settings") &&
           bind_call(lib, api.settings_setnum, "fluid_settings_setnum") &&
           bind_call(lib, api.settings_setint, "fluid_settings_setint") &&
           bind_call(lib, api.settings_setstr, "fluid_settings_setstr") &&
           bind_call(lib, api.new_synth, "new_fluid_synth") &&
           bind_call(lib, api.delete_synth, "delete_fluid_synth") &&
           bind_call(lib, api.synth_sfload, "fluid_synth_sfload") &&
           bind_call(lib, api.synth_write_float, "fluid_synth_write_float") &&
           bind_call(lib, api.synth_all_sounds_off, "fluid_synth_all_sounds_off") &&
           bind_call(lib, api.new_player, "new_fluid_player") &&
           bind_call(lib, api.delete_player, "delete_fluid_player") &&
           bind_call(lib, api.player_add_mem, "fluid_player_add_mem") &&
           bind_call(lib, api.player_play, "fluid_player_play") &&
           bind_call(lib, api.player_stop, "fluid_player_stop") &&
           bind_call(lib, api.player_seek, "fluid_player_seek") &&
           bind_call(lib, api.player_get_status, "fluid_player_get_status");
}

}  // namespace

bool load_fluidsynth(const char* soname, FluidsynthApi& api) {
    return load_library(soname, api, bind_all);
}

const FluidsynthApi* fluidsynth_api() {
    static FluidsynthApi api;
    // A static initialiser runs the load once, even with callers on several threads, and remembers
    // a failure, so later calls return null without trying dlopen again.
    static const bool loaded = [] {
        if (!load_fluidsynth(kSoname, api)) return false;
        // Its messages would go to our stderr: a bad MIDI file is refused quietly.
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            api.set_log_function(level, nullptr, nullptr);
        return true;
    }();
    // The same table address is returned on every successful call.
    return loaded ? &api : nullptr;
}

}  // namespace bass
