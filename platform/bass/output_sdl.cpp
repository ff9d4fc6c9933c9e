#include <SDL.h>

#include <cstdlib>

#include "platform/bass/output.h"

namespace bass {
namespace {

SDL_AudioDeviceID g_device = 0;
MixFn g_mix = nullptr;

void SDLCALL pull(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<float*>(stream);
    int frames = len / static_cast<int>(2 * sizeof(float));
    g_mix(out, frames);
}

bool open_device(MixFn mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_mix = mix;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // 186 ms per callback, as long as the buffers of common media players: an eighth of the
    // wake-ups (and disk-driver writes) of 1024 frames. A pause or a volume change is heard up
    // to that much later, which a radio can afford; the level bars follow what is heard, not
    // what was mixed.
    want.samples = 8192;
    want.callback = pull;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (g_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

bool open_sdl(MixFn mix) {
    return open_device(mix);
}

bool open_disk(MixFn mix) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    return open_device(mix);
}

void close_sdl() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

const OutputBackend kSdlOutput = {"sdl", PullTiming::queued, open_sdl, close_sdl};
const OutputBackend kSdlDiskOutput = {"disk", PullTiming::queued, open_disk, close_sdl};

}  // namespace bass
