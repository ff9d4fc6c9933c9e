// Output backends: each pulls the mixed sound (stereo float, 44100 Hz) on its own thread.
#pragma once

namespace bass {

// Fills `frames` interleaved stereo frames; called on the backend's thread.
using MixFn = void (*)(float* out, int frames);

// How a backend's pulls relate to what is heard.
enum class PullTiming {
    played,  // pulls frames once the clock says they have played (nothing waits in a buffer)
    queued,  // pulls a buffer that starts playing now and takes frames/44100 s to play
};

struct OutputBackend {
    const char* name;
    PullTiming timing;
    // Opens the device and starts pulling through mix. false when no device opens.
    bool (*open)(MixFn mix);
    // Stops pulling; mix is not called once this returns.
    void (*close)();
};

// SDL2 audio; with disk = true SDL's disk driver (file from SDL_DISKAUDIOFILE).
extern const OutputBackend kSdlOutput;
extern const OutputBackend kSdlDiskOutput;
// Silent, but consumes the sound in real time so positions advance and streams end.
extern const OutputBackend kNullOutput;

}  // namespace bass
